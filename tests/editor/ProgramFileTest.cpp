/*
 * Tests the editor's program files: a save-and-load round trip of every parameter value and the
 * program name through an XML file, bad or absent files that must leave the processor untouched, a
 * failed write that raises a warning alert, and the file dialogs. Each test gets its own empty
 * temporary folder and an open editor; TearDown deletes the folder. The dialog test sets
 * AURELITH_DIALOG_* environment variables before asking the content to save or load. It then pumps
 * messages until the dialog's effect or its log entries appear. DialogLog puts back the working
 * directory and clears those variables when it goes.
 */
#include "EditorTestSupport.h"

#include <cstdlib>
#include <filesystem>

using namespace EditorTest;

namespace
{
struct ProgramFileTest : public EditorFixture
{
    void SetUp() override
    {
        // createTempFile returns an unused path in the temp folder, and createDirectory turns that
        // path into a folder, so no test sees another's files.
        directory = juce::File::createTempFile ("aurelith-programs");
        directory.createDirectory();
        openEditor();
    }

    void TearDown() override { directory.deleteRecursively(); }

    // Snapshot of every parameter's normalised value in the processor's parameter order, so two
    // snapshots compare element by element with EXPECT_EQ.
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor->getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    juce::File directory;
};

TEST_F (ProgramFileTest, SavedProgramLoadsBackEveryValueAndTheName)
{
    // Program 9 is changed and renamed; switching to program 30 later gives the load something to
    // undo.
    processor->setCurrentProgram (9);
    setNormalisedValue (*processor, "parDecay", 0.8125f);
    setNormalisedValue (*processor, "parMono", 1.0f);
    processor->changeProgramName (9, "Saved Room");
    const auto saved = allValues();
    const auto file = directory.getChildFile ("room.pgm");

    ASSERT_TRUE (content().saveProgramFile (file));
    const auto text = file.loadFileAsString();
    // The exact header bytes are pinned: the XML declaration, a CRLF blank line, then the
    // Aurelith_4 root element.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Aurelith_4 "));
    EXPECT_TRUE (text.contains ("programName=\"Saved Room\""));

    processor->setCurrentProgram (30);
    // Guards the test itself: if program 30 held the same values, the equality after loading would
    // prove nothing.
    ASSERT_NE (allValues(), saved);
    // Loading a program must not resize the editor, so its bounds are taken before the load.
    const auto size = editor->getBounds();

    content().loadProgramFile (file);
    EXPECT_EQ (allValues(), saved);
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_EQ (processor->getProgramName (9), "Saved Room");
    EXPECT_EQ (editor->getBounds(), size);

    // The name label is refreshed from the message thread, so messages are pumped before it is
    // read.
    pumpMessages (250);
    EXPECT_EQ (child<juce::Label> (content(), "programName").getText(), "Saved Room");
}

// One bad-file case: label names the test instance, and contents is written verbatim unless it is
// null.
struct BadFile
{
    const char* label;
    const char* contents; // null: the file does not exist
};

// Gives each instance a readable suffix such as ChangesNothing/notXml; GoogleTest accepts only
// letters, digits and underscores, which the labels keep to.
std::string badFileName (const ::testing::TestParamInfo<BadFile>& param)
{
    return param.param.label;
}

class BadProgramFileTest : public ProgramFileTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P (BadProgramFileTest, ChangesNothing)
{
    setNormalisedValue (*processor, "parDecay", 0.3f);
    const auto before = allValues();
    const auto program = processor->getCurrentProgram();
    const auto name = processor->getProgramName (program);
    // Reset so that any state notification raised by a failed load shows up in the last check.
    processor->stateChanged = false;

    const auto file = directory.getChildFile ("bad.pgm");
    if (GetParam().contents != nullptr)
        file.replaceWithText (GetParam().contents);

