/*
 * Checks that the processor's state survives a save and restore, and that bad or hostile state
 * leaves it working. The round trip must bring back parameters, program, program name and editor
 * height. A re-save must give the same bytes and the same audio. The blob must be binary XML, and
 * restore must apply parameters in a set order. Malformed attributes and truncated, random or
 * deeply nested blobs must leave every parameter within 0 to 1, the program within 0 to 63 and the
 * audio finite. The local helpers scramble parameters from a seed, snapshot normalised values,
 * render a fixed drum signal and compare buffers bit for bit.
 */
#include "ProcessorTestSupport.h"

#include <limits>
#include <vector>

using State = ProcessorTest;

namespace
{
/** Sets every parameter to a reproducible random normalised value. */
void scramble (AurelithAudioProcessor& p, int seed)
{
    // A fixed seed makes the scrambled state the same on every run, so a failing case can be
    // replayed exactly.
    juce::Random random (seed);

    // Values go through setValueNotifyingHost, the same notifying path a host edit takes, rather
    // than being written silently.
    for (auto* base : p.getParameters())
        base->setValueNotifyingHost (random.nextFloat());
}

// The snapshot follows getParameters order, so two snapshots compare equal only if count, order
// and every float match exactly.
std::vector<float> normalisedValues (AurelithAudioProcessor& p)
{
    std::vector<float> values;

    for (auto* base : p.getParameters())
        values.push_back (base->getValue());

    return values;
}

// Renders one second, 44100 samples, of a stereo drum signal in 512-sample blocks, and returns the
// processed buffer. prepareToPlay comes first, so two processors compared this way start from the
// same prepared state.
juce::AudioBuffer<float> render (AurelithAudioProcessor& p)
{
    p.prepareToPlay (44100.0, 512);
    auto buffer = drumSignal (2, 44100, 44100.0, 0.5f);
    renderInBlocks (p, buffer, 512);
    return buffer;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // memcmp compares bits, so 0.0 and -0.0 count as different. The two buffers must have the same
    // shape, which holds here because both come from render.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}
} // namespace

TEST_F (State, RoundTripGivesBackEveryValueTheProgramAndTheEditorHeight)
{
    AurelithAudioProcessor original;
    // The program is set before scrambling, so the saved parameter values are the scrambled ones
    // whatever the program change did to them.
    original.setCurrentProgram (17);
    original.changeProgramName (17, "Renamed Bathroom");
    scramble (original, 7);
    original.uiHeight = 733;
    // The name, the scrambled values and the height of 733 all go into one blob.
    const auto blob = saveState (original);

    AurelithAudioProcessor restored;
    restoreState (restored, blob);

    EXPECT_EQ (normalisedValues (restored), normalisedValues (original));
    EXPECT_EQ (restored.getCurrentProgram(), 17);
    EXPECT_EQ (restored.getProgramNameSafe(), "Renamed Bathroom");
    EXPECT_EQ (restored.getProgramName (17), "Renamed Bathroom");
    EXPECT_EQ (restored.uiHeight.load(), 733);
    // A restore marks the state as changed.
    EXPECT_TRUE (restored.stateChanged.load());
    // animateDisplay follows parAnimate as a switch: on when the normalised value is 0.5 or more.
    EXPECT_EQ (restored.animateDisplay.load(), parameter (original, "parAnimate").getValue() >= 0.5f);
}

TEST_F (State, SaveLoadSaveIsByteIdenticalAndSoundsTheSame)
{
    // Programs 7, 14 and so on up to 56 all lie within the bank of 64.
    for (int seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE (seed);
        AurelithAudioProcessor first;
        first.setCurrentProgram (seed * 7);
        scramble (first, seed);
        const auto blob = saveState (first);

        AurelithAudioProcessor second;
        restoreState (second, blob);
        // The restored processor must save the very same bytes, not just equivalent values.
        EXPECT_EQ (saveState (second), blob);
        EXPECT_TRUE (identical (render (first), render (second)));
    }
}

TEST_F (State, BlobIsJuceBinaryXmlOfTheProgramXml)
{
    AurelithAudioProcessor p;
    const auto blob = saveState (p);
    // More than 8 bytes are needed: 4 bytes of magic, then 4 bytes of length, then text.
    ASSERT_GT (blob.getSize(), 8u);

    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The text is stored with its terminating zero byte.
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Aurelith_4");
    // uiHeight is written as the first attribute of the element.
    EXPECT_EQ (xml->getAttributeName (0), "uiHeight");
}

TEST_F (State, RestoreAppliesDryToggleAndAnimateFirstThenTheRestInTableOrder)
{
    struct OrderRecorder : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String& id, float) override { order.add (id); }
        juce::StringArray order;
    };

    AurelithAudioProcessor source;
    scramble (source, 3);
    // Both switches default to on, so setting them to 0 makes sure the restore changes them and
    // their listeners fire.
    setNormalised (source, "parDryToggle", 0.0f);
    setNormalised (source, "parAnimate", 0.0f);
    const auto blob = saveState (source);

    AurelithAudioProcessor target;
    OrderRecorder recorder;
    juce::StringArray tableOrder;
    // The expected order is built from the target's own table: each parameter whose value in units
    // would change, in getParameters order.
    for (auto* base : target.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (base)->paramID;
        target.parameters.addParameterListener (id, &recorder);
        // Listeners hear of a change only when the value in units differs.
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (base);
        const auto stored = parameter (source, id.toRawUTF8()).getValue();
        // The two switches are left out here because they are expected ahead of the rest.
        if (id != "parDryToggle" && id != "parAnimate" && ranged.convertFrom0to1 (ranged.getValue()) != ranged.convertFrom0to1 (stored))
            tableOrder.add (id);
    }

    restoreState (target, blob);

    juce::StringArray expected { "parDryToggle", "parAnimate" };
    expected.addArray (tableOrder);
    EXPECT_EQ (recorder.order, expected);
    EXPECT_FALSE (target.animateDisplay.load());
    EXPECT_FALSE (target.reverbEngine->dryEnabled.load());

    // The recorder is declared after target and so is destroyed first; removing it here keeps
    // target from holding a dangling listener.
    for (auto* base : target.getParameters())
        target.parameters.removeParameterListener (dynamic_cast<juce::RangedAudioParameter*> (base)->paramID, &recorder);
}

