/*
 * Checks the info panel's help texts and its visibility rules. A table pairs each control name
 * with the first line its text must start with. A fixture panel with fixed bounds shows each text,
 * and the tests compare what it displays with the static lookup. They also check the font,
 * wrapping height and read-only multi-line mode. Unknown names must hide the panel, keep the
 * previous text and give no help. The panel stays hidden while it has no text.
 */
#include "editor/InfoPanel.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct HelpTitle
{
    const char* name;
    const char* firstLine;
};

// Names are matched exactly, so changing one on either side breaks the link between a control and
// its help.
const HelpTitle helpTitles[] = {
    { "parHighCut", "High Cut." },
    { "parHighDamp", "High Damp." },
    { "MainPanel", "Main Panel." },
    { "parDecay", "Decay." },
    { "parEchoDelay", "Echo Delay." },
    { "parEchoDelayBPM", "Echo Delay BPM." },
    { "parEchoFeedback", "Echo Feedback." },
    { "parLowCut", "Low Cut." },
    { "parLowDamp", "Low Damp." },
    { "parSpread", "Spread." },
    { "parPitch", "Pitch." },
    { "parAurDelay", "Delay." },
    { "menuButton", "Menu button." },
    { "parEchoBounce", "Echo bounce." },
    { "parDry", "Dry." },
    { "parWet", "Wet." },
    { "parLRCross", "Left and Right Cross over switch." },
    { "parMono", "Mono Toggle." },
    { "parDryToggle", "Dry on/off toggle." },
    { "parCategory", "Category menu." },
    { "programName", "Preset name." },
    { "parBeats", "Beats." },
    { "leftMeter", "Output level meters." },
    { "rightMeter", "Output level meters." },
    { "presetUp", "Preset up one." },
    { "presetDown", "Preset down one." },
};

struct InfoPanelTest : public ::testing::Test
{
    // The bounds set the wrapping width, so the text heights checked below depend on them.
    InfoPanelTest() { panel.setBounds (24, 24, 928, 354); }

    InfoPanel panel;
};

TEST_F (InfoPanelTest, EveryNamedControlHasItsOwnTextAndOnlyTheMetersShareOne)
{
    std::set<juce::String> distinctTexts;

    for (const auto& entry : helpTitles)
    {
        SCOPED_TRACE (entry.name);
        panel.showHelp (entry.name);
        const auto text = panel.getText();

        EXPECT_TRUE (InfoPanel::hasHelpFor (entry.name));
        // Takes the text before the first line feed, without the feed itself, and compares it
        // exactly.
        EXPECT_EQ (text.upToFirstOccurrenceOf ("\n", false, false), juce::String (entry.firstLine));
        EXPECT_TRUE (text.containsChar ('\n'));
        EXPECT_EQ (InfoPanel::getHelpText (entry.name), text);
        distinctTexts.insert (text);
    }

    // 26 entries give 25 distinct texts because the two meters share one.
    EXPECT_EQ (distinctTexts.size(), std::size (helpTitles) - 1);
    EXPECT_EQ (InfoPanel::getHelpText ("leftMeter"), InfoPanel::getHelpText ("rightMeter"));
}

TEST_F (InfoPanelTest, TextsKeepTheirExactCharacters)
{
    panel.showHelp ("parDecay");
    EXPECT_EQ (panel.getText(), juce::String ("Decay.\nThis determines the length of the decay, in seconds."));

    panel.showHelp ("parEchoFeedback");
    // Some texts carry a space after the line feed; the check keeps it, as in this one.
    EXPECT_EQ (panel.getText(), juce::String ("Echo Feedback.\n What percentage of the sound is fed back into the echo unit. From 0 - 99.9%"));

    panel.showHelp ("parDry");
    EXPECT_EQ (panel.getText(), juce::String ("Dry.\n Sets the amount of the original audio gets mixed with the reverb sound. This is disabled with the 'Dry Toggle' off."));
}

TEST_F (InfoPanelTest, ShowsTextInTheEmbeddedFontAndWrapsLongLines)
{
    panel.showHelp ("parDecay");

    const auto font = panel.getFont();
    EXPECT_EQ (font.getTypefaceName(), juce::String ("Doppio One"));
    EXPECT_FLOAT_EQ (font.getHeight(), 40.0f);
    EXPECT_TRUE (panel.isMultiLine());
    EXPECT_TRUE (panel.isReadOnly());

    // Two lines: the title, then the sentence after the line feed.
    const auto decayHeight = panel.getTextHeight();
    // A window around two lines of the 40-pixel font.
    EXPECT_GT (decayHeight, 60);
    EXPECT_LT (decayHeight, 130);

    // Five lines between the line feeds, the long ones wrapped at the panel's width.
    panel.showHelp ("MainPanel");
    // 6 * height / 2 is three times the two-line height in whole pixels, so a 100-pixel decay text
    // needs more than 300 here.
    EXPECT_GT (panel.getTextHeight(), 6 * decayHeight / 2);
}

TEST_F (InfoPanelTest, NamesWithoutHelpKeepTheTextAndHideThePanel)
{
    // Includes an empty name and a lower-case spelling of a real name, so the lookup must be exact
    // and case-sensitive.
    for (const juce::String name : { "parEchoGain", "", "parUnknown", "leftmeter" })
    {
        SCOPED_TRACE (name);
        // Each round starts from the Wet text shown and the panel visible, so a rejected name must
        // leave that text in place.
        panel.showHelp ("parWet");
        panel.setVisible (true);
        ASSERT_TRUE (panel.isVisible());

        panel.showHelp (name);
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (InfoPanel::hasHelpFor (name));
        EXPECT_TRUE (InfoPanel::getHelpText (name).isEmpty());
        EXPECT_TRUE (panel.getText().startsWith ("Wet."));
    }
}

TEST_F (InfoPanelTest, AnEmptyPanelStaysHidden)
{
    // No help has been shown yet, so making the panel visible is refused.
    panel.setVisible (true);
    EXPECT_FALSE (panel.isVisible());

    panel.showHelp ("parEchoGain");
    panel.setVisible (true);
    EXPECT_FALSE (panel.isVisible());

    panel.showHelp ("presetUp");
    panel.setVisible (true);
    EXPECT_TRUE (panel.isVisible());

    // Hiding works normally and keeps the last text, ready to show again.
    panel.setVisible (false);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.getText().isEmpty());
}
} // namespace
