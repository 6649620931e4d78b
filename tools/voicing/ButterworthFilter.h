#pragma once

#include <vector>

/** A Butterworth high-pass or low-pass of even order, as a cascade of second-order sections,
    run forward over a whole signal from rest. */
class ButterworthFilter
{
public:
    static ButterworthFilter highPass (int order, double hz, double sampleRate);
    static ButterworthFilter lowPass (int order, double hz, double sampleRate);

    void run (std::vector<double>& signal) const;

private:
    struct Section
    {
        double b0, b1, b2, a1, a2;
    };

    ButterworthFilter (bool highPass, int order, double hz, double sampleRate);

    std::vector<Section> sections;
};
