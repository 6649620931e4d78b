/*
 * Checks that the main panel holds its help panel as a child, inset within it, hidden at first
 * over a translucent background. Once help is shown, a point inside still resolves to the panel
 * itself, and no timer runs while no context exists.
 */
#include "editor/MainPanel.h"
#include "processor/AurelithAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (DisplayPanel, HelpPanelSitsInsideAndLeavesTheMouseToTheDisplay)
{
    AurelithAudioProcessor processor;

    // Never shown: no context is created, and destruction makes no OpenGL call.
    MainPanel panel (processor);
    panel.setBounds (24, 24, 976, 402);
    panel.setVisible (true);

    EXPECT_EQ (panel.infoPanel.getParentComponent(), &panel);
    // The help panel is inset 24 pixels on every side: 976 - 48 = 928 wide and 402 - 48 = 354
    // high.
    EXPECT_EQ (panel.infoPanel.getBounds(), juce::Rectangle<int> (24, 24, 928, 354));
    EXPECT_FALSE (panel.infoPanel.isVisible());
    EXPECT_EQ (panel.infoPanel.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xc0000020));

    panel.infoPanel.showHelp ("parDecay");
    panel.infoPanel.setVisible (true);
    EXPECT_TRUE (panel.infoPanel.isVisible());
    EXPECT_EQ (panel.getComponentAt (juce::Point<int> (400, 200)), &panel);
    EXPECT_FALSE (panel.isTimerRunning());
}
} // namespace
