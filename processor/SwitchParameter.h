#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** An on/off parameter that takes from a host only what a normalised value can be: a value that
    is not a number is ignored and the rest is clamped to 0 to 1, as the float parameters do, so
    that the value read back and the saved state never carry anything else. The stored
    value is kept as given within that range; it counts as on from 0.5. Read it through
    getValue() or the tree; AudioParameterBool's own get() and conversion operator are not kept
    up to date. */
class SwitchParameter : public juce::AudioParameterBool
{
public:
    SwitchParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue);

    float getValue() const override;

    /** Values outside 0 to 1 are clamped; a value that is not a number is ignored. */
    void setValue (float newValue) override;

private:
    std::atomic<float> normalised;
};
