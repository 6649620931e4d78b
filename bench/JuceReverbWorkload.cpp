/*
 * Prepares juce::dsp::Reverb for two channels at the given rate and block size, and runs one block
 * in the constructor so it is not measured. Each block is then processed non-replacing, from a
 * read-only view into the input loop to a separate output buffer.
 */
#include "bench/JuceReverbWorkload.h"

JuceReverbWorkload::JuceReverbWorkload (double sampleRate, int blockSize)
    : input (sampleRate, blockSize), output (2, blockSize)
{
    reverb.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
    processBlock();
}

void JuceReverbWorkload::processBlock() noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const auto blockSize = static_cast<size_t> (input.getBlockSize());
    const juce::dsp::AudioBlock<const float> in (input.nextBlock(), 2, blockSize);
    juce::dsp::AudioBlock<float> out (output.getArrayOfWritePointers(), 2, blockSize);
    reverb.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
}
