/*
 * Tests for the built render tool, run as a child process in the fixture's fresh folder on WAV
 * files written with testSample. Each parameterised suite builds an input file, runs the tool with
 * a list of options, and checks the exit status, the message, the output file's format and
 * samples, and that no other file was left in the folder. Dry-only settings make the output equal
 * the input sample for sample, so format and level handling can be checked exactly. Equivalent
 * spellings of an option are checked by rendering both through the fixture's render() and
 * comparing the output files byte for byte.
 */
#include "tests/tools/RenderToolFixture.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace RenderTool;

    // Adds nothing to Fixture; each test built on it gets a new temporary folder in SetUp, and
    // TearDown removes it even when a test made a subfolder read-only.
    class RenderToolTest : public RenderTool::Fixture {};

    //==============================================================================
    struct FormatCase
    {
        // Used both as the test's printed name and, through the name lambda, as its gtest suffix,
        // so it must be a valid test name with no spaces.
        const char* name;
        double sampleRate;
        int numChannels;
        int bits;
        int numFrames;
        // Passed to --tail; the expected extra frames are this times sampleRate, rounded, e.g.
        // 0.25 s at 48000 Hz adds 12000 frames.
        double tailSeconds;
    };

    // Lets gtest print a failing case by its name instead of dumping the struct's bytes.
    void PrintTo (const FormatCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderFormatTest : public RenderToolTest, public ::testing::WithParamInterface<FormatCase> {};

    // The input's channel count and bit depth vary, but the output is expected to be stereo 32-bit
    // float at the input's sample rate every time.
    TEST_P (RenderFormatTest, WritesFloatStereoOfInputPlusTailAtTheInputRate)
    {
        const auto& format = GetParam();
        const auto input = folder.getChildFile ("in.wav");
        const auto output = folder.getChildFile ("out.wav");
        writeWav (input, format.sampleRate, format.numChannels, format.bits, format.numFrames);

        // The same three settings as dryOnly(), given after --tail; the input and output paths
        // must come last.
        const auto result = run ({ "--tail", juce::String (format.tailSeconds),
                                         "--set", "parWet=-100", "--set", "parDryToggle=1", "--set", "parDry=0",
                                         input.getFullPathName(), output.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto reader = openWav (output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        // Checked even when the input was 16- or 24-bit PCM, so the tool writes float rather than
        // copying the input's depth.
        EXPECT_EQ (reader->bitsPerSample, 32u);
        EXPECT_TRUE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->sampleRate, format.sampleRate);

        // For Pcm16Mono, 0.5 s at 44100 Hz gives 22050 tail frames, so 1000 + 22050 = 23050 are
        // expected; EmptyMonoTailOnly gets 4410 frames that are all tail.
        const auto tailFrames = static_cast<juce::int64> (std::llround (format.tailSeconds * format.sampleRate));
        EXPECT_EQ (reader->lengthInSamples, format.numFrames + tailFrames);

        // With the wet signal off the output is the dry input exactly: a mono file feeds both channels.
        const auto rendered = readAll (*reader);
        // The input is read back through the same WAV reader, so the comparison uses the
        // PCM-quantised values the tool actually saw rather than testSample's exact floats.
        const auto original = readAll (*openWav (input));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
            {
                // For a mono input min(c, 0) is 0, so both output channels are compared with the
                // single input channel; frames past the input's end must be exactly zero.
                const auto expected = i < format.numFrames ? original.getSample (std::min (c, format.numChannels - 1), i) : 0.0f;
                ASSERT_EQ (rendered.getSample (c, i), expected) << "channel " << c << ", frame " << i;
            }

        // Nothing but the input and the output may remain, so a temporary file left by the render
        // fails the test.
        EXPECT_EQ (filesOtherThan ({ "in.wav", "out.wav" }), juce::StringArray());
    }

    // EmptyMonoTailOnly has zero input frames, so its whole output is tail and must be silent.
    INSTANTIATE_TEST_SUITE_P (Formats, RenderFormatTest,
                              ::testing::Values (FormatCase { "Pcm16Mono", 44100.0, 1, 16, 1000, 0.5 },
                                                 FormatCase { "Pcm24Stereo", 48000.0, 2, 24, 1500, 0.25 },
                                                 FormatCase { "FloatStereo", 96000.0, 2, 32, 700, 0.1 },
                                                 FormatCase { "EmptyMonoTailOnly", 22050.0, 1, 16, 0, 0.2 }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    struct LevelCase
    {
        // Becomes the gtest suffix and the printed name of the case.
        const char* name;
        // Placed before the fixed --set parWet=-100 and the paths, so each case's own settings are
        // the first on the command line.
        juce::StringArray options;
        // Linear factor expected on every sample; -6 dB is 10^(-6/20), about 0.50118723, and -100
        // dB is expected to come out as exact silence.
        float gain;
    };

    void PrintTo (const LevelCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderLevelTest : public RenderToolTest, public ::testing::WithParamInterface<LevelCase> {};

    // Values are given in the parameters' units and go through their ranges to the engine.
    TEST_P (RenderLevelTest, DryLevelSettingsReachTheEngineConverted)
    {
        const auto& level = GetParam();
        const auto input = folder.getChildFile ("in.wav");
        const auto output = folder.getChildFile ("out.wav");
        writeWav (input, 44100.0, 2, 32, 800);

        // A tail of 0 keeps the output the same 800 frames as the input, so output frame i lines
        // up with testSample(c, i).
        auto args = level.options;
        args.addArray ({ "--set", "parWet=-100", "--tail", "0", input.getFullPathName(), output.getFullPathName() });
        const auto result = run (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto rendered = readAll (*openWav (output));
        ASSERT_EQ (rendered.getNumSamples(), 800);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                ASSERT_NEAR (rendered.getSample (c, i), testSample (c, i) * level.gain, 1.0e-6f) << "channel " << c << ", frame " << i;
    }

    // The dry switch cases put the threshold at 0.5: 0.5 turns it on and 0.4999 turns it off; the
    // last case expects --set to win even when --program comes after it.
    INSTANTIATE_TEST_SUITE_P (Levels, RenderLevelTest,
                              ::testing::Values (LevelCase { "MinusSixDb", { "--set", "parDry=-6" }, 0.50118723f },
                                                 LevelCase { "MinusHundredDbIsSilence", { "--set", "parDry=-100" }, 0.0f },
                                                 LevelCase { "DrySwitchOnAtHalf", { "--set", "parDryToggle=0.5" }, 1.0f },
                                                 LevelCase { "DrySwitchOffBelowHalf", { "--set", "parDryToggle=0.4999" }, 0.0f },
                                                 LevelCase { "LaterSetOfOneIdWins", { "--set", "parDry=-100", "--set", "parDry=-6" }, 0.50118723f },
                                                 LevelCase { "SignedFractionWithExponent", { "--set", "parDry=-.6e+1" }, 0.50118723f },
                                                 // This program keeps its dry level at about -9.6 dB.
                                                 LevelCase { "SetAppliesAfterTheProgram", { "--set", "parDry=-6", "--program", "Sci-fi Space" }, 0.50118723f }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    enum class InputKind { wav, missing, text, surround };

    // One invalid invocation, with the text that the tool's message must contain.
    struct FailureCase
    {
        // Becomes the gtest suffix and the printed name of the case.
        const char* name;
        // Chooses what the test writes as in.wav before running the tool.
        InputKind input;
        // Placed before the input and output paths.
        juce::StringArray options;
        // Resolved inside the test folder; a name with a missing subfolder tests a failing output
        // path.
        const char* outputName;
        // Either a file name, the option or value that was refused, or a detail such as the
        // channel count.
        const char* offendingInput;   // the message must name it
    };

    void PrintTo (const FailureCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderFailureTest : public RenderToolTest, public ::testing::WithParamInterface<FailureCase> {};

    TEST_P (RenderFailureTest, FailsWithAMessageAndLeavesNoOutput)
    {
        const auto& failure = GetParam();
        const auto input = folder.getChildFile ("in.wav");
        const auto output = folder.getChildFile (failure.outputName);

        // The missing case writes nothing, text gives a file that is not audio under a .wav name,
        // and surround gives six channels.
        switch (failure.input)
        {
            case InputKind::wav:      writeWav (input, 44100.0, 2, 16, 500); break;
            case InputKind::missing:  break;
            case InputKind::text:     ASSERT_TRUE (input.replaceWithText ("This is not audio.\n")); break;
            case InputKind::surround: writeWav (input, 44100.0, 6, 16, 500); break;
        }

        auto args = failure.options;
        args.addArray ({ input.getFullPathName(), output.getFullPathName() });
        const auto result = run (args);

        // A status of -1 is RunResult's default, kept when the tool could not start or ran past
        // the 60 s wait, so it is ruled out separately from a real failure status.
        EXPECT_NE (result.exitCode, 0);
        EXPECT_NE (result.exitCode, -1) << "the tool did not finish";
        // Every message is expected to carry the tool's name as a prefix.
        EXPECT_TRUE (result.output.contains ("aurelith-render: ")) << result.output;
        EXPECT_TRUE (result.output.contains (failure.offendingInput)) << result.output;
        // Neither the output file nor any partial or temporary file may remain after a failure.
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (filesOtherThan ({ "in.wav" }), juce::StringArray());
    }

    // The range cases are expected to name the whole name=value pair, and the parse cases only the
    // bad text.
    INSTANTIATE_TEST_SUITE_P (Failures, RenderFailureTest,
                              ::testing::Values (FailureCase { "MissingInput", InputKind::missing, {}, "out.wav", "in.wav" },
                                                 FailureCase { "TextFileNamedWav", InputKind::text, {}, "out.wav", "in.wav" },
                                                 FailureCase { "SixChannels", InputKind::surround, {}, "out.wav", "6 channels" },
                                                 FailureCase { "UnknownOption", InputKind::wav, { "--decay", "3" }, "out.wav", "--decay" },
                                                 FailureCase { "UnknownProgramName", InputKind::wav, { "--program", "Concert hall" }, "out.wav", "Concert hall" },
                                                 FailureCase { "ProgramIndexPastTheBank", InputKind::wav, { "--program", "64" }, "out.wav", "64" },
                                                 FailureCase { "NegativeProgramIndex", InputKind::wav, { "--program", "-1" }, "out.wav", "-1" },
                                                 FailureCase { "UnknownParameter", InputKind::wav, { "--set", "parReverbSize=3" }, "out.wav", "parReverbSize" },
                                                 FailureCase { "SetWithoutValue", InputKind::wav, { "--set", "parDecay" }, "out.wav", "parDecay" },
                                                 FailureCase { "ValueAboveRange", InputKind::wav, { "--set", "parDecay=121" }, "out.wav", "parDecay=121" },
                                                 FailureCase { "ValueBelowRange", InputKind::wav, { "--set", "parEchoGain=-101" }, "out.wav", "parEchoGain=-101" },
                                                 FailureCase { "BeatsBelowTheShortestStep", InputKind::wav, { "--set", "parEchoDelayBPM=0.05" }, "out.wav", "parEchoDelayBPM=0.05" },
                                                 FailureCase { "SwitchBetweenZeroAndOne", InputKind::wav, { "--set", "parBeats=0.5" }, "out.wav", "parBeats=0.5" },
                                                 FailureCase { "CategoryNotWhole", InputKind::wav, { "--set", "parCategory=2.5" }, "out.wav", "parCategory=2.5" },
                                                 FailureCase { "NotANumber", InputKind::wav, { "--set", "parSpread=0.5x" }, "out.wav", "0.5x" },
                                                 FailureCase { "NotFinite", InputKind::wav, { "--set", "parPitch=nan" }, "out.wav", "nan" },
                                                 FailureCase { "TempoOutOfRange", InputKind::wav, { "--bpm", "0" }, "out.wav", "--bpm" },
                                                 FailureCase { "MissingValue", InputKind::wav, { "--tail" }, "out.wav", "--tail" },
                                                 FailureCase { "OutputFolderMissing", InputKind::wav, {}, "no-such-folder/out.wav", "no-such-folder" }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    struct OptionValueCase
    {
        // Becomes the gtest suffix and the printed name of the case.
        const char* name;
        // Rendered on their own through render(), or placed before the paths for a refused case.
        juce::StringArray options;
        // Whether the tool must exit with 0 or refuse the value.
        bool accepted;
        // Matched as a substring of the tool's output; empty for accepted cases.
        const char* message;            // a refusal names the option and the value
        // Empty means only a non-empty output is checked; otherwise both renders must be equal
        // byte for byte, headers included.
        juce::StringArray rendersAs;    // an accepted value renders as these options do
    };

    void PrintTo (const OptionValueCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderOptionValueTest : public RenderToolTest, public ::testing::WithParamInterface<OptionValueCase> {};

    // Numbers are decimal as a user types them; anything else is refused before any file is touched.
    TEST_P (RenderOptionValueTest, AcceptsExactlyTheDecimalNumbers)
    {
        const auto& testCase = GetParam();

        // A refused case cannot use render(), which expects exit status 0 and an output file.
        if (! testCase.accepted)
        {
            const auto input = folder.getChildFile ("in.wav");
            writeWav (input, 44100.0, 2, 16, 500);

            auto args = testCase.options;
            args.addArray ({ input.getFullPathName(), folder.getChildFile ("out.wav").getFullPathName() });
            const auto result = run (args);

            EXPECT_NE (result.exitCode, 0);
            EXPECT_NE (result.exitCode, -1) << "the tool did not finish";
            EXPECT_TRUE (result.output.contains (testCase.message)) << result.output;
            // Only the input may remain, so a refused value must not create even an empty output.
            EXPECT_EQ (filesOtherThan ({ "in.wav" }), juce::StringArray());
            return;
        }

        // render() writes in.wav only when it is missing, so this render and the comparison render
        // share the same input.
        const auto rendered = render (testCase.options, "value.wav");
        EXPECT_GT (rendered.getSize(), 0u);

        if (! testCase.rendersAs.isEmpty())
        {
            // MemoryBlock equality compares the whole files, so the two spellings must produce
            // identical bytes.
            EXPECT_EQ (rendered, render (testCase.rendersAs, "expected.wav"));
        }
    }

    // The accepted cases expect values far below the smallest subnormal, and the tiny tail, to act
    // as zero; a number too large to hold gets an out-of-range message instead of the
    // decimal-number one, and a program index must be plain digits with no sign or exponent.
    INSTANTIATE_TEST_SUITE_P (OptionValues, RenderOptionValueTest,
                              ::testing::Values (OptionValueCase { "Whole", { "--set", "parDecay=16" }, true, "", {} },
                                                 OptionValueCase { "SignedFraction", { "--set", "parDry=-3.5" }, true, "", {} },
                                                 OptionValueCase { "Exponent", { "--set", "parSpread=1e-3" }, true, "", {} },
                                                 OptionValueCase { "NoLeadingDigit", { "--set", "parSpread=.5" }, true, "", { "--set", "parSpread=0.5" } },
                                                 OptionValueCase { "NoDigitAfterThePoint", { "--set", "parDecay=16." }, true, "", { "--set", "parDecay=16" } },
                                                 OptionValueCase { "PlusSignAndCapitalExponent", { "--set", "parDecay=+1.6E1" }, true, "", { "--set", "parDecay=16" } },
                                                 OptionValueCase { "SubnormalIsZero", { "--set", "parPitch=1e-320" }, true, "", { "--set", "parPitch=0" } },
                                                 OptionValueCase { "BelowSubnormalIsZero", { "--set", "parPitch=-1e-400" }, true, "", { "--set", "parPitch=0" } },
                                                 OptionValueCase { "TempoWithExponent", { "--bpm", "1.2e2" }, true, "", { "--bpm", "120" } },
                                                 OptionValueCase { "TinyTail", { "--tail", "1e-320" }, true, "", { "--tail", "0" } },

                                                 OptionValueCase { "Hex", { "--set", "parDecay=0x10" }, false, "--set parDecay needs a decimal number, not \"0x10\"", {} },
                                                 OptionValueCase { "Infinity", { "--set", "parDecay=inf" }, false, "--set parDecay needs a decimal number, not \"inf\"", {} },
                                                 OptionValueCase { "NotANumber", { "--set", "parPitch=nan" }, false, "--set parPitch needs a decimal number, not \"nan\"", {} },
                                                 OptionValueCase { "TrailingJunk", { "--set", "parSpread=0.5x" }, false, "--set parSpread needs a decimal number, not \"0.5x\"", {} },
                                                 OptionValueCase { "LeadingSpace", { "--set", "parSpread= 0.5" }, false, "--set parSpread needs a decimal number, not \" 0.5\"", {} },
                                                 OptionValueCase { "Empty", { "--set", "parSpread=" }, false, "--set parSpread needs a decimal number, not \"\"", {} },
                                                 OptionValueCase { "PointAlone", { "--set", "parSpread=." }, false, "--set parSpread needs a decimal number, not \".\"", {} },
                                                 OptionValueCase { "ExponentWithoutDigits", { "--set", "parSpread=1e+" }, false, "--set parSpread needs a decimal number, not \"1e+\"", {} },
                                                 OptionValueCase { "DecimalComma", { "--set", "parSpread=0,5" }, false, "--set parSpread needs a decimal number, not \"0,5\"", {} },
                                                 OptionValueCase { "TwoSigns", { "--set", "parPitch=--1" }, false, "--set parPitch needs a decimal number, not \"--1\"", {} },
                                                 OptionValueCase { "TooLargeToHold", { "--set", "parDecay=1e999" }, false, "--set parDecay=1e999 is out of range", {} },
                                                 OptionValueCase { "HexTempo", { "--bpm", "0x78" }, false, "--bpm needs a decimal number, not \"0x78\"", {} },
                                                 OptionValueCase { "InfiniteTempo", { "--bpm", "inf" }, false, "--bpm needs a decimal number, not \"inf\"", {} },
                                                 OptionValueCase { "TempoTooLargeToHold", { "--bpm", "1e999" }, false, "--bpm 1e999 is out of range", {} },
                                                 OptionValueCase { "TailNotANumber", { "--tail", "nan" }, false, "--tail needs a decimal number, not \"nan\"", {} },
                                                 OptionValueCase { "TailWithTrailingSpace", { "--tail", "1 " }, false, "--tail needs a decimal number, not \"1 \"", {} },
                                                 OptionValueCase { "ProgramIndexWithSign", { "--program", "+3" }, false, "--program \"+3\"", {} },
                                                 OptionValueCase { "ProgramIndexWithExponent", { "--program", "1e1" }, false, "--program \"1e1\"", {} }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    // start() runs the tool inside the folder, so the bare names here are relative paths, and its
    // standard output is discarded.
    TEST_F (RenderToolTest, DoubleDashEndsTheOptions)
    {
        writeWav (folder.getChildFile ("-x.wav"), 44100.0, 1, 16, 500);

        // With no --, a name starting with a dash is read as an option, and status 2 is expected
        // for an unknown option.
        const auto withoutDash = waitFor (start ({ "--tail", "0", "-x.wav", "out.wav" }, folder), std::chrono::seconds (60));
        ASSERT_TRUE (WIFEXITED (withoutDash));
        EXPECT_EQ (WEXITSTATUS (withoutDash), 2) << "-x.wav is an unknown option without --";

        // After --, both names are taken as files, so -y.wav is written into the folder.
        const auto withDash = waitFor (start ({ "--tail", "0", "--", "-x.wav", "-y.wav" }, folder), std::chrono::seconds (60));
        ASSERT_TRUE (WIFEXITED (withDash));
        EXPECT_EQ (WEXITSTATUS (withDash), 0);

        const auto reader = openWav (folder.getChildFile ("-y.wav"));
        ASSERT_NE (reader, nullptr);
        // With --tail 0 the output has exactly the input's 500 frames.
        EXPECT_EQ (reader->lengthInSamples, 500);
    }

    //==============================================================================
    TEST (RenderProgramListTest, ListsEveryFactoryProgramInOrder)
    {
        // Only standard output is captured, so nothing written to standard error can add lines to
        // the list.
        const auto result = run ({ "--list-programs" }, juce::ChildProcess::wantStdOut);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        // trimEnd drops the final newline so that fromLines yields no empty last line and the
        // count is exactly 64.
        const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
        ASSERT_EQ (lines.size(), 64) << result.output;
        EXPECT_EQ (lines[0], "0\tChurch Ambience");
        EXPECT_EQ (lines[2], "2\tConcert Hall");
        EXPECT_EQ (lines[63], "63\tTiny in a Box");

        // Each line must start with its own index and a tab, which checks the order as well as the
        // numbering.
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE (lines[i].startsWith (juce::String (i) + "\t")) << lines[i];
    }

    TEST_F (RenderToolTest, FactoryProgramRendersAFiniteReverbTail)
    {
        const auto input = folder.getChildFile ("in.wav");
        const auto output = folder.getChildFile ("out.wav");
        writeWav (input, 48000.0, 2, 24, 4800);

        // A one-second tail at 48000 Hz adds 48000 frames, so 4800 + 48000 = 52800 are expected.
        const auto result = run ({ "--program", "Concert Hall", "--tail", "1", input.getFullPathName(), output.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto reader = openWav (output);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->lengthInSamples, 4800 + 48000);

        const auto rendered = readAll (*reader);

        // Every sample, tail included, must be finite before the RMS is taken.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (rendered.getSample (c, i))) << "channel " << c << ", frame " << i;

        // The burst ends at frame 600; what follows it is the program's reverb.
        for (int c = 0; c < 2; ++c)
            EXPECT_GT (rendered.getRMSLevel (c, 1000, rendered.getNumSamples() - 1000), 1.0e-4f) << "channel " << c;
    }

    //==============================================================================
    struct ProgramCase
    {
        // The program's name exactly as --list-programs prints it.
        const char* name;
        // Its index in the same list; Concert Hall is expected at 2.
        int index;
    };

    void PrintTo (const ProgramCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderProgramTest : public RenderToolTest, public ::testing::WithParamInterface<ProgramCase> {};

    TEST_P (RenderProgramTest, ProgramByIndexRendersAsProgramByName)
    {
        const auto& program = GetParam();
        // All three renders share the in.wav written by the first call and differ only in their
        // output names.
        const auto byName = render ({ "--program", program.name }, "name.wav");
        const auto byIndex = render ({ "--program", juce::String (program.index) }, "index.wav");
        // No --program, so the default program; if it matched the named one the equality above
        // would prove nothing.
        const auto firstProgram = render ({}, "default.wav");

        EXPECT_GT (byName.getSize(), 0u);
        EXPECT_EQ (byName, byIndex);
        EXPECT_NE (byName, firstProgram) << "the program was not applied";
    }

    // The second has the beat-synced echo on.
    INSTANTIATE_TEST_SUITE_P (Programs, RenderProgramTest,
                              ::testing::Values (ProgramCase { "Concert Hall", 2 }, ProgramCase { "Piano Classic", 28 }),
                              [] (const auto& testInfo) { return juce::String (testInfo.param.name).removeCharacters (" ").toStdString(); });

    // A beat-sync setting and whether changing the tempo should change the output.
    struct TempoCase
    {
        // Becomes the gtest suffix and the printed name of the case.
        const char* name;
        // Text appended to parBeats=, "1" for on and "0" for off.
        const char* beatSync;
        // True when renders at 60 and 150 bpm are expected to differ.
        bool tempoMatters;
    };

    void PrintTo (const TempoCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderTempoTest : public RenderToolTest, public ::testing::WithParamInterface<TempoCase> {};

    // An audible echo at a quarter beat; the tempo moves it only while it is timed in beats.
    TEST_P (RenderTempoTest, TempoReachesTheEchoOnlyInBeats)
    {
        const auto& tempo = GetParam();
        // Both delay parameters are set, so the echo has a defined delay whichever way parBeats
        // times it.
        const juce::StringArray options { "--set", "parEchoGain=0", "--set", "parEchoDelayBPM=0.25",
                                          "--set", "parEchoDelay=200", "--set", juce::String ("parBeats=") + tempo.beatSync };

        // defaultTempo gets no --bpm at all, so the second check expects the tool's default tempo
        // to be 120.
        auto slow = options, fast = options, defaultTempo = options, explicitDefault = options;
        slow.addArray ({ "--bpm", "60" });
        fast.addArray ({ "--bpm", "150" });
        explicitDefault.addArray ({ "--bpm", "120" });

        // With beats on, a quarter beat is 0.25 s at 60 bpm but 0.1 s at 150 bpm, 11025 against
        // 4410 frames at 44100 Hz, so the files differ; with beats off both runs use the same
        // delay.
        EXPECT_EQ (render (slow, "slow.wav") != render (fast, "fast.wav"), tempo.tempoMatters);
        EXPECT_EQ (render (defaultTempo, "default.wav"), render (explicitDefault, "explicit.wav"));
    }

    // "1" and "0" are the only parBeats values tested here; a fraction such as 0.5 is refused in
    // the failure suite.
    INSTANTIATE_TEST_SUITE_P (Tempo, RenderTempoTest,
                              ::testing::Values (TempoCase { "BeatSyncOn", "1", true }, TempoCase { "BeatSyncOff", "0", false }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });
}
