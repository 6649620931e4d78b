#pragma once

#include <juce_core/juce_core.h>

#include <map>

class AurelithAudioProcessor;
class ProgramTable;

/** One designed program's knob values, by the knob table's column names, in the knobs' units;
    a '-' leaves the parameter where the previous program put it. */
class ProgramKnobs
{
public:
    ProgramKnobs() = default;

    /** The program's row of the table. */
    ProgramKnobs (const ProgramTable& table, const juce::String& programName);

    double get (const juce::String& column) const;
    void set (const juce::String& column, double value);

    /** Sets the processor's parameters, in the processor's parameter order, the way the program
        stored by make_presets.py sets them: each value through its parameter's range, the beat
        value at the middle of its step. */
    void applyTo (AurelithAudioProcessor& processor) const;

    /** Writes the cells back into the table. */
    void storeIn (ProgramTable& table, const juce::String& programName) const;

    /** A knob value as the table writes it: three significant digits for Decay, whole numbers for
        percent, dB and ms, two decimals for the 0..1 knobs, three for Pitch. The calibration measures the values
        so written, so the stored program is the measured one. */
    static double rounded (const juce::String& column, double value);
    static juce::String format (const juce::String& column, double value);

private:
    std::map<juce::String, juce::String> cells;
};
