#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    constexpr size_t burstLength = 22050;   // half a second
    constexpr size_t afterLength = 44100;   // a second of ordinary input
    constexpr size_t tailLength = 44100;    // a second of silence: the reverb alone

    struct BadInput
    {
        const char* name;
        float level;    // of a 1 kHz sine, or the constant value when steady
        bool steady;
    };

    void PrintTo (const BadInput& b, std::ostream* os) { *os << b.name; }

    const BadInput badInputs[] = {
        { "HugeSine",        1.0e38f,                                   false },
        { "FloatMax",        FLT_MAX,                                   true },
        { "NegativeFloatMax", -FLT_MAX,                                 true },
        { "Infinity",        std::numeric_limits<float>::infinity(),    true },
        { "NaN",             std::numeric_limits<float>::quiet_NaN(),   true },
    };

    std::vector<float> sine (size_t length, float level)
    {
        std::vector<float> v (length);

        for (size_t i = 0; i < length; ++i)
            v[i] = level * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * static_cast<double> (i) / rate));

        return v;
    }

    /** The longest decay with no damping, in the owner's parameters and in the engine. */
    void setLongestUndampedDecay (EngineRig& rig)
    {
        rig.decay = 120.0f;
        rig.highDamp = 0.0f;
        rig.lowDamp = 0.0f;
        rig.engine->setDecay (120.0);
        rig.engine->setHighDamp (0.0);
        rig.engine->setLowDamp (0.0);
    }

    /** The harshest settings the processor offers: the longest decay, the most echo feedback with
        bounce, full echo and wet level, and a pitch shift inside the loop; the dry path off so
        that what comes out is the reverb alone. */
    void pushToTheLimits (EngineRig& rig, double pitch)
    {
        setLongestUndampedDecay (rig);
        auto& e = *rig.engine;
        e.setEchoFeedback (0.999);
        e.setEchoBounce (1.0);
        e.setEchoGain (1.0);
        e.setWetGain (1.0);
        e.setHighCut (23000.0);
        e.setLowCut (0.0);
        e.setPitch (pitch);
        e.dryEnabled = false;
    }

    /** Burst (or silence in its place), then ordinary input, then silence: the whole output. */
    std::vector<float> run (const BadInput* bad, double pitch, bool wideLoop)
    {
        EngineRig rig (rate);
        rig.engine->setWideBlockLoopAllowed (wideLoop);
        pushToTheLimits (rig, pitch);

        std::vector<float> in;

        if (bad == nullptr)
            in.assign (burstLength, 0.0f);
        else if (bad->steady)
            in.assign (burstLength, bad->level);
        else
            in = sine (burstLength, bad->level);

        const auto ordinary = sine (afterLength, 0.5f);
        in.insert (in.end(), ordinary.begin(), ordinary.end());
        in.resize (in.size() + tailLength, 0.0f);
        return rig.render (in, in, blockSize);
    }

    double rms (const std::vector<float>& interleaved, size_t fromFrame, size_t toFrame)
    {
        double sum = 0.0;

        for (auto i = 2 * fromFrame; i < 2 * toFrame; ++i)
            sum += static_cast<double> (interleaved[i]) * static_cast<double> (interleaved[i]);

        return std::sqrt (sum / static_cast<double> (2 * (toFrame - fromFrame)));
    }
}

//==============================================================================
class ReverbEngineOverload : public ::testing::TestWithParam<std::tuple<BadInput, double, bool>> {};

TEST_P (ReverbEngineOverload, ReverbRecoversWithinABlockAfterTheBadStretch)
{
    const auto& [bad, pitch, wideLoop] = GetParam();
    const auto out = run (&bad, pitch, wideLoop);

    // The block that straddles the end of the burst may still carry it; everything after must not.
    const auto firstClean = (burstLength / blockSize + 1) * blockSize;

    for (auto i = 2 * firstClean; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out[i])) << "frame " << i / 2;

    // Ordinary input after the burst reverberates as it does in an engine that never saw one.
    const auto reference = run (nullptr, pitch, wideLoop);
    const auto tailStart = burstLength + afterLength, tailEnd = tailStart + tailLength;
    const auto heard = rms (out, tailStart, tailEnd), expected = rms (reference, tailStart, tailEnd);
    EXPECT_GT (expected, 0.01);
    EXPECT_GT (heard, 0.5 * expected);
    EXPECT_LT (heard, 2.0 * expected);
}

INSTANTIATE_TEST_SUITE_P (BadInputs, ReverbEngineOverload,
                          ::testing::Combine (::testing::ValuesIn (badInputs), ::testing::Values (0.0, -1.0, 1.0), ::testing::Bool()),
                          [] (const auto& param)
                          {
                              const auto pitch = std::get<1> (param.param);
                              return std::string (std::get<0> (param.param).name)
                                   + (pitch < 0.0 ? "PitchDown" : pitch > 0.0 ? "PitchUp" : "NoPitch")
                                   + (std::get<2> (param.param) ? "WideLoop" : "BaselineLoop");
                          });

