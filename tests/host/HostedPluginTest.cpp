/*
 * Loads the built plug-in through JUCE's hosting in both VST3 and VST 2.4 form and checks it the
 * way a host would use it. Each FormatCase row names a format, its binary and the identity the
 * format should publish, and drives a GoogleTest parameterised fixture. PluginHost creates
 * instances, renders blocks, pumps the message thread and reads the plug-in's saved state as XML.
 * The tests cover identity, parameter and program lists, program changes, out-of-range host
 * values, automation, threading, state restore, bypass and channel layouts. HostedVst3Test runs
 * only the VST3 row.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

namespace Vst2
{
// Wrapping the SDK header in namespace Vst2 keeps its declarations apart from JUCE's, under one
// prefix. negotiateLayout uses its speaker arrangement type and opcode.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace juce
{
// Declared in namespace juce so that argument-dependent lookup finds it. GoogleTest failure
// messages then show a juce::String as quoted text.
inline void PrintTo (const String& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
} // namespace juce

namespace
{
enum class Format
{
    vst3,
    vst2
};

// One row per plug-in format. formatName and path go to PluginHost's create and describe; the
// other fields are what that format must report.
struct FormatCase
{
    Format format;
    const char* formatName;
    const char* path;
    const char* version; // VST 2.4 hosts read the version number in four parts
    const char* category;
    int uniqueId; // checked when not 0
    // Names that the format's client appends after the plug-in's own parameters, in that order.
    std::vector<const char*> clientParameters;
};

// Makes GoogleTest print a row by its format name.
void PrintTo (const FormatCase& formatCase, std::ostream* os)
{
    *os << formatCase.formatName;
}

// The VST3 row leaves uniqueId at 0, so PublishesItsIdentity skips that check for it.
const FormatCase formatCases[] {
    { Format::vst3, "VST3", AURELITH_VST3_PATH, "4.1.0", "Reverb", 0, { "Bypass", "Program" } },
    { Format::vst2, "VST", AURELITH_VST2_PATH, "4.1.0.0", "Effect", 0x4175526c /* AuRl */, {} },
};

// Own parameters in host index order. "Echo delay" appears twice, so lists are compared position
// by position. The size of this list is also the number of own parameters that the saved-state
// test walks.
const juce::StringArray parameterNames {
    "High Cut", "Decay", "Echo delay", "Echo delay", "Echo feedback", "Echo Bounce", "Mono toggle",
    "L&R Cross Over", "Echo gain", "Low cut", "Spread", "Pitch", "Input Delay", "Low Freq Cut",
    "High Freq Cut", "Dry mix", "Wet mix", "Using Dry", "BPM delay", "Animate Display", "Reverb category"
};

// 64 names in factory order, indexed by program number: 0 is Church Ambience, 28 Piano Classic, 56
// Sci-fi Space.
const juce::StringArray programNames {
    "Church Ambience", "Concert Bright", "Concert Hall", "Domed Room", "Empty Apartment", "Guitar Room",
    "Hall - Bright", "Hall - Damped", "Hall - Echo", "Huge Cathedral", "Museum Tour", "Office", "Room",
    "Room - Bright", "Room - damped", "Room - small", "Shiny corridor", "Tiled Bathroom", "Venue",
    "Echo Harp", "Glass Forest", "Indoor Pool Area", "Lifting Air", "Lush Choir Pad", "Massive cave",
    "Metal room", "Multi-story Carpark", "Near Wall Reflection", "Piano Classic", "Somewhere voice",
    "Sports Field", "Staccato Chords", "Stairwell", "Super Narrow", "Tunnels", "Vocal Floater",
    "Vocal Mono Drift", "Wool Caverns", "Aurelith Full", "Bass Flypass", "Drone Maker", "Gated",
    "Gated Kick", "Gated Spin-out", "Gated Trip", "Haunted Hallways", "Horror load", "Kick Delay",
    "Late Mid", "Metal Clang Repeater", "Metal Robot Vox", "Pipe Walker", "Quillow", "Reveal",
    "Reveal Echoes", "Rolling Sea", "Sci-fi Space", "Shutters", "Sizzle Electric", "Sizzle Splash",
    "Slap back", "Spooky Cut-off", "Start your Engines", "Tiny in a Box"
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** A burst of reproducible noise, different on each channel, followed by silence. */
juce::AudioBuffer<float> makeBurst (int numChannels, int numSamples, int burstLength = 4800)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    // A fixed seed makes every call produce the same samples, so renders of separate calls can be
    // compared bit for bit.
    juce::Random random (1234);

    // One generator runs across all channels, so each channel gets different noise. jmin keeps the
    // burst inside the buffer, and a burstLength of 0 leaves the buffer all silence.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < juce::jmin (burstLength, numSamples); ++i)
            buffer.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}

