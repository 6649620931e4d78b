/*
 * Checks the values the editor's display is driven with, and the clock that times its animation.
 * computeValues is run on a hand-built parameter tree, on the real processor after single
 * parameters are set, and on a tree with none of the parameters, which must give fixed fallbacks.
 * advanceAnimationTime is fed pairs of tick counts, including a wrapped counter and paused
 * stretches, and must add the gap capped at 50 ms, add nothing while paused, and always move the
 * last render time on.
 */
#include "editor/DisplayUniforms.h"
#include "editor/MainPanel.h"
#include "processor/AurelithAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The ASSERTs here end only this helper on failure, not the calling test.
void setRawValue (AurelithAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    // The tolerance grows with the value: 1e-3 for values up to 1, and 23 for 23000.
    ASSERT_NEAR (processor.parameters.getRawParameterValue (id)->load(), value, 1e-3f * std::max (1.0f, value)) << id;
}

TEST (DisplayValues, DefaultsGiveThePictureOfTheDefaultSettings)
{
    struct Default
    {
        const char* id;
        float minimum, maximum, value;
    };

    // A tree with plain linear ranges, built here so the expected pictures do not depend on the
    // processor's own layout.
    const Default defaults[] = { { "parDecay", 0.1f, 120.0f, 4.0f },       { "parLowCut", 0.0f, 23000.0f, 0.0f },
                                 { "parHighCut", 0.0f, 23000.0f, 20000.0f }, { "parSpread", 0.0f, 1.0f, 0.5f },
                                 { "parLowDamp", 0.0f, 1.0f, 0.5f },         { "parHighDamp", 0.0f, 1.0f, 0.5f },
                                 { "parAurDelay", 0.0f, 1000.0f, 0.5f } };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& d : defaults)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { d.id, 1 }, d.id,
                                                                 juce::NormalisableRange<float> (d.minimum, d.maximum), d.value));

    // A graph is used just as a concrete processor for the tree to attach to.
    juce::AudioProcessorGraph processor;
    juce::AudioProcessorValueTreeState parameters (processor, nullptr, "state", std::move (layout));

    // The second argument comes back unchanged as the ticker.
    const auto values = DisplayUniforms::computeValues (parameters, 1.25);
    EXPECT_FLOAT_EQ (values.ticker, 1.25f);
    EXPECT_NEAR (values.decaySpread[0], 0.3848f, 1e-4f);
    EXPECT_FLOAT_EQ (values.decaySpread[1], 0.5f);
    EXPECT_FLOAT_EQ (values.filters[0], 0.0f);
    // A high cut of 20000 on this scale gives 20000 / 23000 ≈ 0.86957, matching the 1000 / 23000
    // case below.
    EXPECT_NEAR (values.filters[1], 0.86957f, 1e-5f);
    EXPECT_FLOAT_EQ (values.dampingLH[0], 0.5f);
    EXPECT_FLOAT_EQ (values.dampingLH[1], 0.5f);
    EXPECT_NEAR (values.delay, 0.01118f, 1e-5f);
}

