#include "tools/voicing/ImpulseRenderer.h"

#include "processor/AurelithAudioProcessor.h"

#include <algorithm>
#include <cmath>

StereoImpulse ImpulseRenderer::render (AurelithAudioProcessor& processor, double seconds)
{
    StereoImpulse impulse;
    impulse.sampleRate = sampleRate;
    const auto numFrames = static_cast<int> (std::ceil (std::max (0.0, seconds) * sampleRate));
    impulse.left.assign (static_cast<size_t> (numFrames), 0.0f);
    impulse.right.assign (static_cast<size_t> (numFrames), 0.0f);

    juce::AudioBuffer<float> buffer;

    if (numFrames > 0)
    {
        impulse.left[0] = 1.0f;
        impulse.right[0] = 1.0f;
        float* channels[] = { impulse.left.data(), impulse.right.data() };
        buffer.setDataToReferTo (channels, 2, numFrames);
    }

    process (processor, buffer, false);
    return impulse;
}

void ImpulseRenderer::process (AurelithAudioProcessor& processor, juce::AudioBuffer<float>& buffer, bool withDry)
{
    if (auto* dryToggle = processor.parameters.getParameter ("parDryToggle"))
        dryToggle->setValueNotifyingHost (withDry ? 1.0f : 0.0f);

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto numSamples = buffer.getNumSamples();
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (blockSize, numSamples - start));
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
}
