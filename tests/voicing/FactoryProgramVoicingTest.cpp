#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/ProgramClicks.h"
#include "tools/voicing/ProgramFigures.h"
#include "tools/voicing/ProgramKnobs.h"
#include "tools/voicing/ProgramLoudness.h"
#include "tools/voicing/ProgramSettings.h"
#include "tools/voicing/ProgramTable.h"
#include "tools/voicing/VoicingTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
    // Given in full with the bank; they are not voiced here.
    const juce::StringArray givenPrograms { "Church Ambience", "Piano Classic", "Sci-fi Space" };

    const juce::File presetsFolder (AURELITH_PRESETS_FOLDER);

    std::vector<ProgramTarget> loadTargets (juce::String& error)
    {
        return VoicingTargets::load (presetsFolder.getChildFile ("VOICING.md"), error);
    }

    std::vector<ProgramTarget> targetsOrNone()
    {
        juce::String error;
        return loadTargets (error);
    }

    /** Every processor needs JUCE's message manager: the parameter tree runs a timer. */
    class VoicingTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
    };

    int findProgram (AurelithAudioProcessor& processor, const juce::String& name)
    {
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            if (processor.getProgramName (i) == name)
                return i;

        return -1;
    }
}

// The target table names every designed program once, and nothing else.
TEST_F (VoicingTest, TargetTableCoversEveryDesignedProgram)
{
    juce::String error;
    const auto targets = loadTargets (error);
    ASSERT_TRUE (error.isEmpty()) << error;

    AurelithAudioProcessor processor;
    juce::StringArray designed, targeted;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (! givenPrograms.contains (processor.getProgramName (i)))
            designed.add (processor.getProgramName (i));

    for (const auto& target : targets)
    {
        targeted.add (target.name);

        // A program with pitch inside the loop states how far its clicks may go, and only such a one.
        if (const auto index = findProgram (processor, target.name); index >= 0)
        {
            const auto pitch = ProgramSettings::of ([index] (AurelithAudioProcessor& p) { p.setCurrentProgram (index); }).pitch;
            EXPECT_EQ (target.checksClicks, pitch != 0.0) << target.name << " has pitch " << pitch;
        }
    }

    EXPECT_EQ (designed, targeted);
}

// The calibration measures each program as the knob table sets it; the bank must hold exactly
// those values, so that what was measured is what ships (make_presets.py was run after it).
TEST_F (VoicingTest, EmbeddedBankHoldsTheKnobTableValues)
{
    ProgramTable table;
    const auto error = table.load (presetsFolder.getChildFile ("programs.md"));
    ASSERT_TRUE (error.isEmpty()) << error;

    for (const auto& target : targetsOrNone())
    {
        AurelithAudioProcessor fromBank, fromTable;
        const auto index = findProgram (fromBank, target.name);
        ASSERT_GT (index, 0) << target.name;
        fromBank.setCurrentProgram (index);
        ProgramKnobs (table, target.name).applyTo (fromTable);

        for (auto* parameter : fromBank.getParameters())
        {
            // The category is the table's section, not a knob of the row.
            const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;

            if (id != "parCategory")
            {
                EXPECT_EQ (parameter->getValue(), fromTable.parameters.getParameter (id)->getValue()) << target.name << ", " << id;
            }
        }
    }
}

//==============================================================================
void PrintTo (const ProgramTarget& target, std::ostream* os)
{
    *os << target.name;
}

class FactoryProgramVoicing : public VoicingTest, public ::testing::WithParamInterface<ProgramTarget> {};

// Each program, as the embedded bank stores it, rendered at 48 kHz from fresh instances at every
// measuring instant and measured as its voicing notes say it should sound; a program with pitch
// inside the loop also on a sustained tone, for clicks.
TEST_P (FactoryProgramVoicing, MeasuresAsItsVoicingNotesSay)
{
    const auto& target = GetParam();

    int index;
    {
        AurelithAudioProcessor processor;
        index = findProgram (processor, target.name);
    }
    ASSERT_GT (index, 0) << target.name << " is not in the bank";

    const ImpulseRenderer::SetUp program = [index] (AurelithAudioProcessor& p) { p.setCurrentProgram (index); };
    const auto faults = ProgramFigures::measure (program, target).describeFaults (target);
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("\n");

    if (target.checksClicks)
    {
        const auto clicks = ProgramClicks::measure (program).describeFaults (target);
        EXPECT_TRUE (clicks.isEmpty()) << clicks.joinIntoString ("\n");
    }
}

INSTANTIATE_TEST_SUITE_P (DesignedPrograms, FactoryProgramVoicing, ::testing::ValuesIn (targetsOrNone()),
                          [] (const ::testing::TestParamInfo<ProgramTarget>& param)
                          {
                              juce::String name;

                              for (auto c : param.param.name)
                                  if (juce::CharacterFunctions::isLetterOrDigit (c))
                                      name += c;

                              return name.toStdString();
                          });

// On a drum loop with the dry off, as a 100 %-wet send plays it: every designed program keeps its
// wet in mono at every instant, and its wet level near its category's, so that stepping through
// the programs on a send brings no jump. The given programs count in their categories' medians.
TEST_F (VoicingTest, OnADrumLoopEveryDesignedProgramHoldsUpInMonoAndNearItsCategorysLevel)
{
    AurelithAudioProcessor bank;
    std::map<double, std::vector<double>> wetByCategory;
    std::vector<std::pair<int, ProgramLoudness>> designed;

    for (int index = 0; index < bank.getNumPrograms(); ++index)
    {
        const auto loudness = ProgramLoudness::measure ([index] (AurelithAudioProcessor& p) { p.setCurrentProgram (index); });
        wetByCategory[bank.factoryPresets->getProgramCategory (index)].push_back (loudness.wet().median);

        if (! givenPrograms.contains (bank.getProgramName (index)))
            designed.emplace_back (index, loudness);
    }

    for (const auto& [index, loudness] : designed)
    {
        const auto name = bank.getProgramName (index);
        const auto median = FigureRange::of (wetByCategory[bank.factoryPresets->getProgramCategory (index)]).median;

        EXPECT_TRUE (loudness.describeFaults().isEmpty()) << name << ": " << loudness.describeFaults().joinIntoString ("; ");
        EXPECT_NEAR (loudness.wet().median, median, VoicingTargets::wetLevelToleranceDb)
            << name << ": wet RMS dBFS against its category's median, over the instants " << loudness.wet().describe (1);
    }
}
