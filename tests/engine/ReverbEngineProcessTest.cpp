/*
 * Drives a ReverbEngine through EngineRig renders and checks the mix, the meters, state and
 * determinism, the handling of bad input, and the echo length. Most tests compare interleaved
 * output from two rigs, or from two runs of one rig, sample for sample. Any change in the order of
 * arithmetic therefore fails them, even when the sound is alike. The helpers split an interleaved
 * stereo render into one channel and test for exact zeros. renderLength is the usual frame count
 * for noise inputs.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

namespace
{
    // Picks lane c (0 left, 1 right) from interleaved frames; an odd trailing sample would be
    // dropped by the integer halving.
    std::vector<float> channel (const std::vector<float>& interleaved, int c)
    {
        std::vector<float> out (interleaved.size() / 2);

        for (size_t i = 0; i < out.size(); ++i)
            out[i] = interleaved[2 * i + static_cast<size_t> (c)];

        return out;
    }

    bool allZero (const std::vector<float>& v)
    {
        return std::all_of (v.begin(), v.end(), [] (float s) { return s == 0.0f; });
    }

    constexpr size_t renderLength = 12000;
}

//==============================================================================
TEST (ReverbEngineMix, DryOnlyPassesTheInputUnchanged)
{
    // Exact equality means the default dry path leaves every float unchanged and the zero-gain wet
    // path adds exact zeros.
    EngineRig rig;
    rig.engine->setWetGain (0.0);
    const auto l = noise (renderLength, 1), r = noise (renderLength, 2);
    const auto out = rig.render (l, r);
    EXPECT_EQ (channel (out, 0), l);
    EXPECT_EQ (channel (out, 1), r);
}

TEST (ReverbEngineMix, DryOffLeavesTheWetSignalWhateverTheDryGain)
{
    // dryOff keeps a dry gain of 1 but disables the path, while dryZero keeps the path at gain 0.
    // Both must give the same bits. The result must also not be silent, so the comparison is not
    // trivially between two zero buffers.
    EngineRig dryOff, dryZero;
    dryOff.engine->dryEnabled = false;
    dryOff.engine->setDryGain (1.0);
    dryZero.engine->setDryGain (0.0);

    const auto l = noise (renderLength, 3), r = noise (renderLength, 4);
    const auto wetOnly = dryOff.render (l, r);
    EXPECT_EQ (wetOnly, dryZero.render (l, r));
    EXPECT_FALSE (allZero (wetOnly));
}

TEST (ReverbEngineMix, MonoGivesBothChannelsOneSinglePrecisionWetValue)
{
    // With mono on and dry off, both channels must match exactly. That holds only if the fold
    // writes one value to both lanes rather than rounding each lane on its own.
    EngineRig rig;
    rig.engine->setMono (true);
    rig.engine->dryEnabled = false;
    const auto l = noise (renderLength, 5), r = noise (renderLength, 6);
    const auto out = rig.render (l, r);
    EXPECT_EQ (channel (out, 0), channel (out, 1));
    EXPECT_FALSE (allZero (channel (out, 0)));

    // The dry signal is added after the fold and keeps its stereo image.
    EngineRig withDry;
    withDry.engine->setMono (true);
    const auto mixed = withDry.render (l, r);

    // Each mixed frame is the mono wet frame plus the untouched input of its own channel.
    // ASSERT_FLOAT_EQ allows a few ulps because the engine's order of addition is not fixed by
    // this test.
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_FLOAT_EQ (mixed[2 * i], out[2 * i] + l[i]) << i;
        ASSERT_FLOAT_EQ (mixed[2 * i + 1], out[2 * i + 1] + r[i]) << i;
    }
}

TEST (ReverbEngineMix, MonoBusReceivesTheRightLaneOfAStereoRun)
{
    // The same buffer is passed as both input pointers and both output pointers, so processing
    // happens in place in 256-frame blocks; the last of the 12000 frames forms a block of 224. The
    // buffer must end up holding the right channel of a stereo run with the same signal on both
    // sides.
    EngineRig stereo, monoBus;
    const auto in = noise (renderLength, 7);
    const auto reference = channel (stereo.render (in, in), 1);

    auto buffer = in;

    for (size_t start = 0; start < buffer.size(); start += 256)
    {
        const auto n = static_cast<int> (std::min<size_t> (256, buffer.size() - start));
        const float* ins[] = { buffer.data() + start, buffer.data() + start };
        float* outs[] = { buffer.data() + start, buffer.data() + start };
        monoBus.engine->process (ins, outs, n);
    }

    EXPECT_EQ (buffer, reference);
}

TEST (ReverbEngineMix, ZeroLengthEchoPassesTheBandPassedSignalThroughItsGain)
{
    // With no echo stage the wet signal is w * (1 + echoGain) * wetGain * 0.4.
    EngineRig withGain, unity;

    // 0.01 ms at 44100 Hz is 0.441 frames, which must give an echo of length 0, so no echo stage
    // runs.
    for (auto* rig : { &withGain, &unity })
    {
        rig->engine->setEchoDelayMs (0.01);
        rig->engine->dryEnabled = false;
        EXPECT_EQ (rig->engine->getEcho().length, 0);
    }

    // By the formula above, withGain scales w by 1.5 times the default wet gain, and unity scales
    // it by 1.0 times 1.2. The two match only while the default wet gain is 0.8. The relative 1e-6
    // tolerance absorbs the different order of multiplication.
    withGain.engine->setEchoGain (0.5);
    unity.engine->setEchoGain (0.0);
    unity.engine->setWetGain (0.8 * 1.5);

    const auto l = noise (renderLength, 8), r = noise (renderLength, 9);
    const auto a = withGain.render (l, r), b = unity.render (l, r);

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR (a[i], b[i], 1e-6f * std::max (1.0f, std::abs (b[i]))) << i;
}

TEST (ReverbEngineMix, LanesMeetOnlyThroughCrossBounceOrMono)
{
    // Only the left input carries signal. rightHearsLeft says whether any nonzero sample may reach
    // the right output, which the table allows only through L/R cross, echo bounce or mono.
    struct Case { bool cross, bounce, mono, rightHearsLeft; };
    const Case cases[] = {
        { false, false, false, false },
        { true, false, false, true },
        { false, true, false, true },
        { false, false, true, true },
    };

    const auto l = noise (renderLength, 10);
    const std::vector<float> silence (renderLength, 0.0f);

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.engine->setLRCross (c.cross);
        rig.engine->setEchoBounce (c.bounce ? 1.0 : 0.0);
        rig.engine->setMono (c.mono);
        const auto right = channel (rig.render (l, silence), 1);
        EXPECT_EQ (! allZero (right), c.rightHearsLeft) << c.cross << c.bounce << c.mono;
    }
}

//==============================================================================
TEST (ReverbEngineMetering, ClipFlagsRiseAtFullScaleInDoublePrecision)
{
    // Each case sends a dry-only impulse at frame 10. clips is the expected left flag, and output
    // is the float written back, read from out[20], which is frame 10's left sample.
    struct Case { float input; double dryGain; bool clips; float output; };
    const Case cases[] = {
        { 1.0f, 1.0, true, 1.0f },
        { -1.0f, 1.0, true, -1.0f },
        { 1.0f, 1.0 - 1e-12, false, 1.0f },   // rounds to 1.0f at the output, but is below full scale
        { 0.5f, 1.0, false, 0.5f },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.engine->setWetGain (0.0);
        rig.engine->setDryGain (c.dryGain);
        std::vector<float> l (64, 0.0f), r (64, 0.0f);
        l[10] = c.input;
        const auto out = rig.render (l, r);
        // The meter works on the double product, so a gain of 1 - 1e-12 stays below full scale and
        // leaves the flag down, even though the float output rounds to exactly 1.0f.
        EXPECT_EQ (rig.engine->clipFlags[0].load(), c.clips) << c.input << " " << c.dryGain;
        EXPECT_FALSE (rig.engine->clipFlags[1].load());
        EXPECT_EQ (rig.engine->outputPeaks[0].load(), std::abs (static_cast<double> (c.input) * c.dryGain));
        EXPECT_EQ (out[20], c.output);
    }
}

TEST (ReverbEngineMetering, PeaksGrowAcrossBlocksUntilLoweredAndEmptyBlocksRaiseFlags)
{
    // With the wet path off, the peaks are the magnitudes of the dry samples. The left peak keeps
    // 0.75 from the first block across the quieter second block. The right peak stays at 0.1f
    // widened to double, not at the decimal 0.1.
    EngineRig rig;
    auto& e = *rig.engine;
    e.setWetGain (0.0);

    const std::vector<float> loud { 0.25f, -0.75f, 0.5f }, quiet { 0.1f, 0.0f, -0.1f };
    rig.render (loud, quiet);
    rig.render (quiet, quiet);
    EXPECT_EQ (e.outputPeaks[0].load(), 0.75);
    EXPECT_EQ (e.outputPeaks[1].load(), static_cast<double> (0.1f));

    // Writing zero into the meter lowers it, and the next block raises it only to that block's own
    // peak.
    e.outputPeaks[0] = 0.0;
    rig.render (quiet, quiet);
    EXPECT_EQ (e.outputPeaks[0].load(), static_cast<double> (0.1f));

    // A meter that has not caught up yet: an empty block raises the flag from the held peak.
    e.outputPeaks[1] = 1.5;
    EXPECT_FALSE (e.clipFlags[1].load());
    // The flag is set from the held 1.5 alone. That peak keeps its value, and the left flag stays
    // down because its peak is only 0.1f.
    rig.settle();
    EXPECT_TRUE (e.clipFlags[1].load());
    EXPECT_EQ (e.outputPeaks[1].load(), 1.5);
    EXPECT_FALSE (e.clipFlags[0].load());
}

TEST (ReverbEngineMetering, PrepareZeroesThePeaks)
{
    EngineRig rig;
    rig.engine->outputPeaks[0] = 0.7;
    rig.engine->outputPeaks[1] = 0.3;
    // Preparing at a new rate must clear both held peaks.
    rig.engine->prepare (48000.0);
    EXPECT_EQ (rig.engine->outputPeaks[0].load(), 0.0);
    EXPECT_EQ (rig.engine->outputPeaks[1].load(), 0.0);
}

//==============================================================================
TEST (ReverbEngineState, SilenceAfterResetGivesExactSilence)
{
    // Unbound, the reset finds no spread to re-apply, so nothing but the reset itself moves the lines.
    for (const bool bindParameters : { true, false })
    {
        // The rig's second argument decides whether it binds its parameters. After pitched noise,
        // reset must clear enough state that 30000 frames of silence come out as exact zeros.
        EngineRig rig (44100.0, bindParameters);
        rig.engine->setPitch (0.4);
        const auto in = noise (4000, 12);
        rig.render (in, in);

        rig.engine->reset();
        const std::vector<float> silence (30000, 0.0f);
        EXPECT_TRUE (allZero (rig.render (silence, silence))) << "parameters bound: " << bindParameters;
    }
}

TEST (ReverbEngineState, SameSettingsAndInputGiveTheSameOutput)
{
    // Rigs run with blocks of 128 and 333 frames must give identical bits, so with no pending
    // change the output does not depend on where block boundaries fall. Re-preparing must then
    // return the rig to the state of a fresh one.
    EngineRig a, b;
    const auto l = noise (renderLength, 13), r = noise (renderLength, 14);
    const auto outA = a.render (l, r, 128);
    EXPECT_EQ (outA, b.render (l, r, 333));

    // Block size only decides when a pending change lands, not the sound.
    a.engine->prepare (44100.0);
    EXPECT_EQ (a.render (l, r, 512), outA);
}

namespace
{
    // Pairs a readable case name with a plain function that makes the change on the engine.
    struct ChangeBetweenBlocks
    {
        const char* name;
        void (*apply) (ReverbEngine&);
    };

    const ChangeBetweenBlocks changesBetweenBlocks[] = {
        { "Pitch", [] (ReverbEngine& e) { e.setPitch (0.5); } },
        { "Decay", [] (ReverbEngine& e) { e.setDecay (0.7); } },
        { "HighDamp", [] (ReverbEngine& e) { e.setHighDamp (0.9); } },
        { "LowDamp", [] (ReverbEngine& e) { e.setLowDamp (0.8); } },
        { "Reset", [] (ReverbEngine& e) { e.reset(); } },
    };

    /** Renders the input in blocks, making the change (if any) once `changeAt` frames are out. */
    std::vector<float> renderChangingAt (size_t changeAt, void (*apply) (ReverbEngine&), const std::vector<float>& l,
                                         const std::vector<float>& r, int blockSize)
    {
        // The first render covers the frames before changeAt. The change is made between the two
        // renders, and the rest is rendered in the same block size and appended.
        EngineRig rig;
        const auto at = static_cast<std::ptrdiff_t> (changeAt);
        auto out = rig.render ({ l.begin(), l.begin() + at }, { r.begin(), r.begin() + at }, blockSize);

        if (apply != nullptr)
            apply (*rig.engine);

        const auto rest = rig.render ({ l.begin() + at, l.end() }, { r.begin() + at, r.end() }, blockSize);
        out.insert (out.end(), rest.begin(), rest.end());
        return out;
    }

    class ReverbEngineChangeBetweenBlocks : public ::testing::TestWithParam<ChangeBetweenBlocks> {};
}

