#pragma once

#include "tools/voicing/StereoImpulse.h"

#include <juce_audio_basics/juce_audio_basics.h>

class AurelithAudioProcessor;

/** Renders the wet impulse response of a processor the way a host at 48 kHz without a play head
    would run it (so the tempo is 120 BPM): a unit impulse in both channels, the dry path off. */
class ImpulseRenderer
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    /** Prepares the processor, which must hold the settings to measure, and renders the given
        number of seconds from the impulse on. */
    static StereoImpulse render (AurelithAudioProcessor& processor, double seconds);

    /** Runs a stereo buffer through the processor in place, as a host would at this rate and
        block size, with the dry path on or off: prepares, processes block by block, releases. */
    static void process (AurelithAudioProcessor& processor, juce::AudioBuffer<float>& buffer, bool withDry);
};
