/*
 * Reads the render tool's arguments against one table of options, so findOption and getUsage share
 * the same rows. Numbers must pass a strict decimal grammar before strtod reads them, then a range
 * check. Each --set value is checked against its parameterTable row in single precision and kept
 * in order. --help and --list-programs end parsing at once. The remaining two arguments are the
 * files, resolved against the working directory.
 */
#include "tools/render/RenderOptions.h"

#include "processor/ParameterRanges.h"
#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    // Chooses the case in parse's switch. The two flag kinds return before the switch is reached.
    enum class OptionKind { program, set, bpm, tail, listPrograms, help };

    struct Option
    {
        const char* name;
        const char* argument;   // nullptr for a flag
        OptionKind kind;
        const char* description;
    };

    // The usage text prints these rows in this order. The bracketed defaults and ranges in the
    // descriptions are literal text, so they must be changed together with defaultBpm,
    // defaultTailSeconds, minBpm, maxBpm or maxTailSeconds.
    const Option optionTable[] {
        { "--program",       "NAME|INDEX", OptionKind::program,      "factory program by exact name or by index 0-63 [0]" },
        { "--set",           "ID=VALUE",   OptionKind::set,          "a parameter in its own units, after the program; repeatable" },
        { "--bpm",           "BPM",        OptionKind::bpm,          "host tempo for the beat-synced echo, 1 to 999 [120]" },
        { "--tail",          "SECONDS",    OptionKind::tail,         "rendered after the input, 0 to 600 [4]" },
        { "--list-programs", nullptr,      OptionKind::listPrograms, "print index<TAB>name of every factory program and exit" },
        { "--help",          nullptr,      OptionKind::help,         "print this text and exit" },
    };

    // Used both for the range checks in parse and for the limits shown in their error messages.
    constexpr double minBpm = 1.0, maxBpm = 999.0;
    constexpr double maxTailSeconds = 600.0;

    const Option* findOption (const juce::String& name)
    {
        for (const auto& option : optionTable)
            if (name == option.name)
                return &option;

        // "-h" is the only short alias. The recursive lookup ends at once because "--help" is a
        // table row.
        return name == "-h" ? findOption ("--help") : nullptr;
    }

    const ParameterDefinition* findParameter (const juce::String& id)
    {
        // Linear search that stops at the first row whose id matches exactly; returns nullptr when
        // none does.
        const auto row = std::find_if (parameterTable.begin(), parameterTable.end(),
                                       [&id] (const auto& r) { return id == r.id; });
        return row != parameterTable.end() ? &*row : nullptr;
    }

    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    /** A decimal number as a user types it: an optional sign, digits with an optional decimal
        point (at least one digit), an optional exponent. No spaces, hex, inf or nan. */
    bool isDecimalNumber (const juce::String& text)
    {
        // Traced: "-.5e3" passes (sign, no whole digits, '.', one digit, exponent). "." fails with
        // no digit, and "1e" and "1e+" fail with no exponent digit. " 1" fails because the space
        // is never consumed.
        auto p = text.getCharPointer();
        int digits = 0;

        if (*p == '+' || *p == '-')
            ++p;

        for (; isDigit (*p); ++p)
            ++digits;

        if (*p == '.')
            for (++p; isDigit (*p); ++p)
                ++digits;

        if (digits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (! isDigit (*p))
                return false;

            while (isDigit (*p))
                ++p;
        }

        // True only at the terminating null, so any trailing character, as in "1x" or "1 ",
        // refuses the whole text.
        return p.isEmpty();
    }

    /** Reads a decimal number. One too large to hold comes back infinite, which every range
        check refuses; one too small comes back as the nearest value, zero or subnormal. */
    bool parseNumber (const juce::String& text, double& result)
    {
        if (! isDecimalNumber (text))
            return false;

        // The grammar was checked above, so strtod consumes the whole text and its end pointer is
        // not needed.
        result = std::strtod (text.toRawUTF8(), nullptr);
        return true;
    }

    juce::String formatNumber (double value)
    {
        // Seven significant digits, about single precision. A limit held as a float such as 0.1f
        // prints as "0.1", and 16 prints as "16".
        return juce::String::formatted ("%.7g", value);
    }

    /** The values a parameter takes in its own units: the ends of its range, or where a custom
        range maps 0 and 1 (the beat range runs 0 to 30 but stands for 0.09375 to 16 beats). */
    juce::Range<float> valueLimits (const ParameterDefinition& row)
    {
        // A plain range's limits are the row's start and end, taken as they are.
        if (row.customRange == CustomRange::none)
            return { row.start, row.end };

        // A custom range is sampled at both ends of its normalised span. Taking min and max keeps
        // the limits ordered even if the mapping runs downward.
        const auto range = ParameterRanges::makeRange (row);
        const auto a = range.convertFrom0to1 (0.0f);
        const auto b = range.convertFrom0to1 (1.0f);
        return { std::min (a, b), std::max (a, b) };
    }

    juce::String describeLimits (const ParameterDefinition& row)
    {
        // A toggle is shown as "0 or 1" whatever its stored range.
        if (row.kind == ParameterKind::toggle)
            return "0 or 1";

        const auto limits = valueLimits (row);
        auto text = formatNumber (static_cast<double> (limits.getStart())) + " to " + formatNumber (static_cast<double> (limits.getEnd()));

        // Integer parameters get ", whole numbers" in place of a unit. A "BOOL" label is not shown
        // as a unit.
        if (row.kind == ParameterKind::integer)
            text << ", whole numbers";
        else if (row.label != nullptr && juce::String (row.label).trim() != "BOOL")
            text << " " << juce::String (row.label).trim();

        return text;
    }
}

