#include "bench/EngineWorkload.h"

namespace
{
    double decibelsToGain (double decibels) noexcept { return decibels <= -100.0 ? 0.0 : std::pow (10.0, decibels / 20.0); }
}

// "Church Ambience" denormalised from its stored values, rounded: decay 5.69 s, high cut 23000 Hz,
// low cut 1987 Hz, echo 153 ms with 87.3 % feedback at -20 dB with bounce on, spread 0.613,
// pitch 0, input delay 0 ms, low damping 0.211, high damping 0.795, dry 0 dB, wet -14.36 dB,
// L/R cross on, mono off, dry on.
EngineWorkload::EngineWorkload (double sampleRate, int blockSize, bool wideLoop)
    : input (sampleRate, blockSize),
      output (2, blockSize),
      decay (5.69f), inputDelay (0.0f), highDamp (0.795f), lowDamp (0.211f), spread (0.613f)
{
    owner.bindParameter ("parDecay", &decay);
    owner.bindParameter ("parAurDelay", &inputDelay);
    owner.bindParameter ("parHighDamp", &highDamp);
    owner.bindParameter ("parLowDamp", &lowDamp);
    owner.bindParameter ("parSpread", &spread);

    engine = std::make_unique<ReverbEngine> (owner);
    engine->setWideBlockLoopAllowed (wideLoop);
    engine->prepare (sampleRate);

    engine->setHighCut (23000.0);
    engine->setDecay (5.69);
    engine->setEchoFeedback (0.873);
    engine->setEchoBounce (1.0);
    engine->setMono (false);
    engine->setLRCross (true);
    engine->setEchoGain (decibelsToGain (-20.0));
    engine->setLowCut (1987.0);
    engine->setSpread (0.613);
    engine->setPitch (0.0);
    engine->setInputDelay (0.0);
    engine->setLowDamp (0.211);
    engine->setHighDamp (0.795);
    engine->setDryGain (decibelsToGain (0.0));
    engine->setWetGain (decibelsToGain (-14.36));
    engine->dryEnabled.store (true);
    engine->setEchoDelayMs (153.0);

    // The first block applies the spread; keep that out of what is measured.
    processBlock();
}

void EngineWorkload::processBlock() noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    engine->process (input.nextBlock(), output.getArrayOfWritePointers(), input.getBlockSize());
}
