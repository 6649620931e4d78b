/*
 * Builds the fixed-size editor surface: the background image, knobs and switches each attached to
 * the processor parameter of the same name, level meters, the program name label, the category
 * box, preset and menu buttons, and the main display panel. Component names double as parameter
 * IDs, so mouse-enter, slider and button events use a control's name to look up its popup text and
 * help. A 100 ms timer picks up state changes that the processor flags. The menu's choices reach a
 * static callback, and loading and saving go through asynchronous file choosers guarded by
 * SafePointer.
 */
#include "editor/EditorBase.h"

#include "editor/EditorTextButton.h"
#include "editor/MainPanel.h"
#include "editor/Meter.h"
#include "editor/RotaryTick.h"
#include "processor/AurelithAudioProcessor.h"

#include <BinaryData.h>

namespace
{
// In natural pixels, before the editor's scaling transform.
constexpr int knobSize = 140;

// 215 and 505 degrees: from near 7 o'clock clockwise over the top to near 5 o'clock.
constexpr float rotaryStart = 3.7524579f;
constexpr float rotaryEnd = 8.8139124f;

const juce::Colour transparent (0x00000000);

// Goes through ImageCache, so decoding the same data again reuses the cached image.
juce::Image decode (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

EditorBase::EditorBase (AurelithAudioProcessor& p)
    : processor (p)
{
    loadImages();

    // Both looks are owned here and used by child components, so the destructor detaches every
    // child from them before they are destroyed.
    rotaryLook = std::make_unique<RotaryTick>();
    textLook = std::make_unique<EditorTextButton>();
    rotaryLook->setColour (juce::Slider::thumbColourId, juce::Colour (0xff404040));
    rotaryLook->setColour (juce::Slider::trackColourId, juce::Colour (0xff000000));
    textLook->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffe3e3d7));
    textLook->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffffffff));
    textLook->setColour (juce::PopupMenu::textColourId, juce::Colour (0xff500000));
    textLook->setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffff2828));
    textLook->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xffe3e3d7));
    textLook->setColour (juce::ComboBox::textColourId, juce::Colour (0xff500000));
    textLook->setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff000000));

    mainPanel = std::make_unique<MainPanel> (processor);

    addRotarySlider (highCutSlider, "parHighCut", 26, 475, knobSize);
    addRotarySlider (highDampSlider, "parHighDamp", 218, 475, knobSize);
    addRotarySlider (decaySlider, "parDecay", 442, 475, knobSize);
    // This slider and the BPM one below share the same bounds; the beats switch keeps exactly one
    // of them visible.
    addRotarySlider (echoDelaySlider, "parEchoDelay", 666, 475, knobSize);
    addRotarySlider (echoDelayBpmSlider, "parEchoDelayBPM", 666, 475, knobSize);
    addRotarySlider (echoFeedbackSlider, "parEchoFeedback", 858, 475, knobSize);
    addRotarySlider (echoGainSlider, "parEchoGain", 858, 675, knobSize);
    addRotarySlider (lowCutSlider, "parLowCut", 26, 675, knobSize);
    addRotarySlider (lowDampSlider, "parLowDamp", 218, 675, knobSize);
    addRotarySlider (spreadSlider, "parSpread", 442, 675, knobSize);
    addRotarySlider (pitchSlider, "parPitch", 218, 875, knobSize);
    addRotarySlider (inputDelaySlider, "parAurDelay", 442, 875, knobSize);

    // The echo bounce switch reuses the cross-feed images, and mono reuses the L/R cross images.
    addToggleButton (echoBounceButton, "parEchoBounce", crossFeedOffImage, crossFeedOnImage, { 677, 702, 133, 117 });
    addToggleButton (lrCrossButton, "parLRCross", lrCrossOffImage, lrCrossOnImage, { 76, 862, 128, 90 });
    addToggleButton (monoButton, "parMono", lrCrossOffImage, lrCrossOnImage, { 76, 958, 128, 90 });
    addToggleButton (dryToggleButton, "parDryToggle", dryOffImage, dryOnImage, { 768, 1016, 72, 60 });

    addRotarySlider (drySlider, "parDry", 666, 875, knobSize);
    addRotarySlider (wetSlider, "parWet", 858, 875, knobSize);

    // The second argument is the channel index, 0 for left and 1 for right.
    leftMeter = std::make_unique<Meter> (processor, 0);
    leftMeter->setBounds (15, 880, 16, 170);
    leftMeter->setName ("leftMeter");
    addAndMakeVisible (*leftMeter);
    rightMeter = std::make_unique<Meter> (processor, 1);
    rightMeter->setBounds (39, 880, 16, 170);
    rightMeter->setName ("rightMeter");
    addAndMakeVisible (*rightMeter);

    programNameLabel.setColour (juce::Label::textColourId, juce::Colours::darkred);
    programNameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::darkred);
    programNameLabel.setJustificationType (juce::Justification::centred);
    // One click starts editing, and losing focus keeps the typed text, which then reaches
    // labelTextChanged.
    programNameLabel.setEditable (true, false, false);
    programNameLabel.setFont (juce::Font (28.0f));
    programNameLabel.setText (processor.getProgramNameSafe(), juce::dontSendNotification);
    programNameLabel.setBounds (36, 1118, 386, 40);
    programNameLabel.addListener (this);
    programNameLabel.setLookAndFeel (textLook.get());
    programNameLabel.setName ("programName");
    addAndMakeVisible (programNameLabel);

    // Momentary buttons have no parameter attachment; buttonClicked handles them.
    addMomentaryButton (menuButton, "menuButton", menuOffImage, menuOnImage, juce::Colour (0x20ffffff), { 724, 1114, 128, 52 });
    addMomentaryButton (presetUp, "presetUp", presetUpOffImage, presetUpOnImage, juce::Colour (0x204f4f4f), { 668, 1120, 40, 40 });
    addMomentaryButton (presetDown, "presetDown", presetDownOffImage, presetDownOnImage, juce::Colour (0x204f4f4f), { 618, 1120, 40, 40 });

    categoryBox.addItem ("Halls", 1);
    categoryBox.addItem ("Spaces", 2);
    categoryBox.addItem ("Effects", 3);
    categoryBox.setJustificationType (juce::Justification::centred);
    // The attachment sets the box from the parameter before this editor listens, so the initial
    // selection does not reach comboBoxChanged.
    comboBoxAttachments.add (new juce::AudioProcessorValueTreeState::ComboBoxAttachment (processor.parameters, "parCategory", categoryBox));
    categoryBox.setLookAndFeel (textLook.get());
    categoryBox.setBounds (438, 1118, 128, 38);
    categoryBox.addListener (this);
    // The box shows the category that the parameter holds: merely opening the editor must not change it.
    categoryBox.setName ("parCategory");
    addAndMakeVisible (categoryBox);

    mainPanel->setBounds (24, 24, 976, 402);
    mainPanel->setName ("MainPanel");
    addAndMakeVisible (*mainPanel);

    addToggleButton (beatsButton, "parBeats", bpmOffImage, bpmOnImage, { 694, 652, 96, 64 });
    // Read after the beats attachment has synced the button with its parameter, so the visible
    // echo slider matches the stored mode.
    echoDelaySlider.setVisible (! beatsButton.getToggleState());
    echoDelayBpmSlider.setVisible (beatsButton.getToggleState());

    // Listening to children as well means mouseEnter receives each control as eventComponent.
    addMouseListener (this, true);
    // An empty name keeps the surface itself out of the popup and help path, which skips unnamed
    // components.
    setName ({});

    valuePopup.setColour (juce::Label::backgroundColourId, juce::Colour (0xc0601010));
    valuePopup.setJustificationType (juce::Justification::centred);
    // The popup lets clicks pass through, so it never covers a control's mouse events.
    valuePopup.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (valuePopup);
    valuePopup.setVisible (false);
    valuePopup.setFont (juce::Font (28.0f));
    valuePopup.setSize (128, 32);

    // Drives timerCallback every 100 ms.
    startTimer (100);
}