TEST_F (State, AttributeLessStateChangesNoMemberButReappliesTheTwoSwitches)
{
    AurelithAudioProcessor p;
    p.setCurrentProgram (4);
    p.uiHeight = 555;
    // Cleared so the test can see that an empty element does not set it again.
    p.stateChanged = false;
    const auto before = normalisedValues (p);

    // An element with no attributes leaves the height, the program and every value as they were.
    restoreState (p, stateBlobFromText ("<Aurelith_4/>"));

    EXPECT_EQ (p.uiHeight.load(), 555);
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_FALSE (p.stateChanged.load());
    EXPECT_EQ (normalisedValues (p), before);

    // A state without a height means none is stored.
    restoreState (p, stateBlobFromText ("<Aurelith_4 currentProgram=\"4\"/>"));
    // Once any attribute is present, a missing uiHeight reads as 0 rather than keeping 555.
    EXPECT_EQ (p.uiHeight.load(), 0);
}

//==============================================================================
struct BadAttributeCase
{
    // The text spliced into the element after programName="x".
    const char* attributes;
    int uiHeight;
    int currentProgram;
    bool decayKept;   // else the stored decay below applies
    // The expected normalised decay when the stored value replaces 0.3.
    float decay;
};

class BadStateAttributes : public ProcessorTest, public ::testing::WithParamInterface<BadAttributeCase> {};

TEST_P (BadStateAttributes, GiveASafeDefinedResult)
{
    const auto& c = GetParam();
    AurelithAudioProcessor p;
    // Each case starts on program 9, so an expected program of 0 shows that the restore reset it.
    // In every case but one the element carries no usable currentProgram.
    p.setCurrentProgram (9);
    setNormalised (p, "parDecay", 0.3f);

    restoreState (p, stateBlobFromText (juce::String ("<Aurelith_4 programName=\"x\" ") + c.attributes + "/>"));

    EXPECT_EQ (p.uiHeight.load(), c.uiHeight);
    EXPECT_EQ (p.getCurrentProgram(), c.currentProgram);
    // The exact comparison expects 0.3f to read back unchanged when the stored decay is rejected.
    EXPECT_EQ (parameter (p, "parDecay").getValue(), c.decayKept ? 0.3f : c.decay);

    for (auto* base : p.getParameters())
    {
        const auto v = base->getValue();
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << base->getName (100);
    }

    // Besides the normalised values, the raw values in units of these five parameters must also be
    // finite.
    for (auto* id : { "parDecay", "parSpread", "parHighDamp", "parLowDamp", "parAurDelay" })
        EXPECT_TRUE (std::isfinite (p.parameters.getRawParameterValue (id)->load())) << id;

    // The state is also played through, so any bad value that got in would show as non-finite
    // audio.
    p.prepareToPlay (44100.0, 256);
    auto buffer = drumSignal (2, 4096, 44100.0, 0.5f);
    renderInBlocks (p, buffer, 256);
    EXPECT_TRUE (allFinite (buffer));
}

