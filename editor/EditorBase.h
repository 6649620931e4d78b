#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AurelithAudioProcessor;
class EditorTextButton;
class MainPanel;
class Meter;
class RotaryTick;

/** The editor's content: every control, laid out once in the 1024 x 1200 natural pixels of the
    background image and scaled as a whole by the window. */
class EditorBase : public juce::Component,
                   public juce::Button::Listener,
                   public juce::Label::Listener,
                   public juce::Slider::Listener,
                   public juce::ComboBox::Listener,
                   public juce::Timer
{
public:
    explicit EditorBase (AurelithAudioProcessor& p);
    ~EditorBase() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;

    /** Shows the value of the parameter that the component is named after, above the component. */
    void showValuePopup (juce::Component* component);

    /** Refills the program menu and its three category sub-menus. */
    void buildProgramMenu();

    /** Carries out a program-menu result; does nothing once the editor is gone (null). */
    static void programMenuCallback (int result, EditorBase* editor);

    void loadProgram();
    void saveProgram();

    /** What the load dialog does with the chosen file; an unreadable or bad file changes nothing. */
    void loadProgramFile (const juce::File& file);

    /** What the save dialog does with the chosen file; a failed write is reported in an alert. */
    bool saveProgramFile (const juce::File& file);

    const juce::PopupMenu& getProgramMenu() const noexcept { return programMenu; }
    bool isHelpEnabled() const noexcept { return helpEnabled; }
    juce::Label& getValuePopup() noexcept { return valuePopup; }
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }
    juce::Component* getSaveFailureAlert() const noexcept { return saveFailureAlert.getComponent(); }
    juce::Component* getHelpPanel() const noexcept;

    int getNaturalWidth() const noexcept { return naturalWidth; }
    int getNaturalHeight() const noexcept { return naturalHeight; }

    static constexpr int menuLoadProgram = 1;
    static constexpr int menuSaveProgram = 2;
    static constexpr int menuDisplayHelp = 5;
    static constexpr int menuAnimated = 6;
    static constexpr int menuFirstProgram = 10;

private:
    void loadImages();
    void addRotarySlider (juce::Slider& slider, juce::String name, int x, int y, int size);
    void addToggleButton (juce::ImageButton& button, const juce::String& name, const juce::Image& offImage,
                          const juce::Image& onImage, juce::Rectangle<int> bounds);
    void addMomentaryButton (juce::ImageButton& button, const juce::String& name, const juce::Image& offImage,
                             const juce::Image& onImage, juce::Colour overOverlay, juce::Rectangle<int> bounds);
    void selectProgram (int index);
    void showHelpPanel (bool shouldBeVisible);
    void showSaveFailure (const juce::File& file);

    std::unique_ptr<juce::FileChooser> fileChooser;
    int naturalWidth = 0, naturalHeight = 0;
    AurelithAudioProcessor& processor;

    juce::Image backgroundImage, crossFeedOffImage, crossFeedOnImage, menuOffImage, menuOnImage,
        presetDownOffImage, presetDownOnImage, presetUpOffImage, presetUpOnImage, dryOnImage, dryOffImage,
        lrCrossOffImage, lrCrossOnImage, bpmOnImage, bpmOffImage, beatTicksImage;

    juce::Slider highCutSlider, highDampSlider, decaySlider, echoDelaySlider, echoDelayBpmSlider,
        echoFeedbackSlider, echoGainSlider, lowCutSlider, lowDampSlider, spreadSlider, pitchSlider,
        inputDelaySlider, drySlider, wetSlider;

    juce::ImageButton echoBounceButton, menuButton, presetDown, presetUp, dryToggleButton, lrCrossButton,
        monoButton, beatsButton;

    juce::ComboBox categoryBox;
    juce::PopupMenu programMenu;
    juce::PopupMenu hallsMenu, spacesMenu, effectsMenu;
    juce::Label valuePopup;
    std::unique_ptr<Meter> leftMeter, rightMeter;
    std::unique_ptr<MainPanel> mainPanel;
    std::unique_ptr<RotaryTick> rotaryLook;
    std::unique_ptr<EditorTextButton> textLook;
    bool helpEnabled = false;
    juce::Label programNameLabel { "blank" };
    juce::Component::SafePointer<juce::Component> saveFailureAlert;

    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};
