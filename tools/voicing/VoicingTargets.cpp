/*
 * Turns the first target table of a markdown notes file into ProgramTarget records, and works out
 * render lengths and tolerances from a target. Columns are found by their header names, so their
 * order in the file does not matter. A parse returns either every target with error untouched, or
 * an empty vector with error set at the first malformed row.
 */
#include "tools/voicing/VoicingTargets.h"

#include "tools/voicing/ProgramTable.h"

#include <algorithm>
#include <iterator>

namespace
{
    // Accepts an optional minus sign followed only by digits and dots, so "1e3" and "+2" fail. A
    // lone "-" reads as 0 when dashMeansZero is set and otherwise fails, because nothing follows
    // the sign.
    bool readNumber (const juce::String& cell, double& value, bool dashMeansZero)
    {
        if (dashMeansZero && cell == "-")
        {
            value = 0.0;
            return true;
        }

        const auto digits = cell.startsWithChar ('-') ? cell.substring (1) : cell;

        if (digits.isEmpty() || ! digits.containsOnly ("0123456789."))
            return false;

        value = cell.getDoubleValue();
        return true;
    }
}

std::vector<ProgramTarget> VoicingTargets::parse (const juce::String& markdown, juce::String& error)
{
    juce::StringArray lines;
    lines.addLines (markdown);

    int header = -1;

    // Only the first such header counts; any later table is not read.
    for (int i = 0; i < lines.size() && header < 0; ++i)
        if (lines[i].trim().startsWith ("| program |"))
            header = i;

    if (header < 0)
    {
        error = "no table that starts with \"| program |\"";
        return {};
    }

    const auto columns = ProgramTable::cellsOf (lines[header]);
    const char* const needed[] = { "program", "T30 s", "4k/1k", "pre ms", "echo ms", "repeats", "metallic", "hit dB", "click dB", "comb dB", "sweeps" };
    constexpr int numNeeded = static_cast<int> (std::size (needed));
    int at[numNeeded];

    for (int c = 0; c < numNeeded; ++c)
    {
        at[c] = columns.indexOf (needed[c]);

        if (at[c] < 0)
        {
            error = juce::String ("the target table has no column \"") + needed[c] + "\"";
            return {};
        }
    }

    std::vector<ProgramTarget> targets;

    // Rows start after the header and its separator, and end at the first line that does not start
    // with a bar.
    for (int i = header + 2; i < lines.size() && lines[i].trim().startsWithChar ('|'); ++i)
    {
        const auto cells = ProgramTable::cellsOf (lines[i]);
        ProgramTarget target;
        target.name = cells[at[0]];
        const auto metallic = cells[at[6]], sweeps = cells[at[10]];
        // A row whose cell count differs from its header's, or whose yes/no columns hold anything
        // else, is a fault.
        auto fault = cells.size() != columns.size() || target.name.isEmpty() || (metallic != "yes" && metallic != "no")
                     || (sweeps != "yes" && sweeps != "no");

        // T30 and pre ms cannot be '-', and T30 must also be above 0.
        fault = fault || ! readNumber (cells[at[1]], target.t30, false) || ! (target.t30 > 0.0);
        fault = fault || ! readNumber (cells[at[2]], target.bandRatio, true);
        fault = fault || ! readNumber (cells[at[3]], target.preDelayMs, false);
        fault = fault || ! readNumber (cells[at[4]], target.echoMs, true);
        fault = fault || ! readNumber (cells[at[5]], target.trail, true);
        fault = fault || ! readNumber (cells[at[7]], target.hitDb, true);
        fault = fault || ! readNumber (cells[at[8]], target.clickDb, true);
        // A '-' in click dB turns click checking off, even though it reads as 0.
        target.checksClicks = cells[at[8]] != "-";
        fault = fault || ! readNumber (cells[at[9]], target.combDb, true);

        // An echo has a trail and a level against the hit, and only an echo: at least the one
        // repeat, below the hit. A comb cuts into the spectrum.
        fault = fault || (target.echoMs > 0.0) != (target.trail > 0.0) || (target.trail > 0.0 && target.trail < 1.0);
        // For example, echo 300 ms needs repeats of at least 1 and hit dB below 0, while echo '-'
        // needs repeats not above 0 and hit dB not below 0.
        fault = fault || (target.echoMs > 0.0) != (target.hitDb < 0.0) || target.combDb < 0.0;

        if (fault)
        {
            error = "malformed target row: " + lines[i].trim();
            return {};
        }

        target.metallic = metallic == "yes";
        target.sweeps = sweeps == "yes";
        targets.push_back (target);
    }

    return targets;
}

std::vector<ProgramTarget> VoicingTargets::load (const juce::File& voicingNotes, juce::String& error)
{
    if (! voicingNotes.existsAsFile())
    {
        error = "no such file: " + voicingNotes.getFullPathName();
        return {};
    }

    return parse (voicingNotes.loadFileAsString(), error);
}

double VoicingTargets::renderSeconds (const ProgramTarget& target)
{
    // The reverb part is 1.2 × T30, but no more than the larger of 0.6 × T30 and 36 s, and no more
    // than 60 s; pre-delay and 0.2 s are then added. T30 2 s with 20 ms pre-delay gives 2.4 + 0.02
    // + 0.2 = 2.62 s, and T30 80 s gives min(96, 48, 60) = 48 s plus the rest.
    return std::min ({ 1.2 * target.t30, std::max (0.6 * target.t30, 36.0), 60.0 }) + target.preDelayMs * 0.001 + 0.2;
}

double ProgramTarget::t30InstantTolerance() const
{
    // Targets whose program sweeps use their own tolerance at each instant.
    return sweeps ? VoicingTargets::t30SweepTolerance : VoicingTargets::t30InstantTolerance;
}
