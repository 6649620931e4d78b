/*
 * Tests the 64-program factory bank: its names in sorted order with their categories, the
 * comparator that orders them, and the values a new processor starts with. A program is an XML
 * element whose attributes hold normalised parameter values, and loading applies only the
 * attributes present, so anything missing keeps the value left by the previous program. Further
 * tests cover reselecting the current index, indices outside the bank, renaming, partial XML, and
 * the attribute order and number formatting of the saved element.
 */
#include "ProcessorTestSupport.h"

#include "PublishedParameters.h"

#include "processor/FactoryPresetComparator.h"

#include <limits>
#include <map>
#include <string>

using Programs = ProcessorTest;

namespace
{
// The expected name at each index: 19 halls, 19 spaces and 26 effects, each group sorted by name.
// That puts Piano Classic at 28 and Sci-fi Space at 56.
const char* const factoryNames[] = {
    // Halls
    "Church Ambience", "Concert Bright", "Concert Hall", "Domed Room", "Empty Apartment", "Guitar Room",
    "Hall - Bright", "Hall - Damped", "Hall - Echo", "Huge Cathedral", "Museum Tour", "Office", "Room",
    "Room - Bright", "Room - damped", "Room - small", "Shiny corridor", "Tiled Bathroom", "Venue",
    // Spaces
    "Echo Harp", "Glass Forest", "Indoor Pool Area", "Lifting Air", "Lush Choir Pad", "Massive cave",
    "Metal room", "Multi-story Carpark", "Near Wall Reflection", "Piano Classic", "Somewhere voice",
    "Sports Field", "Staccato Chords", "Stairwell", "Super Narrow", "Tunnels", "Vocal Floater",
    "Vocal Mono Drift", "Wool Caverns",
    // Effects
    "Aurelith Full", "Bass Flypass", "Drone Maker", "Gated", "Gated Kick", "Gated Spin-out", "Gated Trip",
    "Haunted Hallways", "Horror load", "Kick Delay", "Late Mid", "Metal Clang Repeater", "Metal Robot Vox",
    "Pipe Walker", "Quillow", "Reveal", "Reveal Echoes", "Rolling Sea", "Sci-fi Space", "Shutters",
    "Sizzle Electric", "Sizzle Splash", "Slap back", "Spooky Cut-off", "Start your Engines", "Tiny in a Box"
};

// The normalised category for each index: 0 for the first 19, 0.5 for the next 19, 1 for the rest.
double expectedCategory (int index) { return index < 19 ? 0.0 : index < 38 ? 0.5 : 1.0; }
} // namespace

TEST_F (Programs, BankIsSortedByCategoryThenNameAndEndsAtSixtyFour)
{
    AurelithAudioProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 64);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (p.getProgramName (i), factoryNames[i]) << i;
        EXPECT_EQ (p.factoryPresets->getProgramCategory (i), expectedCategory (i)) << i;
    }

    // Indices outside the bank give an empty name and category -1, and renaming such an index
    // stores nothing.
    EXPECT_EQ (p.getProgramName (64), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.factoryPresets->getProgramCategory (64), -1.0);
    p.factoryPresets->setProgramName (64, "nowhere");
    EXPECT_EQ (p.getProgramName (64), "");

    // Each program is numbered by its sorted position, and every one carries parBeats.
    for (int i = 0; i < 64; ++i)
    {
        const auto program = p.factoryPresets->copyProgram (i);
        ASSERT_NE (program, nullptr);
        // The stored currentProgram attribute must equal the sorted position, not any order the
        // programs were defined in.
        EXPECT_EQ (program->getIntAttribute ("currentProgram", -1), i);
        EXPECT_TRUE (program->hasAttribute ("parBeats"));
    }
}

