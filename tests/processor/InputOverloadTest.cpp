#include "ProcessorTestSupport.h"

#include <cfloat>
#include <limits>

using InputOverload = ProcessorTest;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** Half a second of the bad input, then a second and a half of an ordinary 1 kHz sine. */
juce::AudioBuffer<float> burstThenSine (int numChannels, float badLevel, bool steady)
{
    const auto burst = static_cast<int> (rate / 2);
    juce::AudioBuffer<float> buffer (numChannels, static_cast<int> (rate * 2));

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
            buffer.setSample (c, i, i >= burst ? 0.5f * s : steady ? badLevel : badLevel * s);
        }
    }

    return buffer;
}

/** The longest decay and the most echo feedback, with the dry path off: the output is the reverb. */
void pushToTheLimits (AurelithAudioProcessor& p)
{
    setNormalised (p, "parDecay", 1.0f);
    setNormalised (p, "parEchoFeedback", 1.0f);
    setNormalised (p, "parEchoGain", 1.0f);
    setNormalised (p, "parWet", 1.0f);
    setNormalised (p, "parDryToggle", 0.0f);
}
} // namespace

TEST_F (InputOverload, ReverbRecoversFromOverflowingAndNonFiniteInput)
{
    struct Case { const char* name; float level; bool steady; int channels; };
    const Case cases[] = {
        { "1e38 sine",       1.0e38f,                                 false, 2 },
        { "1e38 sine, mono", 1.0e38f,                                 false, 1 },
        { "FLT_MAX",         FLT_MAX,                                 true,  2 },
        { "-FLT_MAX",        -FLT_MAX,                                true,  2 },
        { "infinity",        std::numeric_limits<float>::infinity(),  true,  2 },
        { "NaN",             std::numeric_limits<float>::quiet_NaN(), true,  2 },
    };

    for (const auto& c : cases)
    {
        AurelithAudioProcessor p;
        p.setPlayConfigDetails (c.channels, c.channels, rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        pushToTheLimits (p);

        auto buffer = burstThenSine (c.channels, c.level, c.steady);
        renderInBlocks (p, buffer, blockSize);

        // The block that holds the end of the burst may carry it; every later one must not.
        const auto firstClean = (static_cast<int> (rate / 2) / blockSize + 1) * blockSize;
        const juce::AudioBuffer<float> after (buffer.getArrayOfWritePointers(), c.channels, firstClean,
                                              buffer.getNumSamples() - firstClean);
        EXPECT_TRUE (allFinite (after)) << c.name;

        // The ordinary sine after the burst reverberates.
        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_GT (buffer.getRMSLevel (channel, static_cast<int> (rate), static_cast<int> (rate)), 0.01f) << c.name;
    }
}