// The block loop keeps the lines' and stages' state loaded from block to block; a change made
// between blocks must still land in the next block, whatever the block size.
TEST_P (ReverbEngineChangeBetweenBlocks, LandsInTheNextBlockWhateverTheBlockSize)
{
    // 4096 is a whole number of blocks at both 64 and 4096 frames, so the change falls between
    // blocks in both renders. The third check makes sure the change is audible, so equal outputs
    // are not just two unchanged runs.
    constexpr size_t length = 72000, changeAt = 4096;
    const auto l = noise (length, 21), r = noise (length, 22);
    const auto apply = GetParam().apply;

    const auto inSmallBlocks = renderChangingAt (changeAt, apply, l, r, 64);
    EXPECT_EQ (inSmallBlocks, renderChangingAt (changeAt, apply, l, r, 4096));
    EXPECT_NE (inSmallBlocks, renderChangingAt (changeAt, nullptr, l, r, 64));
}

INSTANTIATE_TEST_SUITE_P (Changes, ReverbEngineChangeBetweenBlocks, ::testing::ValuesIn (changesBetweenBlocks),
                          [] (const ::testing::TestParamInfo<ChangeBetweenBlocks>& param) { return std::string (param.param.name); });

//==============================================================================
TEST (ReverbEngineInput, NonFiniteSamplesAreTakenAsSilence)
{
    // Each non-finite sample must act exactly like a zero at the same place: the dirty render is
    // compared bit for bit with one whose bad samples are replaced by 0. The left indices are 100,
    // 1077 and 2054, and the right ones are 2000, 2031 and 2062.
    EngineRig dirty, clean;
    auto l = noise (renderLength, 15), r = noise (renderLength, 16);
    auto cleanL = l, cleanR = r;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (size_t i = 0; i < 3; ++i)
    {
        l[100 + i * 977] = bad[i];
        r[2000 + i * 31] = bad[i];
        cleanL[100 + i * 977] = 0.0f;
        cleanR[2000 + i * 31] = 0.0f;
    }

    const auto out = dirty.render (l, r);
    EXPECT_EQ (out, clean.render (cleanL, cleanR));
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); }));
}

