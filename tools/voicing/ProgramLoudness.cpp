#include "tools/voicing/ProgramLoudness.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/ImpulseRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double sampleRate = ImpulseRenderer::sampleRate;

    juce::AudioBuffer<float> drumHits (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::Random random (1234);
        const auto hitSpacing = static_cast<int> (sampleRate * 0.25), hitLength = static_cast<int> (sampleRate * 0.12);
        const auto hitsEnd = static_cast<int> (sampleRate * 2.0);

        for (int start = 0; start + hitLength < hitsEnd; start += hitSpacing)
        {
            for (int i = 0; i < hitLength; ++i)
            {
                const auto t = static_cast<double> (i) / sampleRate;
                const auto thump = std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t);

                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, start + i, static_cast<float> (std::exp (-t * 40.0) * (0.6 * thump + 0.4 * (random.nextDouble() * 2.0 - 1.0))));
            }
        }

        buffer.applyGain (juce::Decibels::decibelsToGain (-6.0f) / buffer.getMagnitude (0, numSamples));
        return buffer;
    }

    double powerDb (double power) { return 10.0 * std::log10 (std::max (power, 1.0e-30)); }
}

ProgramLoudness ProgramLoudness::measure (const std::function<void (AurelithAudioProcessor&)>& applyProgram)
{
    const auto numSamples = static_cast<int> (sampleRate * 4.0);
    const auto input = drumHits (numSamples);

    auto render = [&] (bool withDry)
    {
        AurelithAudioProcessor processor;
        applyProgram (processor);

        auto buffer = input;
        ImpulseRenderer::process (processor, buffer, withDry);
        return buffer;
    };

    auto meanSquare = [numSamples] (const juce::AudioBuffer<float>& buffer)
    {
        auto sum = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                sum += juce::square (static_cast<double> (buffer.getSample (c, i)));

        return sum / (2.0 * numSamples);
    };

    ProgramLoudness loudness;
    loudness.wetRmsDb = powerDb (meanSquare (render (false)));
    const auto played = render (true);
    loudness.playedRmsDb = powerDb (meanSquare (played));
    loudness.peakDb = powerDb (juce::square (static_cast<double> (played.getMagnitude (0, numSamples))));
    return loudness;
}
