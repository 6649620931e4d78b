#pragma once

#include "tools/voicing/ImpulseMeasures.h"
#include "tools/voicing/VoicingTargets.h"

#include <functional>

class AurelithAudioProcessor;

/** One program's figures as its target asks for them, from impulse responses rendered through
    the processor at 48 kHz. T30, brightness, ring and first arrival are the reverb's own: they
    are measured with the echo level off. The repeat is the program as it is against the program
    with the echo feedback at 0, where the echo stage repeats nothing; so is the trail, from renders
    of a few echo delays with both sides apart (the mono fold, which comes after the echo, off). */
struct ProgramFigures
{
    DecayFit t30;
    double bandRatio = 0.0;       ///< T30 at 4 kHz over T30 at 1 kHz, when the target states one
    RingFigure ring;
    double firstArrivalMs = 0.0;
    double repeatDb = 0.0;        ///< repeat over reverb at the echo delay, when the target states one
    EchoTrail trail;              ///< how long the repeats go on, when the target states an echo

    /** Sets up a new processor with applyProgram for each render. The reverb is rendered for
        renderSeconds, or for as long as the target's T30 needs when that is 0. */
    static ProgramFigures measure (const std::function<void (AurelithAudioProcessor&)>& applyProgram, const ProgramTarget& target,
                                   double renderSeconds = 0.0);

    /** What does not meet the target, one line a fault; empty when everything does. */
    juce::StringArray describeFaults (const ProgramTarget& target) const;
};
