#include "tools/voicing/ProgramSettings.h"

#include "processor/AurelithAudioProcessor.h"

ProgramSettings ProgramSettings::of (const ImpulseRenderer::SetUp& applyProgram)
{
    AurelithAudioProcessor processor;
    applyProgram (processor);

    auto raw = [&processor] (const char* id) { return static_cast<double> (processor.parameters.getRawParameterValue (id)->load()); };
    auto gain = [] (double db) { return db > -100.0 ? juce::Decibels::decibelsToGain (db) : 0.0; };

    ProgramSettings settings;
    settings.dryGain = gain (raw ("parDry"));
    settings.echoGain = gain (raw ("parEchoGain"));
    settings.echoDelaySeconds = raw ("parBeats") >= 0.5 ? raw ("parEchoDelayBPM") * 60.0 / 120.0 : raw ("parEchoDelay") * 0.001;
    settings.pitch = raw ("parPitch");
    settings.inputDelayMs = raw ("parAurDelay");
    settings.mono = raw ("parMono") >= 0.5;
    return settings;
}
