/*
 * Drives a Meter against a processor's reverb engine. Each check paints into a transparent
 * offscreen image and scans its centre column for the topmost drawn row. The pixel there is
 * compared with the same pixel of the clip strip image and the normal strip image to tell red from
 * normal. Tests write peaks and clip flags straight into the engine's atomics, then paint or call
 * timerCallback. This covers the fall-off over paints, the quantised rows, holding the higher
 * reading, clip display, invalid peaks and reading while an audio thread writes.
 */
#include "editor/Meter.h"
#include "processor/AurelithAudioProcessor.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
constexpr int meterWidth = 16;
constexpr int meterHeight = 170;

// The outcome of one paint: the first opaque row from the top at the centre column, and whether
// that row matches the clip strip.
struct Painted
{
    int topRow = -1; // -1: nothing drawn
    bool red = false;
};

// The peak whose reading is the given level: level = 1 + 0.018 * dB.
double peakForLevel (double level)
{
    // Inverts level = 1 + 0.018 * dB: dB = (level - 1) / 0.018, then peak = 10^(dB / 20); level
    // 0.1 gives -50 dB and a peak of about 0.0032, and level 1 gives a peak of 1.
    return std::pow (10.0, (level - 1.0) / 0.018 / 20.0);
}

struct MeterTest : public ::testing::Test
{
    MeterTest() { useChannel (0); }

    // Builds a new Meter for the given channel on the same processor, so each case paints with
    // that channel's meter.
    void useChannel (int channel)
    {
        meter = std::make_unique<Meter> (processor, channel);
        meter->setBounds (15 + 24 * channel, 880, meterWidth, meterHeight);
    }

    ReverbEngine& engine() { return *processor.reverbEngine; }

    Painted paint()
    {
        // Cleared to transparent, so any pixel with non-zero alpha was drawn by the meter.
        juce::Image image (juce::Image::ARGB, meterWidth, meterHeight, true);
        {
            juce::Graphics g (image);
            meter->paint (g);
        }

        const auto x = meterWidth / 2;
        Painted result;

        for (int y = 0; y < meterHeight && result.topRow < 0; ++y)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                result.topRow = y;

        if (result.topRow >= 0)
        {
            const auto drawn = image.getPixelAt (x, result.topRow);
            // The meter is expected to copy strip pixels at their own coordinates, so a drawn
            // pixel must equal one of the two reference images at the same place.
            result.red = drawn == clippedImage.getPixelAt (x, result.topRow);
            EXPECT_TRUE (result.red || drawn == meterImage.getPixelAt (x, result.topRow)) << "row " << result.topRow;

            // Below its top, the strip must be unbroken down to the bottom edge.
            for (int row = result.topRow; row < meterHeight; ++row)
                EXPECT_NE (image.getPixelAt (x, row).getAlpha(), 0) << "the strip has a gap at row " << row;
        }

        return result;
    }

    AurelithAudioProcessor processor;
    std::unique_ptr<Meter> meter;
    juce::Image meterImage = juce::ImageCache::getFromMemory (BinaryData::Meter_png, BinaryData::Meter_pngSize);
    juce::Image clippedImage = juce::ImageCache::getFromMemory (BinaryData::Meter_Clipped_png, BinaryData::Meter_Clipped_pngSize);
};

// Starting at 1.0 and falling by 0.92 per paint, paint 38 shows 0.92^37 ≈ 0.046, just above the
// lowest step of 1/22 ≈ 0.045. Paint 39 would show 0.92^38 ≈ 0.042, below that step.
TEST_F (MeterTest, AFullScalePeakFallsAwayOverThirtyEightPaints)
{
    engine().outputPeaks[0] = 1.0;

    const auto first = paint();
    EXPECT_EQ (first.topRow, 0);
    EXPECT_TRUE (first.red) << "a peak of 0 dB shows the clip strip";

    auto previousTop = first.topRow;
    for (int i = 2; i <= 38; ++i)
    {
        SCOPED_TRACE (i);
        const auto painted = paint();
        // The top row may only move down between paints, because the held level only falls without
        // a fresh higher peak.
        ASSERT_GE (painted.topRow, previousTop);
        EXPECT_FALSE (painted.red);
        previousTop = painted.topRow;
    }

    EXPECT_GT (previousTop, meterHeight - 20);
    EXPECT_EQ (paint().topRow, -1) << "gone after 38 paints";
    EXPECT_EQ (paint().topRow, -1);
}

