/*
 * Drives a VST 2.4 plug-in through RawVst2Host and checks it with gtest, as a host would see it.
 * Each test gets a fresh host from the fixture: SetUp stops the test if loading failed, and
 * TearDown fails it if the plug-in called back with an opcode the interface lacks. The tests check
 * the published effect fields, dispatcher answers, pin properties, bypass and the reverb tail,
 * tempo following through the host's time info, and parameter clamping. Helpers build reproducible
 * test signals and compare rendered outputs bit for bit or by their first differing sample.
 */
#include "GuardedPage.h"
#include "RawVst2Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace
{
using Channels = RawVst2Host::Channels;

// Every host in these tests runs at this rate and block size, so the beat lengths of the tempo
// cases and the one-second tail minimum are counted in samples at 48000 Hz.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The parameters these tests set, by their index in the plug-in's host order.
struct ParameterIndex
{
    // The zero-based index that the dispatcher and setParameter take; the tempo test checks each
    // one against the name from effGetParamName before relying on it.
    int32_t index;
    const char* name;
};

constexpr ParameterIndex decay { 1, "Decay" };
constexpr ParameterIndex echoDelayBeats { 3, "Echo delay" };
constexpr ParameterIndex echoFeedback { 4, "Echo feedback" };
constexpr ParameterIndex echoGain { 8, "Echo gain" };
constexpr ParameterIndex usingDry { 17, "Using Dry" };
constexpr ParameterIndex bpmDelay { 18, "BPM delay" };

/** Reproducible noise, different on each channel, for burstLength samples, then silence. */
Channels makeBurst (size_t numSamples, size_t burstLength)
{
    // The fixed seed makes every call produce the same noise, so a burst rendered twice is
    // identical; the channels differ because the second one continues the generator where the
    // first stopped. With 20 * 512 samples and a burstLength of 4800, samples 0 to 4799 are noise
    // and 4800 to 10239 are silence; a burstLength of 0 gives silence only.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    Channels channels (2, std::vector<float> (numSamples, 0.0f));

    for (auto& channel : channels)
        for (size_t i = 0; i < std::min (numSamples, burstLength); ++i)
            channel[i] = noise (random);

    return channels;
}

Channels makeImpulse (size_t numSamples)
{
    Channels channels (2, std::vector<float> (numSamples, 0.0f));
    channels[0][0] = channels[1][0] = 0.5f;
    return channels;
}

float peakOf (const Channels& channels)
{
    float peak = 0.0f;

    for (const auto& channel : channels)
        for (auto sample : channel)
            peak = std::max (peak, std::abs (sample));

    return peak;
}

// Compares the floats' bytes, so an output that differs only as -0 against 0, or in its lowest
// bit, still counts as changed.
bool sameBits (const Channels& a, const Channels& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t channel = 0; channel < a.size(); ++channel)
        if (a[channel].size() != b[channel].size()
            || std::memcmp (a[channel].data(), b[channel].data(), a[channel].size() * sizeof (float)) != 0)
            return false;

    return true;
}

/** The first sample index at which any channel of a and b differs, or -1. */
long firstDifference (const Channels& a, const Channels& b)
{
    // Both arguments must have the same channel count and length, because b is indexed with a's
    // sizes; samples are scanned in time order across the channels, so the result is the earliest
    // time, whichever channel differs.
    for (size_t i = 0; i < a.front().size(); ++i)
        for (size_t channel = 0; channel < a.size(); ++channel)
            if (a[channel][i] != b[channel][i])
                return static_cast<long> (i);

    return -1;
}

/** The text of an attribute of the saved state, or "(none)". */
std::string savedAttribute (const std::string& chunk, const std::string& name)
{
    // The leading space and the trailing =" keep one name from matching inside another, so looking
    // up parEchoDelay never finds parEchoDelayBPM. For ` parDecay="0.25"` this returns 0.25; with
    // no closing quote, find gives npos and substr returns the rest of the chunk.
    const auto key = " " + name + "=\"";
    const auto start = chunk.find (key);

    if (start == std::string::npos)
        return "(none)";

    const auto valueStart = start + key.size();
    return chunk.substr (valueStart, chunk.find ('"', valueStart) - valueStart);
}

long firstNonZero (const Channels& channels)
{
    for (size_t i = 0; i < channels.front().size(); ++i)
        for (const auto& channel : channels)
            if (channel[i] != 0.0f)
                return static_cast<long> (i);

    return -1;
}

