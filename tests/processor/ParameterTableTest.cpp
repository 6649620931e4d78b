/*
 * Checks that the processor publishes exactly the rows of PublishedParameters, in their order and
 * with matching id, name, label, range and default. Each row's kind decides which JUCE parameter
 * class it must be and how its default is compared. Further tests pin single position-to-value
 * figures, the 31-step beat range and both dB laws. A last test checks that writing back a
 * parameter's own read-back value leaves it unchanged, so saved states do not drift.
 */
#include "ProcessorTestSupport.h"

#include "PublishedParameters.h"
#include "processor/ParameterRanges.h"

using ParameterTable = ProcessorTest;

TEST_F (ParameterTable, ProcessorListsTheTableInOrderWithItsNamesLabelsKindsAndDefaults)
{
    using PublishedParameters::Kind;

    AurelithAudioProcessor p;
    const auto& list = p.getParameters();
    ASSERT_EQ (list.size(), static_cast<int> (PublishedParameters::rows.size()));

    // Counts rows whose display name is "Echo delay". Exactly two must share it, so ids, not
    // names, have to tell them apart.
    int echoDelayNames = 0;

    for (size_t i = 0; i < PublishedParameters::rows.size(); ++i)
    {
        const auto& row = PublishedParameters::rows[i];
        SCOPED_TRACE (row.id);
        // Parameter i must belong to row i, and every one must be a ranged parameter, or the
        // checks below cannot read its range.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (list[static_cast<int> (i)]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->paramID, juce::String (row.id));
        EXPECT_EQ (ranged->getName (100), juce::String (row.name));
        EXPECT_EQ (ranged->getLabel(), juce::String (row.label));
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getVersionHint(), 0);
        echoDelayNames += ranged->getName (100) == "Echo delay" ? 1 : 0;

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);

        switch (row.kind)
        {
            case Kind::skewed:
            {
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                EXPECT_FLOAT_EQ (range.interval, row.interval);
                EXPECT_FLOAT_EQ (range.skew, row.skew);
                EXPECT_EQ (range.symmetricSkew, row.symmetricSkew);

                // What a knob position means and where the parameter starts follow from these figures alone.
                const juce::NormalisableRange<float> expected (row.start, row.end, row.interval, row.skew, row.symmetricSkew);

                for (auto position : { 0.1f, 0.25f, 0.5f, 0.75f, 0.9f })
                    EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (position),
                                     expected.snapToLegalValue (expected.convertFrom0to1 (position))) << "at " << position;

                // The default is compared in normalised form: the row's plain default is snapped,
                // then normalised.
                EXPECT_FLOAT_EQ (ranged->getDefaultValue(), expected.convertTo0to1 (expected.snapToLegalValue (row.defaultValue)));
                break;
            }

            case Kind::beats:
            case Kind::linearDb:
            case Kind::squareDb:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                // For these kinds the row stores the normalised default directly. Converting it
                // back must give the row's plain default.
                EXPECT_FLOAT_EQ (ranged->getDefaultValue(), row.defaultNormalised);
                EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue);
                break;

            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                EXPECT_EQ (ranged->getDefaultValue(), row.defaultNormalised);
                break;

            case Kind::integer:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr);
                EXPECT_EQ (ranged->getDefaultValue(), row.defaultNormalised);
                // For an int parameter, getNumSteps counts the selectable integer values, so 11
                // means eleven of them.
                EXPECT_EQ (ranged->getNumSteps(), 11);
                break;
        }
    }

    EXPECT_EQ (echoDelayNames, 2);
}

// A single position-to-value check. Rows that need an exact result use a tolerance of 0.
struct ConversionCase
{
    const char* id;
    float normalised;
    float expected;
    float tolerance;
};

class ParameterConversion : public ProcessorTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P (ParameterConversion, NormalisedPositionGivesTheValue)
{
    AurelithAudioProcessor p;
    const auto& c = GetParam();
    const auto value = parameter (p, c.id).convertFrom0to1 (c.normalised);
    EXPECT_NEAR (value, c.expected, c.tolerance) << c.id << " at " << c.normalised;
}

