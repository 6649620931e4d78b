/*
 * Measures a program's level by rendering a synthetic drum loop once through a fresh processor. It
 * then takes the RMS, the peak and the mono loss over a fixed window that starts at each measuring
 * instant. The processor's output is treated as the wet alone. The played signal is rebuilt by
 * adding the input, scaled by the dry gain that ProgramSettings reads from the program. The input
 * is long enough for a full window to follow the last instant.
 */
#include "tools/voicing/ProgramLoudness.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/MixMeasures.h"
#include "tools/voicing/ProgramSettings.h"
#include "tools/voicing/VoicingTargets.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double sampleRate = ImpulseRenderer::sampleRate;

    // The floor keeps log10 finite for silence, so zero power reads as -300 dB.
    double powerDb (double power) { return 10.0 * std::log10 (std::max (power, 1.0e-30)); }
}

juce::AudioBuffer<float> ProgramLoudness::drumLoop (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    // A fixed seed gives the same loop on every run, so programs are measured against identical
    // input.
    juce::Random random (1234);
    // At 48 kHz, a hit starts every 12000 frames and each hit lasts 5760 frames.
    const auto hitSpacing = static_cast<int> (sampleRate * 0.25), hitLength = static_cast<int> (sampleRate * 0.12);

    for (int start = 0; start < numSamples; start += hitSpacing)
    {
        for (int i = 0; i < hitLength && start + i < numSamples; ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            const auto thump = std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t);
            // Each hit is a 60 Hz sine mixed 60/40 with white noise, under an e^-40t envelope, so
            // the hit ends about e^-4.8 down at 0.12 s.
            const auto value = static_cast<float> (std::exp (-t * 40.0) * (0.6 * thump + 0.4 * (random.nextDouble() * 2.0 - 1.0)));
            buffer.setSample (0, start + i, value);
            buffer.setSample (1, start + i, value);
        }
    }

    // getMagnitude covers both channels, so the loop's largest sample lands at -6 dBFS.
    buffer.applyGain (juce::Decibels::decibelsToGain (-6.0f) / buffer.getMagnitude (0, numSamples));
    return buffer;
}

ProgramLoudness ProgramLoudness::measure (const ImpulseRenderer::SetUp& applyProgram)
{
    const auto& at = ImpulseRenderer::instants();
    const auto window = ImpulseRenderer::toFrames (windowSeconds);
    const auto input = drumLoop (ImpulseRenderer::toFrames (at.back()) + window);

    // The wet alone; the program as played adds the dry input at its level.
    auto wet = input;
    {
        AurelithAudioProcessor processor;
        applyProgram (processor);
        // The processor's scope ends once the wet has been rendered, so each measure starts from a
        // fresh processor.
        ImpulseRenderer::process (processor, wet, false);
    }

    const auto dryGain = ProgramSettings::of (applyProgram).dryGain;
    // The wet is copied into a StereoImpulse because MixMeasures::monoLossDb takes one.
    StereoImpulse wetSignal;
    wetSignal.left.assign (wet.getReadPointer (0), wet.getReadPointer (0) + wet.getNumSamples());
    wetSignal.right.assign (wet.getReadPointer (1), wet.getReadPointer (1) + wet.getNumSamples());

    ProgramLoudness loudness;

    for (auto seconds : at)
    {
        const auto from = ImpulseRenderer::toFrames (seconds);
        auto wetSum = 0.0, playedSum = 0.0, peak = 0.0;

        for (int c = 0; c < 2; ++c)
        {
            for (int i = from; i < from + window; ++i)
            {
                const auto w = static_cast<double> (wet.getSample (c, i));
                // The played signal is wet plus the dry input at the program's dry gain, summed
                // here rather than rendered.
                const auto played = w + dryGain * static_cast<double> (input.getSample (c, i));
                wetSum += w * w;
                playedSum += played * played;
                peak = std::max (peak, std::abs (played));
            }
        }

        // The mean is taken over the frames of both channels, so a 192000-frame window divides by
        // 384000.
        loudness.wetRmsDb.push_back (powerDb (wetSum / (2.0 * window)));
        loudness.playedRmsDb.push_back (powerDb (playedSum / (2.0 * window)));
        // The peak is squared so that powerDb gives 20·log10 of the peak amplitude.
        loudness.peakDb.push_back (powerDb (peak * peak));
        loudness.monoLossDb.push_back (MixMeasures::monoLossDb (wetSignal, from, from + window));
    }

    return loudness;
}

juce::StringArray ProgramLoudness::describeFaults() const
{
    // Only the highest loss over the instants is compared, so a single instant over the limit
    // makes a fault.
    if (monoLoss().highest <= VoicingTargets::monoLossLimitDb)
        return {};

    return { "mono loss dB " + monoLoss().describe (1) + ", limit " + juce::String (VoicingTargets::monoLossLimitDb) + " dB at every instant" };
}