class RawVst2HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp keeps the test body from running against a null effect, and the
        // host's error text becomes the failure message.
        ASSERT_NE (host.effect(), nullptr) << host.error();
    }

    void TearDown() override
    {
        // Only a loaded instance can have called back, so the unknown-opcode count is checked only
        // then, after the test body has finished.
        if (host.effect() != nullptr)
        {
            EXPECT_EQ (host.callsWithUnknownOpcodes(), 0) << "the plug-in called the host with a number it does not have";
        }
    }

    // Constructed anew for each test, so no test sees another's parameters, bypass state or reverb
    // tail.
    RawVst2Host host { AURELITH_VST2_PATH, sampleRate, blockSize };
};
} // namespace

TEST_F (RawVst2HostTest, PublishesAnEffectThatAHostReadsRight)
{
    const auto& effect = *host.effect();

    EXPECT_EQ (effect.numInputs, 2);
    EXPECT_EQ (effect.numOutputs, 2);
    EXPECT_EQ (effect.numParams, 21);
    EXPECT_EQ (effect.numPrograms, 64);
    EXPECT_EQ (effect.uniqueID, 0x4175526c);   // 'AuRl'
    EXPECT_EQ (effect.version, 0x40100);
    EXPECT_EQ (effect.initialDelay, 0);

    const auto expectedFlags = vst24::effFlagsHasEditor | vst24::effFlagsCanReplacing | vst24::effFlagsProgramChunks;
    // Masking with the expected flags lets the plug-in set further flags without failing the test.
    EXPECT_EQ (effect.flags & expectedFlags, expectedFlags);
    // An effect whose tail never ends must not let the host stop calling it on silence.
    EXPECT_EQ (effect.flags & (vst24::effFlagsIsSynth | vst24::effFlagsNoSoundInStop), 0);
}

TEST_F (RawVst2HostTest, AnswersTheHostsQueries)
{
    struct Query
    {
        const char* what;
        int32_t opcode;
        const char* canDo;
        vst24::IntPtr expected;
    };

    const Query queries[] {
        { "interface version", vst24::effGetVstVersion, nullptr, vst24::interfaceVersion },
        { "category", vst24::effGetPlugCategory, nullptr, vst24::kPlugCategEffect },
        { "can do bypass", vst24::effCanDo, "bypass", 1 },
        { "can do time info", vst24::effCanDo, "receiveVstTimeInfo", 1 },
        { "keys required (JUCE's answer for an editor that takes keyboard focus)", vst24::effKeysRequired, nullptr, 1 },
        { "MIDI input channels", vst24::effGetNumMidiInputChannels, nullptr, 16 },
        { "MIDI output channels", vst24::effGetNumMidiOutputChannels, nullptr, 0 },
    };

    for (const auto& query : queries)
        EXPECT_EQ (host.dispatch (query.opcode, 0, 0, const_cast<char*> (query.canDo)), query.expected) << query.what;
}

TEST_F (RawVst2HostTest, ReportsATailOfAtLeastOneSecond)
{
    // The tail size is counted in samples, so at 48000 Hz one second means at least 48000.
    EXPECT_GE (host.dispatch (vst24::effGetTailSize), static_cast<vst24::IntPtr> (sampleRate));
}

TEST_F (RawVst2HostTest, PinsAreActiveAndFormStereoPairs)
{
    struct Pin
    {
        int32_t opcode;
        int32_t index;
        const char* label;
        bool firstOfPair;
    };

    const Pin pins[] {
        { vst24::effGetInputProperties, 0, "Input L", true },
        { vst24::effGetInputProperties, 1, "Input R", false },
        { vst24::effGetOutputProperties, 0, "Output L", true },
        { vst24::effGetOutputProperties, 1, "Output R", false },
    };

    // The plug-in writes into the host's 128 bytes and not one byte past them.
    GuardedPage page;

    for (const auto& pin : pins)
    {
        SCOPED_TRACE (pin.label);
        // A new struct is placed at the end of the page for every pin, so each query writes into
        // its own 128 bytes.
        auto& properties = page.placeAtEnd<vst24::PinProperties>();

        ASSERT_EQ (host.dispatch (pin.opcode, pin.index, 0, &properties), 1);
        EXPECT_NE (properties.flags & vst24::kVstPinIsActive, 0);
        EXPECT_EQ ((properties.flags & vst24::kVstPinIsStereo) != 0, pin.firstOfPair);
        EXPECT_NE (properties.flags & vst24::kVstPinUseSpeaker, 0);
        EXPECT_EQ (properties.arrangementType, vst24::kSpeakerArrStereo);
        EXPECT_STREQ (properties.label, pin.label);
    }

    for (auto opcode : { vst24::effGetInputProperties, vst24::effGetOutputProperties })
        EXPECT_EQ (host.dispatch (opcode, 2, 0, &page.placeAtEnd<vst24::PinProperties>()), 0);
}

