#pragma once

#include <juce_core/juce_core.h>

/** Orders factory programs by category, then by name ignoring case; categories closer than
    0.01 count as equal. The comparator form that XmlElement::sortChildElements takes. */
class FactoryPresetComparator
{
public:
    static int compareElements (const juce::XmlElement* first, const juce::XmlElement* second);
};
