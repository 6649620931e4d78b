#pragma once

#include "tools/voicing/ProgramFigures.h"
#include "tools/voicing/ProgramKnobs.h"

/** Finds a designed program's knob values by rendering it through the processor and measuring:
    Decay for T30; Spread away from the 1.00 edge, and up out of the metallic region where no ring
    is meant or where even the shortest Decay leaves T30 too long; High Freq Cut for the
    4 kHz / 1 kHz ratio; the echo's feedback for the number of repeats its trail should have,
    and the echo's level until the repeat stands clear of the reverb. Input Delay is the target's pre-delay. Every value is measured as the knob table will
    store it. */
class ProgramCalibrator
{
public:
    ProgramCalibrator (const ProgramTarget& targetToMeet, const ProgramKnobs& startingKnobs);

    /** Returns the log of what was tried and the outcome, one line a step. */
    juce::StringArray run();

    const ProgramKnobs& getKnobs() const noexcept { return knobs; }
    const ProgramFigures& getFigures() const noexcept { return figures; }

    // What the calibration aims at, with room to spare inside the test's limits.
    static constexpr double t30Aim = 0.02;         ///< relative
    static constexpr double bandRatioAim = 0.03;   ///< absolute
    static constexpr double ringAimDb = 4.0;
    static constexpr double repeatAimDb = 6.0;
    static constexpr double repeatFloorDb = 3.5;  ///< below which the trail gives way to the repeat
    static constexpr double trailAim = 0.1;       ///< relative
    static constexpr double maximumSpread = 0.95;

private:
    ProgramFigures measure();
    bool solveDecay (bool quiet = false);
    bool raiseSpread (const juce::String& reason);
    bool solveHighDamping();
    bool solveEcho();
    void note (const juce::String& text);

    const ProgramTarget target;
    ProgramKnobs knobs;
    ProgramFigures figures;
    double expectedT30 = 0.0; // what the last render measured, so the next one runs long enough
    juce::StringArray log;
};
