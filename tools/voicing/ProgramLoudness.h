#pragma once

#include "tools/voicing/FigureRange.h"
#include "tools/voicing/ImpulseRenderer.h"

/** How loud a program plays a drum loop (a hit every quarter second, the same in both channels,
    peaking at -6 dBFS) at 48 kHz, and what its wet loses in mono, over four seconds from each
    measuring instant: the RMS of both channels of the wet alone (as a 100 %-wet send plays it)
    and of the program as it plays with its dry level, the program's peak, and the wet's loss when
    its sides are summed to mono. What lets programs of one category be compared for level. */
struct ProgramLoudness
{
    std::vector<double> wetRmsDb, playedRmsDb, peakDb, monoLossDb; ///< one per instant

    FigureRange wet() const { return FigureRange::of (wetRmsDb); }
    FigureRange played() const { return FigureRange::of (playedRmsDb); }
    FigureRange peak() const { return FigureRange::of (peakDb); }
    FigureRange monoLoss() const { return FigureRange::of (monoLossDb); }

    static constexpr double windowSeconds = 4.0;

    /** The wet losing more than the limit in mono at some instant, or nothing. */
    juce::StringArray describeFaults() const;

    static ProgramLoudness measure (const ImpulseRenderer::SetUp& applyProgram);

    /** The drum loop, from the first hit on, numSamples long at the renderer's rate. */
    static juce::AudioBuffer<float> drumLoop (int numSamples);
};