TEST (FactoryPresetComparator, OrdersByCategoryWithinAHundredthThenByNameIgnoringCase)
{
    auto program = [] (double category, const char* name)
    {
        auto e = std::make_unique<juce::XmlElement> ("p");
        e->setAttribute ("parCategory", category);
        e->setAttribute ("programName", name);
        return e;
    };

    const auto hallB = program (0.0, "b"), hallUpperA = program (0.0, "A"), effect = program (1.0, "a");
    // nearlyHall differs from the hall category by 0.009, less than a hundredth, and its name "a"
    // equals "A" when case is ignored, so it must compare equal. The element with neither
    // attribute must sort before the first hall.
    const auto nearlyHall = program (0.009, "a"), noAttributes = std::make_unique<juce::XmlElement> ("p");

    EXPECT_LT (FactoryPresetComparator::compareElements (hallUpperA.get(), hallB.get()), 0);
    EXPECT_GT (FactoryPresetComparator::compareElements (effect.get(), hallB.get()), 0);
    EXPECT_EQ (FactoryPresetComparator::compareElements (nearlyHall.get(), hallUpperA.get()), 0);
    EXPECT_LT (FactoryPresetComparator::compareElements (noAttributes.get(), hallUpperA.get()), 0);
}

TEST_F (Programs, NewProcessorStartsOnChurchAmbienceWithEveryValue)
{
    // Normalised values, compared exactly after conversion to float.
    const std::map<std::string, double> churchAmbience {
        { "parHighCut", 1.0 }, { "parDecay", 0.3985527455806732 }, { "parEchoDelay", 0.2257685214281082 },
        { "parEchoDelayBPM", 0.5 }, { "parEchoFeedback", 0.6679688096046448 }, { "parEchoBounce", 1.0 },
        { "parMono", 0.0 }, { "parLRCross", 1.0 }, { "parEchoGain", 0.316405862569809 },
        { "parLowCut", 0.4243893921375275 }, { "parSpread", 0.61328125 }, { "parPitch", 0.5 },
        { "parAurDelay", 0.0 }, { "parLowDamp", 0.2109375 }, { "parHighDamp", 0.6328125596046448 },
        { "parDry", 1.0 }, { "parWet", 0.4375000298023224 }, { "parDryToggle", 1.0 }, { "parBeats", 0.0 },
        { "parAnimate", 1.0 }, { "parCategory", 0.0 }
    };

    AurelithAudioProcessor p;
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramNameSafe(), "Church Ambience");
    EXPECT_EQ (p.uiHeight.load(), 0);

    for (const auto& [id, value] : churchAmbience)
        EXPECT_EQ (parameter (p, id.c_str()).getValue(), static_cast<float> (value)) << id;
}

TEST_F (Programs, LoadsPianoClassicAndSciFiSpaceKeepingWhatTheyLack)
{
    const char* const ids[] = { "parHighCut", "parDecay", "parEchoDelay", "parEchoDelayBPM", "parEchoFeedback",
                                "parEchoBounce", "parMono", "parLRCross", "parEchoGain", "parLowCut", "parSpread",
                                "parPitch", "parAurDelay", "parLowDamp", "parHighDamp", "parDry", "parWet",
                                "parBeats", "parAnimate", "parCategory" };
    const double piano[] = { 0.4595248699188232, 0.6094902753829956, 0.5421748161315918, 0.3333333432674408,
                             0.5120945572853088, 0.5, 0.0, 1.0, 0.4218747913837433, 0.2485777884721756, 0.81640625,
                             0.5, 0.07000000029802322, 0.89453125, 0.3515625298023224, 1.0, 0.4726562798023224,
                             1.0, 1.0, 0.5 };
    // -1: the program lacks it, so the value from Church Ambience stays.
    const double sciFi[] = { 0.952260434627533, 0.0, 0.5773310661315918, -1, 0.4417820572853088, 0.5, -1, -1,
                             0.4218749105930328, 0.0, 1.0, -1, 0.4566449224948883, 0.5, 0.4999999701976776,
                             0.3320313096046448, 0.68359375, 0.0, -1, 1.0 };

    AurelithAudioProcessor p;
    // The dry switch is turned off first. Neither program may turn it back on, and the engine must
    // stay dry-off.
    setNormalised (p, "parDryToggle", 0.0f);
    std::map<std::string, float> church;
    for (auto* id : ids)
        church[id] = parameter (p, id).getValue();

    p.setCurrentProgram (28);
    EXPECT_EQ (p.getProgramNameSafe(), "Piano Classic");
    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_EQ (parameter (p, ids[i]).getValue(), static_cast<float> (piano[i])) << ids[i];
    EXPECT_TRUE (p.isBeatSyncOn());
    // Normalised category 0.5 reads as raw 5 on the integer parameter.
    EXPECT_EQ (p.parameters.getRawParameterValue ("parCategory")->load(), 5.0f);

    // Selecting program 0 reloads the Church Ambience values first. Sci-fi Space then leaves those
    // values in the slots it lacks, which the -1 entries compare against.
    p.setCurrentProgram (0);
    p.setCurrentProgram (56);
    EXPECT_EQ (p.getProgramNameSafe(), "Sci-fi Space");
    for (size_t i = 0; i < std::size (ids); ++i)
        EXPECT_EQ (parameter (p, ids[i]).getValue(), sciFi[i] < 0 ? church[ids[i]] : static_cast<float> (sciFi[i])) << ids[i];

    EXPECT_EQ (parameter (p, "parDryToggle").getValue(), 0.0f);
    EXPECT_FALSE (p.reverbEngine->dryEnabled.load());
}