TEST (ReverbEngineInput, NonFiniteSetterArgumentsAreIgnored)
{
    // Every call passes a non-finite value, or for the decay a zero or a negative one. The rig
    // must then sound exactly like an untouched one, so each setter keeps its previous value for
    // such arguments.
    EngineRig poked, reference;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto& e = *poked.engine;

    e.setHighCut (nan);
    e.setLowCut (nan);
    e.setDecay (nan);
    e.setDecay (0.0);
    e.setDecay (-3.0);
    e.setEchoDelayMs (nan);
    e.setEchoDelayBeats (nan);
    e.setEchoFeedback (nan);
    e.setEchoGain (std::numeric_limits<double>::infinity());
    e.setSpread (nan);
    e.setPitch (nan);
    e.setInputDelay (nan);
    e.setLowDamp (nan);
    e.setHighDamp (nan);
    e.setDryGain (nan);
    e.setWetGain (nan);

    const auto l = noise (renderLength, 17), r = noise (renderLength, 18);
    EXPECT_EQ (poked.render (l, r), reference.render (l, r));
}

TEST (ReverbEngineInput, OutOfRangeArgumentsStayWithinTheBuffers)
{
    // Every argument is outside its range. The visible results are an input delay of one frame, an
    // echo of zero frames, and every line's pitch ratio equal to the one PitchRatios expects for
    // pitch -1. The render must stay finite with all of them in place at once.
    EngineRig rig;
    auto& e = *rig.engine;
    e.setSpread (7.0);
    e.setPitch (-40.0);
    e.setInputDelay (-50.0);
    e.setEchoDelayMs (-10.0);
    e.setHighDamp (3.0);
    e.setLowDamp (-2.0);

    EXPECT_EQ (e.getInputDelay().length, 1);
    EXPECT_EQ (e.getEcho().length, 0);

    const auto in = noise (renderLength, 19);
    const auto out = rig.render (in, in);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); }));

    for (int i = 0; i < ReverbEngine::numLines; ++i)
        EXPECT_EQ (e.getLine (i).pitchRatio, 0.7453559924999299);
}

