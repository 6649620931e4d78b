/*
 * Shows context help for the editor's controls in a read-only, multi-line text box with a dark
 * background and a 40-pixel embedded typeface. A fixed table pairs component names with help text.
 * findHelp searches it for an exact, case-sensitive match, and all three public lookups are built
 * on that search. showHelp puts the matched text in the box, or hides the box when the name has no
 * entry. setVisible is overridden so the box never shows while empty, and the constructor clears
 * the text, so the box stays hidden until the first successful showHelp.
 */
#include "editor/InfoPanel.h"

#include <BinaryData.h>

namespace
{
// One table row: a component name and its help text, both pointing at static string literals.
struct HelpEntry
{
    const char* name;
    const char* text;
};

// Both meters share this text.
const char* const meterHelp = "Output level meters.\n This show you the continuous output level. You don't want this to clip, if it clips the whole meter will turn red.";

// Lookup is by exact name, so each key must equal the name the caller passes; if two rows share a
// name, the first one wins.
const HelpEntry helpEntries[] = {
    { "parHighCut", "High Cut.\n This is a low pass filter which cuts high frequencies across the whole reverb effect.\nIt's useful for changing the overall tone of the reverb.\nIt has a shallow cut off slope with settings of 0 to 23000Hz." },
    { "parHighDamp", "High Damp.\n This simulates the dampening effects of a room over time.\nThe higher the value the quicker the sound dampens down." },
    { "MainPanel", "Main Panel.\nThat's THIS screen. It gives rough visual clues to what the reverb is doing at any one time.\nTime goes left to right, X. Frequency is the vertical axis, Y. All dark areas demonstrate the frequencies missing from the output.\nNote, the infinite star pattern plays no role in the output." },
    { "parDecay", "Decay.\nThis determines the length of the decay, in seconds." },
    { "parEchoDelay", "Echo Delay.\n The time between each echo, in milli-seconds." },
    { "parEchoDelayBPM", "Echo Delay BPM.\n The time between each echo denoted in multiples of the current DAW whole note beats." },
    { "parEchoFeedback", "Echo Feedback.\n What percentage of the sound is fed back into the echo unit. From 0 - 99.9%" },
    { "parLowCut", "Low Cut.\n This is a high pass filter which cuts the lower frequencies from the reverb effect. Use this to lighten the reverb and remove any muddy bass sound.\nIt has a shallow cut off slope with settings of 0 to 23000Hz." },
    { "parLowDamp", "Low Damp.\n This removes any low frequencies over time. It can give a bright airy effect with long reverbs." },
    { "parSpread", "Spread.\n This control sets the early reflection time spread, i.e. - How far each early refection is spread out over time. Small values produce a tight feel to the Aurelith, large values loosen the sound up a little." },
    { "parPitch", "Pitch.\n This gives the reverb part a pitching effect, either up or down. A fun effect for additional control." },
    { "parAurDelay", "Delay.\n Set the amount of delay between the sound entering the reverb, and the actual effect. Time In milliseconds." },
    { "menuButton", "Menu button.\n This brings up a menu list. You can load and save a program here and change the main display type.\nYou can also select a preset from this menu.\nAlso contains this help text toggle." },
    { "parEchoBounce", "Echo bounce.\n Enabling this means each echo is bounced in stereo position, from left to right to left etc on each delay, carrying on with each feedback return." },
    { "parDry", "Dry.\n Sets the amount of the original audio gets mixed with the reverb sound. This is disabled with the 'Dry Toggle' off." },
    { "parWet", "Wet.\n This is the amount of effect that gets mixed in the output (also see dry)." },
    { "parLRCross", "Left and Right Cross over switch.\n This introduces a 'leak' between the channels.\nIt's usually kept on but keeping the L&R channels separate is sometimes useful." },
    { "parMono", "Mono Toggle.\n This Toggle mono return. When on it guarantees the reverb output will be in mono, useful for some vocal arrangements on stereo tracks." },
    { "parDryToggle", "Dry on/off toggle.\n This switch disables the dry output. It's useful if you use the plug-in as a side chain.\nNote, this setting is saved with your project, but is not changed when you select another preset." },
    { "parCategory", "Category menu.\nThis gives the current preset category. It can be changed for the project save." },
    { "programName", "Preset name.\n This is the current preset name, it can be changed by clicking on it, this name will be saved with the project or the preset save menu option." },
    { "parBeats", "Beats.\nThis toggle the echo delay type between milliseconds and bpm beats" },
    { "leftMeter", meterHelp },
    { "rightMeter", meterHelp },
    { "presetUp", "Preset up one.\n This selects the next preset up." },
    { "presetDown", "Preset down one.\n This selects the next preset down." },
};

// Scans the table in order and returns a pointer into the static table, or null when no row
// matches, which includes an empty name.
const HelpEntry* findHelp (const juce::String& name)
{
    for (const auto& entry : helpEntries)
        if (name == entry.name)
            return &entry;

    return nullptr;
}
} // namespace

// A password character of zero shows the text as written.
InfoPanel::InfoPanel()
    : juce::TextEditor (juce::String(), 0),
      helpFont (juce::Typeface::createSystemTypefaceFor (BinaryData::DoppioOneRegular_ttf,
                                                         static_cast<size_t> (BinaryData::DoppioOneRegular_ttfSize)))
{
    // Word wrap is on, so long help lines wrap at the box's width.
    setMultiLine (true, true);
    setReadOnly (true);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (40, 40, 45));
    helpFont.setHeight (40.0f);
    // Starts empty so that setVisible keeps the panel hidden until help text arrives.
    setText (juce::String());
}

InfoPanel::~InfoPanel() = default;

void InfoPanel::showHelp (const juce::String& name)
{
    // Passing true also makes the help font the current font, so the text set next is drawn in it.
    applyFontToAllText (helpFont, true);

    // Texts are decoded as UTF-8, and the true flag sends a change notification; an unknown name
    // hides the panel but leaves the earlier text in place.
    if (const auto* entry = findHelp (name))
        setText (juce::CharPointer_UTF8 (entry->text), true);
    else
        setVisible (false);
}

void InfoPanel::setVisible (bool shouldBeVisible)
{
    // Showing is refused while there is no text, so callers can ask for visibility without
    // checking first.
    juce::Component::setVisible (shouldBeVisible && ! isEmpty());
}

void InfoPanel::paint (juce::Graphics& g)
{
    juce::TextEditor::paint (g);
}

// Lets a caller test for help without changing the panel.
bool InfoPanel::hasHelpFor (const juce::String& name)
{
    return findHelp (name) != nullptr;
}

juce::String InfoPanel::getHelpText (const juce::String& name)
{
    const auto* entry = findHelp (name);
    // An unknown name yields an empty string.
    return entry != nullptr ? juce::String (juce::CharPointer_UTF8 (entry->text)) : juce::String();
}