// Six programs carry no Mono setting and keep the one of the program before them; stepping into
// one with the previous and next buttons, from either side, must not leave it folded to mono.
TEST_F (Programs, SteppingIntoAProgramWithoutMonoLeavesMonoOff)
{
    AurelithAudioProcessor bank;
    juce::StringArray withoutMono;

    for (int i = 0; i < 64; ++i)
    {
        // Only programs whose XML lacks a parMono attribute are stepped into.
        if (bank.factoryPresets->copyProgram (i)->hasAttribute ("parMono"))
            continue;

        withoutMono.add (bank.getProgramName (i));

        // The neighbours on either side, wrapping round the bank: for index 0 they are 63 and 1.
        for (const auto from : { (i + 63) % 64, (i + 1) % 64 })
        {
            // A fresh processor for each pair, so only the program just before can supply the Mono
            // value.
            AurelithAudioProcessor p;
            p.setCurrentProgram (from);
            p.setCurrentProgram (i);
            EXPECT_EQ (parameter (p, "parMono").getValue(), 0.0f) << bank.getProgramName (i) << " after " << bank.getProgramName (from);
        }
    }

    EXPECT_EQ (withoutMono.size(), 6) << withoutMono.joinIntoString (", ");
}

TEST_F (Programs, SelectingTheCurrentProgramAgainDoesNotReloadIt)
{
    AurelithAudioProcessor p;
    p.setCurrentProgram (5);
    const auto programValue = parameter (p, "parDecay").getValue();
    setNormalised (p, "parDecay", 0.123f);
    p.stateChanged = false;

    p.setCurrentProgram (5);
    EXPECT_EQ (parameter (p, "parDecay").getValue(), 0.123f);
    // The same index neither reloads the program nor sets stateChanged, so the edit survives.
    EXPECT_FALSE (p.stateChanged.load());

    // The editor forces a reload through -1.
    p.currentProgram = -1;
    p.setCurrentProgram (5);
    EXPECT_EQ (parameter (p, "parDecay").getValue(), programValue);
    // After -1 the same index counts as new: the program's value returns and stateChanged is set.
    EXPECT_TRUE (p.stateChanged.load());
}

// A host's program change may name no program (JUCE's VST3 client clamps only the upper end, and
// turns a NaN into the lowest int). It must leave the program, its values and the saved state alone.
TEST_F (Programs, AnIndexOutsideTheBankIsIgnored)
{
    AurelithAudioProcessor p;
    p.setCurrentProgram (28);
    setNormalised (p, "parDecay", 0.123f);
    const auto blob = saveState (p);
    p.stateChanged = false;

    // Small negatives, the int extremes and the first index past the bank. Each must leave the
    // index, the flag and the saved blob byte-for-byte unchanged.
    for (const int index : { -1, -64, std::numeric_limits<int>::min(), 64, std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (index);
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 28);
        EXPECT_FALSE (p.stateChanged.load());
        EXPECT_EQ (saveState (p), blob);
        // Cleared again so each index is judged on its own.
        p.stateChanged = false;
    }
}

