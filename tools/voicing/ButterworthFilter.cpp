/*
 * Builds Butterworth high-pass and low-pass filters as cascades of biquads normalised by a0, and
 * runs them over a buffer in place. The constructor makes one section per pole pair, and run
 * passes the whole signal through each section in turn.
 */
#include "tools/voicing/ButterworthFilter.h"

#include <cmath>

ButterworthFilter ButterworthFilter::highPass (int order, double hz, double sampleRate)
{
    return { true, order, hz, sampleRate };
}

ButterworthFilter ButterworthFilter::lowPass (int order, double hz, double sampleRate)
{
    return { false, order, hz, sampleRate };
}

ButterworthFilter::ButterworthFilter (bool highPass, int order, double hz, double sampleRate)
{
    constexpr double pi = 3.141592653589793238462643383279502884;
    const auto w = 2.0 * pi * hz / sampleRate, c = std::cos (w);

    // The sections' poles are the order's Butterworth poles in pairs (the audio EQ cookbook's
    // second-order forms with each pair's Q).
    for (int k = 1; k <= order / 2; ++k)
    {
        // This is the Q of pair k: for order 4, k = 1 gives about 0.54 and k = 2 about 1.31.
        const auto q = 1.0 / (2.0 * std::cos ((2.0 * k - 1.0) * pi / (2.0 * order)));
        const auto alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        const auto edge = (highPass ? 1.0 + c : 1.0 - c) / (2.0 * a0);
        sections.push_back ({ edge, highPass ? -2.0 * edge : 2.0 * edge, edge, -2.0 * c / a0, (1.0 - alpha) / a0 });
    }
}

void ButterworthFilter::run (std::vector<double>& signal) const
{
    for (const auto& s : sections)
    {
        // The state is reset for each section, because each section filters the previous section's
        // complete output from rest.
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        for (auto& v : signal)
        {
            const auto y = s.b0 * v + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
}
