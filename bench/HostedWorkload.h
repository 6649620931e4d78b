#pragma once

#include "bench/NoiseBurstInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The built VST3 plug-in loaded through JUCE's plug-in hosting, as a DAW loads it, on its first
    factory program and fed the noise burst one block at a time, in place in the host's buffer.
    Create and use it on the message thread. */
class HostedWorkload
{
public:
    /** Loads and prepares the plug-in; check isLoaded() (getError() says why it is not). */
    HostedWorkload (const juce::String& pluginPath, double sampleRate, int blockSize);
    ~HostedWorkload();

    bool isLoaded() const noexcept { return plugin != nullptr; }
    const juce::String& getError() const noexcept { return error; }

    void processBlock() noexcept;

private:
    NoiseBurstInput input;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String error;
};
