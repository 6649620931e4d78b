#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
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
    double hitDb = 0.0;        ///< the first repeat against the played hit; 0 when the program does not echo
    double clickDb = 0.0;      ///< the most a click on a sustained tone may reach against the wet
    bool checksClicks = false; ///< the program has pitch inside the loop, so clickDb applies
    double combDb = 0.0;       ///< how deep the played spectrum's comb at the echo delay cuts, at least; 0 when no comb is meant
    bool metallic = false;     ///< a metallic ring is intended
    bool sweeps = false;       ///< pitch inside the loop moves the decay from moment to moment, and that is the program

    /** How far T30 may stray from the target at any one instant, relative. */
    double t30InstantTolerance() const;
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
        about 70 dB below its start, after its pre-delay; a decay of over half a minute for 36 s
        (T20 or more of a minute's decay, which the fit completes from its rate), and never more
        than a minute. */
    static double renderSeconds (const ProgramTarget& target);

    // Limits the test holds every program to: the median over the measuring instants, and
    // every instant by itself.
    static constexpr double t30Tolerance = 0.15;              ///< relative, the median
    static constexpr double t30InstantTolerance = 0.3;        ///< relative, every instant
    static constexpr double t30SweepTolerance = 0.5;          ///< relative, every instant, where the decay sweeps
    static constexpr double bandRatioTolerance = 0.1;         ///< absolute, the median
    static constexpr double bandRatioInstantTolerance = 0.2;  ///< absolute, every instant
    static constexpr double ringLimitDb = 5.0;                ///< the median, for programs not meant to ring
    static constexpr double ringInstantLimitDb = 6.5;         ///< every instant
    static constexpr double onsetToleranceMs = 2.0;           ///< the median onset, or 10 % of the pre-delay when more
    static constexpr double repeatMinimumDb = 3.0;            ///< repeat over reverb at the echo delay, every instant
    static constexpr double trailTolerance = 0.2;             ///< relative, on the number of repeats, the median
    static constexpr double trailInstantTolerance = 0.35;     ///< relative, every instant
    static constexpr double hitToleranceDb = 3.0;             ///< the median repeat against the hit
    static constexpr double hitInstantToleranceDb = 6.0;      ///< every instant
    static constexpr double combInstantSlackDb = 3.0;         ///< every instant may fall this much under the comb target
    static constexpr double monoLossLimitDb = 6.0;            ///< the wet summed to mono, every instant
    static constexpr double wetLevelToleranceDb = 4.0;        ///< the wet level against its category's median

    /** How far the median onset may stand from the pre-delay. */
    static double onsetTolerance (double preDelayMs) { return std::max (onsetToleranceMs, 0.1 * preDelayMs); }
};
