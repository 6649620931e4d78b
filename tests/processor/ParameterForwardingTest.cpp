/*
 * Tests forwardParameterChange, which turns a parameter id and its denormalised value into one
 * engine setter call or one flag write. The first half drives it with fakes: RecordingEngine logs
 * every setter with its argument, and FakeHost supplies the beat-sync switch, two fixed echo-delay
 * values and the animate flag. A table of rows gives the expected setter and value for each case.
 * The second half drives the real processor and engine, following the echo length as beat sync,
 * tempo and program changes choose between milliseconds and beats, and checks the lookups and the
 * animate toggle.
 */
#include "ProcessorTestSupport.h"

#include "processor/ParameterForwarding.h"

#include <string>
#include <vector>

namespace
{
/** Records each setter call with its argument. */
struct RecordingEngine
{
    // One logged call. The bool setters store 1.0 or 0.0, so every row can be compared as a
    // double.
    struct Call
    {
        std::string setter;
        double value;
    };

    void record (const char* setter, double value) { calls.push_back ({ setter, value }); }

    void setHighCut (double v)        { record ("setHighCut", v); }
    void setDecay (double v)          { record ("setDecay", v); }
    void setEchoDelayMs (double v)    { record ("setEchoDelayMs", v); }
    void setEchoDelayBeats (double v) { record ("setEchoDelayBeats", v); }
    void setEchoFeedback (double v)   { record ("setEchoFeedback", v); }
    void setEchoBounce (double v)     { record ("setEchoBounce", v); }
    void setMono (bool v)             { record ("setMono", v ? 1.0 : 0.0); }
    void setLRCross (bool v)          { record ("setLRCross", v ? 1.0 : 0.0); }
    void setEchoGain (double v)       { record ("setEchoGain", v); }
    void setLowCut (double v)         { record ("setLowCut", v); }
    void setSpread (double v)         { record ("setSpread", v); }
    void setPitch (double v)          { record ("setPitch", v); }
    void setInputDelay (double v)     { record ("setInputDelay", v); }
    void setLowDamp (double v)        { record ("setLowDamp", v); }
    void setHighDamp (double v)       { record ("setHighDamp", v); }
    void setDryGain (double v)        { record ("setDryGain", v); }
    void setWetGain (double v)        { record ("setWetGain", v); }

    std::vector<Call> calls;
    // This is written directly rather than through a setter, so a dryEnabled row expects the call
    // log to stay empty.
    std::atomic<bool> dryEnabled { false };
};

struct FakeHost
{
    bool isBeatSyncOn() const { return beatSync; }

    // Returns 250 for parEchoDelay, 3 for parEchoDelayBPM and -1 for any other id. The parBeats
    // rows expect exactly these numbers: switching to beats forwards 3, and switching to
    // milliseconds forwards 250.
    float getDenormalisedParameterValue (juce::String id) const
    {
        return id == "parEchoDelay" ? 250.0f : id == "parEchoDelayBPM" ? 3.0f : -1.0f;
    }

    bool beatSync = false;
    // The animate flag lives on the host and not on the engine, so the parAnimate row reads it
    // from here.
    std::atomic<bool> animateDisplay { false };
};

struct ForwardingCase
{
    const char* id;
    float newValue;
    bool beatSync;
    const char* setter;    // empty: no setter is called
    // The argument the setter should receive. For the two flag rows it is read as a bool: any
    // nonzero value means the flag should end up set.
    double expected;
};

// Gives each parameterised row a readable name in gtest's failure output.
std::ostream& operator<< (std::ostream& os, const ForwardingCase& c)
{
    return os << c.id << "=" << c.newValue << (c.beatSync ? " (beats)" : "");
}
} // namespace

class ParameterForwarding : public ::testing::TestWithParam<ForwardingCase> {};

