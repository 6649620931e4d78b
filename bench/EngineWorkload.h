#pragma once

#include "bench/NoiseBurstInput.h"
#include "engine/ReverbEngine.h"

#include <memory>

/** A ReverbEngine set up like the first factory program ("Church Ambience"), fed the noise
    burst one block at a time. */
class EngineWorkload
{
public:
    /** wideLoop false runs the baseline block loop even where the processor has AVX2. */
    EngineWorkload (double sampleRate, int blockSize, bool wideLoop = true);

    void processBlock() noexcept;

private:
    NoiseBurstInput input;
    juce::AudioBuffer<float> output;
    ReverbEngineOwner owner;

    // The values the engine reads back by parameter ID.
    std::atomic<float> decay, inputDelay, highDamp, lowDamp, spread;

    std::unique_ptr<ReverbEngine> engine;
};
