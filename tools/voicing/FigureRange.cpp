/*
 * Summarises a set of measured values as their median and extremes, and formats that summary as
 * text.
 */
#include "tools/voicing/FigureRange.h"

#include <algorithm>

// The values are taken by copy, so sorting leaves the caller's vector untouched; an empty input
// gives all zeros.
FigureRange FigureRange::of (std::vector<double> values)
{
    if (values.empty())
        return {};

    std::sort (values.begin(), values.end());
    const auto n = values.size();
    // An even count averages the middle pair: {1, 2, 3, 5} gives 2.5.
    const auto median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    return { median, values.front(), values.back() };
}

juce::String FigureRange::describe (int decimals) const
{
    return juce::String (median, decimals) + " (" + juce::String (lowest, decimals) + " .. " + juce::String (highest, decimals) + ")";
}