TEST_P (ParameterForwarding, CallsOneSetterWithTheConvertedValue)
{
    const auto& c = GetParam();
    RecordingEngine engine;
    FakeHost host;
    host.beatSync = c.beatSync;

    forwardParameterChange (engine, host, c.id, c.newValue);

    const std::string setter = c.setter;

    // The two flag names are not setters. For these rows the engine must log nothing, and the
    // named flag must match expected.
    if (setter == "dryEnabled" || setter == "animateDisplay")
    {
        EXPECT_TRUE (engine.calls.empty());
        const auto flag = setter == "dryEnabled" ? engine.dryEnabled.load() : host.animateDisplay.load();
        EXPECT_EQ (flag, c.expected != 0.0);
        return;
    }

    // Both flags start false, so any other row must leave them untouched.
    EXPECT_FALSE (engine.dryEnabled.load());
    EXPECT_FALSE (host.animateDisplay.load());

    if (setter.empty())
    {
        EXPECT_TRUE (engine.calls.empty());
        return;
    }

    ASSERT_EQ (engine.calls.size(), 1u);
    EXPECT_EQ (engine.calls[0].setter, setter);
    // The tolerance is relative, 1e-12 of expected. When expected is 0.0, the value must be
    // exactly zero.
    EXPECT_NEAR (engine.calls[0].value, c.expected, std::abs (c.expected) * 1.0e-12);
}

// In the parBeats rows, the new value decides the mode, not host.beatSync: 1 with sync off still
// goes to beats. An echo delay reaches the engine only in the mode that beat sync selects. Values
// in dB become linear gain: -6 dB gives 10^(-6/20) ≈ 0.501187, 0 dB gives 1, and -100 dB gives
// exactly 0. Feedback is a percentage scaled by 0.01. Switches turn on at 0.5 and stay off at
// 0.4999. parCategory and unknown ids call nothing.
INSTANTIATE_TEST_SUITE_P (Rows, ParameterForwarding, ::testing::Values (
    ForwardingCase { "parBeats",        1.0f,    false, "setEchoDelayBeats", 3.0 },
    ForwardingCase { "parBeats",        0.0f,    true,  "setEchoDelayMs",    250.0 },
    ForwardingCase { "parHighCut",      20000.0f, false, "setHighCut",       20000.0 },
    ForwardingCase { "parLowDamp",      0.25f,   false, "setLowDamp",        0.25 },
    ForwardingCase { "parHighDamp",     0.75f,   false, "setHighDamp",       0.75 },
    ForwardingCase { "parDecay",        120.0f,  false, "setDecay",          120.0 },
    ForwardingCase { "parEchoDelay",    500.0f,  false, "setEchoDelayMs",    500.0 },
    ForwardingCase { "parEchoDelay",    500.0f,  true,  "",                  0.0 },
    ForwardingCase { "parEchoDelayBPM", 4.0f,    true,  "setEchoDelayBeats", 4.0 },
    ForwardingCase { "parEchoDelayBPM", 4.0f,    false, "",                  0.0 },
    ForwardingCase { "parEchoFeedback", 99.9f,   false, "setEchoFeedback",   static_cast<double> (99.9f) * 0.01 },
    ForwardingCase { "parEchoGain",     -100.0f, false, "setEchoGain",       0.0 },
    ForwardingCase { "parEchoGain",     -6.0f,   false, "setEchoGain",       0.50118723362727224 },
    ForwardingCase { "parEchoGain",     0.0f,    false, "setEchoGain",       1.0 },
    ForwardingCase { "parAurDelay",     1000.0f, false, "setInputDelay",     1000.0 },
    ForwardingCase { "parLowCut",       80.0f,   false, "setLowCut",         80.0 },
    ForwardingCase { "parSpread",       0.5f,    false, "setSpread",         0.5 },
    ForwardingCase { "parEchoBounce",   0.3f,    false, "setEchoBounce",     static_cast<double> (0.3f) },
    ForwardingCase { "parLRCross",      0.5f,    false, "setLRCross",        1.0 },
    ForwardingCase { "parLRCross",      0.4999f, false, "setLRCross",        0.0 },
    ForwardingCase { "parDry",          -6.0f,   false, "setDryGain",        0.50118723362727224 },
    ForwardingCase { "parDry",          -100.0f, false, "setDryGain",        0.0 },
    ForwardingCase { "parWet",          0.0f,    false, "setWetGain",        1.0 },
    ForwardingCase { "parDryToggle",    0.5f,    false, "dryEnabled",        1.0 },
    ForwardingCase { "parDryToggle",    0.4999f, false, "dryEnabled",        0.0 },
    ForwardingCase { "parAnimate",      1.0f,    false, "animateDisplay",    1.0 },
    ForwardingCase { "parPitch",        -1.0f,   false, "setPitch",          -1.0 },
    ForwardingCase { "parMono",         0.5f,    false, "setMono",           1.0 },
    ForwardingCase { "parMono",         0.4999f, false, "setMono",           0.0 },
    ForwardingCase { "parCategory",     10.0f,   false, "",                  0.0 },
    ForwardingCase { "parUnknown",      1.0f,    false, "",                  0.0 }));

