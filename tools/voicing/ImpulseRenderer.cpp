/*
 * Renders a program's impulse responses at the listed instants and runs buffers through the
 * processor block by block, as a host would. renderAtInstants packs instants that lie far enough
 * apart into one long buffer with a unit impulse at each. It renders that buffer once through a
 * fresh processor set up by setUp, then cuts each response out from its own impulse onward.
 * Instants too close to the ones already packed wait for a later render with its own processor.
 */
#include "tools/voicing/ImpulseRenderer.h"

#include "processor/AurelithAudioProcessor.h"

#include <algorithm>
#include <cmath>

const std::vector<double>& ImpulseRenderer::instants()
{
    // Eight instants, equally spaced by 30/7 s, from 0 to 30 s.
    static const std::vector<double> seconds { 0.0, 30.0 / 7.0, 60.0 / 7.0, 90.0 / 7.0, 120.0 / 7.0, 150.0 / 7.0, 180.0 / 7.0, 30.0 };
    return seconds;
}

std::vector<StereoImpulse> ImpulseRenderer::renderAtInstants (const SetUp& setUp, double windowSeconds, double spacingSeconds)
{
    const auto& at = instants();
    // The window is at least one frame, and the spacing is at least the window, so one response's
    // window never reaches into the next impulse.
    const auto window = std::max (1, toFrames (windowSeconds));
    const auto spacing = std::max (window, toFrames (spacingSeconds));
    std::vector<StereoImpulse> responses (at.size());
    std::vector<bool> rendered (at.size(), false);

    for (size_t first = 0; first < at.size(); ++first)
    {
        if (rendered[first])
            continue;

        // This instant and every later one that is far enough from the one before it.
        std::vector<size_t> group { first };

        // Greedy packing in whole frames, for example with a 2 s window and 5 s spacing: 0 s
        // joins, 4.29 s is too close, 8.57 s joins, 12.86 s is too close, 17.14 s joins, 21.43 s
        // is too close, 25.71 s joins and 30 s is too close. So one render holds {0, 2, 4, 6} and
        // the next holds {1, 3, 5, 7}.
        for (auto k = first + 1; k < at.size(); ++k)
            if (! rendered[k] && toFrames (at[k]) >= toFrames (at[group.back()]) + spacing)
                group.push_back (k);

        // The buffer ends one window after the last impulse, so every impulse of the group has a
        // full window after it.
        const auto numFrames = toFrames (at[group.back()]) + window;
        juce::AudioBuffer<float> buffer (2, numFrames);
        buffer.clear();

        for (auto k : group)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, toFrames (at[k]), 1.0f);

        {
            // Each group gets its own processor, so each instant is measured as time since that
            // processor's prepareToPlay.
            AurelithAudioProcessor processor;
            setUp (processor);
            process (processor, buffer, false);
        }

        for (auto k : group)
        {
            auto& response = responses[k];
            // Each response is the window frames that start at its own impulse, read from the
            // rendered buffer.
            const auto* left = buffer.getReadPointer (0, toFrames (at[k]));
            const auto* right = buffer.getReadPointer (1, toFrames (at[k]));
            response.sampleRate = sampleRate;
            response.left.assign (left, left + window);
            response.right.assign (right, right + window);
            rendered[k] = true;
        }
    }

    return responses;
}

void ImpulseRenderer::process (AurelithAudioProcessor& processor, juce::AudioBuffer<float>& buffer, bool withDry)
{
    // The dry toggle is set only when the parameter exists; otherwise the processor keeps its own
    // setting.
    if (auto* dryToggle = processor.parameters.getParameter ("parDryToggle"))
        dryToggle->setValueNotifyingHost (withDry ? 1.0f : 0.0f);

    // The rate and block size are set before prepareToPlay, matching the order a host uses.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto numSamples = buffer.getNumSamples();
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The block refers to the buffer's own channel data at the offset, so processing happens
        // in place. The last block is shorter when the length is not a multiple of blockSize.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (blockSize, numSamples - start));
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
}
