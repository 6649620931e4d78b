/*
 * Exercises the processor's audio callbacks through the shared ProcessorTest fixture. It checks
 * the reported identity and properties, that MIDI is ignored, which bus layouts are accepted, and
 * mono and mismatched channel counts. It also checks that each bypass leaves audio untouched and
 * empties the engine, and that beat sync follows valid host tempos. Output must not depend on
 * block splitting, and no subnormal sample may appear even with flush-to-zero and
 * denormals-are-zero cleared. Helpers such as drumSignal, renderInBlocks, setNormalised and
 * FakePlayHead come from the support header.
 */
#include "ProcessorTestSupport.h"

#include <xmmintrin.h>

#include <vector>

using AudioCallbacks = ProcessorTest;

namespace
{
// Uniform values in [-0.5, 0.5) from a seeded Random, so the same seed always yields the same
// buffer.
juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    return buffer;
}

// Compares bytes with memcmp, so even 0.0f and -0.0f count as different, and any difference in
// channel or sample count returns false.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}

/** Accepts every layout, so that a host's mismatched channel counts can be simulated. */
class AnyLayoutProcessor : public AurelithAudioProcessor
{
public:
    // Overriding the layout check lets setPlayConfigDetails install channel counts the real
    // processor refuses.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

TEST_F (AudioCallbacks, IdentityTailLatencyAndMidi)
{
    AurelithAudioProcessor p;
    // JUCE starts at 0 as well: only a latency left over from before shows that preparing reports 0.
    p.setLatencySamples (512);
    p.prepareToPlay (48000.0, 256);

    EXPECT_EQ (p.getName(), "Aurelith 4");
    EXPECT_EQ (p.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    // The plug-in entry point must return this processor type; the unique_ptr deletes it.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    EXPECT_NE (dynamic_cast<AurelithAudioProcessor*> (created.get()), nullptr);
}

TEST_F (AudioCallbacks, MidiIsAcceptedAndIgnored)
{
    AurelithAudioProcessor withMidi, without;
    withMidi.prepareToPlay (44100.0, 512);
    without.prepareToPlay (44100.0, 512);

    // Both buffers come from seed 1, so they start identical and any difference could only come
    // from the MIDI.
    auto a = noise (2, 512, 1), b = noise (2, 512, 1);
    juce::MidiBuffer notes, empty;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 20);
    const auto notesBefore = notes.getNumEvents();

    withMidi.processBlock (a, notes);
    without.processBlock (b, empty);

    EXPECT_TRUE (identical (a, b));
    // The MIDI buffer is left as it was, with neither events consumed nor events added.
    EXPECT_EQ (notes.getNumEvents(), notesBefore);
}

TEST_F (AudioCallbacks, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    AurelithAudioProcessor p;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " to " << c.out.getDescription();
    }

    // A layout with no buses at all is rejected.
    EXPECT_FALSE (p.checkBusesLayoutSupported ({}));
}

TEST_F (AudioCallbacks, MonoBusFeedsChannelZeroToBothLanes)
{
    AurelithAudioProcessor p;
    p.setPlayConfigDetails (1, 1, 44100.0, 512);
    ASSERT_EQ (p.getTotalNumInputChannels(), 1);
    p.prepareToPlay (44100.0, 512);

    // One second of mono drum signal; the RMS check below covers its second half, samples 22050 to
    // 44099.
    auto buffer = drumSignal (1, 44100, 44100.0, 0.5f);
    renderInBlocks (p, buffer, 512);

    EXPECT_TRUE (allFinite (buffer));
    EXPECT_GT (buffer.getRMSLevel (0, 22050, 22050), 1.0e-4f);
}

TEST_F (AudioCallbacks, MismatchedChannelCountsGiveSilenceInBothPaths)
{
    // Both 2 in to 1 out and 1 in to 2 out; the buffer has two channels in either case.
    for (const auto& [ins, outs] : { std::pair { 2, 1 }, std::pair { 1, 2 } })
    {
        AnyLayoutProcessor p;
        p.setPlayConfigDetails (ins, outs, 44100.0, 256);
        ASSERT_EQ (p.getTotalNumInputChannels(), ins);
        ASSERT_EQ (p.getTotalNumOutputChannels(), outs);
        p.prepareToPlay (44100.0, 256);

        juce::MidiBuffer midi;
        auto processed = noise (2, 256, 5);
        p.processBlock (processed, midi);
        // Magnitude exactly 0: every sample of both channels is silent.
        EXPECT_EQ (processed.getMagnitude (0, 256), 0.0f);

        auto bypassed = noise (2, 256, 6);
        p.processBlockBypassed (bypassed, midi);
        EXPECT_EQ (bypassed.getMagnitude (0, 256), 0.0f);
    }
}

