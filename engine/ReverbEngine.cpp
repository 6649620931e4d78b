#include "engine/ReverbEngine.h"

// Placeholder bodies until the network is in; they let the tools and the processor link.
ReverbEngine::ReverbEngine (ReverbEngineOwner& o) : owner (o) {}
ReverbEngine::~ReverbEngine() = default;
void ReverbEngine::prepare (double) {}
void ReverbEngine::reset() {}

void ReverbEngine::process (const float* const* inputs, float* const* outputs, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = inputs[0][i], r = inputs[1][i];
        outputs[0][i] = l;
        outputs[1][i] = r;
    }
}

void ReverbEngine::setHighCut (double) {}
void ReverbEngine::setDecay (double) {}
void ReverbEngine::setEchoDelayMs (double) {}
void ReverbEngine::setEchoDelayBeats (double) {}
void ReverbEngine::setEchoFeedback (double) {}
void ReverbEngine::setEchoBounce (double) {}
void ReverbEngine::setMono (bool) {}
void ReverbEngine::setLRCross (bool) {}
void ReverbEngine::setEchoGain (double) {}
void ReverbEngine::setLowCut (double) {}
void ReverbEngine::setSpread (double) {}
void ReverbEngine::setPitch (double) {}
void ReverbEngine::setInputDelay (double) {}
void ReverbEngine::setLowDamp (double) {}
void ReverbEngine::setHighDamp (double) {}
void ReverbEngine::setDryGain (double) {}
void ReverbEngine::setWetGain (double) {}
