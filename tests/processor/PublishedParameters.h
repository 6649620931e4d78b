#pragma once

#include <array>

/** The parameters as hosts must see them, written out here on their own rather than read from
    the processor's table, so that a wrong figure in that table cannot also be the expectation. */
namespace PublishedParameters
{
enum class Kind
{
    skewed,     // a float over start, end, interval and skew
    beats,      // a float over the 31 beat steps, 0 to 30
    linearDb,   // a float whose normalised value is the linear gain, -100 to 0 dB
    squareDb,   // a float whose normalised value is the square root of the gain, -100 to 0 dB
    toggle,     // a bool
    integer     // an int
};

struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, interval, skew;
    bool symmetricSkew;
    float defaultValue;          // in the parameter's own units
    float defaultNormalised;     // for the custom ranges, bools and the int; -1 where start to skew give it
    const char* label;
};

inline constexpr std::array<Row, 21> rows {{
    { "parHighCut",      "High Cut",        Kind::skewed,   0.0f,    23000.0f, 1.0f, 0.35f, false, 20000.0f, -1.0f, "Hz" },
    { "parDecay",        "Decay",           Kind::skewed,   0.1f,    120.0f,   0.0f, 0.3f,  false, 4.0f,     -1.0f, "s" },
    { "parEchoDelay",    "Echo delay",      Kind::skewed,   0.1f,    3000.0f,  0.0f, 0.5f,  false, 1.0f,     -1.0f, "ms" },
    { "parEchoDelayBPM", "Echo delay",      Kind::beats,    0.0f,    30.0f,    0.0f, 1.0f,  false, 1.0f,     0.5f,  " B" },
    { "parEchoFeedback", "Echo feedback",   Kind::skewed,   0.0f,    99.9f,    0.0f, 3.0f,  false, 50.0f,    -1.0f, "%" },
    { "parEchoBounce",   "Echo Bounce",     Kind::skewed,   0.0f,    1.0f,     0.0f, 1.0f,  false, 0.5f,     -1.0f, "BOOL" },
    { "parMono",         "Mono toggle",     Kind::skewed,   0.0f,    1.0f,     0.0f, 1.0f,  false, 0.5f,     -1.0f, "BOOL" },
    { "parLRCross",      "L&R Cross Over",  Kind::skewed,   0.0f,    1.0f,     0.0f, 1.0f,  false, 0.0f,     -1.0f, "BOOL" },
    { "parEchoGain",     "Echo gain",       Kind::squareDb, -100.0f, 0.0f,     0.0f, 1.0f,  false, -100.0f,  0.0f,  "dB" },
    { "parLowCut",       "Low cut",         Kind::skewed,   0.0f,    23000.0f, 1.0f, 0.35f, false, 0.0f,     -1.0f, "Hz" },
    { "parSpread",       "Spread",          Kind::skewed,   0.0f,    1.0f,     0.0f, 1.0f,  false, 0.5f,     -1.0f, "" },
    { "parPitch",        "Pitch",           Kind::skewed,   -1.0f,   1.0f,     0.0f, 0.5f,  true,  0.0f,     -1.0f, "" },
    { "parAurDelay",     "Input Delay",     Kind::skewed,   0.0f,    1000.0f,  1.0f, 1.0f,  false, 0.5f,     -1.0f, "ms" },
    { "parLowDamp",      "Low Freq Cut",    Kind::skewed,   0.0f,    1.0f,     0.0f, 1.0f,  false, 0.5f,     -1.0f, "" },
    { "parHighDamp",     "High Freq Cut",   Kind::skewed,   0.0f,    1.0f,     0.0f, 2.0f,  false, 0.5f,     -1.0f, "" },
    { "parDry",          "Dry mix",         Kind::linearDb, -100.0f, 0.0f,     0.0f, 1.0f,  false, 0.0f,     1.0f,  "dB" },
    { "parWet",          "Wet mix",         Kind::squareDb, -100.0f, 0.0f,     0.0f, 1.0f,  false, 0.0f,     1.0f,  "dB" },
    { "parDryToggle",    "Using Dry",       Kind::skewed,   0.0f,    1.0f,     0.0f, 1.0f,  false, 1.0f,     -1.0f, "BOOL" },
    { "parBeats",        "BPM delay",       Kind::toggle,   0.0f,    1.0f,     1.0f, 1.0f,  false, 0.0f,     0.0f,  "" },
    { "parAnimate",      "Animate Display", Kind::toggle,   0.0f,    1.0f,     1.0f, 1.0f,  false, 1.0f,     1.0f,  "" },
    { "parCategory",     "Reverb category", Kind::integer,  0.0f,    10.0f,    1.0f, 1.0f,  false, 0.0f,     0.0f,  "" },
}};
} // namespace PublishedParameters
