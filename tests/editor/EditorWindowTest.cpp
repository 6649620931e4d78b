/*
 * Checks the editor window as a host drives it. It covers the size the window opens at for each
 * stored height, how visible resizes and restored state resize it, and what gets stored. It also
 * checks where the knobs, buttons, meters and boxes sit inside the 1024 by 1200 content. Each test
 * opens the editor through EditorFixture and reaches controls by name through child, which fails
 * the test when a name is missing. Control changes use synchronous notification or are followed by
 * pumpMessages, so parameter values can be checked straight after.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
struct SizeCase
{
    // storedHeight is what the processor holds beforehand; width and height are the window size
    // the editor must end up with.
    int storedHeight, width, height;
};

class EditorSizeTest : public EditorFixture, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P (EditorSizeTest, OpensAtStoredHeightWithinLimitsAndScalesContent)
{
    const auto [storedHeight, width, height] = GetParam();
    processor->uiHeight = storedHeight;
    openEditor();

    EXPECT_EQ (editor->getWidth(), width);
    EXPECT_EQ (editor->getHeight(), height);
    // The ratio is fixed at the content's 1024 by 1200, so width follows height.
    EXPECT_FLOAT_EQ (editor->aspectRatio, 1024.0f / 1200.0f);
    // The content keeps its full layout size; only its transform shrinks it.
    EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 1024, 1200));

    // For example, a width of 512 gives a scale of 0.5, so the content draws at half size.
    const auto scale = (float) width / 1024.0f;
    EXPECT_EQ (content().getTransform(), juce::AffineTransform::scale (scale));
    EXPECT_EQ (processor->uiHeight, storedHeight) << "sizes set while opening are not stored";
}

// A height of 600 gives 512 by 600 by the ratio. 2000 is held to 1024 by 1200, and 100 is raised
// to 320 by 375. Both 0 and −40 open at 436 by 511, and 513 gives 437 by 512, one pixel below the
// stored height.
INSTANTIATE_TEST_SUITE_P (StoredHeights, EditorSizeTest,
                          ::testing::Values (SizeCase { 0, 436, 511 }, SizeCase { 513, 437, 512 },
                                             SizeCase { 600, 512, 600 }, SizeCase { 1200, 1024, 1200 },
                                             SizeCase { 2000, 1024, 1200 }, SizeCase { 100, 320, 375 },
                                             SizeCase { -40, 436, 511 }));

using EditorWindowTest = EditorFixture;

TEST_F (EditorWindowTest, VisibleResizeStoresHeightAndWidthZeroIsIgnored)
{
    openEditor();
    // The editor is made visible first; this resize is expected to be stored, unlike sizes set
    // while opening.
    editor->setVisible (true);

    editor->setSize (512, 600);
    EXPECT_EQ (processor->uiHeight, 600);
    // 512 / 1024 gives the 0.5 scale.
    EXPECT_EQ (content().getTransform(), juce::AffineTransform::scale (0.5f));

    // A zero width must change neither the stored height nor the scale.
    editor->setSize (0, 300);
    EXPECT_EQ (processor->uiHeight, 600);
    EXPECT_EQ (content().getTransform(), juce::AffineTransform::scale (0.5f));
}

struct RestoreCase
{
    int storedHeight, width, height;
};

class EditorRestoreTest : public EditorFixture, public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P (EditorRestoreTest, RestoredStateResizesOpenEditorWithinLimitsAndKeepsStoredValue)
{
    const auto [storedHeight, width, height] = GetParam();
    openEditor();
    editor->setVisible (true);

    // The processor's own state is written, then only uiHeight is replaced, and the blob goes
    // through copyXmlToBinary as a host would hand it back.
    auto state = std::make_unique<juce::XmlElement> ("Aurelith_4");
    processor->writeStateToXml (*state);
    state->setAttribute ("uiHeight", storedHeight);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*state, blob);
    // The open editor is expected to resize itself within this call, with no messages pumped.
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (editor->getWidth(), width);
    EXPECT_EQ (editor->getHeight(), height);
    EXPECT_EQ (processor->uiHeight, storedHeight)
        << "the editor leaves the stored height as the state gave it";
}

// A restored 0 gives 437 by 512, one pixel off the 436 by 511 that an editor opened at 0 gets.
// 5000 and 50 are held to the largest and smallest sizes.
INSTANTIATE_TEST_SUITE_P (RestoredHeights, EditorRestoreTest,
                          ::testing::Values (RestoreCase { 600, 512, 600 }, RestoreCase { 0, 437, 512 },
                                             RestoreCase { 5000, 1024, 1200 }, RestoreCase { 50, 320, 375 }));

struct KnobPlace
{
    const char* name;
    int x, y;
};

// parEchoDelayBPM shares parEchoDelay's place, since EchoKnobTest expects only one of the two to
// be visible at a time.
constexpr KnobPlace knobPlaces[] = {
    { "parHighCut", 26, 475 },   { "parHighDamp", 218, 475 },    { "parDecay", 442, 475 },
    { "parEchoDelay", 666, 475 }, { "parEchoDelayBPM", 666, 475 }, { "parEchoFeedback", 858, 475 },
    { "parEchoGain", 858, 675 },  { "parLowCut", 26, 675 },        { "parLowDamp", 218, 675 },
    { "parSpread", 442, 675 },    { "parPitch", 218, 875 },        { "parAurDelay", 442, 875 },
    { "parDry", 666, 875 },       { "parWet", 858, 875 },
};

TEST_F (EditorWindowTest, KnobsSitAtTheirPlacesAndTurnOverTheWholeArc)
{
    openEditor();

    for (const auto& place : knobPlaces)
    {
        SCOPED_TRACE (place.name);
        auto& knob = child<juce::Slider> (content(), place.name);
        // Each knob is 140 pixels square, with its top-left corner at the listed place.
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (place.x, place.y, 140, 140));
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        // This is the same arc the RotaryTick tests draw with; stopAtEnd keeps a drag from
        // wrapping from one end to the other.
        EXPECT_FLOAT_EQ (knob.getRotaryParameters().startAngleRadians, 3.7524579f);
        EXPECT_FLOAT_EQ (knob.getRotaryParameters().endAngleRadians, 8.8139124f);
        EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);

        // Synchronous notification lets the attached parameter be read at once: the slider's
        // maximum must map to normalised 1 and its minimum to 0.
        knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (normalisedValue (*processor, place.name), 1.0f);
        knob.setValue (knob.getMinimum(), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (normalisedValue (*processor, place.name), 0.0f);
    }
}

struct ButtonPlace
{
    const char* name;
    juce::Rectangle<int> bounds;
    bool toggles;
};

// The three non-toggling buttons are only checked for their place and for not toggling on click.
const ButtonPlace buttonPlaces[] = {
    { "parEchoBounce", { 677, 702, 133, 117 }, true }, { "parLRCross", { 76, 862, 128, 90 }, true },
    { "parMono", { 76, 958, 128, 90 }, true },         { "parDryToggle", { 768, 1016, 72, 60 }, true },
    { "menuButton", { 724, 1114, 128, 52 }, false },   { "presetUp", { 668, 1120, 40, 40 }, false },
    { "presetDown", { 618, 1120, 40, 40 }, false },    { "parBeats", { 694, 652, 96, 64 }, true },
};

TEST_F (EditorWindowTest, ButtonsSitAtTheirPlacesAndTogglesDriveTheirParameters)
{
    openEditor();

    for (const auto& place : buttonPlaces)
    {
        SCOPED_TRACE (place.name);
        auto& button = child<juce::ImageButton> (content(), place.name);
        EXPECT_EQ (button.getBounds(), place.bounds);
        EXPECT_EQ (button.getClickingTogglesState(), place.toggles);

        if (place.toggles)
        {
            // A switch counts as on at a normalised value of 0.5 or more.
            const auto wasOn = normalisedValue (*processor, place.name) >= 0.5f;
            EXPECT_EQ (button.getToggleState(), wasOn);
            button.triggerClick();
            // Messages are pumped so any update passed through the queue lands before the checks.
            pumpMessages (20);
            EXPECT_EQ (button.getToggleState(), ! wasOn);
            EXPECT_EQ (normalisedValue (*processor, place.name) >= 0.5f, ! wasOn);
        }
    }
}

TEST_F (EditorWindowTest, ChildrenComeInLayoutOrderWithThePopupOnTop)
{
    openEditor();

    // The trailing empty name is the value popup, checked next to be the last child and so drawn
    // over every control.
    const juce::StringArray expected { "parHighCut", "parHighDamp", "parDecay", "parEchoDelay", "parEchoDelayBPM",
                                       "parEchoFeedback", "parEchoGain", "parLowCut", "parLowDamp", "parSpread",
                                       "parPitch", "parAurDelay", "parEchoBounce", "parLRCross", "parMono",
                                       "parDryToggle", "parDry", "parWet", "leftMeter", "rightMeter", "programName",
                                       "menuButton", "presetUp", "presetDown", "parCategory", "MainPanel",
                                       "parBeats", "" };
    juce::StringArray names;
    for (auto* c : content().getChildren())
        names.add (c->getName());

    EXPECT_EQ (names.joinIntoString (","), expected.joinIntoString (","));
    EXPECT_EQ (content().getName(), "");

    auto& popup = content().getValuePopup();
    EXPECT_EQ (content().getChildren().getLast(), &popup);
    EXPECT_FALSE (popup.isVisible());
    // The popup keeps a 128 by 32 size even while hidden.
    EXPECT_EQ (popup.getBounds().getWidth(), 128);
    EXPECT_EQ (popup.getBounds().getHeight(), 32);

    EXPECT_EQ (child<juce::Component> (content(), "leftMeter").getBounds(), juce::Rectangle<int> (15, 880, 16, 170));
    EXPECT_EQ (child<juce::Component> (content(), "rightMeter").getBounds(), juce::Rectangle<int> (39, 880, 16, 170));
    EXPECT_EQ (child<juce::Component> (content(), "MainPanel").getBounds(), juce::Rectangle<int> (24, 24, 976, 402));
    EXPECT_EQ (child<juce::Label> (content(), "programName").getBounds(), juce::Rectangle<int> (36, 1118, 386, 40));
    EXPECT_EQ (child<juce::ComboBox> (content(), "parCategory").getBounds(), juce::Rectangle<int> (438, 1118, 128, 38));
}

struct CategoryCase
{
    float normalised;
    const char* shown;
};

class CategoryBoxTest : public EditorFixture, public ::testing::WithParamInterface<CategoryCase>
{
};

TEST_P (CategoryBoxTest, OpeningShowsTheStoredCategoryAndChangesNoParameter)
{
    setNormalisedValue (*processor, "parCategory", GetParam().normalised);
    openEditor();
    // Pumped so that a category shown through a later message has arrived before the text is read.
    pumpMessages (150);

    EXPECT_EQ (child<juce::ComboBox> (content(), "parCategory").getText(), GetParam().shown);
    // Showing the stored category must not write a changed value back.
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "parCategory"), GetParam().normalised);
}

// The three categories sit at normalised 0, 0.5 and 1.
INSTANTIATE_TEST_SUITE_P (Categories, CategoryBoxTest,
                          ::testing::Values (CategoryCase { 0.0f, "Halls" }, CategoryCase { 0.5f, "Spaces" },
                                             CategoryCase { 1.0f, "Effects" }));

TEST_F (EditorWindowTest, ChoosingACategorySetsTheParameter)
{
    openEditor();
    auto& box = child<juce::ComboBox> (content(), "parCategory");
    // Item index 2, the last of the three, maps to normalised 1.
    box.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "parCategory"), 1.0f);
}

class EchoKnobTest : public EditorFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P (EchoKnobTest, OpensWithTheEchoKnobThatBeatSyncSelectsAndFollowsHostChanges)
{
    const auto beatsOn = GetParam();
    setNormalisedValue (*processor, "parBeats", beatsOn ? 1.0f : 0.0f);
    openEditor();

    auto& msKnob = child<juce::Slider> (content(), "parEchoDelay");
    auto& beatKnob = child<juce::Slider> (content(), "parEchoDelayBPM");
    EXPECT_EQ (msKnob.isVisible(), ! beatsOn);
    EXPECT_EQ (beatKnob.isVisible(), beatsOn);

    // The change comes from the processor side, as host automation would send it. The editor must
    // swap the knobs once the queue is pumped.
    setNormalisedValue (*processor, "parBeats", beatsOn ? 0.0f : 1.0f);
    pumpMessages (20);
    EXPECT_EQ (msKnob.isVisible(), beatsOn);
    EXPECT_EQ (beatKnob.isVisible(), ! beatsOn);
    // The beat button follows the parameter as well.
    EXPECT_EQ (child<juce::ImageButton> (content(), "parBeats").getToggleState(), ! beatsOn);
}

INSTANTIATE_TEST_SUITE_P (BeatSync, EchoKnobTest, ::testing::Bool());
} // namespace
