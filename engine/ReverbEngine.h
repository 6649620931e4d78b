#pragma once

#include "engine/ReverbEngineOwner.h"

#include <atomic>

/** The reverb and echo processor: pre-delay, an eight-line modulated feedback delay network
    with diffusion and damping, an output band-pass, an echo stage, the output mix and the
    peak and clip metering. One per plug-in instance, driven by its setters and process(). */
class ReverbEngine
{
public:
    explicit ReverbEngine (ReverbEngineOwner& owner);
    ~ReverbEngine();

    ReverbEngine (const ReverbEngine&) = delete;
    ReverbEngine& operator= (const ReverbEngine&) = delete;

    void prepare (double newSampleRate);
    void reset();

    /** Renders one block; inputs and outputs may be the same channels (in place), and both
        inputs (and both outputs) may be the same channel for a mono bus. */
    void process (const float* const* inputs, float* const* outputs, int numSamples);

    void setHighCut (double hz);
    void setDecay (double seconds);
    void setEchoDelayMs (double ms);
    void setEchoDelayBeats (double beats);
    void setEchoFeedback (double factor);
    void setEchoBounce (double value);
    void setMono (bool shouldBeMono);
    void setLRCross (bool shouldCross);
    void setEchoGain (double gain);
    void setLowCut (double hz);
    void setSpread (double newSpread);
    void setPitch (double pitch);
    void setInputDelay (double ms);
    void setLowDamp (double amount);
    void setHighDamp (double amount);
    void setDryGain (double gain);
    void setWetGain (double gain);

    /** The dry input is added to the output; the processor writes it directly. */
    std::atomic<bool> dryEnabled { true };

    /** Peak of the absolute output per channel since last lowered; the meters lower them. */
    std::atomic<double> outputPeaks[2] {};

    /** Raised when a block's peak reached full scale; the meters clear them. */
    std::atomic<bool> clipFlags[2] {};

private:
    ReverbEngineOwner& owner;
};