/** Index of the first sample (over all channels) at or after from where a and b differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    // Buffers of different shape count as differing at sample 0. That fails both EXPECT_EQ (…, -1)
    // and EXPECT_GE (changedAt, …) in the callers.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;

    // Time is the outer loop and channels the inner, so the result is the earliest sample index at
    // which any channel differs.
    for (int i = from; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return i;

    return -1;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    float peak = 0.0f;

    // getMagnitude gives each channel's largest absolute sample in the range; the peak is the
    // largest over all channels.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        peak = juce::jmax (peak, buffer.getMagnitude (channel, start, length));

    return peak;
}

// Each test gets its own PluginHost. bypassed carries the VST 2.4 bypass state into every later
// render.
class HostedPluginTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> createPlugin()
    {
        juce::String error;
        auto plugin = host.create (GetParam().formatName, GetParam().path, sampleRate, blockSize, error);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT needs a void function. Callers
        // must check for nullptr themselves.
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    /** A host value change, then the plug-in's idle time to hear about it. */
    void setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float normalisedValue)
    {
        auto* parameter = PluginHost::findParameter (plugin, name);
        // In a void helper, a failed ASSERT returns only from the helper, and the test goes on.
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalisedValue);
        // Pumping lets the plug-in's message-thread handling of the change run before the next
        // block is rendered.
        PluginHost::pumpMessages();
    }

    /** VST3 through the bypass parameter that its client adds; VST 2.4 through the host's
        bypassed path, which JUCE turns into the plug-in's own bypass switch. */
    void setBypass (juce::AudioPluginInstance& plugin, bool shouldBypass)
    {
        if (GetParam().format == Format::vst3)
        {
            auto* bypass = plugin.getBypassParameter();
            ASSERT_NE (bypass, nullptr);
            bypass->setValueNotifyingHost (shouldBypass ? 1.0f : 0.0f);
        }
        else
        {
            // Stored rather than sent: render passes it on each call, so it takes effect from the
            // next render.
            bypassed = shouldBypass;
        }
    }

    /** Asks the plug-in for a layout as its format does: a VST3 host through the bus
        arrangements, a VST 2.4 host through the speaker arrangements, whose answer JUCE's host
        otherwise ignores. The host then takes the layout if the plug-in accepted it. */
    bool negotiateLayout (juce::AudioPluginInstance& plugin, const juce::AudioProcessor::BusesLayout& layout)
    {
        // The layout is changed while the plug-in is released. Callers must call prepareToPlay
        // again before rendering.
        plugin.releaseResources();

        if (GetParam().format == Format::vst3)
            return plugin.setBusesLayout (layout);

        Vst2::VstSpeakerArrangement arrangements[2] {};
        const juce::AudioChannelSet sets[] { layout.getMainInputChannelSet(), layout.getMainOutputChannelSet() };

        for (int i = 0; i < 2; ++i)
        {
            arrangements[i].numChannels = sets[i].size();
            // Only mono maps to the mono arrangement; every other set is sent as stereo.
            arrangements[i].type = sets[i] == juce::AudioChannelSet::mono() ? Vst2::kSpeakerArrMono : Vst2::kSpeakerArrStereo;
        }

        // The input arrangement travels in the value argument and the output arrangement in the
        // pointer argument. The plug-in returns 1 to accept.
        const auto accepted = juce::VSTPluginFormat::dispatcher (&plugin, Vst2::effSetSpeakerArrangement, 0,
                                                                 (juce::pointer_sized_int) &arrangements[0],
                                                                 &arrangements[1], 0.0f);
        // Short-circuit: when the plug-in refuses, the host's layout is left as it was.
        return accepted == 1 && plugin.setBusesLayout (layout);
    }

    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin,
                                     const juce::AudioBuffer<float>& input,
                                     const std::function<void (int)>& beforeBlock = {})
    {
        return PluginHost::render (plugin, input, blockSize, beforeBlock, bypassed);
    }

    PluginHost host;
    bool bypassed = false;
};