TEST_F (RawVst2HostTest, BypassPassesAudioUnchangedAndClearsTheTail)
{
    const auto burst = makeBurst (20 * blockSize, 4800);
    const auto silence = makeBurst (8 * blockSize, 0);

    host.render (burst);
    // Without a tail at this point, the later check that leaving bypass cleared it would pass even
    // if nothing had been cleared.
    ASSERT_GT (peakOf (host.render (silence)), 0.0f) << "no reverb tail to clear";

    EXPECT_EQ (host.dispatch (vst24::effSetBypass, 0, 1), 1);
    EXPECT_TRUE (sameBits (host.render (burst), burst)) << "bypassed audio was changed";

    EXPECT_EQ (host.dispatch (vst24::effSetBypass, 0, 0), 1);
    EXPECT_EQ (peakOf (host.render (silence)), 0.0f) << "the tail from before the bypass still sounds";

    // Once bypass is lifted, the plug-in must process audio again and build a new tail.
    const auto processed = host.render (burst);
    EXPECT_NE (firstDifference (processed, burst), -1) << "no effect after the bypass";
    EXPECT_GT (peakOf (host.render (silence)), 0.0f) << "no reverb tail after the bypass";
}

TEST_F (RawVst2HostTest, FollowsTheTempoOfATimeInfoThatEndsAtAGuardPage)
{
    for (const auto& parameter : { decay, echoDelayBeats, echoFeedback, echoGain, usingDry, bpmDelay })
    {
        char name[64] {};
        host.dispatch (vst24::effGetParamName, parameter.index, 0, name);
        ASSERT_STREQ (name, parameter.name) << "parameter " << parameter.index;
    }

    // An impulse through the reverb and a one-beat echo, dry off; only the echo's feedback and
    // the host's tempo change between renders. The time info is one VstTimeInfo long, with every
    // field that the plug-in may read valid, SMPTE included, and nothing readable after it.
    auto renderEcho = [] (double tempo, float feedback)
    {
        // Each call loads its own instance, so the reverb and echo start from silence and renders
        // at different tempos share no state.
        RawVst2Host plugin { AURELITH_VST2_PATH, sampleRate, blockSize };
        // EXPECT is used rather than ASSERT because an ASSERT cannot return a value from this
        // lambda; the empty Channels returned below is caught by the ASSERT_FALSE after each call.
        EXPECT_NE (plugin.effect(), nullptr) << plugin.error();

        if (plugin.effect() == nullptr)
            return Channels {};

        plugin.setParameter (decay.index, 0.0f);
        plugin.setParameter (usingDry.index, 0.0f);
        plugin.setParameter (echoGain.index, 1.0f);
        plugin.setParameter (echoFeedback.index, feedback);
        plugin.setParameter (echoDelayBeats.index, 0.5f);   // one beat
        plugin.setParameter (bpmDelay.index, 1.0f);

        auto& time = plugin.timeInfo();
        time.tempo = tempo;
        time.timeSigNumerator = 7;
        time.timeSigDenominator = 8;
        time.barStartPos = 0.0;
        time.nanoSeconds = 1.0e9;
        time.smpteFrameRate = vst24::kVstSmpte25fps;
        time.smpteOffset = 80 * 25;   // one second, in eightieths of a frame
        time.samplesToNextClock = 0;
        time.flags = vst24::kVstTransportPlaying | vst24::kVstNanosValid | vst24::kVstPpqPosValid | vst24::kVstTempoValid
                   | vst24::kVstBarsValid | vst24::kVstTimeSigValid | vst24::kVstSmpteValid | vst24::kVstClockValid;

        // One second of impulse runs as 93 blocks of 512 samples and a last block of 384, with the
        // time info's position advancing between blocks.
        auto output = plugin.render (makeImpulse (static_cast<size_t> (sampleRate)));
        // At least one audioMasterGetTime call shows that the plug-in read the tempo from the host
        // rather than keeping its own.
        EXPECT_GT (plugin.callsWith (vst24::audioMasterGetTime), 0);
        EXPECT_EQ (plugin.callsWithUnknownOpcodes(), 0);
        return output;
    };

    // Without feedback the echo never repeats: the reverb alone, from its first sample on.
    const auto reverbOnly = renderEcho (120.0, 0.0f);
    ASSERT_FALSE (reverbOnly.empty());
    // The first nonzero sample is where the reverb's output starts, and each echo's first repeat
    // is measured from this point.
    const auto onset = firstNonZero (reverbOnly);
    ASSERT_GE (onset, 0);

    struct TempoCase
    {
        double tempo;
        // Samples per beat equal 48000 * 60 / tempo: 19200 at 150 bpm and 30000 at 96 bpm.
        long beatFrames;   // one beat at 48 kHz
    };

    for (const auto& tempoCase : { TempoCase { 150.0, 19200 }, TempoCase { 96.0, 30000 } })
    {
        SCOPED_TRACE (tempoCase.tempo);
        const auto echoed = renderEcho (tempoCase.tempo, 0.5f);
        ASSERT_FALSE (echoed.empty());
        // With feedback 0.5, the output matches the reverb-only render until the first repeat
        // arrives, so the first differing sample marks that repeat.
        EXPECT_EQ (firstDifference (echoed, reverbOnly), onset + tempoCase.beatFrames)
            << "the echo's first repeat is not one beat of the host's tempo after the reverb's onset at " << onset;
    }
}

