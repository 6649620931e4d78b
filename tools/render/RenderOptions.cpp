#include "tools/render/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
    // Units, ranges and defaults are the plug-in parameters'; switches count as on from 0.5.
    const std::array<RenderOptions::Setting, RenderOptions::numSettings> settings { {
        { "--high-cut",    "parHighCut",      0.0,     23000.0, 20000.0, 1.0, "Hz" },
        { "--decay",       "parDecay",        0.1,     120.0,   4.0,     0.0, "s" },
        { "--echo-delay",  "parEchoDelay",    0.1,     3000.0,  1.0,     0.0, "ms" },
        { "--echo-beats",  "parEchoDelayBPM", 0.09375, 16.0,    1.0,     0.0, "beats" },
        { "--feedback",    "parEchoFeedback", 0.0,     99.9,    50.0,    0.0, "%" },
        { "--bounce",      "parEchoBounce",   0.0,     1.0,     0.5,     0.0, "switch" },
        { "--mono",        "parMono",         0.0,     1.0,     0.5,     0.0, "switch" },
        { "--cross",       "parLRCross",      0.0,     1.0,     0.0,     0.0, "switch" },
        { "--echo-gain",   "parEchoGain",     -100.0,  0.0,     -100.0,  0.0, "dB" },
        { "--low-cut",     "parLowCut",       0.0,     23000.0, 0.0,     1.0, "Hz" },
        { "--spread",      "parSpread",       0.0,     1.0,     0.5,     0.0, "" },
        { "--pitch",       "parPitch",        -1.0,    1.0,     0.0,     0.0, "" },
        { "--input-delay", "parAurDelay",     0.0,     1000.0,  0.5,     1.0, "ms" },
        { "--low-damp",    "parLowDamp",      0.0,     1.0,     0.5,     0.0, "" },
        { "--high-damp",   "parHighDamp",     0.0,     1.0,     0.5,     0.0, "" },
        { "--dry",         "parDry",          -100.0,  0.0,     0.0,     0.0, "dB" },
        { "--wet",         "parWet",          -100.0,  0.0,     0.0,     0.0, "dB" },
        { "--dry-on",      "parDryToggle",    0.0,     1.0,     1.0,     0.0, "switch" },
        { "--beats",       "parBeats",        0.0,     1.0,     0.0,     0.0, "switch: echo delay in beats" },
        { "--bpm",         nullptr,           1.0,     999.0,   120.0,   0.0, "beats per minute" },
        { "--tail",        nullptr,           0.0,     600.0,   4.0,     0.0, "s rendered after the input" },
    } };

    double snap (const RenderOptions::Setting& setting, double value) noexcept
    {
        if (setting.interval <= 0.0)
            return value;

        const auto snapped = setting.minimum + setting.interval * std::floor ((value - setting.minimum) / setting.interval + 0.5);
        return juce::jlimit (setting.minimum, setting.maximum, snapped);
    }

    bool parseNumber (const juce::String& text, double& result)
    {
        const auto utf8 = text.trim().toStdString();

        if (utf8.empty())
            return false;

        char* end = nullptr;
        errno = 0;
        result = std::strtod (utf8.c_str(), &end);
        return errno == 0 && end == utf8.c_str() + utf8.size() && std::isfinite (result);
    }

    juce::String formatNumber (double value)
    {
        return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }
}

const std::array<RenderOptions::Setting, RenderOptions::numSettings>& RenderOptions::getSettings() noexcept
{
    return settings;
}

RenderOptions::RenderOptions()
{
    for (size_t i = 0; i < settings.size(); ++i)
        values[i] = snap (settings[i], settings[i].defaultValue);
}

int RenderOptions::findSetting (juce::StringRef name) noexcept
{
    for (size_t i = 0; i < settings.size(); ++i)
    {
        const auto& setting = settings[i];

        if (name == juce::StringRef (setting.option)
             || (setting.parameterId != nullptr && name == juce::StringRef (setting.parameterId)))
            return static_cast<int> (i);
    }

    return -1;
}

double RenderOptions::getValue (juce::StringRef name) const noexcept
{
    const auto index = findSetting (name);
    return index >= 0 ? values[static_cast<size_t> (index)] : 0.0;
}

juce::String RenderOptions::parse (const juce::StringArray& args)
{
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--help" || arg == "-h")
        {
            helpRequested = true;
            return {};
        }

        if (! arg.startsWith ("-") || arg == "-")
        {
            files.add (arg);
            continue;
        }

        const auto index = findSetting (arg);

        if (index < 0)
            return "unknown option " + arg.quoted();

        const auto& setting = settings[static_cast<size_t> (index)];

        if (i + 1 >= args.size())
            return arg + " needs a value";

        const auto& text = args[++i];
        double value = 0.0;

        if (! parseNumber (text, value))
            return arg + " needs a number, not " + text.quoted();

        if (value < setting.minimum || value > setting.maximum)
            return arg + " " + text + " is out of range (" + formatNumber (setting.minimum) + " to "
                   + formatNumber (setting.maximum) + " " + setting.unit + ")";

        values[static_cast<size_t> (index)] = snap (setting, value);
    }

    if (files.size() != 2)
        return "expected an input and an output file, got " + juce::String (files.size()) + " file name"
               + (files.size() == 1 ? "" : "s");

    inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);

    if (inputFile == outputFile)
        return "the output file must not be the input file";

    return {};
}

juce::String RenderOptions::getUsage()
{
    juce::String text;
    text << "Usage: aurelith-render [options] INPUT.wav OUTPUT.wav\n"
         << "Renders a 16/24-bit PCM or 32-bit float WAV file (mono or stereo) through the reverb engine\n"
         << "at the file's sample rate and writes a 32-bit float stereo WAV file.\n\nOptions (default in brackets):\n";

    for (const auto& setting : settings)
        text << "  " << juce::String (setting.option).paddedRight (' ', 14) << " "
             << formatNumber (setting.minimum) << " to " << formatNumber (setting.maximum)
             << (juce::String (setting.unit).isEmpty() ? "" : " ") << setting.unit
             << " [" << formatNumber (setting.defaultValue) << "]\n";

    text << "Levels of -100 dB are silence. --echo-beats applies while --beats is on, at the tempo of --bpm.\n";
    return text;
}
