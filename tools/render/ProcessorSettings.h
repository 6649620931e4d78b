#pragma once

#include "tools/render/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Puts a processor where the command line asks, as a host would: a factory program through the
    program list, then each --set value through its parameter's range, in the order given. */
class ProcessorSettings
{
public:
    ProcessorSettings() = delete;

    /** The factory program with exactly this name, or the one at this index; -1 for none. */
    static int findProgram (juce::AudioProcessor& processor, const juce::String& nameOrIndex);

    /** Returns an error message naming the input that was not understood, or an empty string
        once everything is applied. Nothing is changed when the program is unknown. */
    static juce::String apply (juce::AudioProcessor& processor, const RenderOptions& options);

    /** One "index<TAB>name" line per factory program, in order. */
    static juce::String listPrograms (juce::AudioProcessor& processor);
};