INSTANTIATE_TEST_SUITE_P (Cases, BadStateAttributes, ::testing::Values (
    BadAttributeCase { "uiHeight=\"-40\"", -40, 0, true, 0 },
    BadAttributeCase { "uiHeight=\"99999999999\"", std::numeric_limits<int>::max(), 0, true, 0 },
    BadAttributeCase { "uiHeight=\"-2147483648\"", std::numeric_limits<int>::min(), 0, true, 0 },
    BadAttributeCase { "uiHeight=\"tall\"", 0, 0, true, 0 },
    BadAttributeCase { "uiHeight=\"800\" currentProgram=\"64\"", 800, 0, true, 0 },
    BadAttributeCase { "currentProgram=\"-3\"", 0, 0, true, 0 },
    BadAttributeCase { "currentProgram=\"4294967297\"", 0, 0, true, 0 },
    BadAttributeCase { "currentProgram=\"12abc\"", 0, 12, true, 0 },
    BadAttributeCase { "parDecay=\"nan\"", 0, 0, true, 0 },
    BadAttributeCase { "parDecay=\"inf\"", 0, 0, true, 0 },
    BadAttributeCase { "parDecay=\"-inf\"", 0, 0, true, 0 },
    BadAttributeCase { "parDecay=\"1e400\"", 0, 0, true, 0 },
    BadAttributeCase { "parDecay=\"soft\"", 0, 0, false, 0.0f },
    BadAttributeCase { "parDecay=\"7.5\" parBeats=\"5\" parCategory=\"-2\"", 0, 0, false, 1.0f },
    BadAttributeCase { "parDecay=\"-1e300\"", 0, 0, false, 0.0f }));

TEST_F (State, AnIndexOutsideTheBankSelectsProgramZeroWithoutRenamingIt)
{
    AurelithAudioProcessor p;
    // 64 is one past the last of the bank's 64 programs.
    restoreState (p, stateBlobFromText ("<Aurelith_4 currentProgram=\"64\" programName=\"Mine\"/>"));
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramNameSafe(), "Mine");
    // The restored name is held apart from the bank, so program 0 keeps its own name.
    EXPECT_EQ (p.getProgramName (0), "Church Ambience");
}

TEST_F (State, OutOfRangeSwitchValuesAreClampedIntoTheNormalisedRange)
{
    AurelithAudioProcessor p;
    // These attributes are read as normalised values: 5 clamps to 1, -3 to 0, and 9 to 1 even
    // though parCategory spans 0 to 10 in units.
    restoreState (p, stateBlobFromText ("<Aurelith_4 parBeats=\"5\" parAnimate=\"-3\" parCategory=\"9\"/>"));
    EXPECT_EQ (parameter (p, "parBeats").getValue(), 1.0f);
    EXPECT_EQ (parameter (p, "parAnimate").getValue(), 0.0f);
    EXPECT_EQ (parameter (p, "parCategory").getValue(), 1.0f);
}

