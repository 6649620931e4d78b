/*
 * Lists each plug-in parameter as a constexpr row holding its identity, kind, range, default, unit
 * label and a listened flag. A row's kind picks the JUCE parameter class. On a floating row, a
 * customRange other than none replaces start, end, interval and skew with one of the fixed
 * mappings that ParameterRanges::makeRange returns.
 */
#pragma once

#include <array>

/** How a parameter is represented in the parameter tree. */
enum class ParameterKind
{
    floating,   // juce::AudioParameterFloat
    toggle,     // juce::AudioParameterBool
    integer     // juce::AudioParameterInt
};

/** Float parameters whose conversion is not JUCE's skewed mapping. */
enum class CustomRange
{
    // The row's start, end, interval, skew and symmetricSkew go to JUCE's NormalisableRange as
    // they stand.
    none,
    // Has 31 steps from 1.5 / 16 beats to 16 beats, with 1 beat at normalised 0.5, whatever the
    // row says.
    beatDelay,
    // The normalised value is the linear gain, with -100 dB as silence.
    linearDb,
    // The normalised value is the square root of the gain, used by Echo gain and Wet mix, so 0.5
    // is about -12 dB.
    squareLawDb
};

/** One row of the parameter table. Ranges are in the parameter's own units; a custom range
    ignores interval and skew. A null label means the parameter has none. */
struct ParameterDefinition
{
    // This is the key in the parameter tree and the string forwardParameterChange matches on.
    const char* id;
    const char* name;
    ParameterKind kind;
    // This is the lowest value in the parameter's units; the decibel rows use -100, which their
    // mappings also treat as silence.
    float start;
    float end;
    // A value of 0 leaves the value continuous, and 1 snaps to whole units, as on the cut
    // frequencies, Input Delay and the category.
    float interval;
    // A value of 1 is linear. Below 1, as High Cut's 0.35, more of the travel goes to the low end;
    // Echo feedback's 3 favours the top.
    float skew;
    // Only Pitch sets this, so its skew of 0.5 works outward from the middle of -1 to 1.
    bool symmetricSkew;
    CustomRange customRange;
    // This is in units, not normalised: for example 1 beat on the beat echo delay, which its
    // mapping puts at 0.5.
    float defaultValue;
    // "BOOL" is on the floating switch-like rows; the value pop-up shows Mono and Using Dry as on
    // or off instead of a number.
    const char* label;
    // This is false only for Reverb category, the one id forwardParameterChange has no case for.
    bool listened;
};

/** Every parameter, in host order: the order of creation, of program XML attributes and of
    applying a program. Read by the processor's layout, the tests and the tools. */
inline constexpr std::array<ParameterDefinition, 21> parameterTable {{
    { "parHighCut",      "High Cut",        ParameterKind::floating, 0.0f,    23000.0f, 1.0f, 0.35f, false, CustomRange::none,        20000.0f, "Hz",   true },
    { "parDecay",        "Decay",           ParameterKind::floating, 0.1f,    120.0f,   0.0f, 0.3f,  false, CustomRange::none,        4.0f,     "s",    true },
    { "parEchoDelay",    "Echo delay",      ParameterKind::floating, 0.1f,    3000.0f,  0.0f, 0.5f,  false, CustomRange::none,        1.0f,     "ms",   true },
    { "parEchoDelayBPM", "Echo delay",      ParameterKind::floating, 0.0f,    30.0f,    0.0f, 1.0f,  false, CustomRange::beatDelay,   1.0f,     " B",   true },
    { "parEchoFeedback", "Echo feedback",   ParameterKind::floating, 0.0f,    99.9f,    0.0f, 3.0f,  false, CustomRange::none,        50.0f,    "%",    true },
    { "parEchoBounce",   "Echo Bounce",     ParameterKind::floating, 0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        0.5f,     "BOOL", true },
    { "parMono",         "Mono toggle",     ParameterKind::floating, 0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        0.5f,     "BOOL", true },
    { "parLRCross",      "L&R Cross Over",  ParameterKind::floating, 0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        0.0f,     "BOOL", true },
    { "parEchoGain",     "Echo gain",       ParameterKind::floating, -100.0f, 0.0f,     0.0f, 1.0f,  false, CustomRange::squareLawDb, -100.0f,  "dB",   true },
    { "parLowCut",       "Low cut",         ParameterKind::floating, 0.0f,    23000.0f, 1.0f, 0.35f, false, CustomRange::none,        0.0f,     "Hz",   true },
    { "parSpread",       "Spread",          ParameterKind::floating, 0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        0.5f,     nullptr, true },
    { "parPitch",        "Pitch",           ParameterKind::floating, -1.0f,   1.0f,     0.0f, 0.5f,  true,  CustomRange::none,        0.0f,     nullptr, true },
    { "parAurDelay",     "Input Delay",     ParameterKind::floating, 0.0f,    1000.0f,  1.0f, 1.0f,  false, CustomRange::none,        0.5f,     "ms",   true },
    { "parLowDamp",      "Low Freq Cut",    ParameterKind::floating, 0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        0.5f,     nullptr, true },
    { "parHighDamp",     "High Freq Cut",   ParameterKind::floating, 0.0f,    1.0f,     0.0f, 2.0f,  false, CustomRange::none,        0.5f,     nullptr, true },
    { "parDry",          "Dry mix",         ParameterKind::floating, -100.0f, 0.0f,     0.0f, 1.0f,  false, CustomRange::linearDb,    0.0f,     "dB",   true },
    { "parWet",          "Wet mix",         ParameterKind::floating, -100.0f, 0.0f,     0.0f, 1.0f,  false, CustomRange::squareLawDb, 0.0f,     "dB",   true },
    { "parDryToggle",    "Using Dry",       ParameterKind::floating, 0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        1.0f,     "BOOL", true },
    { "parBeats",        "BPM delay",       ParameterKind::toggle,   0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        0.0f,     nullptr, true },
    { "parAnimate",      "Animate Display", ParameterKind::toggle,   0.0f,    1.0f,     0.0f, 1.0f,  false, CustomRange::none,        1.0f,     nullptr, true },
    { "parCategory",     "Reverb category", ParameterKind::integer,  0.0f,    10.0f,    1.0f, 1.0f,  false, CustomRange::none,        0.0f,     nullptr, false },
}};
