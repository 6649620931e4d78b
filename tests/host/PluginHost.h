#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Loads the built plug-ins through JUCE's own plug-in hosting, as a DAW does, and drives them.
    Create and use it on the message thread. */
class PluginHost
{
public:
    PluginHost();

    /** The description that the format reads from the plug-in file; empty when it finds none. */
    juce::PluginDescription describe (const juce::String& formatName, const juce::String& path);

    /** A new instance of the plug-in, prepared at the given rate and block size; null on failure,
        with the reason in error. */
    std::unique_ptr<juce::AudioPluginInstance> create (const juce::String& formatName,
                                                       const juce::String& path,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

    /** Lets the message loop run, as a host's idle time does, so queued calls reach the plug-in. */
    static void pumpMessages (int milliseconds = 20);

    /** Runs input through the plug-in in blocks (the last one may be shorter) and returns what
        its output buses produced. beforeBlock, when given, runs before each block with its index;
        bypassed blocks go through the host's bypassed path. */
    static juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin,
                                            const juce::AudioBuffer<float>& input,
                                            int blockSize,
                                            const std::function<void (int)>& beforeBlock = {},
                                            bool bypassed = false);

    /** The plug-in's own state, as it hands it to the host (its program XML), or null when there
        is none. JUCE's VST3 host does not track every parameter change that the plug-in makes
        itself (a program change, for one), so values are best read from here. */
    static std::unique_ptr<juce::XmlElement> getPluginState (juce::AudioPluginInstance& plugin);

    /** True when every sample of every channel is a finite number. */
    static bool allFinite (const juce::AudioBuffer<float>& buffer);

    /** The first of the plug-in's parameters with this name, or null. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin,
                                                         const juce::String& name);

private:
    juce::AudioPluginFormat* findFormat (const juce::String& formatName) const;

    juce::AudioPluginFormatManager formats;
};
