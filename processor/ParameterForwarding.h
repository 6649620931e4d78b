#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The engine's linear gain for a level in dB: silence at -100 dB or below. */
inline double decibelGain (float decibels)
{
    if (decibels <= -100.0f)
        return 0.0;

    return std::exp2 (static_cast<double> (decibels) * 0.16609640474436813);
}

/** Switch-like parameters count as on from half way up. */
inline bool isSwitchOn (float value)
{
    return value >= 0.5f;
}

/** Converts one changed parameter value and hands it to the engine: the processor's listener
    rows, first match wins. Generic over the engine and the processor so that a recording engine
    can check the rows. The host must offer isBeatSyncOn(), getDenormalisedParameterValue (id)
    and an atomic animateDisplay. */
template <typename Engine, typename Host>
void forwardParameterChange (Engine& engine, Host& host, const juce::String& id, float newValue)
{
    const auto v = static_cast<double> (newValue);
    const auto on = isSwitchOn (newValue);

    if (id == "parBeats")
    {
        if (on)
            engine.setEchoDelayBeats (static_cast<double> (host.getDenormalisedParameterValue ("parEchoDelayBPM")));
        else
            engine.setEchoDelayMs (static_cast<double> (host.getDenormalisedParameterValue ("parEchoDelay")));
    }
    else if (id == "parHighCut")        engine.setHighCut (v);
    else if (id == "parLowDamp")        engine.setLowDamp (v);
    else if (id == "parHighDamp")       engine.setHighDamp (v);
    else if (id == "parDecay")          engine.setDecay (v);
    else if (id == "parEchoDelay")
    {
        // Only the echo mode in force sets the echo; switching modes re-applies the other value.
        if (! host.isBeatSyncOn())
            engine.setEchoDelayMs (v);
    }
    else if (id == "parEchoDelayBPM")
    {
        if (host.isBeatSyncOn())
            engine.setEchoDelayBeats (v);
    }
    else if (id == "parEchoFeedback")   engine.setEchoFeedback (v * 0.01);
    else if (id == "parEchoGain")       engine.setEchoGain (decibelGain (newValue));
    else if (id == "parAurDelay")       engine.setInputDelay (v);
    else if (id == "parLowCut")         engine.setLowCut (v);
    else if (id == "parSpread")         engine.setSpread (v);
    else if (id == "parEchoBounce")     engine.setEchoBounce (v);
    else if (id == "parLRCross")        engine.setLRCross (on);
    else if (id == "parDry")            engine.setDryGain (decibelGain (newValue));
    else if (id == "parWet")            engine.setWetGain (decibelGain (newValue));
    else if (id == "parDryToggle")      engine.dryEnabled.store (on, std::memory_order_relaxed);
    else if (id == "parAnimate")        host.animateDisplay.store (on, std::memory_order_relaxed);
    else if (id == "parPitch")          engine.setPitch (v);
    else if (id == "parMono")           engine.setMono (on);
}