// Each stretch of bypass passes audio unchanged and empties the engine, not only the first:
// play, bypass, play, bypass, and what sounds after each bypass must start from silence.
TEST_F (AudioCallbacks, EveryBypassPassesAudioAndEmptiesTheEngine)
{
    // Each call uses a fresh processor and records, after each round, the peak of a silent block
    // processed through it.
    auto playBypassListen = [] (int rounds, bool bypassInBetween)
    {
        AurelithAudioProcessor p;
        p.prepareToPlay (44100.0, 512);
        juce::MidiBuffer midi;
        std::vector<float> heardAfter;

        for (int round = 0; round < rounds; ++round)
        {
            auto loud = drumSignal (2, 44100, 44100.0, 0.5f);
            renderInBlocks (p, loud, 512);

            if (bypassInBetween)
            {
                for (int i = 0; i < 3; ++i)
                {
                    auto block = noise (2, 512, i);
                    const auto original = block;
                    p.processBlockBypassed (block, midi);
                    // Bypass must leave each block bit for bit as it came in.
                    EXPECT_TRUE (identical (block, original)) << "round " << round;
                }
            }

            juce::AudioBuffer<float> silence (2, 512);
            silence.clear();
            p.processBlock (silence, midi);
            heardAfter.push_back (silence.getMagnitude (0, 512));
        }

        return heardAfter;
    };

    // Without bypass, the tail of the drum signal still sounds in the silent block after every
    // round.
    for (const auto heard : playBypassListen (2, false))
        EXPECT_GT (heard, 1.0e-4f);

    // With bypass, the silent block after each round comes out exactly 0.0, so every bypass
    // emptied the engine.
    EXPECT_EQ (playBypassListen (2, true), std::vector<float> (2, 0.0f));
}

//==============================================================================
struct TempoCase
{
    // Whether parBeats is on, switching the echo length from milliseconds to beats.
    bool beatSync;
    std::vector<std::optional<double>> tempos;   // one block each; nullopt: no play head
    // The lastHostBpm expected after each block.
    std::vector<double> expectedBpm;
    // The echo's index expected after each block.
    std::vector<int> expectedEchoIndex;          // -1: don't check
};

class TempoHandling : public ProcessorTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P (TempoHandling, BeatSyncFollowsTheHostTempoWhenItChanges)
{
    const auto& c = GetParam();
    constexpr int blockSize = 64;
    AurelithAudioProcessor p;
    setNormalised (p, "parEchoDelayBPM", 0.5f);   // one beat
    setNormalised (p, "parBeats", c.beatSync ? 1.0f : 0.0f);
    p.prepareToPlay (44100.0, blockSize);
    // The echo length with no tempo applied, expected throughout when beat sync is off.
    const auto msLength = p.reverbEngine->getEcho().length;

    FakePlayHead playHead;
    juce::MidiBuffer midi;