/** What only the VST3 client hands on from the host unchecked. */
class HostedVst3Test : public HostedPluginTest {};

// Instance names end in VST3 or VST2 instead of a parameter index.
std::string formatLabel (const ::testing::TestParamInfo<FormatCase>& info)
{
    return info.param.format == Format::vst3 ? "VST3" : "VST2";
}
} // namespace

TEST_P (HostedPluginTest, PublishesItsIdentity)
{
    const auto description = host.describe (GetParam().formatName, GetParam().path);

    EXPECT_EQ (description.name, "Aurelith 4");
    EXPECT_EQ (description.manufacturerName, "Corvanta");
    EXPECT_EQ (description.version, GetParam().version);
    // Checked as a substring, so the category may carry more than the expected word.
    EXPECT_TRUE (description.category.contains (GetParam().category)) << description.category;
    EXPECT_FALSE (description.isInstrument);

    if (GetParam().uniqueId != 0)
    {
        EXPECT_EQ (description.uniqueId, GetParam().uniqueId);
    }

    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Aurelith 4");
    // MIDI input is expected even though the plug-in is not an instrument.
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST_P (HostedPluginTest, ListsItsParametersInHostOrder)
{
    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);

    // Expected order: the plug-in's own parameters first, then the client's additions for this
    // format.
    std::vector<std::string> expected;
    for (auto& name : parameterNames)
        expected.push_back (name.toStdString());
    for (auto* name : GetParam().clientParameters)
        expected.push_back (name);

    std::vector<std::string> listed;
    for (auto* p : plugin->getParameters())
        listed.push_back (p->getName (256).toStdString());

    EXPECT_EQ (listed, expected);
}

TEST_P (HostedPluginTest, ListsTheFactoryPrograms)
{
    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);

    std::vector<std::string> expected, listed;
    for (auto& name : programNames)
        expected.push_back (name.toStdString());
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listed.push_back (plugin->getProgramName (i).toStdString());

    EXPECT_EQ (listed, expected);

    // A fresh instance starts on program 0.
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST_P (HostedPluginTest, SelectingAProgramAppliesItsValues)
{
    struct ProgramValues
    {
        int index;
        std::vector<std::pair<const char*, double>> values; // parameter ID, normalised value
    };

    // Sci-fi Space carries no parMono, parLRCross or parPitch: they keep Church Ambience's values.
    const ProgramValues programs[] {
        { 56, { { "parHighCut", 0.952260434627533 }, { "parDecay", 0.0 }, { "parSpread", 1.0 }, { "parWet", 0.68359375 },
                { "parBeats", 0.0 }, { "parCategory", 1.0 }, { "parMono", 0.0 }, { "parLRCross", 1.0 }, { "parPitch", 0.5 } } },
        { 28, { { "parHighCut", 0.4595248699188232 }, { "parDecay", 0.6094902753829956 }, { "parAurDelay", 0.07000000029802322 },
                { "parBeats", 1.0 }, { "parCategory", 0.5 } } },
        { 0, { { "parDecay", 0.3985527455806732 }, { "parLowCut", 0.4243893921375275 }, { "parWet", 0.4375000298023224 },
               { "parCategory", 0.0 } } },
    };

    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto input = makeBurst (2, 8 * blockSize);

    // All programs are applied in turn to one instance, so each starts from the previous program's
    // values. Rendering in between makes each change pass through processing before the state is
    // read.
    for (const auto& program : programs)
    {
        SCOPED_TRACE (programNames[program.index]);
        plugin->setCurrentProgram (program.index);
        PluginHost::pumpMessages();
        EXPECT_TRUE (PluginHost::allFinite (render (*plugin, input)));

        EXPECT_EQ (plugin->getCurrentProgram(), program.index);
        const auto state = PluginHost::getPluginState (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("currentProgram", -1), program.index);
        EXPECT_EQ (state->getStringAttribute ("programName"), programNames[program.index]);

        // Each listed attribute must match to within 1e-6.
        for (const auto& [id, value] : program.values)
            EXPECT_NEAR (state->getDoubleAttribute (id, -1.0), value, 1.0e-6) << id;
    }
}