EditorBase::~EditorBase()
{
    // Menus and children still point at rotaryLook and textLook; these are detached here before
    // those members are destroyed.
    setLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    programMenu.setLookAndFeel (nullptr);

    for (int i = 0; i < getNumChildComponents(); ++i)
        getChildComponent (i)->setLookAndFeel (nullptr);

    // An open save-failure alert draws with textLook, which goes with this component.
    delete saveFailureAlert.getComponent();
}

void EditorBase::loadImages()
{
    backgroundImage = decode (BinaryData::Aurelith_png, BinaryData::Aurelith_pngSize);
    crossFeedOffImage = decode (BinaryData::CrossFeed_Off_png, BinaryData::CrossFeed_Off_pngSize);
    crossFeedOnImage = decode (BinaryData::CrossFeed_On_png, BinaryData::CrossFeed_On_pngSize);
    menuOffImage = decode (BinaryData::MenuOff_png, BinaryData::MenuOff_pngSize);
    menuOnImage = decode (BinaryData::MenuOn_png, BinaryData::MenuOn_pngSize);
    presetDownOffImage = decode (BinaryData::PresetDown_Off_png, BinaryData::PresetDown_Off_pngSize);
    presetDownOnImage = decode (BinaryData::PresetDown_On_png, BinaryData::PresetDown_On_pngSize);
    presetUpOffImage = decode (BinaryData::PresetUp_Off_png, BinaryData::PresetUp_Off_pngSize);
    presetUpOnImage = decode (BinaryData::PresetUp_On_png, BinaryData::PresetUp_On_pngSize);
    dryOnImage = decode (BinaryData::Dry_On_png, BinaryData::Dry_On_pngSize);
    dryOffImage = decode (BinaryData::Dry_Off_png, BinaryData::Dry_Off_pngSize);
    lrCrossOffImage = decode (BinaryData::LR_Cross_Off_png, BinaryData::LR_Cross_Off_pngSize);
    lrCrossOnImage = decode (BinaryData::LR_Cross_On_png, BinaryData::LR_Cross_On_pngSize);
    bpmOnImage = decode (BinaryData::BPM_On_png, BinaryData::BPM_On_pngSize);
    bpmOffImage = decode (BinaryData::BPM_Off_png, BinaryData::BPM_Off_pngSize);
    beatTicksImage = decode (BinaryData::Beat_Ticks_png, BinaryData::Beat_Ticks_pngSize);

    // The background image defines the natural size that the outer editor uses for its aspect
    // ratio and size limits.
    naturalWidth = backgroundImage.getWidth();
    naturalHeight = backgroundImage.getHeight();
}

