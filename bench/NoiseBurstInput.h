#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One second of stereo input that repeats: a 100 ms burst of deterministic white noise, then
    silence, so a reverb spends most of its time on the tail. Hands it out block by block. */
class NoiseBurstInput
{
public:
    NoiseBurstInput (double sampleRate, int blockSize);

    /** The next block's two channels; blocks wrap around the one-second loop. */
    const float* const* nextBlock() noexcept;

    int getBlockSize() const noexcept { return blockSize; }

private:
    juce::AudioBuffer<float> signal;
    int blockSize;
    int position = 0;
    const float* channels[2] {};
};
