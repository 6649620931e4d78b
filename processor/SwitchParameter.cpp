/*
 * Keeps the switch's value as a float in its own atomic, starting at 1 or 0 from the default, and
 * serves getValue and setValue from it with relaxed ordering.
 */
#include "processor/SwitchParameter.h"

#include <cmath>

SwitchParameter::SwitchParameter (const juce::ParameterID& parameterID, const juce::String& parameterName,
                                  bool defaultValue)
    : juce::AudioParameterBool (parameterID, parameterName, defaultValue),
      normalised (defaultValue ? 1.0f : 0.0f)
{
}

float SwitchParameter::getValue() const
{
    return normalised.load (std::memory_order_relaxed);
}

void SwitchParameter::setValue (float newValue)
{
    // isfinite turns away infinities as well as NaN, so those are ignored rather than clamped.
    if (std::isfinite (newValue))
        normalised.store (juce::jlimit (0.0f, 1.0f, newValue), std::memory_order_relaxed);
}
