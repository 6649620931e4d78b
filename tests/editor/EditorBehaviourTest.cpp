/*
 * Tests the plug-in editor through EditorFixture: each test opens the editor on a processor, then
 * drives it with mouse events, menu results and parameter changes. The checks cover the value
 * pop-up, program stepping, the program menu, the help panel and the painted background. Most
 * tests call the static programMenuCallback directly instead of opening the menu. The two tests
 * that need real windows start with AURELITH_SKIP_DESKTOP_UNDER_TSAN, put the editor on the
 * desktop and pump the message loop.
 */
#include "EditorTestSupport.h"

#include "editor/InfoPanel.h"

#include <BinaryData.h>

using namespace EditorTest;

namespace
{
using EditorBehaviourTest = EditorFixture;

// One pop-up case: the control's name, the normalised value to set first and the text the pop-up
// must show.
struct PopupCase
{
    const char* name;
    float normalised; // below 0: leave the parameter as it is
    const char* text;
};

class ValuePopupTest : public EditorFixture, public ::testing::WithParamInterface<PopupCase>
{
};

// The value is set before the editor opens. Hovering must then place the pop-up centred on the
// control, with its bottom 6 pixels above the control's top.
TEST_P (ValuePopupTest, ShowsValueAndUnitAboveTheControl)
{
    const auto& c = GetParam();
    if (c.normalised >= 0.0f)
        setNormalisedValue (*processor, c.name, c.normalised);

    openEditor();
    auto& control = *findChild (content(), c.name);
    sendMouseEnter (content(), control);

    auto& popup = content().getValuePopup();
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getText(), c.text);
    EXPECT_EQ (popup.getBounds().getCentreX(), control.getX() + control.getWidth() / 2);
    EXPECT_EQ (popup.getBottom(), control.getY() - 6);
}

// High Cut at 1 is its range end, 23000, with the unit straight after. The beat delay at 0.5 is
// step 15 of 30, one beat, with the label bringing the space. Spread has no label. Mono is off at
// 0.3 and on at 0.5, the same half-way threshold as isSwitchOn. parBeats, a toggle row, still
// shows a number with three decimals.
INSTANTIATE_TEST_SUITE_P (Texts, ValuePopupTest,
                          ::testing::Values (PopupCase { "parHighCut", 1.0f, "23000Hz" },
                                             PopupCase { "parLowCut", 0.0f, "0Hz" },
                                             PopupCase { "parEchoDelayBPM", 0.5f, "1.000 B" },
                                             PopupCase { "parSpread", 0.5f, "0.500" },
                                             PopupCase { "parMono", 0.3f, "off" },
                                             PopupCase { "parMono", 0.5f, "on" },
                                             PopupCase { "parDryToggle", 1.0f, "on" },
                                             PopupCase { "parBeats", 1.0f, "1.000" },
                                             PopupCase { "parBeats", 0.0f, "0.000" }));

TEST_F (EditorBehaviourTest, DecayPopupOccupiesItsPlace)
{
    // 4 s is also the table's default, so this only makes the starting value explicit.
    processor->parameters.getParameter ("parDecay")->setValueNotifyingHost (
        processor->parameters.getParameter ("parDecay")->convertTo0to1 (4.0f));
    openEditor();
    sendMouseEnter (content(), *findChild (content(), "parDecay"));
    // By the placement rule above, the Decay control's centre is at x 512 (448 + 128 / 2) and its
    // top at y 475 (437 + 32 + 6).
    EXPECT_EQ (content().getValuePopup().getBounds(), juce::Rectangle<int> (448, 437, 128, 32));
    EXPECT_EQ (content().getValuePopup().getText(), "4.000s");
}