TEST_F (State, RandomTruncatedAndHostileBlobsLeaveTheProcessorWorking)
{
    AurelithAudioProcessor reference;
    // Program 30 differs from the default, so the final reload can show that a good state still
    // takes effect.
    reference.setCurrentProgram (30);
    const auto good = saveState (reference);

    AurelithAudioProcessor p;
    // The processor is prepared once; each check then processes one more block after whatever was
    // just loaded.
    p.prepareToPlay (44100.0, 128);
    juce::Random random (2024);
    juce::MidiBuffer midi;

    auto checkWorking = [&] (const char* what, int n)
    {
        for (auto* base : p.getParameters())
        {
            const auto v = base->getValue();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << what << " " << n;
        }

        ASSERT_GE (p.getCurrentProgram(), 0);
        ASSERT_LT (p.getCurrentProgram(), 64);

        juce::AudioBuffer<float> buffer (2, 128);
        // The input is random noise between -0.5 and 0.5.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        p.processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer)) << what << " " << n;
    };

    // Every truncation of a good blob, each in a buffer of exactly its size.
    for (size_t length = 0; length <= good.getSize(); length += 7)
    {
        // A vector of exactly the truncated length, so a read beyond it leaves the allocation.
        // Lengths step by 7 from 0.
        std::vector<char> exact (static_cast<const char*> (good.getData()), static_cast<const char*> (good.getData()) + length);
        p.setStateInformation (exact.data(), static_cast<int> (exact.size()));
        checkWorking ("truncated", static_cast<int> (length));
    }

    // Random bytes, with and without a valid header, some ending inside a multi-byte character.
    for (int n = 0; n < 300; ++n)
    {
        // Sizes run from 1 to 600 bytes.
        std::vector<uint8_t> bytes (static_cast<size_t> (random.nextInt (600)) + 1);
        for (auto& b : bytes)
            b = static_cast<uint8_t> (random.nextInt (256));

        // Only even runs with room for the 8-byte header get the header written into them.
        if (n % 2 == 0 && bytes.size() > 8)
        {
            // The second word is a length from -100 to 1899; values below 100 wrap around to near
            // 2^32 as unsigned, far past the buffer.
            const uint32_t header[] = { 0x21324356, static_cast<uint32_t> (random.nextInt (2000)) - 100u };
            std::memcpy (bytes.data(), header, sizeof (header));
            // 0xf0 starts a four-byte UTF-8 sequence, so the text ends in the middle of a
            // character.
            bytes.back() = 0xf0;
        }

        p.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
        checkWorking ("random", n);
    }

    // Deeply nested text: refused rather than recursed into.
    juce::String nested;
    for (int i = 0; i < 100000; ++i)
        nested << "<a>";
    juce::MemoryBlock deep;
    // The header is written by hand: 4 bytes of magic, a 4-byte length in host byte order, then
    // the text without a terminating zero.
    deep.append ("VC2!", 4);
    const auto length = static_cast<uint32_t> (nested.getNumBytesAsUTF8());
    deep.append (&length, 4);
    deep.append (nested.toRawUTF8(), length);
    restoreState (p, deep);
    checkWorking ("nested", 0);

    // And a good state still loads afterwards.
    restoreState (p, good);
    EXPECT_EQ (p.getCurrentProgram(), 30);
    EXPECT_EQ (p.getProgramNameSafe(), reference.getProgramNameSafe());
}

// Each blob sits in a heap block of exactly its size, so a read past its end shows under ASan.
TEST_F (State, BlobEndingInsideAMultiByteCharacterIsNotReadPastItsEnd)
{
    AurelithAudioProcessor p;
    // Every blob below must leave program 12 in place.
    p.setCurrentProgram (12);

    // These lead bytes begin two-, three- and four-byte UTF-8 sequences; each one is placed as the
    // last byte, so its character is cut off.
    for (const auto lead : { 0xc3, 0xe2, 0xf0 })
    {
        std::vector<uint8_t> bytes { 'V', 'C', '2', '!', 0, 0, 0, 0, '<', 'a', ' ', 'b', '=', '"' };
        bytes.push_back (static_cast<uint8_t> (lead));
        // The length counts only the text after the 8-byte header: 15 bytes minus 8 gives 7.
        const auto textLength = static_cast<uint32_t> (bytes.size() - 8);
        std::memcpy (bytes.data() + 4, &textLength, sizeof (textLength));

        // Copied into an exact-size heap block, because a vector's capacity may exceed its size
        // and hide an over-read.
        const auto exact = std::make_unique<uint8_t[]> (bytes.size());
        std::memcpy (exact.get(), bytes.data(), bytes.size());
        p.setStateInformation (exact.get(), static_cast<int> (bytes.size()));
        EXPECT_EQ (p.getCurrentProgram(), 12);
    }
}
