/*
 * Holds one program's row of the knob table as text cells keyed by column name, reads them from a
 * ProgramTable and writes them back, and turns them into processor parameter values. Cells stay as
 * text, so storeIn writes back exactly what format produced, while get, applyTo and rounded parse
 * the text when asked. applyTo matches each parameter to a column by its ID and skips cells
 * holding '-', so those parameters keep whatever value they already had.
 */
#include "tools/voicing/ProgramKnobs.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/ProgramTable.h"

#include <cmath>
#include <cstdio>

namespace
{
    // Pairs a table column name with the ID of the processor parameter it sets.
    struct Column
    {
        const char* name;
        const char* parameterID;
    };

    // applyTo looks up cells by these names; a table column not listed here is still kept and
    // written back, but it is never applied.
    constexpr Column columns[] = {
        { "hiCut", "parHighCut" },     { "decay", "parDecay" },   { "echo", "parEchoDelay" },   { "beats", "parEchoDelayBPM" },
        { "fb", "parEchoFeedback" },   { "bounce", "parEchoBounce" }, { "mono", "parMono" },    { "lrX", "parLRCross" },
        { "echoDb", "parEchoGain" },   { "loCut", "parLowCut" },  { "spread", "parSpread" },    { "pitch", "parPitch" },
        { "pre", "parAurDelay" },      { "loDamp", "parLowDamp" }, { "hiDamp", "parHighDamp" }, { "dryDb", "parDry" },
        { "wetDb", "parWet" },         { "sync", "parBeats" },    { "anim", "parAnimate" },
    };

    /** The middle of the beat value's step of the 31-step beat range, so that the range's floor
        lands on the step whatever the rounding. */
    float beatsToNormalised (double beats)
    {
        constexpr double end = 30.0;
        // Beat values above 1 move up one step per beat from the middle step 15, and values below
        // 1 move down by 1.5/beats - 1. So 4 beats gives step 18 and 18.5/30, and 0.5 beats gives
        // w = -2, step 13 and 13.5/30.
        const auto w = beats < 1.0 ? 1.0 - 1.5 / beats : beats - 1.0;
        const auto step = std::round (0.5 * end + w);
        // The top step has no half step above it, so it maps straight to 1.
        return step >= end ? 1.0f : static_cast<float> ((step + 0.5) / end);
    }
}

ProgramKnobs::ProgramKnobs (const ProgramTable& table, const juce::String& programName)
{
    // Only the columns of the program's own table are copied, so each program gets its own
    // category's columns.
    for (const auto& column : table.getColumns (programName))
        cells[column] = table.getCell (programName, column);
}

double ProgramKnobs::get (const juce::String& column) const
{
    const auto found = cells.find (column);
    // A missing column and a '-' both read as 0.
    return found == cells.end() || found->second == "-" ? 0.0 : found->second.getDoubleValue();
}

void ProgramKnobs::set (const juce::String& column, double value)
{
    // Stores the formatted text, so a later get returns the rounded value, not value itself.
    cells[column] = format (column, value);
}

void ProgramKnobs::applyTo (AurelithAudioProcessor& processor) const
{
    for (auto* p : processor.getParameters())
    {
        // Parameters that are not ranged have no convertTo0to1, so they are passed over.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr)
            continue;

        for (const auto& column : columns)
        {
            const auto cell = cells.find (column.name);

            if (parameter->paramID != column.parameterID || cell == cells.end() || cell->second == "-")
                continue;

            const auto value = cell->second.getDoubleValue();
            // The beat column goes through its step mapping; every other value is converted
            // through the parameter's own range, in the knob's units.
            const auto normalised = juce::String (column.name) == "beats" ? beatsToNormalised (value)
                                                                          : parameter->convertTo0to1 (static_cast<float> (value));
            parameter->setValueNotifyingHost (normalised);
        }
    }
}

void ProgramKnobs::storeIn (ProgramTable& table, const juce::String& programName) const
{
    for (const auto& [column, cell] : cells)
        table.setCell (programName, column, cell);
}

double ProgramKnobs::rounded (const juce::String& column, double value)
{
    // Goes through the text so that the caller measures the same number the table will hold.
    return format (column, value).getDoubleValue();
}

juce::String ProgramKnobs::format (const juce::String& column, double value)
{
    if (column == "decay")
    {
        char text[32];
        // %.3g keeps three significant digits: 12.34 is written as 12.3 and 0.8567 as 0.857.
        std::snprintf (text, sizeof (text), "%.3g", value);
        return text;
    }

    // These columns hold whole numbers, so 2.6 is written as 3.
    if (column == "fb" || column == "echoDb" || column == "pre" || column == "hiCut" || column == "loCut"
        || column == "echo" || column == "dryDb" || column == "wetDb")
        return juce::String (juce::roundToInt (value));

    // Pitch finely, as a small pitch inside the loop is what keeps it from clicking.
    return juce::String (value, column == "pitch" ? 3 : 2);
}
