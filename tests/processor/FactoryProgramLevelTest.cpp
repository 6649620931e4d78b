/*
 * Renders every factory program over one shared drum-like input, each in a fresh processor so no
 * tail carries over, and sorts failing program names into three lists: non-finite output, a peak
 * at or above full scale, or an overall RMS at or below -60 dB. All three lists are reported at
 * the end, so one run names every failing program at once.
 */
#include "ProcessorTestSupport.h"

using FactoryProgramLevels = ProcessorTest;

// Every factory program on a drum-like signal peaking at -6 dBFS, with its tail: none clips,
// none falls silent, none produces a sample that is not a number.
TEST_F (FactoryProgramLevels, EveryProgramStaysBelowFullScaleAndAboveSilence)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    const auto input = drumSignal (2, static_cast<int> (sampleRate * 2.0), sampleRate, juce::Decibels::decibelsToGain (-6.0f));
    // The buffer lasts four seconds but the input only two, so the second half starts silent and
    // holds the reverb tail, which counts toward peak and RMS.
    const auto totalSamples = static_cast<int> (sampleRate * 4.0);

    juce::StringArray clipping, silent, nonFinite;

    for (int program = 0; program < 64; ++program)
    {
        AurelithAudioProcessor p;
        p.setCurrentProgram (program);
        p.prepareToPlay (sampleRate, blockSize);
        const auto name = p.getProgramName (program);

        juce::AudioBuffer<float> buffer (2, totalSamples);
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, 0, input.getNumSamples());

        renderInBlocks (p, buffer, blockSize);

        if (! allFinite (buffer))
        {
            nonFinite.add (name);
            // Peak and RMS mean nothing over NaN or infinity, so such a program is reported as
            // non-finite only.
            continue;
        }

        const auto peak = buffer.getMagnitude (0, totalSamples);
        auto sumSquares = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < totalSamples; ++i)
                sumSquares += juce::square (static_cast<double> (buffer.getSample (c, i)));
        // Mean square over both channels and all samples, converted with 10·log10. The 1e-30 keeps
        // the log finite: an all-zero buffer gives -300 dB and lands in the silent list.
        const auto rmsDb = 10.0 * std::log10 (sumSquares / (2.0 * totalSamples) + 1.0e-30);

        if (peak >= 1.0f)
            clipping.add (name + " (peak " + juce::String (juce::Decibels::gainToDecibels (peak), 2) + " dBFS)");

        if (rmsDb <= -60.0)
            silent.add (name + " (RMS " + juce::String (rmsDb, 1) + " dBFS)");
    }

    EXPECT_TRUE (nonFinite.isEmpty()) << "non-finite: " << nonFinite.joinIntoString (", ");
    EXPECT_TRUE (clipping.isEmpty()) << "clipping: " << clipping.joinIntoString (", ");
    EXPECT_TRUE (silent.isEmpty()) << "silent: " << silent.joinIntoString (", ");
}