//==============================================================================
// The same rows through the real processor and engine.
using ProcessorForwarding = ProcessorTest;

namespace
{
// Milliseconds to frames at 44100 Hz, truncated toward zero. For example, 250 ms gives 11025
// frames.
int32_t expectedEchoFrames (double ms) { return static_cast<int32_t> (ms * 0.001 * 44100.0); }
}

TEST_F (ProcessorForwarding, EchoFollowsTheModeThatBeatSyncSelects)
{
    AurelithAudioProcessor p;
    // This is a reference, so every later check reads the engine's current echo length.
    const auto& echo = p.reverbEngine->getEcho();
    const auto ms = static_cast<double> (p.getDenormalisedParameterValue ("parEchoDelay"));
    ASSERT_FALSE (p.isBeatSyncOn());
    EXPECT_EQ (echo.length, expectedEchoFrames (ms));

    // The inactive mode's value waits.
    setNormalised (p, "parEchoDelayBPM", 1.0f);
    EXPECT_EQ (echo.length, expectedEchoFrames (ms));

    // 16 beats at 1 BPM, the tempo before any block, are bounded by the engine.
    setNormalised (p, "parEchoDelayBPM", 0.5f);
    setNormalised (p, "parBeats", 1.0f);
    // A parEchoDelayBPM position of 0.5 is one beat (see the conversion table), so switching to
    // beats gives one beat's worth of frames at lastHostBpm as it stands before any block.
    EXPECT_EQ (echo.length, static_cast<int32_t> (60.0 * 44100.0 / p.lastHostBpm.load()));

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // After one block with no play head set, lastHostBpm reads 120 and the length is recomputed:
    // 60 / 120 · 44100 = 22050 frames for one beat.
    EXPECT_EQ (p.lastHostBpm.load(), 120.0);
    EXPECT_EQ (echo.length, 22050);

    setNormalised (p, "parEchoDelay", 0.9f);
    // While in beat mode, a change to the millisecond delay is stored but leaves the length alone.
    EXPECT_EQ (echo.length, 22050);

    setNormalised (p, "parBeats", 0.0f);
    // Switching beats off applies the millisecond value, including the 0.9 position set while it
    // waited.
    EXPECT_EQ (echo.length, expectedEchoFrames (static_cast<double> (p.getDenormalisedParameterValue ("parEchoDelay"))));
}

TEST_F (ProcessorForwarding, ProgramWithBeatSyncOffEndsOnItsMilliseconds)
{
    AurelithAudioProcessor p;
    setNormalised (p, "parEchoDelayBPM", 1.0f);
    setNormalised (p, "parBeats", 1.0f);
    p.setCurrentProgram (56);   // "Sci-fi Space": beat sync off, no beat value of its own

    EXPECT_FALSE (p.isBeatSyncOn());
    // The program turns beat sync off, so the length comes from its millisecond delay, even though
    // beats at 16 were active just before.
    EXPECT_EQ (p.reverbEngine->getEcho().length,
               expectedEchoFrames (static_cast<double> (p.getDenormalisedParameterValue ("parEchoDelay"))));
}