// A host may send any float through setParameter. What each parameter keeps, reports back and
// saves must stay a normalised value: one that is no number changes nothing, the rest is clamped.
TEST_F (RawVst2HostTest, EveryParameterIgnoresOrClampsAHostValueOutsideItsRangeAndSavesWhatItKept)
{
    // The plug-in's parameter IDs in host order: the saved state names each value by its ID.
    const char* const ids[] = { "parHighCut", "parDecay", "parEchoDelay", "parEchoDelayBPM", "parEchoFeedback",
                                "parEchoBounce", "parMono", "parLRCross", "parEchoGain", "parLowCut", "parSpread",
                                "parPitch", "parAurDelay", "parLowDamp", "parHighDamp", "parDry", "parWet",
                                "parDryToggle", "parBeats", "parAnimate", "parCategory" };
    constexpr int32_t category = 20;   // an integer parameter, which puts any value on a step
    ASSERT_EQ (host.effect()->numParams, static_cast<int32_t> (std::size (ids)));

    struct HostValue
    {
        const char* name;
        float sent;
        bool ignored;    // else clamped to 0 or 1
    };

    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const HostValue hostValues[] {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), true }, { "+inf", infinity, true }, { "-inf", -infinity, true },
        { "-1", -1.0f, false }, { "2", 2.0f, false }, { "1e30", 1.0e30f, false }, { "-1e30", -1.0e30f, false },
    };

    for (int32_t index = 0; index < host.effect()->numParams; ++index)
    {
        for (const auto& hostValue : hostValues)
        {
            SCOPED_TRACE (std::string (ids[index]) + " sent " + hostValue.name);
            // Setting 0.25 first gives a known value away from 0 and 1, so a value that was
            // ignored can be told apart from one that was clamped.
            host.setParameter (index, 0.25f);
            const auto before = host.getParameter (index);
            host.setParameter (index, hostValue.sent);
            const auto value = host.getParameter (index);

            // Finite values are clamped to the nearer end of the range: -1 and -1e30 give 0, while
            // 2 and 1e30 give 1.
            if (! hostValue.ignored)
                EXPECT_EQ (value, hostValue.sent < 0.0f ? 0.0f : 1.0f);
            else if (index == category)
                EXPECT_TRUE (value == 0.0f || value == 1.0f) << value;
            else
                EXPECT_EQ (value, before);

            const auto saved = savedAttribute (host.getChunk(), ids[index]);
            // Only digits and a point may appear, so a saved sign, exponent, nan or inf fails
            // here; parsing the text back must give exactly the value that getParameter reports.
            EXPECT_TRUE (! saved.empty() && saved.find_first_not_of ("0123456789.") == std::string::npos) << saved;
            EXPECT_EQ (static_cast<float> (std::strtod (saved.c_str(), nullptr)), value) << saved;
        }
    }
}
