#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What one factory program should measure like, as its voicing notes state it. */
struct ProgramTarget
{
    juce::String name;
    double t30 = 0.0;          ///< broadband T30 of the reverb, seconds
    double bandRatio = 0.0;    ///< T30 at 4 kHz over T30 at 1 kHz; 0 when brightness is not the point
    double preDelayMs = 0.0;   ///< the Input Delay in front of the reverb
    double echoMs = 0.0;       ///< where the distinct repeat is heard; 0 when the program does not echo
    double trail = 0.0;        ///< repeats within 30 dB of the first, counting it; 0 when the program does not echo
    bool metallic = false;     ///< a metallic ring is intended
};

/** The target table of the voicing notes (resources/presets/VOICING.md): the rows of the
    markdown table whose header starts with "| program |". */
class VoicingTargets
{
public:
    /** Reads the table; on a malformed file returns no targets and describes the fault in error. */
    static std::vector<ProgramTarget> parse (const juce::String& markdown, juce::String& error);

    static std::vector<ProgramTarget> load (const juce::File& voicingNotes, juce::String& error);

    /** How long an impulse response must run for these figures to be measured: the reverb to
        about 70 dB below its start (at most 60 s, which still leaves a very long program 36 dB to
        fit), after its pre-delay. */
    static double renderSeconds (const ProgramTarget& target);

    // Limits the test holds every program to.
    static constexpr double t30Tolerance = 0.15;       ///< relative
    static constexpr double bandRatioTolerance = 0.1;  ///< absolute
    static constexpr double ringLimitDb = 5.0;         ///< for programs not meant to ring
    static constexpr double repeatMinimumDb = 3.0;     ///< repeat over reverb at the echo delay
    static constexpr double trailTolerance = 0.2;      ///< relative, on the number of repeats
};
