#include "tools/voicing/ImpulseMeasures.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double pi = 3.141592653589793;

    /** Independent noise in both channels from onset on, falling 60 dB in t60 seconds. */
    StereoImpulse decayingNoise (double seconds, double t60, double onset = 0.0, int seed = 1)
    {
        StereoImpulse impulse;
        impulse.sampleRate = sampleRate;
        const auto n = static_cast<size_t> (seconds * sampleRate);
        impulse.left.assign (n, 0.0f);
        impulse.right.assign (n, 0.0f);
        juce::Random random (seed);

        for (auto i = static_cast<size_t> (onset * sampleRate); i < n; ++i)
        {
            const auto gain = std::pow (10.0, -3.0 * (static_cast<double> (i) / sampleRate - onset) / t60);
            impulse.left[i] = static_cast<float> (gain * (random.nextDouble() * 2.0 - 1.0));
            impulse.right[i] = static_cast<float> (gain * (random.nextDouble() * 2.0 - 1.0));
        }

        return impulse;
    }

    /** Adds a sine of the given frequency to both channels, falling 60 dB in t60 seconds. */
    void addDecayingSine (StereoImpulse& impulse, double hz, double t60, double amplitude)
    {
        for (size_t i = 0; i < impulse.left.size(); ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            const auto value = static_cast<float> (amplitude * std::pow (10.0, -3.0 * t / t60) * std::sin (2.0 * pi * hz * t));
            impulse.left[i] += value;
            impulse.right[i] += value;
        }
    }

    struct DecayCase
    {
        double t60, renderFactor, onset, tolerance;
    };

    void PrintTo (const DecayCase& c, std::ostream* os)
    {
        *os << "T60 " << c.t60 << " s, rendered for " << c.renderFactor << " x T60 after " << c.onset << " s";
    }

    class ImpulseDecay : public ::testing::TestWithParam<DecayCase> {};
}

// T30 of an exponential decay is its T60, also after silence, and also when the render stops
// before the decay has fallen 35 dB (the cut-off energy is estimated and added back).
TEST_P (ImpulseDecay, T30OfAnExponentialDecayIsItsT60)
{
    const auto& c = GetParam();
    const auto impulse = decayingNoise (c.onset + c.renderFactor * c.t60, c.t60, c.onset);
    const auto fit = ImpulseMeasures::t30 (impulse);

    ASSERT_TRUE (fit.valid);
    EXPECT_NEAR (fit.t60, c.t60, c.t60 * c.tolerance);
}

INSTANTIATE_TEST_SUITE_P (Decays, ImpulseDecay,
                          ::testing::Values (DecayCase { 0.3, 1.2, 0.0, 0.03 }, DecayCase { 2.0, 1.2, 0.0, 0.03 },
                                             DecayCase { 8.0, 1.2, 0.0, 0.03 }, DecayCase { 2.0, 1.2, 0.25, 0.03 },
                                             DecayCase { 2.0, 0.6, 0.0, 0.05 }, DecayCase { 60.0, 0.6, 0.0, 0.05 }));

TEST (ImpulseMeasures, ARenderFarTooShortToFitIsNotValid)
{
    EXPECT_FALSE (ImpulseMeasures::t30 (decayingNoise (1.0, 20.0)).valid);
    EXPECT_FALSE (ImpulseMeasures::t30 (StereoImpulse {}).valid);
}

// Each octave band decays at its own rate: here 2 s at 1 kHz and 1 s at 4 kHz.
TEST (ImpulseMeasures, OctaveBandT30FollowsEachBandsOwnDecay)
{
    auto impulse = decayingNoise (3.0, 1.0, 0.0);
    std::fill (impulse.left.begin(), impulse.left.end(), 0.0f);
    std::fill (impulse.right.begin(), impulse.right.end(), 0.0f);
    addDecayingSine (impulse, 1000.0, 2.0, 1.0);
    addDecayingSine (impulse, 4000.0, 1.0, 1.0);

    EXPECT_NEAR (ImpulseMeasures::octaveBandT30 (impulse, 1000.0).t60, 2.0, 0.1);
    EXPECT_NEAR (ImpulseMeasures::octaveBandT30 (impulse, 4000.0).t60, 1.0, 0.05);
}

// A diffuse tail has no narrow peak; one mode that outlasts it stands out where it rings.
TEST (ImpulseMeasures, RingFigureFindsAModeThatOutlastsADiffuseTail)
{
    const auto diffuse = decayingNoise (2.0, 1.5);
    EXPECT_LT (ImpulseMeasures::ringFigure (diffuse).db, 4.0);

    auto ringing = diffuse;
    addDecayingSine (ringing, 750.0, 3.0, 0.05);
    const auto ring = ImpulseMeasures::ringFigure (ringing);
    EXPECT_GT (ring.db, 8.0);
    EXPECT_NEAR (ring.hz, 750.0, 12.0);
}