    for (size_t i = 0; i < c.tempos.size(); ++i)
    {
        SCOPED_TRACE (i);
        playHead.bpm = c.tempos[i];
        // A nullopt tempo means the block runs with no play head at all.
        p.setPlayHead (c.tempos[i].has_value() ? &playHead : nullptr);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        p.processBlock (buffer, midi);

        const auto bpm = p.lastHostBpm.load();
        EXPECT_EQ (bpm, c.expectedBpm[i]);

        const auto& echo = p.reverbEngine->getEcho();
        // When synced, one beat in samples: 60 * 44100 / 90 = 29400 at 90 bpm and 26460 at 100
        // bpm.
        EXPECT_EQ (echo.length, c.beatSync ? static_cast<int32_t> (60.0 * 44100.0 / bpm) : msLength);

        // A re-applied length restarts the echo, so the index tells whether this block re-applied it.
        if (c.expectedEchoIndex[i] >= 0)
        {
            // The index grows by the block size of 64 while the length stands. In the first case
            // the tempo change to 100 restarts it, so it reads 64 again. NaN, 0, -20 and infinity
            // keep 90 and never restart it, giving 64 through 320.
            EXPECT_EQ (echo.index, c.expectedEchoIndex[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, TempoHandling, ::testing::Values (
    TempoCase { true, { 90.0, 90.0, 100.0, 100.0 }, { 90.0, 90.0, 100.0, 100.0 }, { 64, 128, 64, 128 } },
    TempoCase { true, { std::nullopt, std::nullopt }, { 120.0, 120.0 }, { 64, 128 } },
    TempoCase { true, { 90.0, std::numeric_limits<double>::quiet_NaN(), 0.0, -20.0, std::numeric_limits<double>::infinity() },
                { 90.0, 90.0, 90.0, 90.0, 90.0 }, { 64, 128, 192, 256, 320 } },
    TempoCase { false, { 90.0, 100.0, std::nullopt }, { 1.0, 1.0, 1.0 }, { -1, -1, -1 } }));

//==============================================================================
TEST_F (AudioCallbacks, OutputDoesNotDependOnHowTheHostSplitsBlocks)
{
    constexpr int total = 4096;
    const auto input = drumSignal (2, total, 44100.0, 0.5f);

    auto render = [&] (const std::vector<int>& sizes)
    {
        AurelithAudioProcessor p;
        p.setCurrentProgram (8);
        p.prepareToPlay (44100.0, total);
        auto buffer = input;
        juce::MidiBuffer midi;
        int start = 0;

        for (size_t i = 0; start < total; ++i)
        {
            // Sizes repeat cyclically, and the last block is cut to what remains of the 4096
            // samples.
            const auto length = std::min (sizes[i % sizes.size()], total - start);
            // The block aliases the buffer's channels at offset start, so processing writes in
            // place into the one long buffer.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            p.processBlock (block, midi);
            start += length;
        }

        return buffer;
    };

    const auto whole = render ({ total });
    juce::Random random (17);
    std::vector<int> randomSizes;
    // nextInt (700) gives 0 to 699, so block sizes run from 1 to 700.
    for (int i = 0; i < 64; ++i)
        randomSizes.push_back (1 + random.nextInt (700));

    for (const auto& sizes : { std::vector<int> { 1, 2, 3, 5, 7, 11, 13, 127, 509 }, std::vector<int> { 997 }, randomSizes })
        EXPECT_TRUE (identical (render (sizes), whole));
}

//==============================================================================
struct DenormalCase
{
    const char* name;
    float decay;      // normalised
    float feedback;   // normalised
};

class Denormals : public ProcessorTest, public ::testing::WithParamInterface<DenormalCase> {};

TEST_P (Denormals, TailNeverHoldsSubnormalSamplesEvenWhenTheHostClearsFlushToZero)
{
    const auto& c = GetParam();
    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;
    AurelithAudioProcessor p;
    setNormalised (p, "parDecay", c.decay);
    setNormalised (p, "parEchoFeedback", c.feedback);
    setNormalised (p, "parEchoGain", 1.0f);
    p.prepareToPlay (sampleRate, blockSize);

    // Saves the thread's MXCSR so the floating-point mode can be restored after the loop.
    const auto savedCsr = _mm_getcsr();
    juce::MidiBuffer midi;
    auto subnormals = 0;
    // 61 seconds of blocks: 44100 * 61 / 512 = 5254 blocks after integer division.
    const auto numBlocks = static_cast<int> (sampleRate * 61.0) / blockSize;

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();

        // Only the first 86 blocks, about one second, carry a ±0.9 square wave that flips every 32
        // samples; everything after is the decaying tail.
        if (b < static_cast<int> (sampleRate) / blockSize)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, (i / 32) % 2 == 0 ? 0.9f : -0.9f);

        // Mask 0x8040 clears the FTZ (0x8000) and DAZ (0x0040) bits before every block, so each
        // call starts with subnormals enabled.
        _mm_setcsr (_mm_getcsr() & ~0x8040u);
        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                subnormals += std::fpclassify (block.getSample (ch, i)) == FP_SUBNORMAL ? 1 : 0;
    }

    // Restored before the assertion so the thread's floating-point mode is back even when the
    // check fails.
    _mm_setcsr (savedCsr);
    EXPECT_EQ (subnormals, 0);
}

// The name generator turns each case's name field into the test's suffix.
INSTANTIATE_TEST_SUITE_P (Cases, Denormals, ::testing::Values (
    DenormalCase { "longestDecayAndFeedback", 1.0f, 1.0f },
    DenormalCase { "shortestDecayNoFeedback", 0.0f, 0.0f }),
    [] (const ::testing::TestParamInfo<DenormalCase>& caseInfo) { return std::string (caseInfo.param.name); });
