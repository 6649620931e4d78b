#include "tools/voicing/FourierTransform.h"
#include "tools/voicing/MixMeasures.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double pi = 3.141592653589793;

    StereoImpulse silence (double seconds)
    {
        StereoImpulse signal;
        signal.sampleRate = sampleRate;
        signal.left.assign (static_cast<size_t> (seconds * sampleRate), 0.0f);
        signal.right = signal.left;
        return signal;
    }

    /** Noise from onset on, falling 60 dB in t60 seconds; the right side its own noise, or the
        left side times rightFromLeft. */
    StereoImpulse noise (double seconds, double t60, double onset = 0.0, double rightFromLeft = 0.0)
    {
        auto signal = silence (seconds);
        juce::Random random (7);

        for (auto i = static_cast<size_t> (onset * sampleRate); i < signal.left.size(); ++i)
        {
            const auto gain = std::pow (10.0, -3.0 * (static_cast<double> (i) / sampleRate - onset) / t60);
            const auto left = gain * (random.nextDouble() * 2.0 - 1.0);
            signal.left[i] = static_cast<float> (left);
            signal.right[i] = static_cast<float> (rightFromLeft != 0.0 ? rightFromLeft * left : gain * (random.nextDouble() * 2.0 - 1.0));
        }

        return signal;
    }

    double energy (const StereoImpulse& signal, double from, double to)
    {
        auto sum = 0.0;

        for (auto i = static_cast<size_t> (from * sampleRate); i < static_cast<size_t> (to * sampleRate); ++i)
        {
            const auto l = static_cast<double> (signal.left[i]), r = static_cast<double> (signal.right[i]);
            sum += l * l + r * r;
        }

        return sum;
    }

    struct MonoCase
    {
        const char* sides;
        double rightFromLeft; // 0: unrelated noise
        double expectedDb;
    };

    void PrintTo (const MonoCase& c, std::ostream* os) { *os << c.sides; }

    class MonoLoss : public ::testing::TestWithParam<MonoCase> {};
}

