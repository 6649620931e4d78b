#pragma once

#include "tools/voicing/ProgramFigures.h"
#include "tools/voicing/ProgramKnobs.h"
#include "tools/voicing/ProgramLoudness.h"

/** Finds a designed program's knob values by rendering it through the processor at every
    measuring instant and measuring: Decay for the median T30; Spread away from the 1.00 edge, up
    out of the metallic region where no ring is meant or where even the shortest Decay leaves T30
    too long, and down where the network alone starts the reverb well after its pre-delay; High
    Freq Cut for the 4 kHz / 1 kHz ratio; the echo's feedback for the number of repeats its trail
    should have, its level until the repeat stands clear of the reverb at every instant, and Echo
    Bounce off where the bouncing echo would cancel in mono; Input Delay for the reverb's onset;
    and the wet and dry levels for the echo's first repeat against the played hit. Every value is
    measured as the knob table will store it. */
class ProgramCalibrator
{
public:
    ProgramCalibrator (const ProgramTarget& targetToMeet, const ProgramKnobs& startingKnobs);

    /** Returns the log of what was tried and the outcome, one line a step. */
    juce::StringArray run();

    const ProgramKnobs& getKnobs() const noexcept { return knobs; }
    const ProgramFigures& getFigures() const noexcept { return figures; }

    /** Moves the wet level by the given dB (no higher than 0 dB), and where the echo's level
        against the hit is a target, the dry level with it (between its floor and 0 dB), so that
        the hit stays as far as it can; returns the shift made. */
    static double shiftWetLevel (ProgramKnobs& knobs, const ProgramTarget& target, double db);

    // What the calibration aims at, with room to spare inside the test's limits.
    static constexpr double t30Aim = 0.02;          ///< relative, the median
    static constexpr double bandRatioAim = 0.03;    ///< absolute, the median
    static constexpr double ringAimDb = 4.5;        ///< the median
    static constexpr double ringInstantAimDb = 6.0; ///< every instant
    static constexpr double repeatAimDb = 4.5;      ///< every instant
    static constexpr double repeatFloorDb = 3.5;    ///< every instant; below it the trail gives way
    static constexpr double trailAim = 0.1;         ///< relative, the median
    static constexpr double hitAimDb = 1.0;         ///< the median
    static constexpr double monoLossAimDb = 5.0;    ///< every instant
    static constexpr double wetLevelAimDb = 3.0;    ///< against the category's median
    static constexpr double maximumSpread = 0.95;
    static constexpr double lowestSpreadForOnset = 0.5;
    static constexpr double lowestDryDb = -3.0;  ///< the echo programs play hardly quieter than the rest

private:
    ProgramFigures measure();
    bool solveDecay (bool quiet = false);
    bool raiseSpread (const juce::String& reason);
    bool lowerSpreadForOnset();
    bool solveHighDamping();
    bool solveEcho();
    void solveEchoLevels();
    void solvePreDelay();
    void solveHit();
    void note (const juce::String& text);

    FigureRange t30() const { return figures.range (ProgramFigures::t30Of); }
    FigureRange ring() const { return figures.range (ProgramFigures::ringOf); }
    bool rings() const { return ! target.metallic && (ring().median >= ringAimDb || ring().highest >= ringInstantAimDb); }

    const ProgramTarget target;
    ProgramKnobs knobs;
    ProgramFigures figures;
    double expectedT30 = 0.0; // what the last render measured, so the next one runs long enough
    double spreadFloor = 0.0; // the least Spread that did not ring
    juce::StringArray log;
};