TEST_F (EditorBehaviourTest, ControlsWithoutAValueShowNoPopup)
{
    openEditor();
    auto& popup = content().getValuePopup();

    // These are controls that show no value; parCategory is a parameter too, yet its combo box
    // must not bring up the pop-up.
    for (auto name : { "MainPanel", "presetUp", "presetDown", "menuButton", "parCategory", "programName",
                       "leftMeter", "rightMeter" })
    {
        SCOPED_TRACE (name);
        auto& control = *findChild (content(), name);

        // Hidden, it stays hidden.
        popup.setVisible (false);
        // Hovering a control without a value must not open the pop-up.
        sendMouseEnter (content(), control);
        EXPECT_FALSE (popup.isVisible());

        // Showing a value, it keeps that value where it is.
        sendMouseEnter (content(), *findChild (content(), "parDecay"));
        ASSERT_TRUE (popup.isVisible());
        const auto text = popup.getText();
        const auto bounds = popup.getBounds();

        // Hovering it must neither hide the pop-up nor change its text or place.
        sendMouseEnter (content(), control);
        EXPECT_TRUE (popup.isVisible());
        EXPECT_EQ (popup.getText(), text);
        EXPECT_EQ (popup.getBounds(), bounds);
    }
}

TEST_F (EditorBehaviourTest, HostAutomationShowsThePopupAndMouseExitHidesIt)
{
    openEditor();
    // A value change with no mouse event at all must open the pop-up with the new text.
    setNormalisedValue (*processor, "parLowCut", 1.0f);
    EXPECT_TRUE (content().getValuePopup().isVisible());
    EXPECT_EQ (content().getValuePopup().getText(), "23000Hz");

    // This is a hand-built exit event from the main mouse source, with content as both the event
    // and the originating component and no modifiers.
    content().mouseExit ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           &content(), &content(), juce::Time(), {}, juce::Time(), 0, false });
    EXPECT_FALSE (content().getValuePopup().isVisible());
}

struct StepCase
{
    const char* button;
    int from, to;
};

// This lets GoogleTest name a failing case by its button and programs instead of printing raw
// bytes.
void PrintTo (const StepCase& c, std::ostream* os) { *os << c.button << " from " << c.from << " to " << c.to; }

class ProgramStepTest : public EditorFixture, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P (ProgramStepTest, StepsThroughProgramsWithWrapAround)
{
    const auto& c = GetParam();
    processor->setCurrentProgram (c.from);
    openEditor();
    auto& label = child<juce::Label> (content(), "programName");
    auto& popup = content().getValuePopup();
    sendMouseEnter (content(), *findChild (content(), "parDecay"));
    ASSERT_TRUE (popup.isVisible());

    // Without the refresh timer, only the step itself can hide the pop-up.
    content().stopTimer();
    child<juce::ImageButton> (content(), c.button).triggerClick();
    // Waits until the program has changed. With the timer stopped, the pop-up must already be
    // hidden by then.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor->getCurrentProgram() == c.to; }));
    EXPECT_FALSE (popup.isVisible());

    // The name on screen follows at the timer's next tick.
    content().startTimer (100);
    // Waits for the timer to bring the label in line; the checks after it fail if that never
    // happens.
    pumpMessagesUntil ([&] { return label.getText() == processor->getProgramName (c.to); });
    EXPECT_EQ (label.getText(), processor->getProgramName (c.to));
    EXPECT_EQ (processor->getCurrentProgram(), c.to);
}

// Down from 0 wraps to 63 and up from 63 to 0, so the editor steps around 64 programs; the other
// two cases are plain steps.
INSTANTIATE_TEST_SUITE_P (Wrap, ProgramStepTest,
                          ::testing::Values (StepCase { "presetDown", 0, 63 }, StepCase { "presetUp", 63, 0 },
                                             StepCase { "presetUp", 5, 6 }, StepCase { "presetDown", 5, 4 }));

