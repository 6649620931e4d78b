#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The 64 factory programs, parsed from the embedded bank and sorted by category, then name.
    Serves names and categories and takes renames; safe to use from several threads. */
class FactoryPresetBank
{
public:
    FactoryPresetBank();

    /** Replaces the bank with the embedded document, sorted, each child numbered by position. */
    void loadPresets();

    /** The name of program index; empty when there is none. */
    juce::String getProgramName (int index) const;

    /** Renames program index; nothing when there is none. */
    void setProgramName (int index, const juce::String& name);

    /** The stored category of program index (0.0 when it has none), or -1.0 when there is none. */
    double getProgramCategory (int index) const;

    /** A copy of program index to apply, so that concurrent renames never touch what is read;
        null when there is none. */
    std::unique_ptr<juce::XmlElement> copyProgram (int index) const;

    int getNumPresets() const noexcept { return numPresets; }

private:
    juce::XmlElement* getProgram (int index) const;

    std::unique_ptr<juce::XmlElement> presetXml;
    int numPresets = 64;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (FactoryPresetBank)
};
