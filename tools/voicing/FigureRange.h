#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One figure measured at several instants: its median and its extremes. */
struct FigureRange
{
    double median = 0.0, lowest = 0.0, highest = 0.0;

    static FigureRange of (std::vector<double> values);

    /** "median (lowest .. highest)" with the given decimals. */
    juce::String describe (int decimals) const;
};