TEST_F (EditorBehaviourTest, MenuListsEntriesAndEveryProgramByCategory)
{
    openEditor();
    content().buildProgramMenu();

    struct Entry
    {
        int id;
        juce::String text;
        bool ticked;
        int subItems;
    };
    std::vector<Entry> entries;

    // Walks the top level only, and a second iterator counts each sub-menu's items.
    for (juce::PopupMenu::MenuItemIterator it (content().getProgramMenu()); it.next();)
    {
        const auto& item = it.getItem();
        int subItems = 0;
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                ++subItems;

        // Every top-level entry, the separator included, must be enabled.
        EXPECT_TRUE (item.isEnabled) << item.text;
        entries.push_back ({ item.itemID, item.text, item.isTicked, subItems });
    }

    ASSERT_EQ (entries.size(), 8u);
    // The menu has four commands, a separator with ID 0 and empty text, then three category
    // sub-menus whose 19, 19 and 26 items add up to the 64 programs. Animated is ticked exactly
    // when animateDisplay is on.
    const Entry expected[] = { { 1, "Load Program", false, 0 }, { 2, "Save Program", false, 0 },
                               { 5, "Display Help", false, 0 }, { 6, "Animated", processor->animateDisplay, 0 },
                               { 0, "", false, 0 },             { 0, "Halls", false, 19 },
                               { 0, "Spaces", false, 19 },      { 0, "Effects", false, 26 } };

    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (entries[i].id, expected[i].id);
        EXPECT_EQ (entries[i].text, expected[i].text);
        EXPECT_EQ (entries[i].ticked, expected[i].ticked);
        EXPECT_EQ (entries[i].subItems, expected[i].subItems);
    }

    // Every program appears once, under its own ID and name.
    std::vector<int> ids;
    // The second argument makes the iterator enter sub-menus. IDs at or above menuFirstProgram are
    // program items, and subtracting it gives the program index.
    for (juce::PopupMenu::MenuItemIterator it (content().getProgramMenu(), true); it.next();)
        if (it.getItem().itemID >= EditorBase::menuFirstProgram)
        {
            const auto index = it.getItem().itemID - EditorBase::menuFirstProgram;
            ids.push_back (index);
            EXPECT_EQ (it.getItem().text, processor->getProgramName (index));
            // No program item is ticked, not even the current program.
            EXPECT_FALSE (it.getItem().isTicked);
        }

    ASSERT_EQ (ids.size(), 64u);
    // In menu order the indexes run 0 to 63, so the categories hold consecutive blocks of
    // programs.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (ids[(size_t) i], i);
}

TEST_F (EditorBehaviourTest, MenuResultsToggleHelpAndAnimationAndChooseAPrograms)
{
    openEditor();
    const auto animated = processor->animateDisplay.load();

    // Calls the menu's result handler directly, as if the item had been picked, with the editor
    // content as its target.
    EditorBase::programMenuCallback (EditorBase::menuDisplayHelp, &content());
    EditorBase::programMenuCallback (EditorBase::menuAnimated, &content());
    // The menu is rebuilt so its ticks reflect the new help and animation states.
    content().buildProgramMenu();

    juce::PopupMenu::MenuItemIterator it (content().getProgramMenu());
    std::map<int, bool> ticks;
    while (it.next())
        ticks[it.getItem().itemID] = it.getItem().isTicked;

    EXPECT_TRUE (content().isHelpEnabled());
    EXPECT_TRUE (ticks[EditorBase::menuDisplayHelp]);
    EXPECT_EQ (processor->animateDisplay.load(), ! animated);
    EXPECT_EQ (ticks[EditorBase::menuAnimated], ! animated);

    // Choosing the current program again re-applies its stored values.
    processor->setCurrentProgram (7);
    setNormalisedValue (*processor, "parDecay", 0.99f);
    EditorBase::programMenuCallback (EditorBase::menuFirstProgram + 7, &content());
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    // The program's stored Decay value replaces the 0.99 set just before.
    EXPECT_NE (normalisedValue (*processor, "parDecay"), 0.99f);

    const auto before = processor->getCurrentProgram();
    // Result 0 and the ID 3, which no menu entry uses, leave the program alone. The menu button
    // must also end up back in its normal state.
    EditorBase::programMenuCallback (0, &content());
    EditorBase::programMenuCallback (3, &content());
    EXPECT_EQ (processor->getCurrentProgram(), before);
    EXPECT_EQ (child<juce::ImageButton> (content(), "menuButton").getState(), juce::Button::buttonNormal);
}

