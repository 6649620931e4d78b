#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The help panel: a read-only text box over the display that explains the control whose
    component name it is given. It never shows while its text is empty. */
class InfoPanel : public juce::TextEditor
{
public:
    InfoPanel();
    ~InfoPanel() override;

    /** Shows the help text of the named control; a name without one hides the panel instead. */
    void showHelp (const juce::String& name);

    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;

    /** True for the component names that have a help text. */
    static bool hasHelpFor (const juce::String& name);

    /** The help text of the named control, or an empty string when it has none. */
    static juce::String getHelpText (const juce::String& name);

private:
    juce::Font helpFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
