#include "processor/FactoryPresetComparator.h"

#include <cmath>

int FactoryPresetComparator::compareElements (const juce::XmlElement* first, const juce::XmlElement* second)
{
    const auto categoryDifference = (first->getDoubleAttribute ("parCategory", 0.0)
                                     - second->getDoubleAttribute ("parCategory", 0.0)) * 100.0;

    // Truncation toward zero; a NaN or a difference beyond int counts as the same category.
    if (std::isfinite (categoryDifference) && std::abs (categoryDifference) < 2.0e9)
        if (const auto d = static_cast<int> (categoryDifference); d != 0)
            return d;

    return first->getStringAttribute ("programName")
               .compareIgnoreCase (second->getStringAttribute ("programName"));
}
