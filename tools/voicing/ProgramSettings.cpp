/*
 * Reads the values a measure needs from a throwaway processor that the program has been applied
 * to. Level knobs are converted to linear gain and the echo delay to seconds.
 */
#include "tools/voicing/ProgramSettings.h"

#include "processor/AurelithAudioProcessor.h"
#include "processor/ParameterForwarding.h"

ProgramSettings ProgramSettings::of (const ImpulseRenderer::SetUp& applyProgram)
{
    AurelithAudioProcessor processor;
    applyProgram (processor);

    auto raw = [&processor] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    auto value = [&raw] (const char* id) { return static_cast<double> (raw (id)); };

    // The levels and switches as the engine is given them.
    ProgramSettings settings;
    settings.dryGain = decibelGain (raw ("parDry"));
    settings.echoGain = decibelGain (raw ("parEchoGain"));
    // With beat sync on, the delay counts beats at 120 BPM, half a second per beat, so 1.5 beats
    // gives 0.75 s; with sync off the knob is in ms.
    settings.echoDelaySeconds = isSwitchOn (raw ("parBeats")) ? value ("parEchoDelayBPM") * 60.0 / 120.0 : value ("parEchoDelay") * 0.001;
    settings.pitch = value ("parPitch");
    settings.inputDelayMs = value ("parAurDelay");
    settings.mono = isSwitchOn (raw ("parMono"));
    return settings;
}
