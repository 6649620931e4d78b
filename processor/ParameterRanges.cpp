/*
 * Builds the parameters' value mappings: a 31-step beat delay, linear and square-law decibel
 * ranges over -100 to 0 dB, and the plain JUCE range of a table row. JUCE passes each custom
 * conversion the range's start and end. The beat mapping ignores start, and the decibel mappings
 * use start as their silence floor.
 */
#include "processor/ParameterRanges.h"

#include <cmath>

float ParameterRanges::beatsFrom0To1 (float, float end, float normalised)
{
    // With end 30, half is 15. Normalised 0.5 gives step 15 and 1 beat, 1 gives step 30 and 16
    // beats, and 0 gives step 0 and 1.5 / 16 beats.
    const auto step = std::floor (normalised * end);
    const auto half = end * 0.5f;

    if (step >= half)
        return (1.0f - half) + step;

    return 1.5f / ((half + 1.0f) - step);
}

float ParameterRanges::beatsTo0To1 (float, float end, float beats)
{
    // Nothing lies below the shortest step; this also keeps 1.5 / beats finite.
    if (! (beats > 0.0f))
        return 0.0f;

    // This inverts beatsFrom0To1 with end 30: 0.75 beats gives offset -1 and 14 / 30, 1 beat gives
    // 15 / 30, and 16 beats gives 30 / 30.
    const auto offset = beats < 1.0f ? 1.0f - 1.5f / beats : beats - 1.0f;
    return (0.5f * end + offset) / end;
}

float ParameterRanges::gainFromDb (float decibels, float floorDb)
{
    return decibels > floorDb ? std::pow (10.0f, decibels / 20.0f) : 0.0f;
}

float ParameterRanges::dbFromGain (float gain, float floorDb)
{
    return gain > 0.0f ? std::max (20.0f * std::log10 (gain), floorDb) : floorDb;
}

float ParameterRanges::linearDbFrom0To1 (float start, float end, float normalised)
{
    // With end 0 dB the end gain is 1, so the normalised value is the gain itself: 0.5 gives about
    // -6 dB.
    return dbFromGain (normalised * gainFromDb (end), start);
}

float ParameterRanges::linearDbTo0To1 (float start, float end, float decibels)
{
    return gainFromDb (decibels, start) / gainFromDb (end);
}

float ParameterRanges::squareLawDbFrom0To1 (float start, float end, float normalised)
{
    // Normalised 0.5 squares to gain 0.25, about -12 dB, so more of the travel lies near the top
    // than in the linear range.
    return dbFromGain (normalised * normalised * gainFromDb (end), start);
}

float ParameterRanges::squareLawDbTo0To1 (float start, float end, float decibels)
{
    // A level at or below start gives gain 0, so the floor maps back to normalised 0.
    return std::sqrt (gainFromDb (decibels, start) / gainFromDb (end));
}

juce::NormalisableRange<float> ParameterRanges::beatDelayRange()
{
    return { 0.0f, 30.0f, beatsFrom0To1, beatsTo0To1 };
}

juce::NormalisableRange<float> ParameterRanges::linearDbRange()
{
    return { -100.0f, 0.0f, linearDbFrom0To1, linearDbTo0To1 };
}

juce::NormalisableRange<float> ParameterRanges::squareLawDbRange()
{
    return { -100.0f, 0.0f, squareLawDbFrom0To1, squareLawDbTo0To1 };
}

juce::NormalisableRange<float> ParameterRanges::makeRange (const ParameterDefinition& row)
{
    switch (row.customRange)
    {
        case CustomRange::beatDelay:    return beatDelayRange();
        case CustomRange::linearDb:     return linearDbRange();
        case CustomRange::squareLawDb:  return squareLawDbRange();
        case CustomRange::none:         break;
    }

    // Only CustomRange::none reaches here. The row's interval, skew and symmetricSkew go to JUCE's
    // skewed range unchanged.
    return { row.start, row.end, row.interval, row.skew, row.symmetricSkew };
}