// JUCE's VST3 client turns the program parameter's value into an index clamped only at the top:
// a value below 0 asks for a negative program, a NaN for the lowest int. Neither names a program,
// so the program in use, its values and the saved state must stay as they are.
TEST_P (HostedVst3Test, AProgramChangeToNoProgramKeepsTheCurrentOne)
{
    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->setCurrentProgram (28);
    PluginHost::pumpMessages();
    const auto input = makeBurst (2, 2 * blockSize);
    render (*plugin, input);
    const auto before = PluginHost::getPluginState (*plugin);
    ASSERT_NE (before, nullptr);
    ASSERT_EQ (before->getIntAttribute ("currentProgram", -1), 28);

    auto* program = PluginHost::findParameter (*plugin, "Program");
    ASSERT_NE (program, nullptr);

    // With 64 programs the Program parameter steps by 1/63. So -1/63 is one step below program 0,
    // -1 is far below it, and NaN is no number at all.
    for (const float value : { -1.0f / 63.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (value);
        program->setValueNotifyingHost (value);
        PluginHost::pumpMessages();
        render (*plugin, input);
        PluginHost::pumpMessages();

        const auto after = PluginHost::getPluginState (*plugin);
        ASSERT_NE (after, nullptr);
        // false makes the order of attributes count as well as their values.
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << after->toString().toStdString();
    }
}

// A host value that is no number, or lies outside 0 to 1, reaches each parameter through the
// format's own path (VST3: the controller and the process call's queue). The saved state must
// keep only normalised values: the value from before where it was NaN, else the clamped one.
TEST_P (HostedPluginTest, SavedStateKeepsEveryParameterNormalisedWhateverTheHostSends)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const float hostValues[] = { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, -1.0f, 2.0f, 1.0e30f };

    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto input = makeBurst (2, 2 * blockSize);
    const auto numOwnParameters = parameterNames.size();
    constexpr int firstParameterAttribute = 4;   // after the editor height, the program and its name

    // Only the plug-in's own parameters are set, which skips VST3's Bypass and Program. Rendering
    // and pumping on both sides let the value travel through the controller and the process call.
    auto setAll = [&] (float value)
    {
        for (int i = 0; i < numOwnParameters; ++i)
            plugin->getParameters()[i]->setValueNotifyingHost (value);

        PluginHost::pumpMessages();
        render (*plugin, input);
        PluginHost::pumpMessages();
    };

    for (const auto hostValue : hostValues)
    {
        SCOPED_TRACE (hostValue);
        // Every own parameter is reset to 0.25 before each host value, so "before" holds that
        // known state.
        setAll (0.25f);
        const auto before = PluginHost::getPluginState (*plugin);
        setAll (hostValue);
        const auto after = PluginHost::getPluginState (*plugin);
        ASSERT_NE (before, nullptr);
        ASSERT_NE (after, nullptr);
        // The state holds the editor height, program and program name, plus one attribute per own
        // parameter.
        ASSERT_EQ (after->getNumAttributes(), firstParameterAttribute + numOwnParameters);

        for (int i = firstParameterAttribute; i < after->getNumAttributes(); ++i)
        {
            const auto id = after->getAttributeName (i);
            const auto text = after->getAttributeValue (i);
            SCOPED_TRACE (id);
            // Digits and a dot only, which rules out signs, exponents and texts such as nan or
            // inf.
            ASSERT_TRUE (text.containsOnly ("0123456789.")) << text;

            // Negative values are expected to clamp to "0.0" and all others to "1.0". For example
            // -1.0 gives "0.0", while 2.0 and 1e30 give "1.0".
            const auto end = hostValue < 0.0f ? "0.0" : "1.0";

            if (std::isfinite (hostValue))
                EXPECT_EQ (text, end);
            else if (id == "parCategory")   // an integer parameter: any value lands on a step
                EXPECT_TRUE (text == "0.0" || text == "1.0") << text;
            else if (std::isinf (hostValue))   // JUCE's VST3 client clamps an infinity first
                EXPECT_TRUE (text == before->getStringAttribute (id) || text == end) << text;
            else
                EXPECT_EQ (text, before->getStringAttribute (id));
        }
    }
}

