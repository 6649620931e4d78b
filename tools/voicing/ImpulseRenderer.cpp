#include "tools/voicing/ImpulseRenderer.h"

#include "processor/AurelithAudioProcessor.h"

#include <algorithm>
#include <cmath>

StereoImpulse ImpulseRenderer::render (AurelithAudioProcessor& processor, double seconds)
{
    if (auto* dryToggle = processor.parameters.getParameter ("parDryToggle"))
        dryToggle->setValueNotifyingHost (0.0f);

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    StereoImpulse impulse;
    impulse.sampleRate = sampleRate;
    const auto numFrames = static_cast<int> (std::ceil (std::max (0.0, seconds) * sampleRate));
    impulse.left.assign (static_cast<size_t> (numFrames), 0.0f);
    impulse.right.assign (static_cast<size_t> (numFrames), 0.0f);

    if (numFrames > 0)
    {
        impulse.left[0] = 1.0f;
        impulse.right[0] = 1.0f;
    }

    juce::MidiBuffer midi;

    for (int start = 0; start < numFrames; start += blockSize)
    {
        float* channels[] = { impulse.left.data() + start, impulse.right.data() + start };
        juce::AudioBuffer<float> block (channels, 2, std::min (blockSize, numFrames - start));
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
    return impulse;
}