TEST (DisplayValues, EachParameterMovesItsUniform)
{
    using V = DisplayUniforms::Values;

    struct Case
    {
        const char* id;
        float raw;
        float (*uniform) (const V&);
        float expected;
    };

    // These lambdas capture nothing, so they convert to the function pointers that Case holds.
    const auto decay = [] (const V& v) { return v.decaySpread[0]; };
    const auto spread = [] (const V& v) { return v.decaySpread[1]; };
    const auto lowCut = [] (const V& v) { return v.filters[0]; };
    const auto highCut = [] (const V& v) { return v.filters[1]; };
    const auto lowDamp = [] (const V& v) { return v.dampingLH[0]; };
    const auto highDamp = [] (const V& v) { return v.dampingLH[1]; };
    const auto delay = [] (const V& v) { return v.delay; };

    // All cases share one processor and set parameters in turn; each reads only the uniform its
    // own parameter drives.
    const Case cases[] = {
        { "parDecay", 120.0f, decay, 1.5f },
        { "parDecay", 0.1f, decay, 0.08799f },
        { "parAurDelay", 1000.0f, delay, 0.5f },
        { "parAurDelay", 0.0f, delay, 0.0f },
        { "parHighCut", 23000.0f, highCut, 1.0f },
        { "parHighCut", 1000.0f, highCut, 1000.0f / 23000.0f },
        { "parLowCut", 23000.0f, lowCut, 1.0f },
        { "parSpread", 1.0f, spread, 1.0f },
        { "parLowDamp", 0.25f, lowDamp, 0.25f },
        { "parHighDamp", 1.0f, highDamp, 1.0f },
    };

    AurelithAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " = " << c.raw);
        setRawValue (processor, c.id, c.raw);
        const auto values = DisplayUniforms::computeValues (processor.parameters, 0.0);
        EXPECT_NEAR (c.uniform (values), c.expected, 2e-5f);
    }
}

TEST (DisplayValues, ATreeWithoutTheParametersGivesTheFallbacks)
{
    juce::AudioProcessorGraph processorWithoutParameters;
    juce::AudioProcessorValueTreeState emptyTree (processorWithoutParameters, nullptr);

    const auto values = DisplayUniforms::computeValues (emptyTree, 3.0);
    EXPECT_FLOAT_EQ (values.ticker, 3.0f);
    EXPECT_FLOAT_EQ (values.decaySpread[0], 0.5f);
    EXPECT_FLOAT_EQ (values.decaySpread[1], 0.5f);
    EXPECT_FLOAT_EQ (values.filters[0], 0.0f);
    EXPECT_FLOAT_EQ (values.filters[1], 0.2f);
    EXPECT_FLOAT_EQ (values.dampingLH[0], 0.0f);
    EXPECT_FLOAT_EQ (values.dampingLH[1], 0.0f);
    EXPECT_FLOAT_EQ (values.delay, 0.0f);
}

// The last case crosses the 32-bit wrap. From max - 9 to 10 is 9 + 1 + 10 = 20 ticks, so the
// expected step is 0.02.
TEST (DisplayClock, StepsAreTheTimeBetweenFramesUpToFiftyMilliseconds)
{
    struct Case
    {
        const char* what;
        juce::uint32 last, now;
        bool animating;
        double step;
    };

    const Case cases[] = {
        { "20 ms gap", 1000, 1020, true, 0.02 },
        { "50 ms gap", 1000, 1050, true, 0.05 },
        { "long gap", 1000, 61000, true, 0.05 },
        { "no gap", 1000, 1000, true, 0.0 },
        { "paused", 1000, 1020, false, 0.0 },
        { "paused for long", 1000, 500000, false, 0.0 },
        { "counter wraps", std::numeric_limits<juce::uint32>::max() - 9, 10, true, 0.02 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto lastRenderTime = c.last;
        // lastRenderTime is updated through the reference, which the second check relies on.
        const auto time = MainPanel::advanceAnimationTime (7.5, lastRenderTime, c.now, c.animating);
        EXPECT_NEAR (time - 7.5, c.step, 1e-6);
        EXPECT_EQ (lastRenderTime, c.now) << "every frame moves the last render time on";
    }
}

TEST (DisplayClock, ThePauseIsNotMadeUpWhenAnimationResumes)
{
    juce::uint32 lastRenderTime = 0;
    auto time = 0.0;

    // A hundred paused frames, 20 ms apart, span 2000 ms without advancing the time.
    for (juce::uint32 now = 20; now <= 2000; now += 20)
        time = MainPanel::advanceAnimationTime (time, lastRenderTime, now, false);

    EXPECT_EQ (time, 0.0);
    // Because paused frames kept moving the last render time, resuming adds only the last 20 ms
    // gap, not the 2 s pause.
    time = MainPanel::advanceAnimationTime (time, lastRenderTime, 2020, true);
    EXPECT_NEAR (time, 0.02, 1e-6);
}
} // namespace