TEST_P (HostedPluginTest, AutomationBetweenBlocksChangesTheOutput)
{
    struct Automation
    {
        const char* parameter;
        float normalisedValue;
    };

    const Automation automations[] {
        { "Wet mix", 0.0f },
        { "Decay", 1.0f },
        { "Echo gain", 1.0f },
        { "High Cut", 0.05f },
    };

    // The change lands before block 12, so the output must match the reference for at least 12 ×
    // 256 = 3072 samples.
    constexpr int changeBlock = 12;
    const auto input = makeBurst (2, 40 * blockSize);

    // The reference and each automated instance start fresh from the same defaults and get the
    // same input. Any difference therefore comes from the automation.
    auto reference = createPlugin();
    ASSERT_NE (reference, nullptr);
    const auto unchanged = render (*reference, input);

    for (const auto& automation : automations)
    {
        SCOPED_TRACE (automation.parameter);
        auto plugin = createPlugin();
        ASSERT_NE (plugin, nullptr);

        const auto output = render (*plugin, input, [&] (int block)
        {
            if (block == changeBlock)
                setParameter (*plugin, automation.parameter, automation.normalisedValue);
        });

        EXPECT_TRUE (PluginHost::allFinite (output));
        const auto changedAt = firstDifference (output, unchanged);
        EXPECT_GE (changedAt, changeBlock * blockSize) << "the output changed before the automation";
        EXPECT_NE (changedAt, -1) << "the automation did not change the output";
        auto* automated = PluginHost::findParameter (*plugin, automation.parameter);
        ASSERT_NE (automated, nullptr);
        EXPECT_NEAR (automated->getValue(), automation.normalisedValue, 1.0e-6f);
    }
}

TEST_P (HostedPluginTest, AutomationFromTheMessageThreadWhileAudioRuns)
{
    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* wet = PluginHost::findParameter (*plugin, "Wet mix");
    auto* decay = PluginHost::findParameter (*plugin, "Decay");
    ASSERT_NE (wet, nullptr);
    ASSERT_NE (decay, nullptr);

    // A single block of full-length noise, rendered again and again by the audio thread.
    const auto input = makeBurst (2, blockSize, blockSize);
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> changesDone { false };
    std::atomic<bool> finite { true };
    float lastPeak = 1.0f;

    std::thread audio ([&]
    {
        // Keeps rendering until the message thread's changes are in, then a little longer.
        for (int afterChanges = 0; afterChanges < 40; ++blocksDone)
        {
            const auto output = PluginHost::render (*plugin, input, blockSize);
            finite = finite && PluginHost::allFinite (output);
            lastPeak = peakOf (output, 0, blockSize);

            if (changesDone)
                ++afterChanges;
        }
    });

    for (int step = 0; step <= 50; ++step)
    {
        // The message thread waits until the audio thread has finished step blocks. The 51 changes
        // are therefore spread over the blocks, with at most one step ahead of the audio.
        while (blocksDone < step)
            std::this_thread::yield();

        // Decay rises from 0 to 1 as wet falls from 1 to 0. At step 50, wet is 0.
        decay->setValueNotifyingHost ((float) step / 50.0f);
        wet->setValueNotifyingHost (1.0f - (float) step / 50.0f);
        PluginHost::pumpMessages (1);
    }

    // Wet silent and dry off: each block of the burst must now come out silent.
    setParameter (*plugin, "Using Dry", 0.0f);
    changesDone = true;
    // Messages keep being pumped while the audio thread runs its last 40 blocks after the changes,
    // so updates sent on the message thread reach the plug-in.
    while (blocksDone < 60)
        PluginHost::pumpMessages (1);

    audio.join();
    EXPECT_TRUE (finite);
    // lastPeak is the last block's peak, written by the audio thread and read only after join.
    EXPECT_EQ (lastPeak, 0.0f);
}