TEST_F (ProcessorForwarding, SwitchesAndCutsReachTheEngine)
{
    AurelithAudioProcessor p;

    setNormalised (p, "parDryToggle", 0.4999f);
    EXPECT_FALSE (p.reverbEngine->dryEnabled.load());
    setNormalised (p, "parDryToggle", 0.5f);
    // The dry switch flips at 0.5, the same threshold as the other toggles.
    EXPECT_TRUE (p.reverbEngine->dryEnabled.load());

    auto& highCut = parameter (p, "parHighCut");
    highCut.setValueNotifyingHost (highCut.convertTo0to1 (20000.0f));
    // The coefficient the engine derives for a 20 kHz cut is pinned to 1e-12, so any change in how
    // it is computed shows up here.
    EXPECT_NEAR (p.reverbEngine->getHighCutCoefficient(), 0.9421277420257715, 1.0e-12);

    // The category reaches nothing.
    const auto before = p.reverbEngine->getLowCutCoefficient();
    setNormalised (p, "parCategory", 1.0f);
    EXPECT_EQ (p.reverbEngine->getLowCutCoefficient(), before);
}

TEST_F (ProcessorForwarding, LookupsGiveValuesLabelsAndMinusOneForUnknownIds)
{
    AurelithAudioProcessor p;
    juce::String label ("unchanged");

    // An unknown id gives -1 and leaves the caller's label unchanged.
    EXPECT_EQ (p.getParameterLabelAndValue ("parNothing", label), -1.0f);
    EXPECT_EQ (label, "unchanged");
    EXPECT_EQ (p.getDenormalisedParameterValue ("parNothing"), -1.0f);

    setNormalised (p, "parEchoDelayBPM", 0.49f);
    // Position 0.49 snaps to the 0.75-beat step, and the label for beats is " B".
    EXPECT_FLOAT_EQ (p.getParameterLabelAndValue ("parEchoDelayBPM", label), 0.75f);
    EXPECT_EQ (label, " B");
    EXPECT_FLOAT_EQ (p.getDenormalisedParameterValue ("parEchoDelayBPM"), 0.75f);

    // Unsnapped: the input delay's interval of 1 ms does not apply.
    setNormalised (p, "parAurDelay", 0.0015f);
    EXPECT_FLOAT_EQ (p.getDenormalisedParameterValue ("parAurDelay"), 1.5f);
    // The two lookups differ: the denormalised value is unsnapped at 1.5 ms, while the label
    // lookup rounds to the 1 ms interval and gives 2.
    EXPECT_FLOAT_EQ (p.getParameterLabelAndValue ("parAurDelay", label), 2.0f);
    EXPECT_EQ (label, "ms");
}

TEST_F (ProcessorForwarding, ToggleAnimateDisplayTwiceRestoresItAndNotifiesTheHostEachTime)
{
    // Counts host notifications of parameter changes. Changes to the whole processor are ignored.
    struct CountingListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int changes = 0;
    };

    AurelithAudioProcessor p;
    CountingListener listener;
    p.addListener (&listener);
    const auto start = p.animateDisplay.load();

    EXPECT_EQ (p.toggleAnimateDisplay(), ! start);
    EXPECT_EQ (p.animateDisplay.load(), ! start);
    EXPECT_EQ (p.toggleAnimateDisplay(), start);
    EXPECT_EQ (p.animateDisplay.load(), start);
    // The parAnimate parameter mirrors the flag and counts as on from 0.5 upward.
    EXPECT_EQ (parameter (p, "parAnimate").getValue() >= 0.5f, start);
    // Each toggle notifies the host once.
    EXPECT_EQ (listener.changes, 2);

    p.removeListener (&listener);
}
