#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The command line of aurelith-render: a factory program, parameter values in the parameters'
    own units, the tempo, the tail and the two files. Each option is one row of a table. */
class RenderOptions
{
public:
    /** One --set ID=VALUE, already checked against the parameter's range. */
    struct ParameterValue
    {
        juce::String id;
        float value;
    };

    /** Reads the arguments that follow the program name. Returns an error message naming the
        offending input, or an empty string when every argument was understood and in range. */
    juce::String parse (const juce::StringArray& args);

    /** The --program argument as given; empty for none. */
    const juce::String& getProgram() const noexcept                        { return program; }
    const std::vector<ParameterValue>& getParameterValues() const noexcept { return parameterValues; }

    double getBpm() const noexcept          { return bpm; }
    double getTailSeconds() const noexcept  { return tailSeconds; }

    bool wantsHelp() const noexcept          { return helpRequested; }
    bool wantsProgramList() const noexcept   { return programListRequested; }
    const juce::File& getInputFile() const noexcept  { return inputFile; }
    const juce::File& getOutputFile() const noexcept { return outputFile; }

    static juce::String getUsage();

    static constexpr double defaultBpm = 120.0;
    static constexpr double defaultTailSeconds = 4.0;

private:
    juce::String parseParameterValue (const juce::String& assignment);

    juce::String program;
    std::vector<ParameterValue> parameterValues;
    double bpm = defaultBpm;
    double tailSeconds = defaultTailSeconds;
    juce::File inputFile, outputFile;
    bool helpRequested = false;
    bool programListRequested = false;
};
