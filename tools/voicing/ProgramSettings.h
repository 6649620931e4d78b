#pragma once

#include "tools/voicing/ImpulseRenderer.h"

/** What a program sets that its measures need to know, read from a processor that holds it. */
struct ProgramSettings
{
    double dryGain = 0.0;          ///< linear
    double echoGain = 0.0;         ///< linear; 0 when the echo level is off
    double echoDelaySeconds = 0.0; ///< the echo's delay as it runs at 120 BPM
    double pitch = 0.0;            ///< -1..1
    double inputDelayMs = 0.0;     ///< the Input Delay knob
    bool mono = false;

    static ProgramSettings of (const ImpulseRenderer::SetUp& applyProgram);
};