TEST_F (Programs, RenamingChangesTheNameAndTheNamedProgramButNotTheCurrentIndex)
{
    AurelithAudioProcessor p;
    p.setCurrentProgram (3);
    // Program 7 is renamed while 3 is current. The current name then reads "My Seven", but index 3
    // and its stored name are left as they were.
    p.changeProgramName (7, "My Seven");

    EXPECT_EQ (p.getProgramNameSafe(), "My Seven");
    EXPECT_EQ (p.getProgramName (7), "My Seven");
    EXPECT_EQ (p.getProgramName (3), factoryNames[3]);
    EXPECT_EQ (p.getCurrentProgram(), 3);

    AurelithAudioProcessor fresh;
    // Renames belong to one processor; a new one still has the factory names.
    EXPECT_EQ (fresh.getProgramName (7), factoryNames[7]);
}

TEST_F (Programs, PartialProgramXmlChangesOnlyWhatItCarries)
{
    AurelithAudioProcessor p;
    p.setCurrentProgram (9);
    p.uiHeight = 700;
    const auto decay = parameter (p, "parDecay").getValue();

    const auto nameOnly = juce::parseXML ("<x programName=\"Only A Name\"/>");
    // A name-only element resets uiHeight to 0 and the current index to 0, and stores the name in
    // slot 0, but leaves every parameter as it was.
    p.loadProgramFromXml (nameOnly.get());
    EXPECT_EQ (p.uiHeight.load(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Only A Name");
    EXPECT_EQ (parameter (p, "parDecay").getValue(), decay);

    p.setCurrentProgram (9);
    const auto valuesOnly = juce::parseXML ("<x parDecay=\"0.25\" parSpread=\"0.75\"/>");
    p.loadProgramFromXml (valuesOnly.get());
    EXPECT_EQ (parameter (p, "parDecay").getValue(), 0.25f);
    EXPECT_EQ (parameter (p, "parSpread").getValue(), 0.75f);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // A values-only element also lands on index 0 and clears both the current name and slot 0's
    // name to empty.
    EXPECT_EQ (p.getProgramNameSafe(), "");
    EXPECT_EQ (p.getProgramName (0), "");

    // Null or attribute-less elements change nothing, not even the refresh flag.
    p.uiHeight = 640;
    p.stateChanged = false;
    p.loadProgramFromXml (nullptr);
    const juce::XmlElement empty ("x");
    p.loadProgramFromXml (&empty);
    // Neither the null element nor the element without attributes resets uiHeight or sets
    // stateChanged.
    EXPECT_EQ (p.uiHeight.load(), 640);
    EXPECT_FALSE (p.stateChanged.load());
}

TEST_F (Programs, ProgramXmlListsItsAttributesInOrderWithJuceNumberFormatting)
{
    AurelithAudioProcessor p;
    p.uiHeight = 600;
    juce::XmlElement element ("anything");
    p.writeStateToXml (element);

    // The saved tag is fixed, whatever tag the element passed in had.
    EXPECT_EQ (element.getTagName(), "Aurelith_4");
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    // Four state attributes first, then every parameter id in table order.
    juce::StringArray expected { "uiHeight", "animateDisplay", "currentProgram", "programName" };
    for (const auto& row : PublishedParameters::rows)
        expected.add (row.id);
    EXPECT_EQ (names.joinIntoString (" "), expected.joinIntoString (" "));

    EXPECT_EQ (element.getStringAttribute ("uiHeight"), "600");
    EXPECT_EQ (element.getStringAttribute ("animateDisplay"), "1");
    EXPECT_EQ (element.getStringAttribute ("currentProgram"), "0");
    EXPECT_EQ (element.getStringAttribute ("programName"), "Church Ambience");
    // uiHeight is written as "600" with no decimal point, while parameter values use JUCE's double
    // formatting: one is written "1.0" and the others with their full digits.
    EXPECT_EQ (element.getStringAttribute ("parHighCut"), "1.0");
    EXPECT_EQ (element.getStringAttribute ("parSpread"), "0.61328125");
    EXPECT_EQ (element.getStringAttribute ("parDecay"), "0.3985527455806732");
}
