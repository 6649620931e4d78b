#pragma once

#include "tools/voicing/FigureRange.h"
#include "tools/voicing/ImpulseRenderer.h"
#include "tools/voicing/VoicingTargets.h"

/** Clicks on a sustained tone: a 150 Hz sine at -12 dBFS in both channels, faded in over 50 ms,
    through the wet alone at 48 kHz; for each measuring instant the loudest 5 ms burst at 1-6 kHz
    against the wet's mean power over the four seconds from half a second after the instant. A
    read head that passes its write head steps the waveform there; a network without pitch keeps
    that band some 80 dB under the wet. */
struct ProgramClicks
{
    std::vector<double> clickDb; ///< one per instant

    FigureRange clicks() const { return FigureRange::of (clickDb); }

    static ProgramClicks measure (const ImpulseRenderer::SetUp& applyProgram);

    /** A click over the target's limit at some instant, or nothing; a program with pitch needs a
        limit. */
    juce::StringArray describeFaults (const ProgramTarget& target) const;
};
