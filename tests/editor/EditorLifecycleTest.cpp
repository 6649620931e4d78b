/*
 * Checks editor lifetimes with real windows: many opens and closes on one processor, several
 * instances torn down editor then processor, and program changes and state restores while an
 * editor is open. It also saves PNG snapshots at two sizes. Each test starts with
 * AURELITH_SKIP_DESKTOP_UNDER_TSAN and pumps the message loop so that timers and queued updates
 * run.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
// Shows the editor in a window of its own so that it gets a peer, as in a host.
void showOnDesktop (juce::Component& editor)
{
    editor.setVisible (true);
    editor.addToDesktop (0);
}

TEST (EditorLifecycleTest, OpensAndClosesManyTimesOnOneInstance)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    AurelithAudioProcessor processor;

    for (int i = 0; i < 200; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        // Most cycles pump one message, but every 20th pumps 30, so some closes also come after
        // timers and queued callbacks have run.
        pumpMessages (i % 20 == 0 ? 30 : 1);
        editor.reset();
        // Destroying the editor must leave the processor with no active editor.
        ASSERT_EQ (processor.getActiveEditor(), nullptr);
    }
}

TEST (EditorLifecycleTest, SeveralInstancesWithOpenEditorsAndInstanceGoneRightAfterItsEditor)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    std::vector<std::unique_ptr<AurelithAudioProcessor>> processors;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;

    for (int i = 0; i < 4; ++i)
    {
        processors.push_back (std::make_unique<AurelithAudioProcessor>());
        // Programs 0, 10, 20 and 30 let each label be told apart from the others.
        processors.back()->setCurrentProgram (i * 10);
        editors.emplace_back (processors.back()->createEditorIfNeeded());
        showOnDesktop (*editors.back());
    }

    pumpMessages (300);

    // After 300 messages, each label must show its own processor's program name and not another
    // instance's.
    for (size_t i = 0; i < processors.size(); ++i)
        EXPECT_EQ (EditorTest::child<juce::Label> (dynamic_cast<AurelithAudioProcessorEditor&> (*editors[i]).getContent(),
                                                    "programName")
                       .getText(),
                   processors[i]->getProgramName ((int) i * 10));

    for (size_t i = 0; i < processors.size(); ++i)
    {
        // Each processor is destroyed right after its editor with no pumping in between; the pump
        // afterwards flushes whatever was queued.
        editors[i].reset();
        processors[i].reset();
    }

    pumpMessages (100);
}

TEST (EditorLifecycleTest, ProgramChangeAndStateRestoreWhileOpen)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    AurelithAudioProcessor processor;
    juce::MemoryBlock state;
    processor.setCurrentProgram (40);
    // The state is captured while program 40 is current, so each restore must bring the label back
    // to program 40's name.
    processor.getStateInformation (state);
    processor.setCurrentProgram (0);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    showOnDesktop (*editor);
    auto& content = dynamic_cast<AurelithAudioProcessorEditor&> (*editor).getContent();

    for (int i = 0; i < 10; ++i)
    {
        // Each round switches to program i * 6 (0 to 54), lets the editor see it, then restores
        // the saved state.
        processor.setCurrentProgram (i * 6);
        pumpMessages (20);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        auto& label = EditorTest::child<juce::Label> (content, "programName");
        EditorTest::pumpMessagesUntil ([&] { return label.getText() == processor.getProgramName (40); });
        EXPECT_EQ (label.getText(), processor.getProgramName (40));
    }

    editor.reset();
}

void saveSnapshot (int width, int height)
{
    AurelithAudioProcessor processor;
    // uiHeight, set before the editor exists, picks the editor's size: 511 high must give 436
    // wide, and 1200 high must give 1024.
    processor.uiHeight = height;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    showOnDesktop (*editor);
    pumpMessages (300);
    ASSERT_EQ (editor->getWidth(), width);
    ASSERT_EQ (editor->getHeight(), height);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto file = outputFile ("editor-" + juce::String (width) + "x" + juce::String (height) + ".png");
    // The old file is deleted first because FileOutputStream writes at the end of an existing
    // file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST (EditorSnapshotTest, SavesSnapshotsAtSmallAndFullSize)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    saveSnapshot (436, 511);
    saveSnapshot (1024, 1200);
}
} // namespace