//==============================================================================
// At spread 1 a line's modulated read head crosses its write head, and with the longest decay and
// no damping the network then gains a little on every pass: from the loudest accepted input it
// reaches the float limit after about twelve minutes. It must start again, not die.
TEST (ReverbEngineOverloadLimit, NetworkThatRunsAwayOnItsOwnStartsAgain)
{
    EngineRig rig (rate);
    setLongestUndampedDecay (rig);
    rig.spread = 1.0f;
    auto& e = *rig.engine;
    e.setSpread (1.0);
    e.setEchoGain (0.0);
    e.setWetGain (1.0);
    e.setLowCut (0.0);
    e.dryEnabled = false;

    auto loud = noise (44100, 23);

    for (auto& s : loud)
        s *= 2.0e6f;

    rig.render (loud, loud, 512);

    const std::vector<float> silence (44100, 0.0f);
    int secondsUntilOverflow = 0;

    for (int second = 1; second <= 1200 && secondsUntilOverflow == 0; ++second)
    {
        const auto out = rig.render (silence, silence, 512);

        if (! std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); }))
            secondsUntilOverflow = second;
    }

    ASSERT_GT (secondsUntilOverflow, 0) << "the network no longer runs away; this test needs new settings";

    // With no setting changed, the block after the one that overflowed starts from silence.
    const std::vector<float> oneBlock (512, 0.0f);
    const auto next = rig.render (oneBlock, oneBlock, 512);
    EXPECT_TRUE (std::all_of (next.begin(), next.end(), [] (float s) { return s == 0.0f; }));

    // After the block that overflowed, ordinary input reverberates, finite, from silence.
    e.setSpread (0.5);
    const auto out = rig.render (sine (afterLength, 0.5f), sine (afterLength, 0.5f), 512);
    const auto settled = static_cast<size_t> (afterLength / 2);
    EXPECT_TRUE (std::all_of (out.begin() + 2 * blockSize * 2, out.end(), [] (float s) { return std::isfinite (s); }));
    EXPECT_GT (rms (out, settled, afterLength), 0.01);
    EXPECT_LT (rms (out, settled, afterLength), 100.0);
}

// An echo fed back by more than it loses (the engine takes any finite factor) overflows within a
// second; once the feedback is ordinary again the echo must be too.
TEST (ReverbEngineOverloadLimit, EchoThatOverflowsRecoversWhenItsFeedbackIsOrdinary)
{
    for (const bool wideLoop : { false, true })
    {
        EngineRig rig (rate);
        rig.engine->setWideBlockLoopAllowed (wideLoop);
        auto& e = *rig.engine;
        e.setEchoDelayMs (5.0);
        e.setEchoFeedback (4.0);
        e.setEchoGain (1.0);
        e.dryEnabled = false;

        const auto in = sine (afterLength, 0.5f);
        const auto before = rig.render (in, in, blockSize);
        ASSERT_FALSE (std::all_of (before.begin(), before.end(), [] (float s) { return std::isfinite (s); }));

        e.setEchoFeedback (0.5);
        const auto after = rig.render (in, in, blockSize);
        EXPECT_TRUE (std::all_of (after.begin() + 2 * blockSize, after.end(), [] (float s) { return std::isfinite (s); }));
        EXPECT_GT (rms (after, afterLength / 2, afterLength), 0.01);
    }
}

// An echo at level 0 is not heard, however far it runs away: the output must be what it is with an
// ordinary silent echo, sample for sample. It must not turn into NaN (0 x inf), and the reverb
// must not be cut off to recover from it.
TEST (ReverbEngineOverloadLimit, SilentEchoThatRunsAwayLeavesTheOutputAlone)
{
    for (const bool wideLoop : { false, true })
    {
        auto render = [wideLoop] (double feedback, double level)
        {
            EngineRig rig (rate);
            rig.engine->setWideBlockLoopAllowed (wideLoop);
            auto& e = *rig.engine;
            e.setEchoDelayMs (5.0);
            e.setEchoFeedback (feedback);
            e.setEchoGain (level);
            e.dryEnabled = false;

            const auto in = sine (5 * 44100, 0.5f);
            return rig.render (in, in, blockSize);
        };

        SCOPED_TRACE (wideLoop ? "wide" : "baseline");
        const auto heard = render (4.0, 1.0);
        ASSERT_FALSE (std::all_of (heard.begin(), heard.end(), [] (float s) { return std::isfinite (s); }))
            << "at full level this echo no longer overflows; this test needs new settings";

        const auto runaway = render (4.0, 0.0), ordinary = render (0.5, 0.0);
        const auto firstDifference = std::mismatch (runaway.begin(), runaway.end(), ordinary.begin()).first;
        EXPECT_TRUE (firstDifference == runaway.end()) << "from frame " << (firstDifference - runaway.begin()) / 2
                                                     << ": " << *firstDifference;
    }
}

//==============================================================================
// The largest input that still counts as audio, held for seconds at the harshest settings, must
// leave the network finite: nothing inside it may grow to overflow from bounded input.
TEST (ReverbEngineOverloadLimit, LoudestAcceptedInputStaysFiniteAtTheHarshestSettings)
{
    for (const double pitch : { 0.0, -1.0, 1.0 })
    {
        for (const bool wideLoop : { false, true })
        {
            EngineRig rig (rate);
            rig.engine->setWideBlockLoopAllowed (wideLoop);
            pushToTheLimits (rig, pitch);
            rig.engine->dryEnabled = true;
            rig.engine->setLRCross (true);

            auto l = noise (10 * 44100, 21), r = noise (10 * 44100, 22);

            for (auto* v : { &l, &r })
                for (auto& s : *v)
                    s *= 2.0e6f;   // up to the largest accepted magnitude

            const auto out = rig.render (l, r, 512);
            EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); }))
                << "pitch " << pitch << (wideLoop ? " wide" : " baseline");
        }
    }
}
