#pragma once

#include "editor/EditorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class AurelithAudioProcessor;

/** The plug-in's window: one content component of fixed natural size, scaled by one transform
    so that it fills the window's width, at a fixed aspect ratio. */
class AurelithAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit AurelithAudioProcessorEditor (AurelithAudioProcessor& p);
    ~AurelithAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Resizes the window for a height restored from a saved state (0: the default height),
        kept within the resize limits; the stored height itself is left as it was given. */
    void setHeightFromState (int storedHeight);

    EditorBase& getContent() noexcept { return *content; }

    static constexpr int defaultHeight = 512;

private:
    std::unique_ptr<EditorBase> content;

public:
    /** Natural width over natural height of the content, in single precision. */
    float aspectRatio = 1.0f;

private:
    AurelithAudioProcessor& audioProcessor;
    bool storingHeight = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AurelithAudioProcessorEditor)
};
