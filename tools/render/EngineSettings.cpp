/*
 * Holds the render's setting values as atomics that the engine's owner reads through bindings, and
 * pushes them into a ReverbEngine. The constructor copies each option into its slot and binds
 * every slot that has a parameter ID. forwardTo then fetches each value by ID through raw, a
 * linear search over the same settings table, so slot i always matches setting i.
 */
#include "tools/render/EngineSettings.h"

#include <cmath>

namespace
{
    bool isOn (float value) noexcept { return value >= 0.5f; }
}

EngineSettings::EngineSettings (const RenderOptions& options, ReverbEngineOwner& owner)
{
    const auto& settings = RenderOptions::getSettings();

    for (size_t i = 0; i < settings.size(); ++i)
    {
        values[i].store (static_cast<float> (options.getValue (settings[i].option)));

        if (settings[i].parameterId != nullptr)
            owner.bindParameter (settings[i].parameterId, &values[i]);
    }

    owner.lastHostBpm.store (options.getBpm());
}

double EngineSettings::decibelsToGain (float decibels) noexcept
{
    // The cutoff makes silence an exact zero; above it, for example, -6 dB gives about 0.501 and 0
    // dB gives 1.
    if (decibels <= -100.0f)
        return 0.0;

    // 10^(dB / 20), as a power of two.
    return std::exp2 (static_cast<double> (decibels) * 0.16609640474436813);
}

float EngineSettings::raw (const char* parameterId) const noexcept
{
    const auto& settings = RenderOptions::getSettings();

    for (size_t i = 0; i < settings.size(); ++i)
        if (settings[i].parameterId != nullptr && juce::StringRef (settings[i].parameterId) == juce::StringRef (parameterId))
            return values[i].load();

    // An unknown ID stops a debug build here, and a release build reads 0.
    jassertfalse;
    return 0.0f;
}

void EngineSettings::forwardTo (ReverbEngine& engine) const
{
    const auto v = [this] (const char* id) { return static_cast<double> (raw (id)); };

    engine.setHighCut (v ("parHighCut"));
    engine.setDecay (v ("parDecay"));
    // The feedback is given in percent, so 50 becomes 0.5.
    engine.setEchoFeedback (v ("parEchoFeedback") * 0.01);
    engine.setEchoBounce (v ("parEchoBounce"));
    engine.setMono (isOn (raw ("parMono")));
    engine.setLRCross (isOn (raw ("parLRCross")));
    engine.setEchoGain (decibelsToGain (raw ("parEchoGain")));
    engine.setLowCut (v ("parLowCut"));
    engine.setSpread (v ("parSpread"));
    engine.setPitch (v ("parPitch"));
    engine.setInputDelay (v ("parAurDelay"));
    engine.setLowDamp (v ("parLowDamp"));
    engine.setHighDamp (v ("parHighDamp"));
    engine.setDryGain (decibelsToGain (raw ("parDry")));
    engine.setWetGain (decibelsToGain (raw ("parWet")));
    engine.dryEnabled.store (isOn (raw ("parDryToggle")));

    // The echo ends on the delay of the mode in force, as after a program load.
    if (isOn (raw ("parBeats")))
        engine.setEchoDelayBeats (v ("parEchoDelayBPM"));
    else
        engine.setEchoDelayMs (v ("parEchoDelay"));
}
