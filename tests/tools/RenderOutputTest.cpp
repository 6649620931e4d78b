/*
 * Runs the render tool as a child process in the fixture's folder and checks how it treats its
 * output path. Each output case records the input, the output and the folder tree first. A refusal
 * must exit with 1, name the quoted output path with a reason and change nothing. A success must
 * write a regular WAV of input plus tail, adding only the output path. Further cases stop or
 * signal a running render to see its hidden temporary file, change the output mid-render, and
 * check that signals remove the temporary file.
 */
#include "tests/tools/RenderToolFixture.h"

#include <set>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{
    using namespace RenderTool;
    namespace fs = std::filesystem;

    fs::path pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

    /** What a path is, what it leads to and what that holds. */
    struct PathState
    {
        // ownType describes the path itself, so a link stays a link; type is what it leads to once
        // links are followed.
        fs::file_type ownType, type;
        fs::path linkText;
        fs::perms perms;
        std::string bytes;

        bool operator== (const PathState& other) const
        {
            return ownType == other.ownType && type == other.type && linkText == other.linkText
                && perms == other.perms && bytes == other.bytes;
        }
    };

    void PrintTo (const PathState& state, std::ostream* os)
    {
        *os << "type " << static_cast<int> (state.ownType) << " leading to " << static_cast<int> (state.type)
            << ", perms " << std::oct << static_cast<int> (state.perms) << std::dec << ", " << state.bytes.size() << " bytes";
    }

    PathState stateOf (const juce::File& file)
    {
        std::error_code error;
        const auto path = pathOf (file);
        // The error_code overloads do not throw, so a missing path gives not_found. Permissions
        // come from status and so are the target's mode when the path is a link.
        PathState state { fs::symlink_status (path, error).type(), fs::status (path, error).type(), {}, fs::status (path, error).permissions(), {} };

        if (state.ownType == fs::file_type::symlink)
            state.linkText = fs::read_symlink (path, error);

        // Bytes are read only from regular targets, so a FIFO, which could block with no writer,
        // or a device is never opened.
        if (juce::MemoryBlock data; state.type == fs::file_type::regular && file.loadFileAsData (data) && ! data.isEmpty())
            state.bytes.assign (static_cast<const char*> (data.getData()), data.getSize());

        return state;
    }

    // Every path under the folder, links not followed.
    std::set<fs::path> everythingIn (const juce::File& folder)
    {
        std::set<fs::path> paths;

        // The iterator does not descend through links to folders by default, so a link to a folder
        // is a single entry.
        for (const auto& entry : fs::recursive_directory_iterator (pathOf (folder)))
            paths.insert (entry.path());

        return paths;
    }

    juce::File writeOldFile (const juce::File& file, fs::perms perms)
    {
        // Creates the parent, so nested paths such as locked/out.wav can be prepared.
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText ("an earlier render"));
        // The mode is set after writing, so a read-only mode such as 0444 does not stop the write.
        fs::permissions (pathOf (file), perms);
        return file;
    }

    void makeLink (const juce::File& link, const char* target) { fs::create_symlink (target, pathOf (link)); }

    //==============================================================================
    struct OutputCase
    {
        const char* name;
        // A default File from prepare means the case cannot be set up on this system, and the test
        // is skipped.
        juce::File (*prepare) (const juce::File& folder);   // returns the output path, or none to skip
        bool rendered;
        const char* message;   // follows the output's quoted path in a refusal
    };

    void PrintTo (const OutputCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderOutputPathTest : public RenderTool::Fixture, public ::testing::WithParamInterface<OutputCase> {};

    TEST_P (RenderOutputPathTest, WritesARegularFileOrRefusesAndTouchesNothing)
    {
        const auto& testCase = GetParam();
        const auto input = folder.getChildFile ("in.wav");
        writeWav (input, 44100.0, 2, 16, 500);
        const auto output = testCase.prepare (folder);

        if (output == juce::File())
            GTEST_SKIP() << "this system does not let the test make one";

        const auto inputBefore = stateOf (input);
        const auto outputBefore = stateOf (output);
        const auto pathsBefore = everythingIn (folder);

        // A 500-sample input at 44100 Hz with a 0.1 s tail, which adds 4410 samples.
        const auto result = run ({ "--tail", "0.1", input.getFullPathName(), output.getFullPathName() });
        const auto outputAfter = stateOf (output);

        EXPECT_EQ (stateOf (input), inputBefore);

        if (! testCase.rendered)
        {
            EXPECT_EQ (result.exitCode, 1) << result.output;
            EXPECT_TRUE (result.output.contains ("the output \"" + output.getFullPathName() + "\" " + testCase.message)) << result.output;
            EXPECT_EQ (outputAfter, outputBefore);
            EXPECT_EQ (everythingIn (folder), pathsBefore);
            return;
        }

        ASSERT_EQ (result.exitCode, 0) << result.output;
        // A path that did not exist must become a regular file; an existing one keeps its own
        // type, so a link stays a link and the data goes through it.
        EXPECT_EQ (outputAfter.ownType, outputBefore.type == fs::file_type::not_found ? fs::file_type::regular : outputBefore.ownType);
        EXPECT_EQ (outputAfter.linkText, outputBefore.linkText);
        EXPECT_EQ (outputAfter.type, fs::file_type::regular);

        if (outputBefore.type == fs::file_type::regular)
        {
            // Only a file that already existed has a mode to keep.
            EXPECT_EQ (outputAfter.perms, outputBefore.perms);
        }

        const auto reader = openWav (output);
        ASSERT_NE (reader, nullptr);
        // 500 input samples plus 0.1 × 44100 = 4410 tail samples.
        EXPECT_EQ (reader->lengthInSamples, 500 + 4410);

        auto expectedPaths = pathsBefore;
        // pathOf gives the same absolute form that the iterator yields from pathOf (folder), so
        // the set comparison matches entries.
        expectedPaths.insert (pathOf (output));
        EXPECT_EQ (everythingIn (folder), expectedPaths);
    }

    INSTANTIATE_TEST_SUITE_P (OutputPaths, RenderOutputPathTest, ::testing::Values (
        OutputCase { "NewFile", [] (const juce::File& f) { return f.getChildFile ("out.wav"); }, true, "" },
        OutputCase { "FileKeepsItsMode", [] (const juce::File& f) { return writeOldFile (f.getChildFile ("out.wav"), fs::perms (0640)); }, true, "" },
        OutputCase { "LinkToAFileIsWrittenThrough",
                     [] (const juce::File& f) { writeOldFile (f.getChildFile ("take.wav"), fs::perms (0640)); makeLink (f.getChildFile ("out.wav"), "take.wav"); return f.getChildFile ("out.wav"); },
                     true, "" },
        OutputCase { "EmptyFolder", [] (const juce::File& f) { f.getChildFile ("out").createDirectory(); return f.getChildFile ("out"); }, false, "is a folder" },
        OutputCase { "FolderWithAFile",
                     [] (const juce::File& f) { writeOldFile (f.getChildFile ("out/a.wav"), fs::perms (0644)); return f.getChildFile ("out"); },
                     false, "is a folder" },
        OutputCase { "Fifo", [] (const juce::File& f) { mkfifo (f.getChildFile ("out.wav").getFullPathName().toRawUTF8(), 0644); return f.getChildFile ("out.wav"); }, false, "is a FIFO" },
        OutputCase { "CharacterDevice",
                     [] (const juce::File& f)
                     {
                         // The null device's number; making one needs the privilege to.
                         const auto node = f.getChildFile ("out.wav");
                         // Without the privilege mknod fails, and the default File skips this
                         // case.
                         return mknod (node.getFullPathName().toRawUTF8(), S_IFCHR | 0644, makedev (1, 3)) == 0 ? node : juce::File();
                     },
                     false, "is a character device" },
        OutputCase { "DanglingLink", [] (const juce::File& f) { makeLink (f.getChildFile ("out.wav"), "missing.wav"); return f.getChildFile ("out.wav"); }, false, "is a symbolic link to nothing" },
        OutputCase { "LinkToAFolder",
                     [] (const juce::File& f) { f.getChildFile ("renders").createDirectory(); makeLink (f.getChildFile ("out.wav"), "renders"); return f.getChildFile ("out.wav"); },
                     false, "is a symbolic link to a folder" },
        OutputCase { "LinkToAFifo",
                     [] (const juce::File& f) { mkfifo (f.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0644); makeLink (f.getChildFile ("out.wav"), "pipe"); return f.getChildFile ("out.wav"); },
                     false, "is a symbolic link to a FIFO" },
        OutputCase { "ReadOnlyFile", [] (const juce::File& f) { return writeOldFile (f.getChildFile ("out.wav"), fs::perms (0444)); }, false, "is read-only" },
        OutputCase { "LinkToAReadOnlyFile",
                     [] (const juce::File& f) { writeOldFile (f.getChildFile ("take.wav"), fs::perms (0444)); makeLink (f.getChildFile ("out.wav"), "take.wav"); return f.getChildFile ("out.wav"); },
                     false, "is read-only" },
        OutputCase { "NewFileInAReadOnlyFolder",
                     [] (const juce::File& f) { f.getChildFile ("locked").createDirectory(); fs::permissions (pathOf (f.getChildFile ("locked")), fs::perms (0555)); return f.getChildFile ("locked/out.wav"); },
                     false, "is in a read-only folder" },
        OutputCase { "FileInAReadOnlyFolder",
                     [] (const juce::File& f)
                     {
                         // The file is written before the folder is locked; mode 0555 then forbids
                         // creating, removing or renaming entries in it.
                         writeOldFile (f.getChildFile ("locked/out.wav"), fs::perms (0644));
                         fs::permissions (pathOf (f.getChildFile ("locked")), fs::perms (0555));
                         return f.getChildFile ("locked/out.wav");
                     },
                     false, "is in a read-only folder" },
        OutputCase { "LinkToTheInput", [] (const juce::File& f) { makeLink (f.getChildFile ("out.wav"), "in.wav"); return f.getChildFile ("out.wav"); }, false, "is the input file" },
        OutputCase { "SecondNameOfTheInput",
                     [] (const juce::File& f) { fs::create_hard_link (pathOf (f.getChildFile ("in.wav")), pathOf (f.getChildFile ("out.wav"))); return f.getChildFile ("out.wav"); },
                     false, "is the input file" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    class RenderStandardInputTest : public RenderTool::Fixture {};

    // Named as the standard input, the input is still the file that it comes from.
    TEST_F (RenderStandardInputTest, ReadFromTheOutputIsRefused)
    {
        const auto output = folder.getChildFile ("out.wav");
        writeWav (output, 44100.0, 2, 16, 500);
        const auto outputBefore = stateOf (output);

        // The expected message names /dev/stdin as the input, so the tool must recognise the file
        // behind that name rather than compare names.
        const auto result = runWithStandardInput ({ "--tail", "0.1", "/dev/stdin", "out.wav" }, output, folder);

        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("the output \"" + output.getFullPathName() + "\" is the input file \"/dev/stdin\"")) << result.output;
        EXPECT_EQ (stateOf (output), outputBefore);
        // Nothing but out.wav may remain, so no temporary file is left behind.
        EXPECT_EQ (filesOtherThan ({ "out.wav" }), juce::StringArray());
    }

    //==============================================================================
    struct LongNameCase
    {
        const char* name;
        std::string outputName;
    };

    void PrintTo (const LongNameCase& testCase, std::ostream* os) { *os << testCase.name; }

    // Builds names of exact byte lengths, such as 251 "a" plus ".wav" for 255 bytes.
    std::string repeated (const char* text, size_t times)
    {
        std::string result;

        for (size_t i = 0; i < times; ++i)
            result += text;

        return result;
    }

    class RenderLongOutputNameTest : public RenderTool::Fixture, public ::testing::WithParamInterface<LongNameCase> {};

    // Every legal name is rendered to; the temporary file, seen during a long render that is then
    // stopped, is hidden and its name within the file system's limit, cut between characters.
    TEST_P (RenderLongOutputNameTest, IsRenderedThroughAHiddenTemporaryFileOfALegalName)
    {
        const auto& rawName = GetParam().outputName;
        const auto outputName = juce::String::fromUTF8 (rawName.c_str());
        // pathconf gives the folder's file-name limit in bytes; when it reports none, 255 is
        // assumed.
        const auto maxBytes = pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
        // Each case must itself be a legal name here, so a failure points at the tool rather than
        // at the file system.
        ASSERT_LE (rawName.size(), static_cast<size_t> (maxBytes > 0 ? maxBytes : 255));
        writeWav (folder.getChildFile ("in.wav"), 44100.0, 2, 16, 500);

        const auto result = run ({ "--tail", "0.1", folder.getChildFile ("in.wav").getFullPathName(), folder.getChildFile (outputName).getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto reader = openWav (folder.getChildFile (outputName));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 500 + 4410);
        EXPECT_EQ (filesOtherThan ({ "in.wav", outputName }), juce::StringArray());

        // A 600 s tail keeps the render running long enough to catch its temporary file; the
        // relative names resolve inside folder.
        const auto pid = start ({ "--tail", "600", "in.wav", outputName }, folder);
        ASSERT_GT (pid, 0);
        // Blocks until a name other than the two given appears, then returns it.
        const auto temporary = waitForAnotherFile ({ "in.wav", outputName });
        kill (pid, SIGTERM);
        EXPECT_NE (waitFor (pid, std::chrono::seconds (30)), -1);

        ASSERT_FALSE (temporary.empty());
        EXPECT_EQ (temporary.front(), '.');
        // The temporary name must fit the limit even when the output name is already 255 bytes.
        EXPECT_LE (temporary.size(), static_cast<size_t> (maxBytes > 0 ? maxBytes : 255));
        // 125 two-byte characters plus "a.wav" make 255 bytes, so shortening that name at a byte
        // count could split a character and leave invalid UTF-8.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (temporary.c_str(), static_cast<int> (temporary.size()))) << temporary;
        EXPECT_EQ (filesOtherThan ({ "in.wav", outputName }), juce::StringArray());
    }

    // Names that leave the temporary file's marker and random part no room unless the name is cut.
    INSTANTIATE_TEST_SUITE_P (LongNames, RenderLongOutputNameTest, ::testing::Values (
        LongNameCase { "Of234Bytes", repeated ("a", 230) + ".wav" },
        LongNameCase { "Of255Bytes", repeated ("a", 251) + ".wav" },
        LongNameCase { "Of255BytesCutInsideACharacter", repeated ("\xc3\xa9", 125) + "a.wav" },
        LongNameCase { "Of255BytesWithoutExtension", repeated ("a", 255) },
        LongNameCase { "Of255BytesMostlyExtension", "a." + repeated ("x", 253) }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    struct ChangeCase
    {
        const char* name;
        void (*change) (const juce::File& folder);   // what happens to out.wav during the render
        const char* message;   // follows the output's quoted path in the refusal
    };

    void PrintTo (const ChangeCase& testCase, std::ostream* os) { *os << testCase.name; }

    void replaceByLink (const juce::File& file, const char* target)
    {
        EXPECT_TRUE (file.deleteFile());
        makeLink (file, target);
    }

    class RenderOutputChangeTest : public RenderTool::Fixture, public ::testing::WithParamInterface<ChangeCase> {};

    // The render is held stopped while the output changes, so that the change surely comes
    // between the first look at the output and the last.
    TEST_P (RenderOutputChangeTest, IsRefusedAtTheEndAndLeftAsItIs)
    {
        const auto& testCase = GetParam();
        writeWav (folder.getChildFile ("in.wav"), 96000.0, 1, 16, 1000);
        const auto output = writeOldFile (folder.getChildFile ("out.wav"), fs::perms (0640));
        const auto inputBefore = stateOf (folder.getChildFile ("in.wav"));

        int messages[2];
        // O_CLOEXEC keeps both ends out of other children. The parent closes its write end at
        // once, so reading messages[0] can reach end of file once the child's copy is gone.
        ASSERT_EQ (pipe2 (messages, O_CLOEXEC), 0);
        const auto pid = start ({ "--tail", "60", "in.wav", "out.wav" }, folder, -1, messages[1]);
        close (messages[1]);
        ASSERT_GT (pid, 0);

        const auto temporary = waitForAnotherFile ({ "in.wav", "out.wav" });
        // SIGSTOP cannot be caught, so the child is surely frozen while the change is made.
        kill (pid, SIGSTOP);
        testCase.change (folder);
        const auto outputChanged = stateOf (output);
        // The temporary file is dropped from the expected tree, since the refused render must
        // remove it.
        auto pathsChanged = everythingIn (folder);
        pathsChanged.erase (pathOf (folder) / temporary);
        kill (pid, SIGCONT);

        const auto result = finish (pid, messages[0]);
        // rfind at position 0 checks only that the name starts with ".out_temp".
        EXPECT_EQ (temporary.rfind (".out_temp", 0), 0u) << temporary;
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.contains ("the output \"" + output.getFullPathName() + "\" " + testCase.message)) << result.output;
        // The output must stay as the change left it, neither restored nor overwritten.
        EXPECT_EQ (stateOf (output), outputChanged);
        EXPECT_EQ (stateOf (folder.getChildFile ("in.wav")), inputBefore);
        EXPECT_EQ (everythingIn (folder), pathsChanged);
    }

    INSTANTIATE_TEST_SUITE_P (OutputChanges, RenderOutputChangeTest, ::testing::Values (
        ChangeCase { "MadeReadOnly", [] (const juce::File& f) { fs::permissions (pathOf (f.getChildFile ("out.wav")), fs::perms (0444)); }, "is read-only" },
        ChangeCase { "ReplacedByALinkToNothing", [] (const juce::File& f) { replaceByLink (f.getChildFile ("out.wav"), "missing.wav"); }, "is a symbolic link to nothing" },
        ChangeCase { "ReplacedByALinkToTheInput", [] (const juce::File& f) { replaceByLink (f.getChildFile ("out.wav"), "in.wav"); }, "is the input file" }),
        [] (const auto& testInfo) { return std::string (testInfo.param.name); });

    //==============================================================================
    struct SignalCase
    {
        const char* name;
        int signalNumber;
    };

    void PrintTo (const SignalCase& testCase, std::ostream* os) { *os << testCase.name; }

    class RenderInterruptTest : public RenderTool::Fixture, public ::testing::WithParamInterface<SignalCase> {};

    // A ten-minute tail takes seconds to render; the signal comes as soon as the temporary file is there.
    TEST_P (RenderInterruptTest, RemovesItsTemporaryFileAndEndsByTheSignal)
    {
        const auto signalNumber = GetParam().signalNumber;
        writeWav (folder.getChildFile ("in.wav"), 96000.0, 1, 16, 1000);
        const auto output = writeOldFile (folder.getChildFile ("out.wav"), fs::perms (0640));
        const auto outputBefore = stateOf (output);

        // A 600 s tail on a 96 kHz mono input keeps the render busy until the signal arrives.
        const auto pid = start ({ "--tail", "600", "in.wav", "out.wav" }, folder);
        ASSERT_GT (pid, 0);

        EXPECT_EQ (waitForAnotherFile ({ "in.wav", "out.wav" }).rfind (".out_temp", 0), 0u);
        kill (pid, signalNumber);
        const auto status = waitFor (pid, std::chrono::seconds (30));

        ASSERT_NE (status, -1) << "the render did not end";
        // The process must end by that same signal, not by exiting with a status.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber)
            << (WIFEXITED (status) ? "exit status " + std::to_string (WEXITSTATUS (status)) : "signal " + std::to_string (WTERMSIG (status)));
        // Only the input and the untouched output may remain after the signal.
        EXPECT_EQ (filesOtherThan ({ "in.wav", "out.wav" }), juce::StringArray());
        EXPECT_EQ (stateOf (output), outputBefore);
    }

    INSTANTIATE_TEST_SUITE_P (Signals, RenderInterruptTest,
                              ::testing::Values (SignalCase { "Interrupt", SIGINT }, SignalCase { "Terminate", SIGTERM }, SignalCase { "HangUp", SIGHUP }),
                              [] (const auto& testInfo) { return std::string (testInfo.param.name); });
}