//==============================================================================
TEST (ReverbEngineEcho, BeatSyncedLengthIsBoundedAndNeedsARealTempo)
{
    // maxEchoFrames stereo pairs fill exactly 64 MiB. At 1 bpm, 16 beats would be 960 s, so the
    // length stops at the full buffer. At 120 bpm, 2 beats is 1 s, which is 44100 frames.
    EngineRig rig;
    auto& e = *rig.engine;
    const auto fullLength = ReverbEngine::maxEchoFrames;
    EXPECT_EQ (static_cast<size_t> (fullLength) * sizeof (StereoPair), static_cast<size_t> (64 * 1024 * 1024));

    rig.owner.lastHostBpm = 1.0;
    e.setEchoDelayBeats (16.0);
    EXPECT_EQ (e.getEcho().length, fullLength);
    EXPECT_EQ (e.getEcho().buffer->getSize(), static_cast<size_t> (64 * 1024 * 1024));

    rig.owner.lastHostBpm = 120.0;
    e.setEchoDelayBeats (2.0);
    EXPECT_EQ (e.getEcho().length, 44100);

    // After each of a zero, negative, NaN or infinite tempo, the echo must still be 44100 frames,
    // the length the previous call left.
    for (const double badTempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        rig.owner.lastHostBpm = badTempo;
        e.setEchoDelayBeats (1.0);
        EXPECT_EQ (e.getEcho().length, 44100) << badTempo;
    }

    // Unlike a NaN, an infinite millisecond value is not ignored: it gives the full-length echo.
    e.setEchoDelayMs (std::numeric_limits<double>::infinity());
    EXPECT_EQ (e.getEcho().length, fullLength);
}

