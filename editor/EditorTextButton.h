/*
 * Declares the look-and-feel for the editor's text controls, popup menus, combo box and alert
 * windows, replacing drawing, layout and font choices of the JUCE V4 look. Popup-menu items and
 * labels draw with a typeface loaded from embedded font data and held in one member.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the program-name label, the category box, the program menu and alert windows,
    with the editor's embedded typeface for menu items and label text. */
class EditorTextButton : public juce::LookAndFeel_V4
{
public:
    /* Loads the embedded typeface into embeddedFont. */
    EditorTextButton();
    ~EditorTextButton() override;

    /* Draws nothing, so only the button text shows. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /* Scales with the button height, capped at 124 pixels. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    /* Returns a copy of the embedded font after setting the member's height to 20 pixels. */
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    /* Shared by menu items and labels; getPopupMenuFont rewrites its height, so code that needs
       another size should change a copy instead. */
    juce::Font embeddedFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorTextButton)
};