// The repeat of the reverb's strongest part against the reverb where it lands: a repeat at half
// the amplitude (-6 dB), 250 ms on, over a reverb that has fallen 15 dB by then, stands 9 dB above.
TEST (ImpulseMeasures, RepeatOverReverbComparesTheRepeatWithTheReverbItLandsOn)
{
    const auto reverb = decayingNoise (1.0, 1.0);
    auto program = reverb;
    const auto delay = static_cast<size_t> (0.25 * sampleRate);

    for (auto i = delay; i < program.left.size(); ++i)
    {
        program.left[i] += 0.5f * reverb.left[i - delay];
        program.right[i] += 0.5f * reverb.right[i - delay];
    }

    EXPECT_NEAR (ImpulseMeasures::repeatOverReverb (program, reverb, 0.25), -6.0 + 15.0, 1.0);
    EXPECT_LT (ImpulseMeasures::repeatOverReverb (reverb, reverb, 0.25), -100.0);
}

namespace
{
    // The echo's loop as the plug-in's echo stage runs it: each side's repeats are the loop gain times
    // the repeats one delay earlier plus the reverb one delay earlier, from its own side or, bouncing,
    // from the other.
    StereoImpulse withEchoLoop (const StereoImpulse& reverb, double delaySeconds, double leftGain, double rightGain, bool bounce)
    {
        auto program = reverb;
        const auto delay = static_cast<size_t> (std::llround (delaySeconds * sampleRate));
        std::vector<double> trainLeft (reverb.left.size(), 0.0), trainRight (reverb.left.size(), 0.0);

        for (auto i = delay; i < reverb.left.size(); ++i)
        {
            const auto fromLeft = leftGain * trainLeft[i - delay] + 0.5 * static_cast<double> (reverb.left[i - delay]);
            const auto fromRight = rightGain * trainRight[i - delay] + 0.5 * static_cast<double> (reverb.right[i - delay]);
            trainLeft[i] = bounce ? fromRight : fromLeft;
            trainRight[i] = bounce ? fromLeft : fromRight;
            program.left[i] += static_cast<float> (trainLeft[i]);
            program.right[i] += static_cast<float> (trainRight[i]);
        }

        return program;
    }

    struct TrailCase
    {
        double reverbT60, delaySeconds, leftGain, rightGain;
        bool bounce;
        double expectedRepeats;
    };

    void PrintTo (const TrailCase& c, std::ostream* os)
    {
        *os << "loop " << c.leftGain << " / " << c.rightGain << (c.bounce ? " bouncing" : "") << " at " << c.delaySeconds << " s over a "
            << c.reverbT60 << " s reverb";
    }

    class EchoTrailCases : public ::testing::TestWithParam<TrailCase> {};
}

// The trail is the echo's own: 1 + 30 dB over what each repeat loses, also when the reverb it
// carries outlasts it many times and when the loop crosses the sides; the strongest side's loop
// decides when they differ.
TEST_P (EchoTrailCases, CountsTheRepeatsWithin30DbOfTheFirst)
{
    const auto& c = GetParam();
    const auto reverb = decayingNoise (0.3 + 3.0 * c.delaySeconds, c.reverbT60);
    const auto trail = ImpulseMeasures::echoTrail (withEchoLoop (reverb, c.delaySeconds, c.leftGain, c.rightGain, c.bounce), reverb,
                                                   c.delaySeconds);

    ASSERT_TRUE (trail.valid);
    EXPECT_NEAR (trail.repeats, c.expectedRepeats, 0.02 * c.expectedRepeats);
}

INSTANTIATE_TEST_SUITE_P (Loops, EchoTrailCases,
                          ::testing::Values (TrailCase { 4.0, 0.2, 0.3, 0.3, false, 1.0 + 30.0 / 10.4576 },
                                             TrailCase { 0.5, 0.3, 0.7, 0.7, false, 1.0 + 30.0 / 3.0980 },
                                             TrailCase { 2.0, 0.25, 0.2, 0.5, false, 1.0 + 30.0 / 6.0206 },
                                             TrailCase { 2.0, 0.25, 0.2, 0.8, true, 1.0 + 30.0 / 7.9588 },
                                             TrailCase { 1.0, 0.045, 0.05, 0.05, false, 1.0 + 30.0 / 26.0206 }));

// Repeats that the program makes at another delay, or no repeats at all, are no trail there.
TEST (ImpulseMeasures, EchoTrailFindsNoTrainAtTheWrongDelay)
{
    const auto reverb = decayingNoise (1.5, 1.0);
    EXPECT_FALSE (ImpulseMeasures::echoTrail (withEchoLoop (reverb, 0.3, 0.5, 0.5, false), reverb, 0.2).valid);
    EXPECT_FALSE (ImpulseMeasures::echoTrail (reverb, reverb, 0.3).valid);
}

TEST (ImpulseMeasures, FirstArrivalIsTheFirstFrameWithin30DbOfTheStrongest)
{
    auto impulse = decayingNoise (0.5, 1.0, 0.0);
    std::fill (impulse.left.begin(), impulse.left.end(), 0.0f);
    std::fill (impulse.right.begin(), impulse.right.end(), 0.0f);
    impulse.left[480] = 0.01f;   // 40 dB down: not yet an arrival
    impulse.left[1440] = 0.1f;   // 20 dB down
    impulse.right[2400] = 1.0f;

    EXPECT_DOUBLE_EQ (ImpulseMeasures::firstArrival (impulse), 0.03);
}