TEST_F (EditorBehaviourTest, MenuResultAfterTheEditorIsGoneDoesNothing)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    openEditor();
    editor->setVisible (true);
    // The editor goes on the desktop so that clicking the menu button can open a real modal menu.
    editor->addToDesktop (0);
    pumpMessages (50);
    const auto program = processor->getCurrentProgram();

    auto& modal = *juce::ModalComponentManager::getInstance();

    // What the menu does when an item is picked: it leaves its modal state with the item's ID
    // and hides; the result reaches the editor's callback at the message loop's next turn.
    auto pickFromOpenMenu = [&] (int itemId)
    {
        // Clicking the menu button must open exactly one modal component, the menu.
        content().buttonClicked (&child<juce::ImageButton> (content(), "menuButton"));
        ASSERT_EQ (modal.getNumModalComponents(), 1);
        auto* menu = modal.getModalComponent (0);
        ASSERT_NE (menu, nullptr);
        menu->exitModalState (itemId);
        menu->setVisible (false);
    };

    // With the editor open, the picked program is applied.
    pickFromOpenMenu (EditorBase::menuFirstProgram + 3);
    pumpMessagesUntil ([&] { return processor->getCurrentProgram() == 3; });
    ASSERT_EQ (processor->getCurrentProgram(), 3);

    // Picked just before the editor closes, the result arrives when the editor is gone.
    processor->setCurrentProgram (program);
    pickFromOpenMenu (EditorBase::menuFirstProgram + 5);
    // The editor is closed before the message loop runs again, so the queued result arrives with
    // no editor to handle it.
    closeEditor();
    pumpMessages (100);

    // Nothing stays modal, and the program and its name read through getProgramNameSafe are those
    // from before the pick.
    EXPECT_EQ (modal.getNumModalComponents(), 0);
    EXPECT_EQ (processor->getCurrentProgram(), program);
    EXPECT_EQ (processor->getProgramNameSafe(), processor->getProgramName (program));
}

TEST_F (EditorBehaviourTest, EditingTheLabelRenamesTheCurrentProgram)
{
    processor->setCurrentProgram (12);
    openEditor();
    auto& label = child<juce::Label> (content(), "programName");
    // Synchronous notification makes the rename happen before the checks. It goes to the current
    // program, 12, and must not switch programs.
    label.setText ("My Hall", juce::sendNotificationSync);

    EXPECT_EQ (processor->getProgramName (12), "My Hall");
    EXPECT_EQ (processor->getCurrentProgram(), 12);
}

TEST_F (EditorBehaviourTest, TimerRefreshesTheNameAfterAProgramLoadWithoutRenaming)
{
    openEditor();
    auto& label = child<juce::Label> (content(), "programName");
    // The pop-up is open before the load, so the refresh must also hide it.
    sendMouseEnter (content(), *findChild (content(), "parDecay"));

    // The program changes on the processor only, and the editor has to notice it by itself.
    processor->setCurrentProgram (20);
    pumpMessagesUntil ([&] { return label.getText() == processor->getProgramName (20) && ! content().getValuePopup().isVisible(); });

    EXPECT_EQ (label.getText(), processor->getProgramName (20));
    EXPECT_FALSE (content().getValuePopup().isVisible());
    EXPECT_EQ (processor->getCurrentProgram(), 20);
}

TEST_F (EditorBehaviourTest, HelpFollowsTheMouseWhileOn)
{
    openEditor();
    // This turns help on; sending the same result again later turns it off.
    EditorBase::programMenuCallback (EditorBase::menuDisplayHelp, &content());
    auto& help = dynamic_cast<juce::Component&> (*content().getHelpPanel());

    sendMouseEnter (content(), *findChild (content(), "parDecay"));
    EXPECT_TRUE (help.isVisible());

    sendMouseEnter (content(), *findChild (content(), "parEchoGain"));
    EXPECT_FALSE (help.isVisible());

    sendMouseEnter (content(), *findChild (content(), "parDecay"));
    EditorBase::programMenuCallback (EditorBase::menuDisplayHelp, &content());
    // Turned off while the mouse is over Decay, the panel must hide at once, without another mouse
    // move.
    EXPECT_FALSE (help.isVisible());
}

TEST_F (EditorBehaviourTest, ChoosingACategoryHidesTheHelpPanel)
{
    openEditor();
    EditorBase::programMenuCallback (EditorBase::menuDisplayHelp, &content());
    auto& help = *content().getHelpPanel();
    auto& box = child<juce::ComboBox> (content(), "parCategory");

    sendMouseEnter (content(), box);
    ASSERT_TRUE (help.isVisible());

    // Picking item index 1 sends a synchronous change, which must hide the help without any mouse
    // move and set the category's normalised value to 0.5.
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_FALSE (help.isVisible());
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "parCategory"), 0.5f);
}

