#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The command line of aurelith-render: engine settings in the parameters' own units, the tail,
    the tempo and the two files. Each setting is one row of a table, so a new option is a new row. */
class RenderOptions
{
public:
    struct Setting
    {
        const char* option;       // "--decay"
        const char* parameterId;  // the parameter the value stands for; nullptr for the tool's own settings
        double minimum, maximum, defaultValue;
        double interval;          // the parameter snaps to whole multiples of this; 0 for none
        const char* unit;
    };

    static constexpr int numSettings = 21;
    static const std::array<Setting, numSettings>& getSettings() noexcept;

    RenderOptions();

    /** Reads the arguments that follow the program name. Returns an error message, or an empty
        string when the arguments were complete and every value was in range. */
    juce::String parse (const juce::StringArray& args);

    /** The value for a parameter ID or an option name ("parDecay" or "--decay"), snapped as the
        parameter would snap it; 0 for a name that is in no row. */
    double getValue (juce::StringRef name) const noexcept;

    double getTailSeconds() const noexcept  { return getValue ("--tail"); }
    double getBpm() const noexcept          { return getValue ("--bpm"); }

    bool wantsHelp() const noexcept              { return helpRequested; }
    const juce::File& getInputFile() const noexcept  { return inputFile; }
    const juce::File& getOutputFile() const noexcept { return outputFile; }

    static juce::String getUsage();

private:
    static int findSetting (juce::StringRef name) noexcept;

    std::array<double, numSettings> values {};
    juce::File inputFile, outputFile;
    bool helpRequested = false;
};
