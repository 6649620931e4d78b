#pragma once

#include <functional>

class AurelithAudioProcessor;

/** How loud a program plays a drum-like signal (a hit every quarter second for two seconds,
    peaking at -6 dBFS, then two seconds of tail) at 48 kHz: the RMS of both channels over the
    four seconds, of the wet alone and of the program as it plays with its dry level, and the
    program's peak. What lets programs of one category be compared for level. */
struct ProgramLoudness
{
    double wetRmsDb = -300.0;
    double playedRmsDb = -300.0;
    double peakDb = -300.0;

    static ProgramLoudness measure (const std::function<void (AurelithAudioProcessor&)>& applyProgram);
};