TEST_F (MeterTest, HeldLevelsDrawFromTheirQuantisedRow)
{
    struct Case
    {
        double level;
        int topRow;
    };

    // The expected rows fit top = 176 - 8 * floor(level * 22). For example, 0.51 gives 11 steps
    // and row 88, 0.3 gives 6 steps and row 128, and 0.999 still gives only 21 steps and row 8. A
    // level under 1/22 gives no step and draws nothing.
    const Case cases[] = { { 0.51, 88 }, { 0.3, 128 }, { 21.0 / 22.0 + 0.001, 8 }, { 0.999, 8 },
                           { 1.0 / 22.0 + 0.001, 168 }, { 1.0 / 22.0 - 0.001, -1 } };

    for (const auto& c : cases)
    {
        for (int channel : { 0, 1 })
        {
            SCOPED_TRACE (testing::Message() << "level " << c.level << ", channel " << channel);
            useChannel (channel);
            const auto peak = peakForLevel (c.level);
            // A distinct value on the other channel shows that painting reads and reduces only the
            // meter's own channel.
            const auto otherPeak = 0.25;
            engine().outputPeaks[channel] = peak;
            engine().outputPeaks[1 - channel] = otherPeak;

            const auto painted = paint();
            EXPECT_EQ (painted.topRow, c.topRow);
            EXPECT_FALSE (painted.red);

            EXPECT_DOUBLE_EQ (engine().outputPeaks[channel].load(), peak / 3.0) << "a third stays in the engine";
            EXPECT_EQ (engine().outputPeaks[1 - channel].load(), otherPeak) << "the other channel is untouched";
        }
    }
}

TEST_F (MeterTest, AHigherPeakRaisesTheHeldLevelAtOnceAndALowerOneDoesNot)
{
    engine().outputPeaks[0] = peakForLevel (0.3);
    // Because a fresh meter was built by the fixture, this first reading alone sets the held
    // level.
    EXPECT_EQ (paint().topRow, 128);

    engine().outputPeaks[0] = peakForLevel (0.51);
    EXPECT_EQ (paint().topRow, 88);

    // 0.51 x 0.92 = 0.469 holds over a fresh reading of 0.3: 10/22 of the strip.
    engine().outputPeaks[0] = peakForLevel (0.3);
    EXPECT_EQ (paint().topRow, 96);
}

// Clip flags are consumed in timerCallback, not in paint, so the flag is cleared before any
// drawing happens.
TEST_F (MeterTest, AReportedClipShowsTheRedStripForFivePaints)
{
    engine().clipFlags[0] = true;
    engine().clipFlags[1] = true;

    meter->timerCallback();
    EXPECT_FALSE (engine().clipFlags[0].load()) << "the meter clears its channel's flag";
    EXPECT_TRUE (engine().clipFlags[1].load()) << "and only its own";

    // From the held 1.5, the fifth paint still shows 1.5 * 0.92^4 ≈ 1.07, at or above full scale,
    // so it is drawn red from row 0.
    for (int i = 1; i <= 5; ++i)
    {
        SCOPED_TRACE (i);
        const auto painted = paint();
        EXPECT_EQ (painted.topRow, 0);
        EXPECT_TRUE (painted.red);
    }

    // 1.5 x 0.92^5 = 0.99: just below full scale.
    const auto sixth = paint();
    EXPECT_EQ (sixth.topRow, 8);
    EXPECT_FALSE (sixth.red);

    // Without a new clip the timer leaves the level falling.
    meter->timerCallback();
    EXPECT_FALSE (paint().red);
}

TEST_F (MeterTest, PeaksWithoutALevelAddNothing)
{
    const double infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        double peak;
        double leftBehind;
    };

    // A corrupt reading is dropped from the engine rather than kept for ever.
    const Case cases[] = { { 0.0, 0.0 }, { -0.5, -0.5 / 3.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 },
                           { infinity, 0.0 }, { -infinity, 0.0 } };

    // Finite non-positive readings are cut to a third like any other reading, while NaN and the
    // infinities are zeroed. None of them draws anything.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        useChannel (0);
        engine().outputPeaks[0] = c.peak;
        EXPECT_EQ (paint().topRow, -1);
        EXPECT_DOUBLE_EQ (engine().outputPeaks[0].load(), c.leftBehind);

        // The held level is untouched: a real peak afterwards reads as on a fresh meter.
        engine().outputPeaks[0] = peakForLevel (0.51);
        // Row 88 matches the result for 0.51 in the held-levels test, so the invalid reading
        // raised no held level.
        EXPECT_EQ (paint().topRow, 88);
    }
}

// The audio thread runs processBlock while this thread calls timerCallback and paint 200 times. It
// only requires that at least one paint drew something.
TEST_F (MeterTest, ReadsPeaksWhileTheAudioThreadRaisesThem)
{
    // The channel layout and preparation must be in place before the audio thread calls
    // processBlock.
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int block = 0;

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.05f * static_cast<float> (block * 256 + i)));

            processor.processBlock (buffer, midi);
            ++block;
        }
    });

    int lowestTop = meterHeight;
    for (int i = 0; i < 200; ++i)
    {
        meter->timerCallback();
        const auto painted = paint();
        if (painted.topRow >= 0)
            lowestTop = std::min (lowestTop, painted.topRow);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The loop must stop and the thread must be joined before the fixture's processor is
    // destroyed.
    running = false;
    audio.join();

    EXPECT_LT (lowestTop, meterHeight) << "the meter never showed the audio";
}
} // namespace