juce::String RenderOptions::parseParameterValue (const juce::String& assignment)
{
    // Without '=' there is no ID to look up.
    if (! assignment.containsChar ('='))
        return "--set needs ID=VALUE, not " + assignment.quoted();

    // Only the ID is trimmed. "A= 1" leaves " 1" as the value text, which isDecimalNumber refuses.
    // "A=1=2" splits at the first '=' and refuses "1=2".
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false);
    const auto* row = findParameter (id);

    if (row == nullptr)
        return "unknown parameter " + id.quoted() + " in --set " + assignment.quoted();

    double value = 0.0;

    if (! parseNumber (text, value))
        return "--set " + id + " needs a decimal number, not " + text.quoted();

    // Compared in single precision, as the parameter holds it: 0.1 is the bottom of parDecay's range.
    const auto single = static_cast<float> (value);
    const auto limits = valueLimits (*row);
    // An overlong number such as "1e400" is infinite here and falls outside any finite limit.
    const bool inLimits = single >= limits.getStart() && single <= limits.getEnd();
    // The toggle and integer tests look at the double as typed. So "1.0000000001" is refused for a
    // toggle even though it rounds to 1.0f.
    const bool allowed = row->kind == ParameterKind::toggle ? (value == 0.0 || value == 1.0)
                       : row->kind == ParameterKind::integer ? inLimits && value == std::floor (value)
                       : inLimits;

    if (! allowed)
        return "--set " + id + "=" + text + " is out of range (" + describeLimits (*row) + ")";

    // Stored already converted to float and appended in command-line order. Repeats of one ID are
    // all kept.
    parameterValues.push_back ({ id, single });
    return {};
}

