#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

/** The parameters' value mappings: the three custom ranges (beats, linear and square-law
    decibels), the single-precision decibel helpers behind them, and the range of a table row. */
class ParameterRanges
{
public:
    ParameterRanges() = delete;

    /** 31 steps: 1.5/16 ... 0.75 beats below the middle, whole beats 1 to 16 from it up. */
    static float beatsFrom0To1 (float start, float end, float normalised);
    static float beatsTo0To1 (float start, float end, float beats);

    /** The normalised value is the linear gain. */
    static float linearDbFrom0To1 (float start, float end, float normalised);
    static float linearDbTo0To1 (float start, float end, float decibels);

    /** The normalised value is the square root of the linear gain. */
    static float squareLawDbFrom0To1 (float start, float end, float normalised);
    static float squareLawDbTo0To1 (float start, float end, float decibels);

    /** 10^(dB/20) above the floor, else 0. */
    static float gainFromDb (float decibels, float floorDb = -100.0f);

    /** 20 log10 (gain), never below the floor; the floor for silence. */
    static float dbFromGain (float gain, float floorDb = -100.0f);

    static juce::NormalisableRange<float> beatDelayRange();
    static juce::NormalisableRange<float> linearDbRange();
    static juce::NormalisableRange<float> squareLawDbRange();

    /** The range of a float or integer row: its custom range, or start, end, interval, skew. */
    static juce::NormalisableRange<float> makeRange (const ParameterDefinition& row);
};
