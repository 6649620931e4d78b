#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** A float parameter that keeps the normalised value it was given instead of re-deriving it
    from the value in units, so a stored state reads back bit for bit and a save after a load
    writes the same numbers. The value in units (the tree's raw value) follows from it.
    Read it through getValue(), get() or the tree; AudioParameterFloat's own conversion operator
    is not kept up to date. */
class NormalisedFloatParameter : public juce::AudioParameterFloat
{
public:
    NormalisedFloatParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                              juce::NormalisableRange<float> valueRange, float defaultValue,
                              const juce::AudioParameterFloatAttributes& attributes = {});

    /** The current value in the parameter's units, snapped to its interval. */
    float get() const noexcept;

    float getValue() const override;

    /** Values outside 0 to 1 are clamped; a value that is not a number is ignored. */
    void setValue (float newValue) override;

private:
    std::atomic<float> normalised;
};