TEST_F (EditorBehaviourTest, WithHelpOnTheCategoryBoxShowsItsHelpAgainWhileTheMouseIsOverIt)
{
    AURELITH_SKIP_DESKTOP_UNDER_TSAN();
    openEditor();
    editor->setVisible (true);
    editor->addToDesktop (0);
    pumpMessages (50);
    EditorBase::programMenuCallback (EditorBase::menuDisplayHelp, &content());

    auto& help = dynamic_cast<InfoPanel&> (*content().getHelpPanel());
    auto& box = child<juce::ComboBox> (content(), "parCategory");
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // The mouse as the window system reports it, so that components know what lies under it.
    auto moveMouseOver = [&] (juce::Component& target, juce::Point<int> where)
    {
        // Feeds a move through the window's peer at the target point converted to editor
        // coordinates, with no buttons or modifiers and default pressure and orientation.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                editor->getLocalPoint (&target, where).toFloat(), {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    auto componentUnderMouse = [] { return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(); };

    // Onto the box's arrow, which is the box itself: its own help.
    moveMouseOver (box, { box.getWidth() - 4, box.getHeight() / 2 });
    // These asserts on what lies under the mouse stop the test if the layout puts something else
    // there, so the help checks that follow stay meaningful.
    ASSERT_EQ (componentUnderMouse(), &box);
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.getText(), InfoPanel::getHelpText ("parCategory"));

    // On to its text, a child without a name: leaving the box hid the help, and entering
    // the child while the mouse is still over the box brings it back.
    moveMouseOver (box, box.getLocalBounds().getCentre());
    ASSERT_NE (componentUnderMouse(), &box);
    ASSERT_TRUE (box.isParentOf (componentUnderMouse()));
    ASSERT_TRUE (componentUnderMouse()->getName().isEmpty());
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.getText(), InfoPanel::getHelpText ("parCategory"));

    // Away from the box, onto the background, which has no name either: no help.
    moveMouseOver (content(), { 592, 1137 });
    ASSERT_EQ (componentUnderMouse(), &content());
    EXPECT_FALSE (help.isVisible());
}

TEST_F (EditorBehaviourTest, BackgroundCarriesTheBeatTicksWhileBeatSyncIsOn)
{
    openEditor();
    const auto background = juce::ImageCache::getFromMemory (BinaryData::Aurelith_png, BinaryData::Aurelith_pngSize);
    const auto ticks = juce::ImageCache::getFromMemory (BinaryData::Beat_Ticks_png, BinaryData::Beat_Ticks_pngSize);
    // The ticks image is drawn unscaled with its top-left at (656, 461) of the 1024 by 1200
    // background.
    const juce::Rectangle<int> ticksArea (656, 461, ticks.getWidth(), ticks.getHeight());

    // Sets parBeats, then paints the content alone into a clear image the size of the background.
    auto paintBackground = [&] (float beats)
    {
        setNormalisedValue (*processor, "parBeats", beats);
        juce::Image image (juce::Image::ARGB, 1024, 1200, true);
        juce::Graphics g (image);
        content().paint (g);
        return image;
    };

    const auto off = paintBackground (0.0f);
    const auto on = paintBackground (1.0f);
    int opaqueTicks = 0;

    for (int y = 0; y < 1200; y += 1)
    {
        for (int x = 0; x < 1024; x += 1)
        {
            const auto plain = background.getPixelAt (x, y);
            // With beat sync off, the painting must match the background pixel for pixel.
            ASSERT_EQ (off.getPixelAt (x, y), plain) << x << ", " << y;

            if (! ticksArea.contains (x, y))
            {
                // Outside the ticks area, beat sync must change nothing.
                ASSERT_EQ (on.getPixelAt (x, y), plain) << x << ", " << y;
                continue;
            }

            // Where the ticks are opaque they replace the background; where they are clear it shows.
            const auto tick = ticks.getPixelAt (x - ticksArea.getX(), y - ticksArea.getY());

            // Pixels with alpha between 0 and 255 are not checked.
            if (tick.getAlpha() == 255)
            {
                ++opaqueTicks;
                EXPECT_EQ (on.getPixelAt (x, y), tick) << x << ", " << y;
            }
            else if (tick.getAlpha() == 0)
            {
                EXPECT_EQ (on.getPixelAt (x, y), plain) << x << ", " << y;
            }
        }
    }

    // More than 100 opaque pixels must have been checked, so the comparison above is not empty.
    EXPECT_GT (opaqueTicks, 100);
}
} // namespace
