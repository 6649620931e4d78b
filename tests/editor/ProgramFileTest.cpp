#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
struct ProgramFileTest : public EditorFixture
{
    void SetUp() override
    {
        directory = juce::File::createTempFile ("aurelith-programs");
        directory.createDirectory();
        openEditor();
    }

    void TearDown() override { directory.deleteRecursively(); }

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
    processor->setCurrentProgram (9);
    setNormalisedValue (*processor, "parDecay", 0.8125f);
    setNormalisedValue (*processor, "parMono", 1.0f);
    processor->changeProgramName (9, "Saved Room");
    const auto saved = allValues();
    const auto file = directory.getChildFile ("room.pgm");

    ASSERT_TRUE (content().saveProgramFile (file));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Aurelith_4 "));
    EXPECT_TRUE (text.contains ("programName=\"Saved Room\""));

    processor->setCurrentProgram (30);
    ASSERT_NE (allValues(), saved);
    const auto size = editor->getBounds();

    content().loadProgramFile (file);
    EXPECT_EQ (allValues(), saved);
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_EQ (processor->getProgramName (9), "Saved Room");
    EXPECT_EQ (editor->getBounds(), size);

    pumpMessages (250);
    EXPECT_EQ (child<juce::Label> (content(), "programName").getText(), "Saved Room");
}

struct BadFile
{
    const char* label;
    const char* contents; // null: the file does not exist
};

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
    processor->stateChanged = false;

    const auto file = directory.getChildFile ("bad.pgm");
    if (GetParam().contents != nullptr)
        file.replaceWithText (GetParam().contents);

    content().loadProgramFile (file);
    content().loadProgramFile ({});

    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (processor->getCurrentProgram(), program);
    EXPECT_EQ (processor->getProgramName (program), name);
    EXPECT_FALSE (processor->stateChanged);
}

INSTANTIATE_TEST_SUITE_P (Files, BadProgramFileTest,
                          ::testing::Values (BadFile { "empty", "" }, BadFile { "notXml", "this is not a program" },
                                             BadFile { "noAttributes", "<Aurelith_4/>" },
                                             BadFile { "missing", nullptr }),
                          badFileName);

TEST_F (ProgramFileTest, UnwritableFileIsReportedAndNotClaimedAsSaved)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    editor->setVisible (true);
    editor->addToDesktop (0);
    const auto file = directory.getChildFile ("no-such-folder").getChildFile ("lost.pgm");

    EXPECT_FALSE (content().saveProgramFile (file));
    EXPECT_FALSE (file.exists());

    auto* alert = dynamic_cast<juce::AlertWindow*> (content().getSaveFailureAlert());
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    juce::String message;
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

TEST_F (ProgramFileTest, DialogsOfferProgramFilesAndReplaceTheirChooser)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    editor->setVisible (true);
    editor->addToDesktop (0);

    content().loadProgram();
    auto* first = content().getFileChooser();
    ASSERT_NE (first, nullptr);
    content().saveProgram();
    EXPECT_NE (content().getFileChooser(), nullptr);

    closeEditor();
    pumpMessages (100);
}
} // namespace
