/*
 * Applies command-line choices to a processor. The program is found by exact name first and by
 * decimal index second, then selected. Each --set value is then matched by ID to a ranged
 * parameter and set through its normalised range, so it overrides the program.
 */
#include "tools/render/ProcessorSettings.h"

int ProcessorSettings::findProgram (juce::AudioProcessor& processor, const juce::String& nameOrIndex)
{
    const auto numPrograms = processor.getNumPrograms();

    for (int i = 0; i < numPrograms; ++i)
        if (processor.getProgramName (i) == nameOrIndex)
            return i;

    // Names are tried first, so a program named "7" wins over index 7. The nine-digit cap keeps
    // getIntValue within int, and digits alone rule out a negative index.
    if (! nameOrIndex.containsOnly ("0123456789") || nameOrIndex.isEmpty() || nameOrIndex.length() > 9)
        return -1;

    const auto index = nameOrIndex.getIntValue();
    return index < numPrograms ? index : -1;
}

juce::String ProcessorSettings::apply (juce::AudioProcessor& processor, const RenderOptions& options)
{
    if (options.getProgram().isNotEmpty())
    {
        const auto index = findProgram (processor, options.getProgram());

        if (index < 0)
            return "--program " + options.getProgram().quoted() + " is neither a factory program's name nor an index 0-"
                   + juce::String (processor.getNumPrograms() - 1) + "; --list-programs lists them";

        processor.setCurrentProgram (index);
    }

    // Values are set in the order given, so the later of two --set for one ID wins. An unknown ID
    // returns after the earlier ones are already set.
    for (const auto& [id, value] : options.getParameterValues())
    {
        juce::RangedAudioParameter* parameter = nullptr;

        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
                parameter = ranged;

        if (parameter == nullptr)
            return "unknown parameter " + id.quoted() + " in --set";

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    return {};
}

juce::String ProcessorSettings::listPrograms (juce::AudioProcessor& processor)
{
    juce::String text;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        text << i << "\t" << processor.getProgramName (i) << "\n";

    return text;
}
