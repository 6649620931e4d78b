#pragma once

#include "processor/AurelithAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

/** Every processor test needs JUCE's message manager: the parameter tree runs a timer. */
class ProcessorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

/** A play head that reports a fixed tempo, or no tempo at all. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        if (bpm.has_value())
            info.setBpm (*bpm);

        return info;
    }

    std::optional<double> bpm;
};

inline juce::RangedAudioParameter& parameter (AurelithAudioProcessor& p, const char* id)
{
    auto* found = p.parameters.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

inline void setNormalised (AurelithAudioProcessor& p, const char* id, float normalised)
{
    parameter (p, id).setValueNotifyingHost (normalised);
}

inline juce::MemoryBlock saveState (AurelithAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restoreState (AurelithAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** A state blob holding the given XML text, framed as JUCE's binary XML. */
inline juce::MemoryBlock stateBlobFromText (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

/** A drum-like test signal: decaying noise bursts with a low thump, peaking at peakGain. */
inline juce::AudioBuffer<float> drumSignal (int numChannels, int numSamples, double sampleRate, float peakGain)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    juce::Random random (1234);
    const auto hitSpacing = static_cast<int> (sampleRate * 0.25);
    const auto hitLength = static_cast<int> (sampleRate * 0.12);

    for (int start = 0; start + hitLength < numSamples; start += hitSpacing)
    {
        for (int i = 0; i < hitLength; ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            const auto envelope = std::exp (-t * 40.0);
            const auto thump = std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t);

            for (int c = 0; c < numChannels; ++c)
            {
                const auto noise = random.nextDouble() * 2.0 - 1.0;
                buffer.setSample (c, start + i, static_cast<float> (envelope * (0.6 * thump + 0.4 * noise)));
            }
        }
    }

    const auto peak = buffer.getMagnitude (0, numSamples);

    if (peak > 0.0f)
        buffer.applyGain (peakGain / peak);

    return buffer;
}

/** Runs the buffer through processBlock in place, in blocks of the given size. */
inline void renderInBlocks (AurelithAudioProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        p.processBlock (block, midi);
    }
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}
