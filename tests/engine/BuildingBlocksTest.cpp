/*
 * Unit tests for three engine pieces, checked through their public fields. DelayBuffer's tests
 * cover its exact delay, length rules, clearing and echo feedback. AllpassStage's cover its index
 * walk, float rounding, buffer growth and recovery when growth allocation throws. ReverbLine's
 * cover interpolated reads, delay changes that wait half a second while a jump runs, and its wrap
 * helper. The ReverbLine tests build a line by hand and feed it a rising ramp, so the delay read
 * each tick is the input minus the output.
 */
#include "EngineRig.h"
#include "engine/AllpassStage.h"
#include "engine/DelayBuffer.h"
#include "engine/ReverbLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <thread>

//==============================================================================
class DelayBufferTiming : public ::testing::TestWithParam<int> {};

TEST_P (DelayBufferTiming, ReturnsEachInputExactlyLengthTicksLater)
{
    const int n = GetParam();
    DelayBuffer delay;
    delay.setLength (n);

    // 3n + 5 ticks wrap the buffer several times, so index wraparound is checked, not only the
    // first pass.
    for (int i = 0; i < 3 * n + 5; ++i)
    {
        const auto out = delay.processSample ({ i + 1.0, -(i + 1.0) });
        // For n = 2, tick 2 returns tick 0's input, 1.0; the first n ticks return the buffer's
        // initial zeros.
        const double expected = i >= n ? i - n + 1.0 : 0.0;
        ASSERT_EQ (out.left(), expected) << "tick " << i;
        ASSERT_EQ (out.right(), -expected) << "tick " << i;
        ASSERT_EQ (delay.output.left(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P (Lengths, DelayBufferTiming, ::testing::Values (1, 2, 7, 100));

TEST (DelayBuffer, LengthChangesTruncateRewindAndSilence)
{
    DelayBuffer delay;
    EXPECT_EQ (delay.length, 100);

    // Fractional lengths are truncated, not rounded: 100.9 gives 100.
    delay.setLength (100.9);
    EXPECT_EQ (delay.length, 100);

    for (int i = 0; i < 30; ++i)
        delay.processSample ({ i + 1.0, i + 1.0 });

    // Same length: contents kept, index back at the frame written 100 ticks ago.
    delay.setLength (100.0);
    EXPECT_EQ (delay.index, 0);
    EXPECT_EQ (delay.processSample ({}).left(), 1.0);

    // A new length is a new, silent delay.
    delay.setLength (101.0);
    EXPECT_EQ (delay.length, 101);

    // All 101 outputs are zero, so the new length started from a cleared buffer.
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ (delay.processSample ({}).left(), 0.0);

    // Zero and negative lengths both clamp to 0.
    delay.setLength (0.0);
    EXPECT_EQ (delay.length, 0);
    delay.setLength (-5.0);
    EXPECT_EQ (delay.length, 0);
}

TEST (DelayBuffer, ClearZeroesFramesAndOutputButKeepsIndex)
{
    DelayBuffer delay;
    delay.setLength (4);

    for (int i = 0; i < 6; ++i)
        delay.processSample ({ 1.0, 1.0 });

    delay.clear();
    // With length 4, six ticks move the index 6 mod 4 = 2 places, and clear leaves it there.
    EXPECT_EQ (delay.index, 2);
    EXPECT_EQ (delay.output, StereoPair {});

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (delay.processSample ({}), StereoPair {});
}

TEST (DelayBuffer, EchoTickBouncesLanesAndFeedsBackWithUnswappedCoefficients)
{
    for (const bool bounce : { false, true })
    {
        DelayBuffer echo;
        echo.setLength (1);
        echo.bounce = bounce;
        echo.feedback = StereoPair (0.5);

        const StereoPair w { 1.0, 2.0 };
        const auto first = echo.processEchoSample (w);
        // On the first tick the buffer holds zeros, so the output is the input scaled by -0.7 on
        // the left and -0.74 on the right, swapped when bouncing.
        const StereoPair raw { -0.7 * 1.0, -0.74 * 2.0 };
        const auto expected = bounce ? raw.swapped() : raw;
        EXPECT_EQ (first, expected);
        EXPECT_EQ (echo.output, expected);

        // What was written back is (E * k + w) * feedback with E already swapped, k not.
        const auto second = echo.processEchoSample ({});
        // Unbounced: {-0.7, -1.48} * {0.7, 0.74} = {-0.49, -1.0952}, plus w gives {0.51, 0.9048},
        // times 0.5 gives {0.255, 0.4524}.
        const StereoPair written = (expected * StereoPair (0.7, 0.74) + w) * StereoPair (0.5);
        EXPECT_EQ (second, bounce ? written.swapped() : written);
    }
}

//==============================================================================
TEST (AllpassStage, FirstTickAfterSetLengthUsesPositionOneAndRoundsToFloat)
{
    AllpassStage stage;
    stage.setCoefficient (0.63);
    stage.setLength (5);
    // clear zeroes the ring, so only the value planted at position 1 affects the tick.
    stage.clear();

    auto* ring = static_cast<double*> (stage.buffer.getData());
    ring[1] = 0.1;

    const double x = 0.3;
    // Output is ring[1] - g * x = 0.1 - 0.189 = -0.089, rounded to float; what is stored back is
    // that rounded output times g, plus x.
    const auto y = stage.processSample (x);
    const auto expected = static_cast<float> (0.1 - 0.63 * x);
    EXPECT_EQ (y, static_cast<double> (expected));
    EXPECT_EQ (stage.lastOutput, expected);
    EXPECT_EQ (ring[1], static_cast<double> (expected) * 0.63 + x);
    EXPECT_EQ (stage.index, 2);
}

TEST (AllpassStage, IndexWrapsAtLengthAndStaysAtZeroForLengthOne)
{
    AllpassStage stage;
    stage.setCoefficient (0.5);
    stage.setLength (3);
    stage.clear();

    // From index 1 after setLength, length 3 walks 2, 0, 1, 2, 0.
    const int expectedIndex[] = { 2, 0, 1, 2, 0 };

    for (auto expected : expectedIndex)
    {
        stage.processSample (1.0);
        EXPECT_EQ (stage.index, expected);
    }

    stage.setLength (1);

    for (int i = 0; i < 3; ++i)
    {
        stage.processSample (1.0);
        EXPECT_EQ (stage.index, 0);
    }
}

TEST (AllpassStage, GrowsWithSlackKeepsCapacityWhenShrinkingAndClearsWithinCapacity)
{
    AllpassStage stage;
    // Default capacity is 8193 doubles.
    EXPECT_EQ (stage.capacity, 8193);

    // length == capacity: clear touches the 8193 doubles that exist (ASan checks "and no more").
    stage.setLength (8193);
    stage.clear();

    // Growing past capacity adds 8192 frames of slack: 10000 becomes 18192.
    stage.setLength (10000);
    EXPECT_EQ (stage.capacity, 10000 + 8192);
    EXPECT_EQ (stage.buffer.getSize(), static_cast<size_t> (18192) * sizeof (double));

    // Shrinking keeps the larger buffer and resets the index to 1.
    stage.setLength (50);
    EXPECT_EQ (stage.capacity, 18192);
    EXPECT_EQ (stage.length, 50);
    EXPECT_EQ (stage.index, 1);
}

TEST (AllpassStage, FailedGrowthKeepsTheOldBufferAndTheStageKeepsWorking)
{
    // Stands for an exhausted heap while it lives.
    struct FailingAllocation
    {
        // allocateForGrowth is a replaceable static function; while this object lives, every
        // growth throws std::bad_alloc, and the destructor puts back the function saved at
        // construction.
        FailingAllocation() { AllpassStage::allocateForGrowth = [] (size_t) -> juce::MemoryBlock { throw std::bad_alloc(); }; }
        ~FailingAllocation() { AllpassStage::allocateForGrowth = saved; }
        decltype (AllpassStage::allocateForGrowth) saved = AllpassStage::allocateForGrowth;
    };

    AllpassStage stage, reference;

    for (auto* s : { &stage, &reference })
    {
        s->setCoefficient (0.63);
        s->setLength (100);
        s->clear();
    }

    stage.processSample (0.25);
    const auto* const oldData = stage.buffer.getData();

    {
        const FailingAllocation failing;
        // 20000 exceeds capacity 8193, so growth is attempted and throws.
        EXPECT_THROW (stage.setLength (20000), std::bad_alloc);
    }

    EXPECT_EQ (stage.buffer.getData(), oldData);
    EXPECT_EQ (stage.buffer.getSize(), static_cast<size_t> (8193) * sizeof (double));
    EXPECT_EQ (stage.capacity, 8193);
    EXPECT_EQ (stage.length, 100);

    // The lock is free for another thread.
    std::thread ([&stage]
    {
        EXPECT_TRUE (stage.lock.tryEnter());
        stage.lock.exit();
    }).join();

    // Cleared, it ticks as a stage that never saw the failure; a later growth succeeds.
    stage.setLength (100);
    stage.clear();

    for (int i = 0; i < 500; ++i)
    {
        const auto x = std::sin (0.1 * i);
        ASSERT_EQ (stage.processSample (x), reference.processSample (x)) << i;
    }

    stage.setLength (20000);
    stage.clear();
    EXPECT_EQ (stage.capacity, 20000 + 8192);
    EXPECT_TRUE (std::isfinite (stage.processSample (1.0)));
}

//==============================================================================
namespace
{
    /** A line with a still LFO, unit pitch ratio and the transition rate of sampleRate. */
    void makeStillLine (ReverbLine& line, int bufferLength, double sampleRate)
    {
        // The new block is zero-filled, so the line starts silent.
        line.buffer.setSize (static_cast<size_t> (bufferLength) * sizeof (StereoPair), true);
        line.bufferLength = bufferLength;
        // The transition falls from 1 to 0 by 2 / sampleRate per tick, so it lasts sampleRate / 2
        // ticks: 22050 at 44100 Hz.
        line.transitionStep = 2.0 / sampleRate;
        line.lfoSin = {};
        // A zero angle with a rotation of cos 1 and sin 0 keeps the LFO still.
        line.lfoCos = StereoPair (1.0);
        line.stepCos = StereoPair (1.0);
        line.stepSin = {};
        line.pitchRatio = 1.0;
    }

    /** Feeds the running sample count and returns the delay each lane read at. */
    StereoPair tickRamp (ReverbLine& line, double& counter)
    {
        // Each frame holds the count at which it was written, so counter minus output is the delay
        // in samples: counter 1000 reading 993 means delay 7.
        const auto out = line.processSample (StereoPair (counter));
        const StereoPair delay { counter - out.left(), counter - out.right() };
        counter += 1.0;
        return delay;
    }
}

TEST (ReverbLine, UnpreparedLineHoldsItsOutput)
{
    ReverbLine line;
    // No buffer was ever sized, so the tick returns zeros and the write index stays put.
    EXPECT_EQ (line.processSample ({ 1.0, 1.0 }), StereoPair {});
    EXPECT_EQ (line.writeIndex, 0);
}

TEST (ReverbLine, UnprimedLineReadsAtTheNewIntegerDelayFromTheNextSample)
{
    ReverbLine line;
    makeStillLine (line, 50, 44100.0);
    double counter = 1000.0;

    for (int i = 0; i < 60; ++i)
        tickRamp (line, counter);

    // With transition at 0 the new delays take effect on the very next tick.
    line.setDelayLength ({ 7.0, 31.0 });
    EXPECT_EQ (line.transition, 0.0);

    for (int i = 0; i < 120; ++i)
    {
        const auto delay = tickRamp (line, counter);
        ASSERT_EQ (delay.left(), 7.0);
        ASSERT_EQ (delay.right(), 31.0);
    }
}

TEST (ReverbLine, InterpolatesAcrossTheEndOfTheBuffer)
{
    ReverbLine line;
    makeStillLine (line, 4, 44100.0);
    auto* frames = static_cast<StereoPair*> (line.buffer.getData());
    // Frames 3 and 0 are neighbours across the wrap; reading at 3.25 gives 0.75 * 8 + 0.25 * 4 =
    // 7.
    frames[3] = StereoPair (8.0);
    frames[0] = StereoPair (4.0);
    line.writeIndex = 1;
    line.transition = 0.0;
    line.readPosition = StereoPair (3.25);

    EXPECT_EQ (line.processSample ({}), StereoPair (0.75 * 8.0 + 0.25 * 4.0));
}

struct JumpCase
{
    // samplesOnOldDelay is the length of one transition, sampleRate / 2 ticks.
    double sampleRate;
    int samplesOnOldDelay;
};

class ReverbLineJump : public ::testing::TestWithParam<JumpCase> {};

TEST_P (ReverbLineJump, IdleLineKeepsTheOldDelayForHalfASecondThenJumpsAndRunsPendingRequests)
{
    const auto [sampleRate, samplesOnOld] = GetParam();
    ReverbLine line;
    makeStillLine (line, 64, sampleRate);
    double counter = 0.0;

    line.setDelayLength (StereoPair (10.0));

    for (int i = 0; i < 100; ++i)
        tickRamp (line, counter);

    line.setDelayLength (StereoPair (20.0));
    // A change on a running line starts a jump, setting the transition to 1.
    EXPECT_EQ (line.transition, 1.0);

    int onOld = 0;

    while (tickRamp (line, counter) == StereoPair (10.0))
        ++onOld;

    // At 48000 Hz the step is 2 / 48000, so 24000 ticks stay on delay 10.
    EXPECT_EQ (onOld, samplesOnOld);
    EXPECT_EQ (line.transition, 0.0);

    // The read that ended the loop was on the new delay. Of two requests made while the next
    // jump runs only the last counts, and its own jump starts in the sample in which that lands.
    line.setDelayLength (StereoPair (30.0));
    line.setDelayLength (StereoPair (40.0));
    line.setDelayLength (StereoPair (50.0));
    // Requests made while a jump runs are only flagged as pending.
    EXPECT_TRUE (line.pendingFlag);

    int onTwenty = 0;

    while (tickRamp (line, counter) == StereoPair (20.0))
        ++onTwenty;

    EXPECT_EQ (onTwenty, samplesOnOld);
    EXPECT_FALSE (line.pendingFlag);

    for (int i = 1; i < samplesOnOld; ++i)
        ASSERT_EQ (tickRamp (line, counter), StereoPair (30.0)) << i;

    // A pending jump is placed inside a tick, before that tick's write, so it lands one frame
    // further back than a jump requested between ticks.
    EXPECT_EQ (tickRamp (line, counter), StereoPair (51.0));
}

// Each count is half its rate: 44100 gives 22050, 32768 gives 16384.
INSTANTIATE_TEST_SUITE_P (Rates, ReverbLineJump,
                          ::testing::Values (JumpCase { 44100.0, 22050 }, JumpCase { 48000.0, 24000 },
                                             JumpCase { 32768.0, 16384 }));

TEST (ReverbLine, WrapFoldsIntoRangeWithoutLeavingIt)
{
    struct Case { double x, expected; };
    // Values fold into [0, 10): 12.5 gives 2.5, -0.5 gives 9.5 and -21 gives 9; NaN gives 0, and
    // so does -1e-17, whose fold would round up to 10.
    const Case cases[] = { { 3.5, 3.5 }, { 10.0, 0.0 }, { 12.5, 2.5 }, { -0.5, 9.5 },
                           { 25.0, 5.0 }, { -21.0, 9.0 }, { std::nan (""), 0.0 }, { -1e-17, 0.0 } };

    for (const auto& c : cases)
        EXPECT_EQ (ReverbLine::wrap (c.x, 10.0), c.expected) << c.x;
}