TEST_P (HostedPluginTest, RestoredStateSoundsTheSame)
{
    auto original = createPlugin();
    ASSERT_NE (original, nullptr);

    original->setCurrentProgram (28);
    PluginHost::pumpMessages();
    setParameter (*original, "Decay", 0.25f);
    setParameter (*original, "Echo gain", 0.9f);
    setParameter (*original, "Spread", 0.3f);
    const auto input = makeBurst (2, 60 * blockSize);
    // State is saved after processing and message handling, as a host would save a playing
    // instance.
    render (*original, input);
    PluginHost::pumpMessages();

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = createPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    PluginHost::pumpMessages();

    const auto originalState = PluginHost::getPluginState (*original);
    const auto restoredState = PluginHost::getPluginState (*restored);
    ASSERT_NE (originalState, nullptr);
    ASSERT_NE (restoredState, nullptr);
    EXPECT_EQ (restoredState->getIntAttribute ("currentProgram"), 28);
    // Compared exactly, since both states should hold the same stored value.
    EXPECT_EQ (restoredState->getDoubleAttribute ("parDecay"), originalState->getDoubleAttribute ("parDecay"));
    EXPECT_TRUE (restoredState->isEquivalentTo (originalState.get(), false))
        << restoredState->toString().toStdString() << originalState->toString().toStdString();

    // Both start from cleared delay lines.
    for (auto* plugin : { original.get(), restored.get() })
    {
        // Releasing and preparing again clears the delay lines, so both instances render from the
        // same starting point.
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    const auto expected = render (*original, input);
    const auto actual = render (*restored, input);
    EXPECT_TRUE (PluginHost::allFinite (actual));
    // The output from block 10 to block 50 must not be silent, so that a match is more than two
    // silences agreeing.
    EXPECT_GT (peakOf (actual, 10 * blockSize, 40 * blockSize), 0.0f);
    // Bit-exact: the restored instance must produce every sample the original does.
    EXPECT_EQ (firstDifference (actual, expected), -1);
}

TEST_P (HostedPluginTest, BypassPassesAudioUnchangedAndClearsTheTail)
{
    auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto burst = makeBurst (2, 20 * blockSize);
    // A burstLength of 0 makes four blocks of pure silence.
    const auto silence = makeBurst (2, 4 * blockSize, 0);

    render (*plugin, burst);
    // A tail must exist before bypassing, or its absence afterwards would prove nothing.
    EXPECT_GT (peakOf (render (*plugin, silence), 0, silence.getNumSamples()), 0.0f)
        << "no reverb tail to clear";

    setBypass (*plugin, true);
    const auto bypassedOutput = render (*plugin, burst);
    // Bypassed output must equal the input sample for sample.
    EXPECT_EQ (firstDifference (bypassedOutput, burst), -1);

    setBypass (*plugin, false);
    const auto afterBypass = render (*plugin, silence);
    // Silence in must give exact zeros out: the tail built before the bypass is gone.
    EXPECT_EQ (peakOf (afterBypass, 0, afterBypass.getNumSamples()), 0.0f);
}

TEST_P (HostedPluginTest, ProcessesMonoAndRefusesMismatchedLayouts)
{
    using Set = juce::AudioChannelSet;

    struct LayoutCase
    {
        Set input, output;
        bool supported;
    };

    // Matching mono and stereo are accepted; any in/out channel mismatch must be refused.
    const LayoutCase layouts[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
    };

    for (const auto& layoutCase : layouts)
    {
        SCOPED_TRACE (layoutCase.input.getDescription() + " to " + layoutCase.output.getDescription());
        auto plugin = createPlugin();
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (layoutCase.input);
        layout.outputBuses.add (layoutCase.output);

        EXPECT_EQ (negotiateLayout (*plugin, layout), layoutCase.supported);

        if (! layoutCase.supported)
            continue;

        // negotiateLayout released the plug-in, so it is prepared again before rendering.
        plugin->prepareToPlay (sampleRate, blockSize);
        EXPECT_EQ (plugin->getTotalNumInputChannels(), layoutCase.input.size());
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), layoutCase.output.size());

        // The burst has as many channels as the accepted input layout.
        const auto output = render (*plugin, makeBurst (layoutCase.input.size(), 20 * blockSize));
        EXPECT_TRUE (PluginHost::allFinite (output));
        EXPECT_GT (peakOf (output, 0, output.getNumSamples()), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginTest, ::testing::ValuesIn (formatCases), formatLabel);
// HostedVst3Test runs only on the VST3 row, formatCases[0].
INSTANTIATE_TEST_SUITE_P (Formats, HostedVst3Test, ::testing::Values (formatCases[0]), formatLabel);