// At 0.5, parDry gives -6.02 dB (gain 0.5) while parWet and parEchoGain give -12.04 dB (gain
// 0.25), so the gain follows the position linearly for the first and by its square for the others.
// A position of 1e-6 is already on the -100 dB floor. parPitch maps 0.25, 0.5 and 0.75 to -0.25, 0
// and 0.25.
INSTANTIATE_TEST_SUITE_P (Figures, ParameterConversion, ::testing::Values (
    ConversionCase { "parDry",          0.5f,  -6.0206f,  1.0e-3f },
    ConversionCase { "parDry",          1.0f,  0.0f,      0.0f },
    ConversionCase { "parDry",          0.0f,  -100.0f,   0.0f },
    ConversionCase { "parDry",          1.0e-6f, -100.0f, 0.0f },
    ConversionCase { "parWet",          0.5f,  -12.0412f, 1.0e-3f },
    ConversionCase { "parEchoGain",     0.5f,  -12.0412f, 1.0e-3f },
    ConversionCase { "parEchoGain",     0.0f,  -100.0f,   0.0f },
    ConversionCase { "parEchoDelayBPM", 0.0f,  0.09375f,  0.0f },
    ConversionCase { "parEchoDelayBPM", 0.49f, 0.75f,     0.0f },
    ConversionCase { "parEchoDelayBPM", 0.5f,  1.0f,      0.0f },
    ConversionCase { "parEchoDelayBPM", 1.0f,  16.0f,     0.0f },
    ConversionCase { "parPitch",        0.5f,  0.0f,      1.0e-6f },
    ConversionCase { "parPitch",        0.75f, 0.25f,     1.0e-6f },
    ConversionCase { "parPitch",        0.25f, -0.25f,    1.0e-6f },
    ConversionCase { "parHighCut",      1.0f,  23000.0f,  0.0f },
    ConversionCase { "parEchoFeedback", 1.0f,  99.9f,     1.0e-4f },
    ConversionCase { "parCategory",     0.5f,  5.0f,      0.0f }));

TEST (BeatDelayRange, TakesThirtyOneValuesAndMapsThemBack)
{
    // Fifteen fractional steps below one beat, then whole beats from 1 to 16: 31 values in all.
    const float expected[] = { 0.09375f, 0.1f, 1.5f / 14.0f, 1.5f / 13.0f, 0.125f, 1.5f / 11.0f, 0.15f, 1.5f / 9.0f,
                               0.1875f, 1.5f / 7.0f, 0.25f, 0.3f, 0.375f, 0.5f, 0.75f,
                               1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f };
    const auto range = ParameterRanges::beatDelayRange();

    for (int b = 0; b <= 30; ++b)
    {
        SCOPED_TRACE (b);
        // Position (b + 0.5) / 30 falls inside step b and must give that step's value, while the
        // step's own position is b / 30. For b = 15: 15.5 / 30 ≈ 0.517 gives 1 beat, and 1 beat
        // maps back to 0.5.
        const auto beats = range.convertFrom0to1 ((static_cast<float> (b) + 0.5f) / 30.0f);
        EXPECT_FLOAT_EQ (beats, expected[b]);
        EXPECT_NEAR (range.convertTo0to1 (beats), static_cast<float> (b) / 30.0f, 1.0e-6f);
        // The normalised position of a step must land back on that step.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (range.convertTo0to1 (beats)), beats);
    }

    EXPECT_FLOAT_EQ (range.convertTo0to1 (1.0f), 0.5f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (16.0f), 1.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.09375f), 0.0f);
    // A value below the lowest step, here 0, also maps to position 0.
    EXPECT_EQ (range.convertTo0to1 (0.0f), 0.0f);
}

TEST (DecibelRanges, MapGainAndLevelBothWays)
{
    const auto linear = ParameterRanges::linearDbRange();
    const auto squareLaw = ParameterRanges::squareLawDbRange();

    // The linear law puts gain 0.5 (-6.02 dB) at mid travel. The square law puts gain 0.25 (-12.04
    // dB) there, since √0.25 = 0.5.
    EXPECT_NEAR (linear.convertTo0to1 (-6.0206f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (squareLaw.convertTo0to1 (-12.0412f), 0.5f, 1.0e-5f);
    EXPECT_EQ (linear.convertTo0to1 (-100.0f), 0.0f);
    EXPECT_EQ (squareLaw.convertTo0to1 (-100.0f), 0.0f);
    EXPECT_EQ (linear.convertTo0to1 (0.0f), 1.0f);
    EXPECT_EQ (squareLaw.convertTo0to1 (0.0f), 1.0f);
    // The -100 dB floor is exactly zero gain in both directions, so silence converts back and
    // forth without a residue.
    EXPECT_EQ (ParameterRanges::gainFromDb (-100.0f), 0.0f);
    EXPECT_EQ (ParameterRanges::dbFromGain (0.0f), -100.0f);
}

// Saving a value and loading it again must give back the same normalised value, or states drift.
TEST_F (ParameterTable, NormalisedValuesSurviveASecondPassThroughTheirParameter)
{
    AurelithAudioProcessor p;
    // A fixed seed makes the random positions the same on every run.
    juce::Random random (99);

    for (auto* base : p.getParameters())
    {
        SCOPED_TRACE (base->getName (100));

        for (int i = 0; i <= 400; ++i)
        {
            // Positions 0 to 200 step evenly through 0…1, and positions 201 to 400 are random.
            const auto v = i <= 200 ? static_cast<float> (i) / 200.0f : random.nextFloat();
            base->setValue (v);
            const auto once = base->getValue();
            base->setValue (once);
            // Setting the read-back value again must reproduce it exactly, so snapping and
            // conversion are stable after the first pass.
            ASSERT_EQ (base->getValue(), once) << "from " << v;
        }
    }
}