void EditorBase::addRotarySlider (juce::Slider& slider, juce::String name, int x, int y, int size)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setLookAndFeel (rotaryLook.get());
    // true stops dragging at the ends instead of wrapping around.
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    slider.setName (name);
    addAndMakeVisible (slider);
    slider.setBounds (x, y, size, size);
    slider.addListener (this);
    sliderAttachments.add (new juce::AudioProcessorValueTreeState::SliderAttachment (processor.parameters, name, slider));
}

void EditorBase::addToggleButton (juce::ImageButton& button, const juce::String& name, const juce::Image& offImage,
                                  const juce::Image& onImage, juce::Rectangle<int> bounds)
{
    // The on image is the down image, which ImageButton also shows while the toggle state is on.
    // The bounds set after it replace the image's own size.
    button.setImages (true, true, true, offImage, 1.0f, transparent, offImage, 1.0f, transparent,
                      onImage, 1.0f, transparent, 0.0f);
    button.setClickingTogglesState (true);
    // The attachment created below then replaces this state with the parameter's value.
    button.setToggleState (true, juce::dontSendNotification);
    button.setBounds (bounds);
    button.setName (name);
    button.addListener (this);
    addAndMakeVisible (button);
    buttonAttachments.add (new juce::AudioProcessorValueTreeState::ButtonAttachment (processor.parameters, name, button));
}

void EditorBase::addMomentaryButton (juce::ImageButton& button, const juce::String& name, const juce::Image& offImage,
                                     const juce::Image& onImage, juce::Colour overOverlay, juce::Rectangle<int> bounds)
{
    // Hovering tints the off image with overOverlay; proportions are not kept when the images are
    // rescaled.
    button.setImages (true, true, false, offImage, 1.0f, transparent, offImage, 1.0f, overOverlay,
                      onImage, 1.0f, transparent, 0.0f);
    button.setClickingTogglesState (false);
    button.addListener (this);
    button.setBounds (bounds);
    button.setName (name);
    addAndMakeVisible (button);
}

void EditorBase::mouseEnter (const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    const auto name = component != nullptr ? component->getName() : juce::String();

    // Components with no name, the editor itself included, get neither a popup nor help.
    if (name.isNotEmpty())
    {
        showValuePopup (component);

        if (helpEnabled)
        {
            mainPanel->infoPanel.showHelp (name);

            if (InfoPanel::hasHelpFor (name))
                showHelpPanel (true);
        }
    }

    // Covers the whole category box, including child components that carry no name of their own.
    if (helpEnabled && categoryBox.isMouseOverOrDragging (true))
        showHelpPanel (true);
}

void EditorBase::mouseExit (const juce::MouseEvent&)
{
    // Leaving any component hides both the popup and the help.
    valuePopup.setVisible (false);
    showHelpPanel (false);
}

