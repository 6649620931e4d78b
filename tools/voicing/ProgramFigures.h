#pragma once

#include "tools/voicing/FigureRange.h"
#include "tools/voicing/ImpulseMeasures.h"
#include "tools/voicing/ImpulseRenderer.h"
#include "tools/voicing/VoicingTargets.h"

/** A program's figures for an impulse arriving at one instant after prepareToPlay. */
struct InstantFigures
{
    DecayFit t30;
    double bandRatio = 0.0;  ///< T30 at 4 kHz over T30 at 1 kHz, when the target states one
    RingFigure ring;
    double onsetMs = 0.0;    ///< the reverb's first arrival after the dry sound
    double repeatDb = 0.0;   ///< repeat over reverb at the echo delay, when the target states an echo
    EchoTrail trail;         ///< how long the repeats go on, when the target states an echo
    double hitDb = 0.0;      ///< the first repeat against the played hit, when the target states an echo
    double combDb = 0.0;     ///< the comb at the echo delay in the played spectrum, when measured
};

/** One program's figures as its target asks for them, from impulse responses rendered through
    the processor at 48 kHz at every measuring instant. T30, brightness, ring and onset are the
    reverb's own: they are measured with the echo level off. The repeat is the program as it is
    against the program with the echo feedback at 0, where the echo stage repeats nothing; so is
    the trail, from renders of a few echo delays with both sides apart (the mono fold, which comes
    after the echo, off), and so is the repeat against the hit, a short burst of pink noise played
    through the program, dry and wet. The comb is measured in the played response (dry and wet) at the echo delay of a
    program whose echo runs at 50 ms or less. */
struct ProgramFigures
{
    std::vector<InstantFigures> instants;    ///< in the order of ImpulseRenderer::instants()
    double combPeriodSeconds = 0.0;          ///< 0 when no comb was measured
    double inputDelayMs = 0.0;               ///< the program's Input Delay, which the onset includes

    /** Sets up a new processor with applyProgram for each render. The reverb is rendered for
        reverbSeconds, or for as long as the target's T30 needs when that is 0. */
    static ProgramFigures measure (const ImpulseRenderer::SetUp& applyProgram, const ProgramTarget& target, double reverbSeconds = 0.0);

    /** One figure over the instants. */
    FigureRange range (double (*figure) (const InstantFigures&)) const;

    bool allT30Valid() const;
    bool allTrailsValid() const;

    /** What does not meet the target, one line a fault; empty when everything does. */
    juce::StringArray describeFaults (const ProgramTarget& target) const;

    // The figures as range() takes them.
    static double t30Of (const InstantFigures& f) { return f.t30.t60; }
    static double bandRatioOf (const InstantFigures& f) { return f.bandRatio; }
    static double ringOf (const InstantFigures& f) { return f.ring.db; }
    static double onsetOf (const InstantFigures& f) { return f.onsetMs; }
    static double repeatOf (const InstantFigures& f) { return f.repeatDb; }
    static double trailOf (const InstantFigures& f) { return f.trail.repeats; }
    static double hitOf (const InstantFigures& f) { return f.hitDb; }
    static double combOf (const InstantFigures& f) { return f.combDb; }
};
