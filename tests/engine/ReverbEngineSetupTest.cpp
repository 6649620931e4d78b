/*
 * Checks the layout the engine derives when prepared: line order, line buffer and delay lengths,
 * modulation rates, diffusion stage lengths, input delay and echo lengths, pitch ratios, decay and
 * damping coefficients, and cut coefficients. Most expectations are exact values at 44100 Hz.
 * Several compare a running engine with a rig built at rate 0 and prepared after its spread is
 * set, so both paths to the same settings must give identical numbers. Other tests check that
 * spread changes gather into one recomputation per block, and that unbound parameters leave their
 * dependent steps out.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    // Recovers a lane's LFO frequency from its per-sample rotation: the angle of the step in
    // radians, times samples per second, over 2π gives cycles per second.
    double lfoRateHz (const ReverbLine& line, int lane, double sampleRate)
    {
        return std::atan2 (line.stepSin[lane], line.stepCos[lane]) * sampleRate / twoPi;
    }

    // Repeats the length formula in the same mixed precision. The unit count times 5.0000006e-7 is
    // formed in float, multiplied by the rate in double, narrowed back to float and truncated. For
    // example, 108769 units at 44100 Hz is about 2398.36, which gives 2398.
    int allpassLengthFromUnits (int n, double sampleRate)
    {
        const float seconds = static_cast<float> (n) * 5.0000006e-7f;
        return static_cast<int> (static_cast<float> (static_cast<double> (seconds) * sampleRate));
    }
}

TEST (ReverbEngineSetup, LineOrderIsTheShuffledPermutation)
{
    ReverbEngineOwner owner;
    ReverbEngine engine (owner);
    // The index getLineOrder must return for each position j.
    const int expected[] = { 2, 6, 3, 7, 5, 1, 0, 4 };

    for (int j = 0; j < ReverbEngine::numLines; ++j)
        EXPECT_EQ (engine.getLineOrder (j), expected[j]) << j;
}

TEST (ReverbEngineSetup, LineBuffersHoldTheLongestSpreadOneDelay)
{
    EngineRig rig (44100.0);
    // These are frame lengths per line at 44100 Hz. The buffer's byte size may exceed length times
    // sizeof(StereoPair) but must not fall short of it. At 48000 Hz the first line grows to 20327
    // frames.
    const int expected[] = { 18734, 14631, 11952, 9558, 7873, 6007, 5707, 4553 };

    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        const auto& line = rig.engine->getLine (i);
        EXPECT_EQ (line.bufferLength, expected[i]) << i;
        EXPECT_GE (line.buffer.getSize(), static_cast<size_t> (expected[i]) * sizeof (StereoPair));
    }

    EngineRig at48k (48000.0);
    EXPECT_EQ (at48k.engine->getLine (0).bufferLength, 20327);
}

TEST (ReverbEngineSetup, LineZeroDelaysAtBothEndsOfTheSpread)
{
    struct Case { float spread; double left, right; };
    // At both ends of the spread the two lanes differ by the same 89.149 frames. Going from spread
    // 0 to spread 1 moves each lane by 17640 frames.
    const Case cases[] = { { 1.0f, 18644.917, 18734.066 }, { 0.0f, 1004.917, 1094.066 } };

    for (const auto& c : cases)
    {
        // The rig is built at rate 0.0 and prepared only after spread is set, so its first prepare
        // already sees that spread.
        EngineRig rig (0.0);
        rig.spread = c.spread;
        rig.engine->prepare (44100.0);
        rig.settle();

        const auto& line = rig.engine->getLine (0);
        EXPECT_NEAR (line.delayLength.left(), c.left, 5e-4) << c.spread;
        EXPECT_NEAR (line.delayLength.right(), c.right, 5e-4) << c.spread;
    }

    // At spread 1 every line's longer lane is within a frame of its buffer's length.
    EngineRig full (0.0);
    full.spread = 1.0f;
    full.engine->prepare (44100.0);
    full.settle();

    // bufferLength is whole frames while the delays are fractional, hence the tolerance of one
    // frame.
    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        const auto& line = full.engine->getLine (i);
        const auto longest = std::max (line.delayLength.left(), line.delayLength.right());
        EXPECT_LT (std::abs (static_cast<double> (line.bufferLength) - longest), 1.0) << i;
    }
}

TEST (ReverbEngineSetup, ModulationRatesDoNotDependOnTheSampleRate)
{
    // At every rate, the first line's lanes run at 0.272 and 1.024 Hz and transitionStep is
    // 2/rate. Each LFO phasor stays on the unit circle, and every lane's rate lies between 0 and
    // 1.05 Hz.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        EngineRig rig (rate);
        const auto& line = rig.engine->getLine (0);
        EXPECT_NEAR (lfoRateHz (line, 0, rate), 0.272, 5e-4) << rate;
        EXPECT_NEAR (lfoRateHz (line, 1, rate), 1.024, 5e-4) << rate;
        EXPECT_EQ (line.transitionStep, 2.0 / rate);

        for (int i = 0; i < ReverbEngine::numLines; ++i)
        {
            const auto& l = rig.engine->getLine (i);

            for (int lane = 0; lane < 2; ++lane)
            {
                EXPECT_NEAR (l.lfoSin[lane] * l.lfoSin[lane] + l.lfoCos[lane] * l.lfoCos[lane], 1.0, 1e-12);
                EXPECT_GE (lfoRateHz (l, lane, rate), 0.0);
                EXPECT_LE (lfoRateHz (l, lane, rate), 1.05);
            }
        }
    }
}

TEST (ReverbEngineSetup, DiffusionStagesGetPrimeHalfMicrosecondLengths)
{
    // The unit counts are the stage sizes before scaling by the rate. The 44100 and 48000 tables
    // fix the results of the float formula above at two common rates.
    const int leftUnits[] = { 108769, 70327, 45707, 29717, 18947, 12659, 8273, 5557 };
    const int rightUnits[] = { 108761, 70607, 45691, 29741, 19001, 12409, 8017, 5147 };
    const int left44k[] = { 2398, 1550, 1007, 655, 417, 279, 182, 122 };
    const int right44k[] = { 2398, 1556, 1007, 655, 418, 273, 176, 113 };
    const int left48k[] = { 2610, 1687, 1096, 713, 454, 303, 198, 133 };

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        EngineRig rig (rate);

        for (int k = 0; k < ReverbEngine::numLines; ++k)
        {
            const auto& left = rig.engine->getAllpassStage (0, k);
            const auto& right = rig.engine->getAllpassStage (1, k);
            EXPECT_EQ (left.length, allpassLengthFromUnits (leftUnits[k], rate)) << rate << " " << k;
            EXPECT_EQ (right.length, allpassLengthFromUnits (rightUnits[k], rate)) << rate << " " << k;
            // Every stage shares one coefficient, and the left stage's index reads 1 once the rig
            // is prepared.
            EXPECT_EQ (left.coefficient, 0.6299999952316284);
            EXPECT_EQ (left.index, 1);

            if (rate == 44100.0)
            {
                EXPECT_EQ (left.length, left44k[k]);
                EXPECT_EQ (right.length, right44k[k]);
            }
            else if (rate == 48000.0)
            {
                EXPECT_EQ (left.length, left48k[k]);
            }
        }
    }
}

// A host may ask for any rate. Above the highest rate the engine runs at that rate, and every
// buffer keeps that rate's size instead of growing with the number the host gave.
TEST (ReverbEngineSetup, RatesAboveTheHighestKeepItsBufferSizes)
{
    // For a 10 MHz request getSampleRate must report 768000. Each line buffer and allpass capacity
    // must then match the engine made at 768000.
    constexpr double highestRate = 768000.0;
    EngineRig atHighest (highestRate);
    EngineRig far (1.0e7);   // 10 MHz
    const auto& expected = *atHighest.engine;
    const auto& engine = *far.engine;

    EXPECT_EQ (engine.getSampleRate(), highestRate);

    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        EXPECT_EQ (engine.getLine (i).bufferLength, expected.getLine (i).bufferLength) << i;
        EXPECT_EQ (engine.getLine (i).buffer.getSize(), expected.getLine (i).buffer.getSize()) << i;

        for (int lane = 0; lane < 2; ++lane)
            EXPECT_EQ (engine.getAllpassStage (lane, i).capacity, expected.getAllpassStage (lane, i).capacity) << i;
    }

    // The longest pre-delay and echo the parameters give.
    for (auto* rig : { &atHighest, &far })
    {
        // The pre-delay and echo buffers reached by these longest settings must also have the same
        // size in both engines.
        rig->engine->setInputDelay (1000.0);
        rig->engine->setEchoDelayMs (3000.0);
    }

    EXPECT_EQ (engine.getInputDelay().buffer->getSize(), expected.getInputDelay().buffer->getSize());
    EXPECT_EQ (engine.getEcho().buffer->getSize(), expected.getEcho().buffer->getSize());
}

TEST (ReverbEngineSetup, InputDelayAndEchoLengths)
{
    EngineRig rig (44100.0);
    auto& e = *rig.engine;

    struct MsCase { double ms; int inputFrames, echoFrames; };
    // At 44100 Hz the input delay is always one frame longer than the echo. 0 ms gives 1 and 0
    // frames, 0.1 ms (4.41 frames) gives 5 and 4, and 1000 ms gives 44101 and 44100.
    const MsCase msCases[] = { { 0.0, 1, 0 }, { 0.1, 5, 4 }, { 1000.0, 44101, 44100 }, { 3000.0, 132301, 132300 } };

    for (const auto& c : msCases)
    {
        e.setInputDelay (c.ms);
        e.setEchoDelayMs (c.ms);
        EXPECT_EQ (e.getInputDelay().length, c.inputFrames) << c.ms;
        EXPECT_EQ (e.getEcho().length, c.echoFrames) << c.ms;
    }

    struct BeatCase { double beats, bpm; int frames; };
    // Beats last 60 / bpm seconds each. 1 beat at 120 bpm is 0.5 s, or 22050 frames. 0.09375 beats
    // is 2067.19 frames, which gives 2067. 4 beats at 97 bpm is about 109113.4 frames. 1 beat at 1
    // bpm is 60 s, or 2646000 frames.
    const BeatCase beatCases[] = { { 1.0, 120.0, 22050 }, { 0.09375, 120.0, 2067 }, { 4.0, 97.0, 109113 }, { 1.0, 1.0, 2646000 } };

    for (const auto& c : beatCases)
    {
        rig.owner.lastHostBpm = c.bpm;
        e.setEchoDelayBeats (c.beats);
        EXPECT_EQ (e.getEcho().length, c.frames) << c.beats << " at " << c.bpm;
    }
}

TEST (ReverbEngineSetup, PitchRatios)
{
    struct Case { double pitch, ratio; };
    // Pitch +1 and -1 give the two ratios shown, and 0 gives exactly 1. Every line must carry the
    // same ratio once the change has been applied.
    const Case cases[] = { { 1.0, 1.3416407864998738 }, { -1.0, 0.7453559924999299 }, { 0.0, 1.0 } };

    EngineRig rig (44100.0);

    for (const auto& c : cases)
    {
        rig.engine->setPitch (c.pitch);
        rig.settle();

        for (int i = 0; i < ReverbEngine::numLines; ++i)
            EXPECT_EQ (rig.engine->getLine (i).pitchRatio, c.ratio) << c.pitch;
    }
}

TEST (ReverbEngineSetup, PitchChangeReturnsTheReadHeadToTheNominalDelay)
{
    // After running at one pitch and switching to another, each read head must sit exactly
    // delayLength behind the write index, with nothing left over from the first pitch. The
    // expected value is compared without wrapping.
    EngineRig rig (44100.0);
    const std::vector<float> silence (3000, 0.0f);
    rig.engine->setPitch (0.7);
    rig.render (silence, silence);
    rig.engine->setPitch (-0.2);
    rig.settle();

    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        const auto& line = rig.engine->getLine (i);
        EXPECT_EQ (line.readPosition, StereoPair (static_cast<double> (line.writeIndex)) - line.delayLength);
    }
}

TEST (ReverbEngineSetup, DecayAndDampingCoefficientsFollowEachLinesDelay)
{
    EngineRig rig (44100.0);
    auto& e = *rig.engine;
    const double sr = 44100.0;
    rig.settle();

    // highA and lowA are the times fed to the damping formulas below. Damping 0 gives 20000 and
    // 200000, damping 0.5 gives a quarter of 20 and 200, and damping 1 pins the coefficients at 0
    // and 1.
    struct Case { double decay, highDamp, lowDamp, highA, lowA; };
    const Case cases[] = {
        { 2.5, 0.0, 0.0, 20000.0, 200000.0 },
        { 0.1, 0.5, 0.5, 20.0 * 0.25, 200.0 * 0.25 },
        { 120.0, 1.0, 1.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        e.setDecay (c.decay);
        e.setHighDamp (c.highDamp);
        e.setLowDamp (c.lowDamp);
        rig.settle();

        for (int i = 0; i < ReverbEngine::numLines; ++i)
        {
            const auto& line = e.getLine (i);

            for (int lane = 0; lane < 2; ++lane)
            {
                const double d = line.delayLength[lane];
                // The decay gain is 0.01 raised to d / (sr × decay), divided by √8. A lane whose
                // delay is sr × decay frames gets 0.01 / √8. Before the √8 factor, every lane
                // loses the same amount per second whatever its length, since shorter lanes make
                // proportionally more passes.
                EXPECT_EQ (line.decayGain[lane], std::exp2 (d * std::log2 (0.01) / (sr * c.decay)) / std::sqrt (8.0));

                if (c.highA == 0.0)
                {
                    EXPECT_EQ (line.highDampCoeff[lane], 0.0);
                    EXPECT_EQ (line.lowDampCoeff[lane], 1.0);
                }
                else
                {
                    // Both damping coefficients use the same per-delay scaling with 0.001 as the
                    // base. A longer lane therefore gets a smaller high coefficient and a larger
                    // low coefficient.
                    EXPECT_EQ (line.highDampCoeff[lane], std::exp2 (d * std::log2 (0.001) / (sr * c.highA)));
                    EXPECT_EQ (line.lowDampCoeff[lane], 1.0 - std::exp2 (d * std::log2 (0.001) / (sr * c.lowA)));
                }
            }
        }
    }
}

TEST (ReverbEngineSetup, CutCoefficients)
{
    EngineRig rig (44100.0);
    rig.engine->setHighCut (20000.0);
    rig.engine->setLowCut (0.0);
    // A high cut of 20000 Hz at 44100 Hz gives the value shown, and a low cut of 0 Hz gives
    // exactly 0. An engine that is only constructed reports 0.5 for both.
    EXPECT_EQ (rig.engine->getHighCutCoefficient(), 0.9421277420257715);
    EXPECT_EQ (rig.engine->getLowCutCoefficient(), 0.0);

    ReverbEngineOwner owner;
    ReverbEngine fresh (owner);
    EXPECT_EQ (fresh.getHighCutCoefficient(), 0.5);
    EXPECT_EQ (fresh.getLowCutCoefficient(), 0.5);
}

TEST (ReverbEngineSetup, SpreadChangesAreRecomputedOncePerBlockAndZeroThePeaks)
{
    // Two setSpread calls before one block must produce a single recomputation to 0.5, and that
    // recomputation also zeroes both peaks. The line at index 3 must move and match a rig prepared
    // directly at spread 0.5.
    EngineRig rig (44100.0);
    auto& e = *rig.engine;
    rig.settle();
    const auto before = e.getLine (3).delayLength;

    e.outputPeaks[0] = 0.5;
    e.outputPeaks[1] = 0.25;
    e.setSpread (0.1);
    e.setSpread (0.5);
    rig.settle();

    EXPECT_EQ (e.outputPeaks[0].load(), 0.0);
    EXPECT_EQ (e.outputPeaks[1].load(), 0.0);
    EXPECT_NE (e.getLine (3).delayLength, before);

    EngineRig direct (0.0);
    direct.spread = 0.5f;
    direct.engine->prepare (44100.0);
    direct.settle();
    EXPECT_EQ (e.getLine (3).delayLength, direct.engine->getLine (3).delayLength);

    // The lines were running, so they jump later; an unprimed line would already be there.
    // One recomputation starts one jump, to the second value; a recomputation for each change
    // would have started a jump to the first and left the second pending behind it.
    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        SCOPED_TRACE (i);
        const auto& line = e.getLine (i);
        // Each line must show transition 1.0 and no pending jump, and must have the direct rig's
        // lengths. Its jumpPosition must be writeIndex minus the delay, wrapped into bufferLength.
        EXPECT_EQ (line.transition, 1.0);
        EXPECT_FALSE (line.pendingFlag);
        EXPECT_EQ (line.delayLength, direct.engine->getLine (i).delayLength);
        EXPECT_EQ (line.jumpPosition, ReverbLine::wrapPair (StereoPair (static_cast<double> (line.writeIndex)) - line.delayLength,
                                                            static_cast<double> (line.bufferLength)));
    }

    // A block without a spread change recomputes nothing, so it leaves the peaks alone.
    e.outputPeaks[0] = 0.5;
    rig.settle();
    EXPECT_EQ (e.outputPeaks[0].load(), 0.5);
}

TEST (ReverbEngineSetup, MissingParametersLeaveTheirStepsOut)
{
    // Passing false leaves the parameters unbound, so the engine finds no bound values to read.
    EngineRig rig (44100.0, false);
    auto& e = *rig.engine;
    rig.settle();

    // Without "parSpread" the lines stay at the spread-1 lengths that prepare placed.
    EngineRig full (0.0);
    full.spread = 1.0f;
    full.engine->prepare (44100.0);
    full.settle();

    for (int i = 0; i < ReverbEngine::numLines; ++i)
        EXPECT_EQ (e.getLine (i).delayLength, full.engine->getLine (i).delayLength);

    // A spread change recomputes the line lengths. The decay gains, damping coefficients and
    // input delay follow only from the values that can be read back: where none can, they keep
    // what their setters last made, and the input delay keeps its place in its ring.
    struct Snapshot
    {
        StereoPair delayLength[ReverbEngine::numLines], decayGain[ReverbEngine::numLines],
            highDamp[ReverbEngine::numLines], lowDamp[ReverbEngine::numLines];
        int32_t inputDelayLength, inputDelayIndex;
    };

    // Captures each line's lengths and coefficients plus the input delay's length and ring index,
    // so the two sides of a change can be compared.
    auto snapshot = [] (const ReverbEngine& engine)
    {
        Snapshot s {};
        for (int i = 0; i < ReverbEngine::numLines; ++i)
        {
            const auto& line = engine.getLine (i);
            s.delayLength[i] = line.delayLength;
            s.decayGain[i] = line.decayGain;
            s.highDamp[i] = line.highDampCoeff;
            s.lowDamp[i] = line.lowDampCoeff;
        }
        s.inputDelayLength = engine.getInputDelay().length;
        s.inputDelayIndex = engine.getInputDelay().index;
        return s;
    };

    // Sets the decay, the damping and a 12 ms pre-delay, then runs 300 frames so the input delay's
    // index advances. It then changes the spread, settles, and returns the state from before and
    // after the change.
    auto changeSpreadAfterSomeAudio = [&snapshot] (EngineRig& r)
    {
        r.engine->setDecay (2.5);
        r.engine->setHighDamp (0.35);
        r.engine->setLowDamp (0.2);
        r.engine->setInputDelay (12.0);
        r.render (noise (300, 3), noise (300, 4));
        const auto before = snapshot (*r.engine);
        r.engine->setSpread (0.3);
        r.settle();
        return std::make_pair (before, snapshot (*r.engine));
    };

    const auto [before, after] = changeSpreadAfterSomeAudio (rig);
    // 300 frames of audio took the ring index to 300. Without bound values, the spread change
    // neither resizes nor rewinds it.
    EXPECT_EQ (before.inputDelayIndex, 300);
    EXPECT_EQ (after.inputDelayLength, before.inputDelayLength);
    EXPECT_EQ (after.inputDelayIndex, before.inputDelayIndex);

    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NE (after.delayLength[i], before.delayLength[i]);
        EXPECT_EQ (after.decayGain[i], before.decayGain[i]);
        EXPECT_EQ (after.highDamp[i], before.highDamp[i]);
        EXPECT_EQ (after.lowDamp[i], before.lowDamp[i]);
    }

    // With the values bound, the same change recomputes all of them and restarts the input delay.
    EngineRig bound (44100.0);
    bound.settle();
    const auto [boundBefore, boundAfter] = changeSpreadAfterSomeAudio (bound);
    // With bound values, the spread change restarts the input delay at index 0 and recomputes
    // every decay gain and damping coefficient from the new line lengths.
    EXPECT_EQ (boundAfter.inputDelayIndex, 0);

    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NE (boundAfter.decayGain[i], boundBefore.decayGain[i]);
        EXPECT_NE (boundAfter.highDamp[i], boundBefore.highDamp[i]);
        EXPECT_NE (boundAfter.lowDamp[i], boundBefore.lowDamp[i]);
    }

    // The unbound engine keeps its old coefficients against the new lengths and must still render
    // finite output.
    const std::vector<float> in = noise (2000, 3);
    const auto out = rig.render (in, in);

    for (auto s : out)
        ASSERT_TRUE (std::isfinite (s));
}

TEST (ReverbEngineSetup, TwoEnginesAndTwoPreparesAreAlike)
{
    // b is built at rate 0 and prepared twice, and its second prepare must leave nothing over from
    // 44100 Hz. It must match a rig made at 48000 in buffer lengths, LFO state, stage lengths and
    // rendered output.
    EngineRig a (48000.0), b (0.0);
    b.engine->prepare (44100.0);
    b.engine->prepare (48000.0);

    for (int i = 0; i < ReverbEngine::numLines; ++i)
    {
        const auto& la = a.engine->getLine (i);
        const auto& lb = b.engine->getLine (i);
        EXPECT_EQ (la.bufferLength, lb.bufferLength);
        EXPECT_EQ (la.lfoSin, lb.lfoSin);
        EXPECT_EQ (la.stepCos, lb.stepCos);
        EXPECT_EQ (a.engine->getAllpassStage (1, i).length, b.engine->getAllpassStage (1, i).length);
    }

    const auto in = noise (6000, 11);
    EXPECT_EQ (a.render (in, in), b.render (in, in));
}
