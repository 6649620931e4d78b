/*
 * Holds the factory programs as one XML tree parsed from embedded data. loadPresets parses it,
 * sorts it and stamps each child's position on it, then swaps it in under the lock. Every accessor
 * takes that lock before getProgram, which does not lock itself. copyProgram hands out a separate
 * copy for the processor to apply.
 */
#include "processor/FactoryPresetBank.h"

#include "processor/FactoryPresetComparator.h"

#include <BinaryData.h>

FactoryPresetBank::FactoryPresetBank()
    : presetXml (std::make_unique<juce::XmlElement> ("presets"))
{
    loadPresets();
}

void FactoryPresetBank::loadPresets()
{
    auto parsed = juce::parseXML (juce::String (BinaryData::Presets_xml));

    // A bank that fails to parse leaves the current tree in place.
    if (parsed == nullptr)
        return;

    FactoryPresetComparator comparator;
    parsed->sortChildElements (comparator, false);

    // Only the first numPresets children are stamped; a bank with fewer leaves those indices with
    // no program.
    for (int i = 0; i < numPresets; ++i)
    {
        if (auto* program = parsed->getChildElement (i))
        {
            // Records the sorted position, so applying a program sets currentProgram to the index
            // hosts list it under.
            program->setAttribute ("currentProgram", i);

            // A program without parBeats gets 0.0, so applying it turns beat sync off rather than
            // keeping the current value.
            if (program->getStringAttribute ("parBeats").isEmpty())
                program->setAttribute ("parBeats", "0.0");
        }
    }

    // Only the swap is locked; the parsing and sorting above work on a local tree.
    const juce::ScopedLock sl (lock);
    presetXml = std::move (parsed);
}

juce::XmlElement* FactoryPresetBank::getProgram (int index) const
{
    if (index < 0 || index >= numPresets)
        return nullptr;

    return presetXml->getChildElement (index);
}

juce::String FactoryPresetBank::getProgramName (int index) const
{
    const juce::ScopedLock sl (lock);

    if (auto* program = getProgram (index))
        return program->getStringAttribute ("programName");

    return {};
}

void FactoryPresetBank::setProgramName (int index, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    if (auto* program = getProgram (index))
        program->setAttribute ("programName", name);
}

double FactoryPresetBank::getProgramCategory (int index) const
{
    const juce::ScopedLock sl (lock);

    if (auto* program = getProgram (index))
        return program->getDoubleAttribute ("parCategory", 0.0);

    // -1.0 tells a missing program apart from a stored category of 0.
    return -1.0;
}

std::unique_ptr<juce::XmlElement> FactoryPresetBank::copyProgram (int index) const
{
    const juce::ScopedLock sl (lock);

    if (auto* program = getProgram (index))
        return std::make_unique<juce::XmlElement> (*program);

    return {};
}
