/*
 * Builds a looping stereo signal made of whole blocks, about one second long, with seeded noise of
 * amplitude up to 0.5 in its first 100 ms. It then hands out read pointers to it one block at a
 * time.
 */
#include "bench/NoiseBurstInput.h"

NoiseBurstInput::NoiseBurstInput (double sampleRate, int blockSizeToUse)
    : blockSize (blockSizeToUse)
{
    // Whole blocks, so every block is a plain view into the loop.
    const auto numBlocks = juce::jmax (1, juce::roundToInt (sampleRate / blockSize));
    // Example: 44100 / 512 = 86.13 rounds to 86 blocks, which gives 44032 samples per channel.
    signal.setSize (2, numBlocks * blockSize);
    signal.clear();

    // The fixed seed gives every run, and every workload, the same samples.
    juce::Random random (0x5eed);
    // The cap keeps the burst inside the signal when a block size larger than the rate leaves only
    // one short block.
    const auto burstLength = juce::jmin (signal.getNumSamples(), juce::roundToInt (sampleRate * 0.1));

    // Both channels draw from the same generator in turn, so left and right hold different noise.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < burstLength; ++i)
            signal.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
}

const float* const* NoiseBurstInput::nextBlock() noexcept
{
    channels[0] = signal.getReadPointer (0, position);
    channels[1] = signal.getReadPointer (1, position);
    // The length is a whole number of blocks, so position returns exactly to 0 and a block never
    // runs past the end.
    position = (position + blockSize) % signal.getNumSamples();
    return channels;
}
