/*
 * AudioParameterFloat whose normalised value lives in its own atomic, stored by setValue and read
 * by getValue; get maps it back through the range.
 */
#include "processor/NormalisedFloatParameter.h"

#include <cmath>

NormalisedFloatParameter::NormalisedFloatParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                                    juce::NormalisableRange<float> valueRange, float defaultValue,
                                                    const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterID, parameterName, std::move (valueRange), defaultValue, attributes),
      normalised (convertTo0to1 (defaultValue))
{
}

float NormalisedFloatParameter::get() const noexcept
{
    return convertFrom0to1 (getValue());
}

float NormalisedFloatParameter::getValue() const
{
    return normalised.load (std::memory_order_relaxed);
}

void NormalisedFloatParameter::setValue (float newValue)
{
    // Non-finite input is ignored and the rest is clamped: 1.5 stores 1.0, and NaN keeps the old
    // value.
    if (std::isfinite (newValue))
        normalised.store (juce::jlimit (0.0f, 1.0f, newValue), std::memory_order_relaxed);
}
