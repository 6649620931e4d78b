#include "processor/AurelithAudioProcessor.h"
#include "tools/voicing/ProgramFigures.h"
#include "tools/voicing/ProgramKnobs.h"
#include "tools/voicing/ProgramTable.h"
#include "tools/voicing/VoicingTargets.h"

#include <gtest/gtest.h>

#include <cmath>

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
        targeted.add (target.name);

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

// Each program, as the embedded bank stores it, rendered at 48 kHz from a fresh instance and
// measured as its voicing notes say it should sound.
TEST_P (FactoryProgramVoicing, MeasuresAsItsVoicingNotesSay)
{
    const auto& target = GetParam();

    int index;
    {
        AurelithAudioProcessor processor;
        index = findProgram (processor, target.name);
    }
    ASSERT_GT (index, 0) << target.name << " is not in the bank";

    const auto figures = ProgramFigures::measure ([index] (AurelithAudioProcessor& p) { p.setCurrentProgram (index); }, target);
    EXPECT_TRUE (figures.describeFaults (target).isEmpty()) << figures.describeFaults (target).joinIntoString ("\n");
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