    content().loadProgramFile (file);
    // A default juce::File with no path is loaded too, the case where no file was chosen.
    content().loadProgramFile ({});

    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (processor->getCurrentProgram(), program);
    EXPECT_EQ (processor->getProgramName (program), name);
    EXPECT_FALSE (processor->stateChanged);
}

// Zero-length file, non-XML text, the right root element with no attributes, and a path that was
// never written.
INSTANTIATE_TEST_SUITE_P (Files, BadProgramFileTest,
                          ::testing::Values (BadFile { "empty", "" }, BadFile { "notXml", "this is not a program" },
                                             BadFile { "noAttributes", "<Aurelith_4/>" },
                                             BadFile { "missing", nullptr }),
                          badFileName);

TEST_F (ProgramFileTest, UnwritableFileIsReportedAndNotClaimedAsSaved)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    editor->setVisible (true);
    // The editor is put on the desktop so that the alert it raises can be shown and checked for
    // visibility.
    editor->addToDesktop (0);
    // The parent folder is never created, so the write has to fail.
    const auto file = directory.getChildFile ("no-such-folder").getChildFile ("lost.pgm");

    EXPECT_FALSE (content().saveProgramFile (file));
    EXPECT_FALSE (file.exists());

    auto* alert = dynamic_cast<juce::AlertWindow*> (content().getSaveFailureAlert());
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    juce::String message;
    // The alert's text is gathered from its Label children into one string, so the path and the
    // phrase can each be searched for.
    for (auto* c : alert->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (c))
            message += label->getText();
    EXPECT_TRUE (message.contains (file.getFullPathName())) << message;
    EXPECT_TRUE (message.contains ("could not be written")) << message;
    pumpMessages (50);

    // The alert goes with the editor; nothing is left drawing with its look-and-feel.
    closeEditor();
    pumpMessages (50);
}

/** How the next file dialog is answered by the stand-in for the desktop's dialog (fake-dialog/zenity). */
void answerNextDialog (const juce::File& chosen, const juce::File& waitFor = {})
{
    // The overwrite flag 1 replaces any answer left by an earlier call.
    setenv ("AURELITH_DIALOG_ANSWER", chosen.getFullPathName().toRawUTF8(), 1);

    // Without a file to wait for, the variable is removed, so a wait set by an earlier call does
    // not carry over.
    if (waitFor == juce::File())
        unsetenv ("AURELITH_DIALOG_WAIT_FOR");
    else
        setenv ("AURELITH_DIALOG_WAIT_FOR", waitFor.getFullPathName().toRawUTF8(), 1);
}

// One logged dialog launch: the folder it ran in, then its command-line arguments.
struct DialogRequest
{
    juce::String folder;
    juce::StringArray arguments;
};

/** Lets the stand-in dialog log its requests for one test, and puts back what dialogs change. */
struct DialogLog
{
    explicit DialogLog (const juce::File& logFile) : file (logFile)
    {
        setenv ("AURELITH_DIALOG_LOG", file.getFullPathName().toRawUTF8(), 1);
    }

    ~DialogLog()
    {
        // JUCE starts the desktop's dialog in the starting folder by moving this process there.
        workingDirectory.setAsCurrentWorkingDirectory();
        unsetenv ("AURELITH_DIALOG_LOG");
        unsetenv ("AURELITH_DIALOG_ANSWER");
        unsetenv ("AURELITH_DIALOG_WAIT_FOR");
    }

    // Rereads the whole log on each call. trimEnd drops the trailing newline so no empty last line
    // is parsed; each line splits on tabs, with no quote characters, into folder then arguments.
    std::vector<DialogRequest> requests() const
    {
        std::vector<DialogRequest> result;

        for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString().trimEnd()))
        {
            auto fields = juce::StringArray::fromTokens (line, "\t", {});

            // A blank line yields no request.
            if (fields.isEmpty())
                continue;

            result.push_back ({ fields[0], {} });
            fields.remove (0);
            result.back().arguments = fields;
        }

        return result;
    }

    juce::File file;
    // Taken at construction, before any dialog has moved the process.
    juce::File workingDirectory = juce::File::getCurrentWorkingDirectory();
};