// Summed to mono, (l + r) / 2 against the mean of the sides: identical sides keep their level,
// unrelated ones lose half their power, sides in opposite phase cancel as far as they match.
TEST_P (MonoLoss, IsTheSidesPowerOverTheMonoSumsPower)
{
    const auto& c = GetParam();
    EXPECT_NEAR (MixMeasures::monoLossDb (noise (2.0, 100.0, 0.0, c.rightFromLeft)), c.expectedDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P (Pairs, MonoLoss,
                          ::testing::Values (MonoCase { "identical", 1.0, 0.0 }, MonoCase { "unrelated", 0.0, 3.0103 },
                                             MonoCase { "right at half the left, opposite phase", -0.5, 10.0 },
                                             MonoCase { "right a tenth under the left, opposite phase", -0.9, 25.59 }));

TEST (MixMeasures, MonoLossCountsOnlyTheFramesAskedFor)
{
    auto signal = noise (2.0, 100.0, 0.0, 1.0);

    for (auto i = signal.right.size() / 2; i < signal.right.size(); ++i)
        signal.right[i] = -signal.left[i];

    const auto half = signal.getNumFrames() / 2;
    EXPECT_NEAR (MixMeasures::monoLossDb (signal, 0, half), 0.0, 0.01);
    EXPECT_GT (MixMeasures::monoLossDb (signal, half), 100.0);
}

namespace
{
    /** A 150 Hz sine at amplitude 0.25 in both channels for two seconds. */
    StereoImpulse lowTone()
    {
        auto signal = silence (2.0);

        for (size_t i = 0; i < signal.left.size(); ++i)
            signal.left[i] = signal.right[i] = static_cast<float> (0.25 * std::sin (2.0 * pi * 150.0 * static_cast<double> (i) / sampleRate));

        return signal;
    }
}

// A low tone puts nothing into 1-6 kHz; a waveform step puts a burst there whose energy, for a
// step of height h, is h^2 fs (1/1 kHz - 1/6 kHz) / (2 pi^2), most of it within 5 ms.
TEST (MixMeasures, ClickFigureIsTheBurstAStepPutsAbove1kHz)
{
    const auto tone = lowTone();
    EXPECT_LT (MixMeasures::clickDb (tone, 4800), -90.0);

    auto stepped = tone;
    constexpr double step = 0.1;

    for (auto i = stepped.left.size() / 2; i < stepped.left.size(); ++i)
        stepped.left[i] += static_cast<float> (step);

    const auto bandEnergy = step * step * sampleRate * (1.0 / 1000.0 - 1.0 / 6000.0) / (2.0 * pi * pi);
    const auto meanPower = energy (stepped, 0.1, 2.0) / (1.9 * sampleRate);
    const auto expected = 10.0 * std::log10 (bandEnergy / (0.005 * sampleRate) / meanPower);
    EXPECT_NEAR (MixMeasures::clickDb (stepped, 4800), expected, 1.5);
}

// A steady tone inside the band reads at its level against the whole signal.
TEST (MixMeasures, ClickFigureOfASteadyToneInTheBandIsItsLevel)
{
    auto signal = lowTone();

    for (size_t i = 0; i < signal.left.size(); ++i)
        signal.left[i] += static_cast<float> (0.025 * std::sin (2.0 * pi * 3000.0 * static_cast<double> (i) / sampleRate));

    // The 3 kHz tone in one channel against both channels' 150 Hz: 0.025^2 / 2 over 0.25^2, minus a hair.
    EXPECT_NEAR (MixMeasures::clickDb (signal, 4800), 10.0 * std::log10 (0.025 * 0.025 / 2.0 / (0.25 * 0.25)), 0.5);
}

// A single slap at amplitude a against a dry hit at 0 dB measures 20 log10 a; a quieter dry
// raises it by as much.
TEST (MixMeasures, EchoOverHitIsTheSlapAgainstTheDryHit)
{
    const auto none = silence (0.5);
    auto slap = none;
    slap.left[static_cast<size_t> (0.11 * sampleRate)] = slap.right[static_cast<size_t> (0.11 * sampleRate)] = 0.25f;

    EXPECT_NEAR (MixMeasures::echoOverHitDb (slap, none, 1.0, 0.11), 20.0 * std::log10 (0.25), 1.0e-4);
    EXPECT_NEAR (MixMeasures::echoOverHitDb (slap, none, 0.5, 0.11), 20.0 * std::log10 (0.25 / 0.5), 1.0e-4);
}

// Only the first repeat counts, however loud the second.
TEST (MixMeasures, EchoOverHitTakesTheFirstRepeat)
{
    const auto none = silence (0.5);
    auto slaps = none;
    slaps.left[static_cast<size_t> (0.1 * sampleRate)] = slaps.right[static_cast<size_t> (0.1 * sampleRate)] = 0.1f;
    slaps.left[static_cast<size_t> (0.2 * sampleRate)] = slaps.right[static_cast<size_t> (0.2 * sampleRate)] = 0.5f;

    EXPECT_NEAR (MixMeasures::echoOverHitDb (slaps, none, 1.0, 0.1), -20.0, 1.0e-4);
}

// A repeat of a reverb is heard where it is strongest: the reverb's first 50 ms after its onset,
// one delay later; the hit includes the reverb's own first 50 ms.
TEST (MixMeasures, EchoOverHitMeetsTheRepeatedReverbWhereItIsStrongest)
{
    const auto reverb = noise (1.0, 0.4, 0.02);
    auto program = reverb;
    const auto delay = static_cast<size_t> (0.15 * sampleRate);

    for (auto i = delay; i < program.left.size(); ++i)
    {
        program.left[i] += 0.5f * reverb.left[i - delay];
        program.right[i] += 0.5f * reverb.right[i - delay];
    }

    const auto expected = 10.0 * std::log10 (0.25 * energy (reverb, 0.02, 0.07) / (2.0 * 0.3 * 0.3 + energy (program, 0.0, 0.05)));
    EXPECT_NEAR (MixMeasures::echoOverHitDb (program, reverb, 0.3, 0.15), expected, 0.2);
}

// One repeat at half the level, 8 ms on, combs the spectrum by |1 + 0.5 exp (-j w 8 ms)|^2:
// averaged over sixteenths of the comb's period, 2.2245 over 0.2755, 9.07 dB. A diffuse reverb
// has no comb at any period.
TEST (MixMeasures, CombDepthOfAKnownCombAndOfADiffuseTail)
{
    auto comb = silence (0.5);
    comb.left[0] = comb.right[0] = 1.0f;
    comb.left[384] = comb.right[384] = 0.5f;

    EXPECT_NEAR (MixMeasures::combDepthDb (comb, 0.008), 9.07, 0.1);
    EXPECT_LT (MixMeasures::combDepthDb (noise (0.5, 1.0), 0.008), 1.5);
    EXPECT_LT (MixMeasures::combDepthDb (comb, 0.0125), 1.0) << "a comb at another period";
}

// Played a musical hit instead of a click, a single slap still measures 20 log10 a: the slap's
// first 50 ms are the hit's, a times over.
TEST (MixMeasures, EchoOverHitOfASlapIsTheSameForAMusicalHit)
{
    const auto none = silence (0.5);
    auto slap = none;
    slap.left[static_cast<size_t> (0.11 * sampleRate)] = slap.right[static_cast<size_t> (0.11 * sampleRate)] = 0.25f;

    EXPECT_NEAR (MixMeasures::echoOverHitDb (slap, none, 1.0, 0.11, MixMeasures::musicalHit (sampleRate)), 20.0 * std::log10 (0.25), 0.01);
}

// The musical hit has as much energy in the high octaves as in the low ones: pink, where a click
// (white) has 15 dB more five octaves up. A short hit's octaves scatter by a dB or two each, so
// three are taken together.
TEST (MixMeasures, MusicalHitHasEqualEnergyInEveryOctave)
{
    const auto hit = MixMeasures::musicalHit (sampleRate);
    ASSERT_EQ (hit.size(), static_cast<size_t> (0.1 * sampleRate));

    std::vector<std::complex<double>> spectrum (8192);
    std::copy (hit.begin(), hit.end(), spectrum.begin());
    FourierTransform::transform (spectrum, false);

    auto octave = [&spectrum] (double from)
    {
        auto sum = 0.0;

        for (size_t k = 1; k < spectrum.size() / 2; ++k)
            if (const auto hz = static_cast<double> (k) * sampleRate / static_cast<double> (spectrum.size()); hz >= from && hz < 2.0 * from)
                sum += std::norm (spectrum[k]);

        return 10.0 * std::log10 (sum);
    };

    EXPECT_NEAR (octave (2000.0) + octave (4000.0) + octave (8000.0), octave (62.5) + octave (125.0) + octave (250.0), 3.0 * 1.5);
}
