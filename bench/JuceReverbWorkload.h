#pragma once

#include "bench/NoiseBurstInput.h"

#include <juce_dsp/juce_dsp.h>

/** The baseline: JUCE's stereo juce::dsp::Reverb with its default parameters, fed the same
    noise burst one block at a time. */
class JuceReverbWorkload
{
public:
    JuceReverbWorkload (double sampleRate, int blockSize);

    void processBlock() noexcept;

private:
    NoiseBurstInput input;
    juce::AudioBuffer<float> output;
    juce::dsp::Reverb reverb;
};