TEST (ReverbEngineEcho, NewSampleRateRederivesCutsAndEchoFromTheLastSettings)
{
    // framesAt96k is the echo length after prepare(96000). 250 ms gives 24000 frames, and 1.5
    // beats at 90 bpm is one second, 96000 frames. So prepare must rederive the echo from the
    // stored setting rather than keep the 44100 Hz frame count.
    struct Case { bool beats; double value, bpm; int framesAt96k; };
    const Case cases[] = { { false, 250.0, 120.0, 24000 }, { true, 1.5, 90.0, 96000 } };

    for (const auto& c : cases)
    {
        EngineRig rig;
        auto& e = *rig.engine;
        rig.owner.lastHostBpm = c.bpm;
        e.setHighCut (9000.0);
        e.setLowCut (150.0);

        if (c.beats)
            e.setEchoDelayBeats (c.value);
        else
            e.setEchoDelayMs (c.value);

        // The cut coefficients after re-preparing must equal those of a rig made at 96 kHz with
        // the same cut settings.
        e.prepare (96000.0);

        EngineRig fresh (96000.0);
        fresh.engine->setHighCut (9000.0);
        fresh.engine->setLowCut (150.0);
        EXPECT_EQ (e.getHighCutCoefficient(), fresh.engine->getHighCutCoefficient());
        EXPECT_EQ (e.getLowCutCoefficient(), fresh.engine->getLowCutCoefficient());
        EXPECT_EQ (e.getEcho().length, c.framesAt96k);
    }

    // Never-set cuts keep their construction value at any rate.
    ReverbEngineOwner owner;
    // An engine built without a rig and given no cut or echo setting must report a high cut
    // coefficient of 0.5 and an echo of 100 frames after prepare(96000).
    ReverbEngine untouched (owner);
    untouched.prepare (96000.0);
    EXPECT_EQ (untouched.getHighCutCoefficient(), 0.5);
    EXPECT_EQ (untouched.getEcho().length, 100);
}
