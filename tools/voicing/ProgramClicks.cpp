/*
 * Plays a 150 Hz sine through the program once, long enough to cover every measuring instant. For
 * each instant it cuts one stereo slice from the rendered buffer and scores it with
 * MixMeasures::clickDb. describeFaults then compares the loudest of those scores with the target's
 * limit.
 */
#include "tools/voicing/ProgramClicks.h"

#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/MixMeasures.h"

#include <cmath>

ProgramClicks ProgramClicks::measure (const ImpulseRenderer::SetUp& applyProgram)
{
    const auto& at = ImpulseRenderer::instants();
    const auto skip = ImpulseRenderer::toFrames (0.5), window = ImpulseRenderer::toFrames (4.0), fade = ImpulseRenderer::toFrames (0.05);
    // The last instant plus the half-second skip and the four-second window. Every slice cut below
    // then ends inside the buffer.
    const auto numSamples = ImpulseRenderer::toFrames (at.back()) + skip + window;

    juce::AudioBuffer<float> buffer (2, numSamples);
    const auto amplitude = juce::Decibels::decibelsToGain (-12.0);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * 150.0 * static_cast<double> (i) / ImpulseRenderer::sampleRate;
        // Raised-cosine fade: 0 at the first frame, 0.5 halfway through, 1 from 50 ms on. The tone
        // itself therefore starts without a waveform step.
        const auto fadeIn = i < fade ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fade) : 1.0;
        const auto value = static_cast<float> (amplitude * fadeIn * std::sin (phase));
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }

    {
        AurelithAudioProcessor processor;
        applyProgram (processor);
        ImpulseRenderer::process (processor, buffer, false);
    }

    ProgramClicks result;

    // Each window with a tenth of a second before it, in which the band filter settles.
    const auto settle = ImpulseRenderer::toFrames (0.1);

    for (auto seconds : at)
    {
        // The slice starts settle frames early and clickDb is told to skip them. At 48 kHz that is
        // 4800 frames ahead of a 192000-frame window, and only the window is scored.
        const auto from = ImpulseRenderer::toFrames (seconds) + skip - settle;
        StereoImpulse wet;
        wet.left.assign (buffer.getReadPointer (0, from), buffer.getReadPointer (0, from) + settle + window);
        wet.right.assign (buffer.getReadPointer (1, from), buffer.getReadPointer (1, from) + settle + window);
        result.clickDb.push_back (MixMeasures::clickDb (wet, settle));
    }

    return result;
}

juce::StringArray ProgramClicks::describeFaults (const ProgramTarget& target) const
{
    if (clickDb.empty())
        return {};

    // With no limit stated, any measured clicks are reported as a fault.
    if (! target.checksClicks)
        return { "clicks " + clicks().describe (1) + " dB, but no limit stated for a program with pitch" };

    // Only the loudest instant is compared with the limit.
    if (clicks().highest > target.clickDb)
        return { "clicks dB " + clicks().describe (1) + ", limit " + juce::String (target.clickDb) + " dB at every instant" };

    return {};
}