void EditorBase::paint (juce::Graphics& g)
{
    g.drawImageAt (backgroundImage, 0, 0);

    // The beat ticks are drawn at natural coordinates only in beats mode, which is why toggling
    // beats repaints.
    if (beatsButton.getToggleState())
        g.drawImageAt (beatTicksImage, 656, 461);
}

void EditorBase::showValuePopup (juce::Component* component)
{
    if (component == nullptr)
        return;

    // These controls have no parameter value to show.
    static const juce::StringArray withoutValue { "MainPanel", "presetUp", "presetDown", "menuButton",
                                                  "parCategory", "programName", "leftMeter", "rightMeter" };
    const auto name = component->getName();

    if (name.isEmpty() || withoutValue.contains (name))
        return;

    juce::String label;
    // label comes back through the reference; "BOOL" marks a switch.
    auto value = processor.getParameterLabelAndValue (name, label);

    // Host automation reaches the knob before the tree's raw value follows; the parameter itself is current.
    if (auto* parameter = processor.parameters.getParameter (name))
        value = parameter->convertFrom0to1 (parameter->getValue());

    juce::String text;

    // Switches count as on from 0.5 up, as their buttons and the engine do.
    if (label == "BOOL")
        text = value >= 0.5f ? "on" : "off";
    else if (name == "parLowCut" || name == "parHighCut")
        text = juce::String (value, 0) + label;
    else
        text = juce::String (value, 3) + label;

    valuePopup.setText (text, juce::dontSendNotification);
    // Centred 22 pixels above the control's top edge, in natural coordinates.
    valuePopup.setCentrePosition (component->getX() + component->getWidth() / 2, component->getY() - 22);
    valuePopup.setVisible (true);
}

void EditorBase::buttonClicked (juce::Button* button)
{
    // Momentary buttons are in the no-value list, so only the switches get a popup here.
    showValuePopup (button);

    if (button == &menuButton)
    {
        programMenu.setLookAndFeel (textLook.get());
        buildProgramMenu();
        programMenu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (button->getScreenBounds()),
                                   juce::ModalCallbackFunction::forComponent (programMenuCallback, this));
    }
    else if (button == &presetDown)
    {
        const auto current = processor.currentProgram.load();
        // Wraps around: stepping down from program 0 goes to the last program.
        selectProgram (current <= 0 ? processor.getNumPrograms() - 1 : current - 1);
    }
    else if (button == &presetUp)
    {
        const auto next = processor.currentProgram.load() + 1;
        // Wraps around: stepping up past the last program goes back to 0.
        selectProgram (next >= processor.getNumPrograms() ? 0 : next);
    }
    else if (button == &beatsButton)
    {
        repaint();
        echoDelaySlider.setVisible (! beatsButton.getToggleState());
        echoDelayBpmSlider.setVisible (beatsButton.getToggleState());
    }
}

void EditorBase::selectProgram (int index)
{
    // Hides a popup that would show the previous program's value.
    processor.setCurrentProgram (index);
    valuePopup.setVisible (false);
    mainPanel->repaint();
}

void EditorBase::labelTextChanged (juce::Label* label)
{
    if (label == &programNameLabel)
        processor.changeProgramName (processor.currentProgram.load(), programNameLabel.getText());
}

void EditorBase::sliderValueChanged (juce::Slider* slider)
{
    showValuePopup (slider);

    // The panel is repainted here only while its animation is off.
    if (! processor.animateDisplay.load())
        mainPanel->repaint();
}

void EditorBase::comboBoxChanged (juce::ComboBox*)
{
    if (helpEnabled)
        showHelpPanel (false);
}

void EditorBase::timerCallback()
{
    // exchange clears the flag, so each change is handled once.
    if (processor.stateChanged.exchange (false))
    {
        programNameLabel.setText (processor.getProgramNameSafe(), juce::dontSendNotification);
        valuePopup.setVisible (false);
    }
}

juce::Component* EditorBase::getHelpPanel() const noexcept
{
    return &mainPanel->infoPanel;
}

void EditorBase::showHelpPanel (bool shouldBeVisible)
{
    mainPanel->infoPanel.setVisible (shouldBeVisible);
}