juce::String RenderOptions::parse (const juce::StringArray& args)
{
    juce::StringArray files;
    bool optionsEnded = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Only the first "--" ends the options; a later one is kept as a file name.
        if (arg == "--" && ! optionsEnded)
        {
            optionsEnded = true;
            continue;
        }

        // A lone "-" is a file name. Any other argument starting with '-' is an option until "--"
        // has been seen.
        if (optionsEnded || ! arg.startsWith ("-") || arg == "-")
        {
            files.add (arg);
            continue;
        }

        const auto* option = findOption (arg);

        if (option == nullptr)
            return "unknown option " + arg.quoted();

        // Returning here skips all later arguments, including the file count check. "--bpm 0
        // --help" still fails on the tempo, because arguments are read in order.
        if (option->kind == OptionKind::help)
        {
            helpRequested = true;
            return {};
        }

        if (option->kind == OptionKind::listPrograms)
        {
            programListRequested = true;
            return {};
        }

        // Only options with a value reach this point, so option->argument is never null here.
        if (i + 1 >= args.size())
            return arg + " needs a value (" + option->argument + ")";

        // The value is taken as it stands even if it starts with '-'. So "--set A=-3" works, and
        // "--bpm -5" is read and then refused by the range check.
        const auto& text = args[++i];
        double number = 0.0;

        switch (option->kind)
        {
            case OptionKind::program:
                // An empty program would read as "no program" through getProgram, so it is refused
                // here.
                if (text.isEmpty())
                    return "--program needs a program name or index";

                program = text;
                break;

            case OptionKind::set:
                if (auto error = parseParameterValue (text); error.isNotEmpty())
                    return error;
                break;

            case OptionKind::bpm:
                if (! parseNumber (text, number))
                    return "--bpm needs a decimal number, not " + text.quoted();

                // "1e400" becomes infinite and fails the upper bound; 0.5 fails the lower.
                if (! (number >= minBpm && number <= maxBpm))
                    return "--bpm " + text + " is out of range (" + formatNumber (minBpm) + " to " + formatNumber (maxBpm) + ")";

                bpm = number;
                break;

            case OptionKind::tail:
                if (! parseNumber (text, number))
                    return "--tail needs a decimal number, not " + text.quoted();

                // Zero is accepted and renders no tail after the input.
                if (! (number >= 0.0 && number <= maxTailSeconds))
                    return "--tail " + text + " is out of range (0 to " + formatNumber (maxTailSeconds) + " s)";

                tailSeconds = number;
                break;

            case OptionKind::listPrograms:
            case OptionKind::help:
                break;
        }
    }

    // One name gives "got 1 file name"; three give "got 3 file names".
    if (files.size() != 2)
        return "expected an input and an output file, got " + juce::String (files.size()) + " file name"
               + (files.size() == 1 ? "" : "s");

    inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);

    // Compares the resolved paths, so "a.wav" and "./a.wav" in one folder are caught here.
    if (inputFile == outputFile)
        return "the output " + outputFile.getFullPathName().quoted() + " is the input file";

    return {};
}

// The options part comes from optionTable. The parameters part uses describeLimits, the same text
// that parseParameterValue's range errors show.
juce::String RenderOptions::getUsage()
{
    juce::String text;
    text << "Usage: aurelith-render [options] [--] INPUT.wav OUTPUT.wav\n"
         << "Renders an 8/16/24/32-bit PCM or 32-bit float WAV file (mono or stereo) through the plug-in's\n"
         << "processor at the file's sample rate and writes a 32-bit float stereo WAV file.\n\nOptions (default in brackets):\n";

    for (const auto& option : optionTable)
    {
        const auto usage = juce::String (option.name) + (option.argument != nullptr ? juce::String (" ") + option.argument : juce::String());
        text << "  " << usage.paddedRight (' ', 26) << " " << option.description << "\n";
    }

    text << "  " << juce::String ("--").paddedRight (' ', 26) << " ends the options: what follows is a file name, even -x.wav\n"
         << "\nNumbers are decimal, as in 16, -3.5, .5 or 1e-3.\n"
         << "\nThe output is written to a hidden temporary file beside it and moved into place when complete;\n"
         << "Ctrl-C (SIGINT), SIGTERM or SIGHUP stops the render and removes that file. An existing output\n"
         << "file is replaced and keeps its permission bits. A symbolic link to a file is written through:\n"
         << "the link stays, the file it points to receives the render. Refused and left as they are: a\n"
         << "folder, device, FIFO or anything else that is not a regular file, a link to one or to nothing,\n"
         << "a read-only file (no write permission for its owner; this stops root too), a file in a\n"
         << "read-only folder, and the input file under another name.\n";

    text << "\nParameters for --set (levels of -100 dB are silence; switch-like values are on from 0.5):\n";

    for (const auto& row : parameterTable)
        text << "  " << juce::String (row.id).paddedRight (' ', 17) << " " << describeLimits (row) << "\n";

    return text;
}