TEST_F (ProgramFileTest, DialogsOfferProgramFilesAndReplaceTheirChooser)
{
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable()) << "the stand-in dialog is not on the PATH";

    const DialogLog log (directory.getChildFile ("dialogs.log"));
    auto requests = [&log] { return log.requests(); };

    // canonical resolves symbolic links, so the comparison holds where the home path goes through
    // one and the dialog reports the folder it actually runs in.
    const auto home = juce::String (std::filesystem::canonical (
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString()).string());

    // Saving: the dialog asks for a program file to save, with no question about overwriting.
    processor->setCurrentProgram (9);
    processor->changeProgramName (9, "Saved By Dialog");
    setNormalisedValue (*processor, "parDecay", 0.8125f);
    const auto saved = allValues();
    const auto chosen = directory.getChildFile ("chosen.pgm");
    answerNextDialog (chosen);
    content().saveProgram();
    // Saving through the dialog finishes later on the message thread, so both the file and the log
    // entry are waited for.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return chosen.existsAsFile() && ! requests().empty(); }));
    const auto written = juce::parseXML (chosen);
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("Aurelith_4"));

    // Loading: the dialog asks for a program file to open, and its choice is applied.
    processor->setCurrentProgram (30);
    answerNextDialog (chosen);
    content().loadProgram();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor->getProgramNameSafe() == "Saved By Dialog"; }));
    EXPECT_EQ (allValues(), saved);
    EXPECT_EQ (processor->getCurrentProgram(), 9);

    const auto asked = requests();
    // Exactly one launch per request so far: the save, then the load.
    ASSERT_EQ (asked.size(), 2u);
    const auto& save = asked[0];
    const auto& load = asked[1];

    for (const auto* request : { &save, &load })
    {
        EXPECT_EQ (request->folder, home) << "starts in the home folder";
        EXPECT_TRUE (request->arguments.contains ("--file-selection"));
        EXPECT_TRUE (request->arguments.contains ("--file-filter=*.pgm")) << request->arguments.joinIntoString (" ");
        EXPECT_FALSE (request->arguments.contains ("--confirm-overwrite"));
        EXPECT_FALSE (request->arguments.contains ("--directory"));
        EXPECT_FALSE (request->arguments.contains ("--multiple"));
    }

    EXPECT_TRUE (save.arguments.contains ("--title=Please choose the file to SAVE...")) << save.arguments.joinIntoString (" ");
    EXPECT_TRUE (save.arguments.contains ("--save"));
    EXPECT_TRUE (load.arguments.contains ("--title=Please select the file you want to LOAD...")) << load.arguments.joinIntoString (" ");
    EXPECT_FALSE (load.arguments.contains ("--save"));

    // A dialog still open when the next one is asked for goes with its chooser: what its user
    // picks afterwards is never applied. The second dialog is cancelled, which changes nothing.
    const auto late = directory.getChildFile ("late.pgm");
    // A copy of the saved program under another name, so applying it would show in the program
    // name.
    late.replaceWithText (chosen.loadFileAsString().replace ("Saved By Dialog", "Picked Too Late"));
    const auto userAnswers = directory.getChildFile ("user-answers");
    // This dialog holds back its answer until user-answers exists, so it is still open when the
    // next one is asked for.
    answerNextDialog (late, userAnswers);
    content().loadProgram();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return requests().size() == 3; }));

    answerNextDialog ({});
    content().saveProgram();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return requests().size() == 4; }));

    // Creating the file releases the first dialog's answer; the pump gives it time to arrive and
    // be ignored.
    userAnswers.create();
    pumpMessages (500);
    EXPECT_EQ (processor->getProgramNameSafe(), juce::String ("Saved By Dialog"));
    EXPECT_EQ (allValues(), saved);

    closeEditor();
    pumpMessages (100);
}
} // namespace
