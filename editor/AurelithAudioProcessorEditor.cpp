/*
 * Sizes the window from the height stored in the processor, or 512 when none is stored, and takes
 * the width from the content's natural aspect ratio. resized scales the content by one uniform
 * factor to fill the width, and writes the new height back to the processor. It skips that write
 * while restoring a height from saved state.
 */
#include "editor/AurelithAudioProcessorEditor.h"

#include "processor/AurelithAudioProcessor.h"

AurelithAudioProcessorEditor::AurelithAudioProcessorEditor (AurelithAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p)
{
    content = std::make_unique<EditorBase> (p);
    content->setBounds (0, 0, content->getNaturalWidth(), content->getNaturalHeight());
    // The natural size comes from the content's background image.
    aspectRatio = (float) content->getNaturalWidth() / (float) content->getNaturalHeight();
    getConstrainer()->setFixedAspectRatio ((double) aspectRatio);

    const auto storedHeight = audioProcessor.uiHeight.load();
    const auto height = storedHeight > 0 ? storedHeight : defaultHeight;
    setSize ((int) ((float) height * aspectRatio), height);

    setResizable (true, true);
    // The largest size is the natural size, so the content is never scaled above 1.
    setResizeLimits (320, 320, content->getNaturalWidth(), content->getNaturalHeight());
    addAndMakeVisible (*content);
}

AurelithAudioProcessorEditor::~AurelithAudioProcessorEditor() = default;

void AurelithAudioProcessorEditor::paint (juce::Graphics&)
{
}

void AurelithAudioProcessorEditor::resized()
{
    const auto bounds = getLocalBounds();

    if (bounds.getWidth() == 0 || content == nullptr || content->getNaturalWidth() == 0)
        return;

    // Only the width is used, because the fixed aspect ratio makes the height follow. For example,
    // a window 512 wide on content 1024 wide gives a scale of 0.5.
    const auto scale = (float) bounds.getWidth() / (float) content->getNaturalWidth();
    content->setTransform (juce::AffineTransform::scale (scale));

    // Not storing before the window is visible keeps the constructor's setSize from writing the
    // height back. storingHeight stops a restore from overwriting the stored value.
    if (isVisible() && storingHeight)
        audioProcessor.uiHeight.store (getHeight());
}

void AurelithAudioProcessorEditor::setHeightFromState (int storedHeight)
{
    const auto height = storedHeight > 0 ? storedHeight : defaultHeight;
    // The setter puts storingHeight back to true when the scope ends, including if resizing
    // throws.
    const juce::ScopedValueSetter<bool> keepStoredHeight (storingHeight, false);
    setBoundsConstrained (getBounds().withSize ((int) ((float) height * aspectRatio), height));
}