void EditorBase::buildProgramMenu()
{
    hallsMenu.clear();
    spacesMenu.clear();
    effectsMenu.clear();

    // Programs are assumed grouped by rising category. Each rise moves to the next submenu, capped
    // at the third: categories 0, 0, 1, 2, 3 give Halls two, Spaces one and Effects two.
    juce::PopupMenu* subMenus[] = { &hallsMenu, &spacesMenu, &effectsMenu };
    auto& bank = *processor.factoryPresets;
    auto highest = bank.getProgramCategory (0);
    int subMenu = 0;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto category = bank.getProgramCategory (i);

        if (category > highest && subMenu < 2)
            ++subMenu;

        highest = juce::jmax (highest, category);
        // The offset keeps program IDs apart from the command IDs above.
        subMenus[subMenu]->addItem (menuFirstProgram + i, bank.getProgramName (i), true, false);
    }

    programMenu.clear();
    programMenu.addItem (menuLoadProgram, "Load Program", true, false);
    programMenu.addItem (menuSaveProgram, "Save Program", true, false);
    programMenu.addItem (menuDisplayHelp, "Display Help", true, helpEnabled);
    programMenu.addItem (menuAnimated, "Animated", true, processor.animateDisplay.load());
    programMenu.addSeparator();
    programMenu.addSubMenu ("Halls", hallsMenu, true);
    programMenu.addSubMenu ("Spaces", spacesMenu, true);
    programMenu.addSubMenu ("Effects", effectsMenu, true);
}

void EditorBase::programMenuCallback (int result, EditorBase* editor)
{
    // forComponent passes null when the editor was deleted before the menu closed.
    if (editor == nullptr)
        return;

    switch (result)
    {
        case menuLoadProgram:
            editor->loadProgram();
            editor->mainPanel->repaint();
            break;

        case menuSaveProgram:
            editor->saveProgram();
            break;

        case menuDisplayHelp:
            editor->helpEnabled = ! editor->helpEnabled;

            if (! editor->helpEnabled)
                editor->showHelpPanel (false);
            break;

        case menuAnimated:
            editor->processor.toggleAnimateDisplay();
            break;

        default:
            // Results below menuFirstProgram that are not commands, a dismissed menu among them,
            // are ignored.
            if (result >= menuFirstProgram)
            {
                // Forgetting the current program makes choosing it again re-apply it.
                editor->processor.currentProgram.store (-1);
                editor->processor.setCurrentProgram (result - menuFirstProgram);
                editor->programNameLabel.repaint();
                editor->mainPanel->repaint();
            }
            break;
    }

    // Returns the menu button to its normal look whatever was chosen.
    editor->menuButton.setState (juce::Button::buttonNormal);
}

void EditorBase::loadProgram()
{
    // Kept as a member because the chooser must outlive launchAsync's call until its callback
    // runs.
    fileChooser = std::make_unique<juce::FileChooser> ("Please select the file you want to LOAD...",
                                                       juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                       "*.pgm", true, false, nullptr);
    // The callback does nothing if the editor has gone before a file is chosen.
    juce::Component::SafePointer<EditorBase> self (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  if (self != nullptr)
                                      self->loadProgramFile (chooser.getResult());
                              });
}

void EditorBase::saveProgram()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Please choose the file to SAVE...",
                                                       juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                       "*.pgm", true, false, nullptr);
    juce::Component::SafePointer<EditorBase> self (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  if (self != nullptr)
                                      self->saveProgramFile (chooser.getResult());
                              });
}

void EditorBase::loadProgramFile (const juce::File& file)
{
    // A cancelled chooser returns an empty File, which is ignored.
    if (file.getFullPathName().isEmpty())
        return;

    const auto element = juce::parseXML (file);
    processor.loadProgramFromXml (element.get());
    programNameLabel.repaint();
}

bool EditorBase::saveProgramFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    // The file's root element is named "save", and the processor writes its state into it.
    juce::XmlElement element ("save");
    processor.writeStateToXml (element);

    // writeTo returns false when the file cannot be written, which leads to the alert.
    if (element.writeTo (file, juce::XmlElement::TextFormat()))
        return true;

    showSaveFailure (file);
    return false;
}

void EditorBase::showSaveFailure (const juce::File& file)
{
    // Only one save-failure alert is open at a time; a previous one is deleted first.
    delete saveFailureAlert.getComponent();

    auto* alert = textLook->createAlertWindow ("Save Program",
                                               "The program could not be written to\n" + file.getFullPathName(),
                                               "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, this);
    saveFailureAlert = alert;
    // The window is deleted when dismissed, which turns saveFailureAlert back to null, so the
    // later deletes do nothing.
    alert->enterModalState (true, nullptr, true);
}
