/*
 * Sets up and retunes the reverb engine outside its block loop. From the sample rate and the
 * settings it derives the eight lines' lengths, oscillators, decay and damping gains, the
 * diffusion stages' lengths, the pre-delay, the echo length and the cut coefficients. Setters on
 * any thread store atomics: cut, gain and echo values take effect at once, line settings pass
 * through a pending value and a flag that applyDeferredLineSettings takes at the start of process,
 * and spread passes through needsUpdate to applyPendingChanges. allocateLineBuffers and
 * applyPendingChanges both reseed with 1143 and draw three values per line in the same order, so
 * the lengths match the sized buffers. prepare must run before processing; it ends in reset, and
 * whatever changes state the block loop caches sets blockSetupStale.
 */
#include "engine/ReverbEngine.h"

#include "engine/BlockSteps.h"
#include "engine/EngineRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Host rates stop at 768 kHz; beyond that the line buffers would grow without purpose.
    constexpr double maxSampleRate = 768000.0;

    constexpr float allpassSize = 0.73f;

    // 2^(x * this) is 1.8^(x / 2): a pitch of +-1 shifts by the square root of 1.8.
    constexpr double pitchExponentScale = 0.42399845327747504;

    bool isUsable (double value) noexcept { return std::isfinite (value); }

    // The time constant of a damping amount: the large value stands for "no damping", where the
    // small one would scale to it; 0 at full damping.
    double dampingTimeConstant (double amount, double small, double large) noexcept
    {
        // Amount 0 gives squared 1 and so the large constant; 0.5 gives 0.25 × small; 1 gives 0.
        const double squared = (1.0 - amount) * (1.0 - amount);
        return squared == 1.0 ? large : small * squared;
    }

    // 0.001^(d / (sr * a)): the part of a damping filter's state that one pass through the line keeps.
    double dampingFactor (double delayFrames, double rate, double timeConstant) noexcept
    {
        // A zero time constant (full damping) returns 0 instead of dividing by zero; a pass of
        // exactly rate × timeConstant frames keeps 0.001.
        return timeConstant == 0.0 ? 0.0 : std::exp2 (delayFrames * std::log2 (0.001) / (rate * timeConstant));
    }
}

//==============================================================================
ReverbEngine::ReverbEngine (ReverbEngineOwner& o)
    : randomState (EngineRandom::seed), owner (o), blockState (std::make_unique<BlockSteps::BlockState>())
{
    // A fixed reseed makes the shuffle below, and so lineOrder, the same in every instance.
    reseedRandom (1916);

    for (int i = 0; i < numLines; ++i)
        lineOrder[i] = numLines - 1 - i;

    for (int i = 0; i < numLines; ++i)
    {
        // Each position swaps with one drawn anywhere in the array, possibly itself or one already
        // visited.
        const auto j = static_cast<int> (static_cast<double> (numLines) * nextRandom());
        std::swap (lineOrder[i], lineOrder[j]);
    }

    // The block loop reads the same draw as a compile-time table.
    for (int i = 0; i < numLines; ++i)
        jassertquiet (lineOrder[i] == EngineRandom::lineOrder<numLines>()[static_cast<size_t> (i)]);
}

ReverbEngine::~ReverbEngine() = default;

//==============================================================================
double ReverbEngine::nextRandom() noexcept
{
    return EngineRandom::next (randomState);
}

void ReverbEngine::reseedRandom (int stepsToDiscard) noexcept
{
    randomState = EngineRandom::reseeded (stepsToDiscard);
}

//==============================================================================
StereoPair ReverbEngine::lineLengths (int line, double spreadValue, double rL, double rR, double rSplit) const noexcept
{
    const double scale = std::exp2 (-3.0 * line / numLines);
    // base is 1 at spread 0 and 401 at spread 1, the spread allocateLineBuffers sizes for; the
    // setters clamp spread to 0..1.
    const double base = 400.0 * (spreadValue * spreadValue) + 1.0;
    const double framesPerMs = sampleRate.load (std::memory_order_relaxed) * 0.001;

    // The 1024 extra frames are split between the lanes: rSplit's share goes left, the rest right.
    const double left = (35.0 * rL + scale * base) * framesPerMs + 1024.0 * rSplit;
    const double right = (1024.0 - 1024.0 * rSplit) + (35.0 * rR + scale * base) * framesPerMs;
    return { left, right };
}

void ReverbEngine::allocateLineBuffers()
{
    outputPeaks[0].store (0.0, std::memory_order_relaxed);
    outputPeaks[1].store (0.0, std::memory_order_relaxed);
    reseedRandom (1143);

    const double framesPerMs = sampleRate.load (std::memory_order_relaxed) * 0.001;

    for (int i = 0; i < numLines; ++i)
    {
        const double rL = nextRandom();
        const double rR = nextRandom();
        const double rSplit = nextRandom();
        const double scale = std::exp2 (-3.0 * i / numLines);

        // The lineLengths formula at spread 1 with the same draws, truncated to whole frames.
        const auto left = static_cast<int32_t> ((35.0 * rL + scale * 401.0) * framesPerMs + 1024.0 * rSplit);
        const auto right = static_cast<int32_t> (((35.0 * rR + 401.0 * scale) * framesPerMs + 1024.0) - 1024.0 * rSplit);

        auto& line = lines[i];
        // One ring serves both lanes, so it takes the longer one.
        line.bufferLength = std::max (left, right);

        // One frame more than the ring: the block loop keeps a copy of frame 0 after the ring, so
        // that its interpolation reads the frame after the last without wrapping.
        const auto bytes = static_cast<size_t> (line.bufferLength + 1) * sizeof (StereoPair);

        // The buffer only grows, so a lower rate keeps the larger allocation; prepare zeroes it
        // afterwards.
        if (bytes > line.buffer.getSize())
            line.buffer.setSize (bytes, true);

        line.writeIndex = 0;
    }
}

void ReverbEngine::prepare (double newSampleRate)
{
    // Line settings given before this call belong to the old rate and the old line state.
    {
        const juce::ScopedLock sl (engineLock);
        applyDeferredLineSettings();
    }

    // A NaN, infinite, zero or negative rate keeps the previous one (44100 at first); rates above
    // 768 kHz are held there.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate.store (std::min (newSampleRate, maxSampleRate), std::memory_order_relaxed);

    const double rate = sampleRate.load (std::memory_order_relaxed);
    // allocateLineBuffers leaves the generator after its 24 draws, so the four draws per line
    // below are the same on every prepare.
    allocateLineBuffers();

    for (auto& line : lines)
    {
        const double rateRight = nextRandom();
        const double rateLeft = nextRandom();
        const double phaseRight = nextRandom();
        const double phaseLeft = nextRandom();

        // Each oscillator's phase is kept as its sine and cosine per lane, with the step angle's
        // cosine and sine beside them.
        line.lfoSin = { std::sin (twoPi * phaseLeft), std::sin (twoPi * phaseRight) };
        line.lfoCos = { std::cos (twoPi * phaseLeft), std::cos (twoPi * phaseRight) };

        // An oscillator runs at r × (r + 0.05) cycles per second: r = 0.5 gives 0.275, a step of
        // 2π × 0.275 / 48000 radians per sample at 48 kHz.
        const double stepLeft = twoPi * rateLeft * (rateLeft + 0.05) / rate;
        const double stepRight = twoPi * rateRight * (rateRight + 0.05) / rate;
        line.stepCos = { std::cos (stepLeft), std::cos (stepRight) };
        line.stepSin = { std::sin (stepLeft), std::sin (stepRight) };

        line.transitionStep = 2.0 / rate;
        line.buffer.fillWith (0);
        line.output = {};
        // A transition of -1 is neither positive nor zero, so linesStayWithinOneFold does not
        // treat the line as jumping.
        line.transition = -1.0;
    }

    // Spread 1 gives every line its longest length here; reset then reads parSpread and flags
    // another update for the first block.
    spread.store (1.0, std::memory_order_relaxed);
    needsUpdate.store (true, std::memory_order_release);
    applyPendingChanges();

    {
        // Filters and echo otherwise keep the rate their setters last saw.
        const juce::ScopedLock sl (engineLock);
        applyCutCoefficients();
        applyEchoLength();
    }

    // Clears what the old rate left in the network and rebuilds the diffusion stages at the new
    // rate.
    reset();
}

void ReverbEngine::applyPendingChanges()
{
    // However many setters raised the flag since the last block, one rebuild serves them all.
    if (! (needsUpdate.load (std::memory_order_relaxed) && needsUpdate.exchange (false, std::memory_order_acquire)))
        return;

    const juce::ScopedLock sl (engineLock);
    blockSetupStale = true;

    outputPeaks[0].store (0.0, std::memory_order_relaxed);
    outputPeaks[1].store (0.0, std::memory_order_relaxed);
    // The same seed and draw order as allocateLineBuffers, so line i gets the rL, rR and rSplit
    // its buffer was sized with.
    reseedRandom (1143);

    const double spreadValue = spread.load (std::memory_order_relaxed);

    for (int i = 0; i < numLines; ++i)
    {
        const double rL = nextRandom();
        const double rR = nextRandom();
        const double rSplit = nextRandom();
        lines[i].setDelayLength (lineLengths (i, spreadValue, rL, rR, rSplit));
    }

    bool found = false;

    // Decay, damping and pre-delay depend on the lengths just set or on the rate, so they are
    // re-derived from the parameters as they stand; a missing parameter keeps the old values.
    if (const auto seconds = readParameter ("parDecay", found); found)
        applyDecay (seconds);

    if (const auto ms = readParameter ("parAurDelay", found); found)
        applyInputDelay (ms);

    if (const auto amount = readParameter ("parHighDamp", found); found)
        applyHighDamp (amount);

    if (const auto amount = readParameter ("parLowDamp", found); found)
        applyLowDamp (amount);
}

double ReverbEngine::readParameter (const char* id, bool& found) const noexcept
{
    const auto* value = owner.getRawParameterValue (id);
    // A null pointer sets found to false and yields 0.
    found = value != nullptr;
    return found ? static_cast<double> (value->load (std::memory_order_relaxed)) : 0.0;
}

void ReverbEngine::reset()
{
    const juce::ScopedLock sl (engineLock);
    blockSetupStale = true;

    for (auto& line : lines)
        line.clear();

    lowCutState = {};
    highCutState = {};
    inputDelay.clear();
    echo.clear();

    for (int i = 0; i < numLines; ++i)
    {
        matrixIn[i] = {};
        matrixOut[i] = {};
    }

    // Stage lengths follow the sample rate, so a reset after prepare gives them the new one.
    setupAllpassStages (allpassSize);

    bool found = false;
    const auto spreadValue = readParameter ("parSpread", found);

    // A NaN spread is ignored; others are clamped and reach the lines at the next
    // applyPendingChanges.
    if (found && ! std::isnan (spreadValue))
    {
        spread.store (std::clamp (spreadValue, 0.0, 1.0), std::memory_order_relaxed);
        needsUpdate.store (true, std::memory_order_release);
    }
}

void ReverbEngine::setupAllpassStages (float size)
{
    // A fixed reseed gives the same lengths on every call; the two lanes differ because each stage
    // draws its own value.
    reseedRandom (112);

    const double rate = sampleRate.load (std::memory_order_relaxed);
    // At size 0.73, base is 0.5329 × 200000 + 2000 = 108580; stage k scales it by 2^(-0.63054925
    // k).
    const float base = size * size * 200000.0f + 2000.0f;

    for (auto& laneStages : allpassStages)
    {
        for (int k = 0; k < numLines; ++k)
        {
            const float stageBase = std::exp2 (static_cast<float> (k) * -0.63054925f) * base;
            const auto r = static_cast<float> (nextRandom());
            // The draw adds up to 500, then the | 1 makes the value odd.
            const auto e = static_cast<int32_t> (r * 500.0f + stageBase) | 1;
            const auto bound = static_cast<int32_t> (std::sqrt (static_cast<float> (e)));

            auto n = e;

            // Moves n up to the first value with no divisor from 2 to the square root of e; for e
            // = 25 (bound 5) it steps 25, 26, 27, 28 and stops at 29. The bound stays that of e.
            for (int32_t q = 2; q <= bound;)
            {
                if (n % q == 0)
                {
                    ++n;
                    q = 2;
                }
                else
                {
                    ++q;
                }
            }

            const float seconds = static_cast<float> (n) * 5.0000006e-7f;
            // The frame count scales with the rate: the same n gives twice the frames at 96 kHz as
            // at 48 kHz.
            const auto length = static_cast<int32_t> (static_cast<float> (static_cast<double> (seconds) * rate));

            auto& stage = laneStages[k];
            stage.setCoefficient (static_cast<double> (0.63f));
            stage.setLength (length);
            stage.clear();
        }
    }
}

//==============================================================================
void ReverbEngine::applyDeferredLineSettings() noexcept
{
    // A plain load first: in almost every block nothing changed, and a load costs less than
    // an exchange.
    const auto changed = [] (std::atomic<bool>& flag)
    {
        return flag.load (std::memory_order_relaxed) && flag.exchange (false, std::memory_order_acquire);
    };

    if (changed (pitchChanged))
    {
        // The block state holds copies of each line's pitch ratio and read position, so it must be
        // loaded again.
        blockSetupStale = true;
        const auto ratio = pendingPitchRatio.load (std::memory_order_relaxed);

        for (auto& line : lines)
        {
            line.pitchRatio = ratio;
            // Every read head restarts delayLength frames behind its write index, each lane with
            // its own length.
            line.readPosition = StereoPair (static_cast<double> (line.writeIndex)) - line.delayLength;
        }
    }

    if (changed (decayChanged))
        applyDecay (pendingDecaySeconds.load (std::memory_order_relaxed));

    if (changed (highDampChanged))
        applyHighDamp (pendingHighDamp.load (std::memory_order_relaxed));

    if (changed (lowDampChanged))
        applyLowDamp (pendingLowDamp.load (std::memory_order_relaxed));
}

void ReverbEngine::applyDecay (double seconds) noexcept
{
    // Set before the check, so even a rejected value makes the next block reload its state.
    blockSetupStale = true;

    // A zero, negative or non-finite decay time would make the feedback gain 1 or more, or NaN.
    if (! (isUsable (seconds) && seconds > 0.0))
        return;

    // Only a usable decay sets wetScale; readBlockSettings multiplies the wet gain by it.
    wetScale = StereoPair (0.4);
    const double rate = sampleRate.load (std::memory_order_relaxed);
    // A lane's gain per pass is 0.01^(d / (rate × seconds)), -40 dB after seconds of delay, over
    // √8 ≈ 2.83; a 24000-frame lane at 48 kHz and 1 s gets 0.1 / 2.83 ≈ 0.035.
    const double normalise = std::sqrt (static_cast<double> (numLines));

    for (auto& line : lines)
        for (int lane = 0; lane < 2; ++lane)
            line.decayGain.set (lane, std::exp2 (line.delayLength[lane] * std::log2 (0.01) / (rate * seconds)) / normalise);
}

void ReverbEngine::applyHighDamp (double amount) noexcept
{
    blockSetupStale = true;

    if (std::isnan (amount))
        return;

    const double timeConstant = dampingTimeConstant (std::clamp (amount, 0.0, 1.0), 20.0, 20000.0);
    const double rate = sampleRate.load (std::memory_order_relaxed);

    for (auto& line : lines)
        for (int lane = 0; lane < 2; ++lane)
            line.highDampCoeff.set (lane, dampingFactor (line.delayLength[lane], rate, timeConstant));
}

void ReverbEngine::applyLowDamp (double amount) noexcept
{
    blockSetupStale = true;

    if (std::isnan (amount))
        return;

    // The stored coefficient is the complement of the factor: amount 1 gives time constant 0,
    // factor 0 and coefficient 1.
    const double timeConstant = dampingTimeConstant (std::clamp (amount, 0.0, 1.0), 200.0, 200000.0);
    const double rate = sampleRate.load (std::memory_order_relaxed);

    for (auto& line : lines)
        for (int lane = 0; lane < 2; ++lane)
            line.lowDampCoeff.set (lane, 1.0 - dampingFactor (line.delayLength[lane], rate, timeConstant));
}

void ReverbEngine::applyInputDelay (double ms)
{
    if (std::isnan (ms))
        return;

    // 10 ms at 48 kHz is 480 frames, a length of 481; 0 ms gives length 1, and the clamp keeps the
    // length within maxEchoFrames.
    const double frames = std::clamp (ms * 0.001 * sampleRate.load (std::memory_order_relaxed),
                                      0.0, static_cast<double> (maxEchoFrames - 1));
    inputDelay.setLength (std::trunc (frames) + 1.0);
}

void ReverbEngine::applyEchoLength()
{
    const double rate = sampleRate.load (std::memory_order_relaxed);
    double frames = 0.0;

    // Until an echo setter runs the mode is none, and the echo keeps whatever length it has.
    switch (echoMode.load (std::memory_order_relaxed))
    {
        case EchoMode::none:
            return;

        case EchoMode::milliseconds:
            frames = echoMs.load (std::memory_order_relaxed) * 0.001 * rate;
            break;

        case EchoMode::beats:
        {
            // Without a real tempo there is nothing to convert; the echo keeps its length.
            const double bpm = owner.lastHostBpm.load (std::memory_order_relaxed);

            if (! (isUsable (bpm) && bpm > 0.0))
                return;

            // One beat at 120 bpm and 48 kHz is 24000 frames.
            frames = echoBeats.load (std::memory_order_relaxed) * 60.0 * rate / bpm;
            break;
        }
    }

    if (std::isnan (frames))
        return;

    // Unlike the input delay, the length here may be 0 and is passed on untruncated.
    echo.setLength (std::clamp (frames, 0.0, static_cast<double> (maxEchoFrames)));
}

void ReverbEngine::applyCutCoefficients() noexcept
{
    const double rate = sampleRate.load (std::memory_order_relaxed);

    // A negative stored frequency is the initial -1 from before any setter; the coefficient then
    // keeps its value.
    if (const auto hz = highCutHz.load (std::memory_order_relaxed); hz >= 0.0)
        highCutCoeff.store (1.0 - std::exp (-twoPi * hz / rate), std::memory_order_relaxed);

    if (const auto hz = lowCutHz.load (std::memory_order_relaxed); hz >= 0.0)
        lowCutCoeff.store (1.0 - std::exp (-twoPi * hz / rate), std::memory_order_relaxed);
}

//==============================================================================
void ReverbEngine::setHighCut (double hz)
{
    if (std::isnan (hz))
        return;

    // Negative frequencies count as 0, a coefficient of 0; the stored frequency lets prepare
    // re-derive the coefficient for a new rate.
    highCutHz.store (std::max (hz, 0.0), std::memory_order_relaxed);
    const double rate = sampleRate.load (std::memory_order_relaxed);
    highCutCoeff.store (1.0 - std::exp (-twoPi * std::max (hz, 0.0) / rate), std::memory_order_relaxed);
}

void ReverbEngine::setLowCut (double hz)
{
    if (std::isnan (hz))
        return;

    lowCutHz.store (std::max (hz, 0.0), std::memory_order_relaxed);
    const double rate = sampleRate.load (std::memory_order_relaxed);
    lowCutCoeff.store (1.0 - std::exp (-twoPi * std::max (hz, 0.0) / rate), std::memory_order_relaxed);
}

void ReverbEngine::setDecay (double seconds)
{
    // The release store pairs with the acquire exchange in applyDeferredLineSettings, so the value
    // written first is the one read; applyDecay drops a NaN there.
    pendingDecaySeconds.store (seconds, std::memory_order_relaxed);
    decayChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setHighDamp (double amount)
{
    pendingHighDamp.store (amount, std::memory_order_relaxed);
    highDampChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setLowDamp (double amount)
{
    pendingLowDamp.store (amount, std::memory_order_relaxed);
    lowDampChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setPitch (double pitch)
{
    if (std::isnan (pitch))
        return;

    // Pitch 0 gives ratio 1; of several calls before a block, only the last ratio reaches the
    // lines.
    pendingPitchRatio.store (std::exp2 (std::clamp (pitch, -1.0, 1.0) * pitchExponentScale), std::memory_order_relaxed);
    pitchChanged.store (true, std::memory_order_release);
}

void ReverbEngine::setSpread (double newSpread)
{
    if (std::isnan (newSpread))
        return;

    // Reaches the lines at the next process call, where applyPendingChanges re-derives lengths,
    // decay, damping and pre-delay.
    spread.store (std::clamp (newSpread, 0.0, 1.0), std::memory_order_relaxed);
    needsUpdate.store (true, std::memory_order_release);
}

void ReverbEngine::setEchoDelayMs (double ms)
{
    if (std::isnan (ms))
        return;

    // process holds the same lock, so the echo never changes length in the middle of a block.
    const juce::ScopedLock sl (engineLock);
    echoMs.store (ms, std::memory_order_relaxed);
    echoMode.store (EchoMode::milliseconds, std::memory_order_relaxed);
    applyEchoLength();
}

void ReverbEngine::setEchoDelayBeats (double beats)
{
    if (std::isnan (beats))
        return;

    const juce::ScopedLock sl (engineLock);
    echoBeats.store (beats, std::memory_order_relaxed);
    echoMode.store (EchoMode::beats, std::memory_order_relaxed);
    applyEchoLength();
}

void ReverbEngine::setInputDelay (double ms)
{
    // Holds engineLock so the pre-delay never changes length in the middle of a block.
    const juce::ScopedLock sl (engineLock);
    applyInputDelay (ms);
}

void ReverbEngine::setEchoFeedback (double factor)
{
    // NaN and infinite factors are ignored; finite ones of any size are stored.
    if (isUsable (factor))
        echoFeedback.store (factor, std::memory_order_relaxed);
}

// Values of 0.5 and above switch bounce on.
void ReverbEngine::setEchoBounce (double value) { echoBounce.store (value >= 0.5, std::memory_order_relaxed); }
void ReverbEngine::setMono (bool shouldBeMono)  { mono.exchange (shouldBeMono, std::memory_order_relaxed); }
void ReverbEngine::setLRCross (bool shouldCross) { lrCross.store (shouldCross, std::memory_order_relaxed); }

void ReverbEngine::setEchoGain (double gain)
{
    if (isUsable (gain))
        echoGain.store (gain, std::memory_order_relaxed);
}

void ReverbEngine::setDryGain (double gain)
{
    if (isUsable (gain))
        dryGain.store (gain, std::memory_order_relaxed);
}

void ReverbEngine::setWetGain (double gain)
{
    if (isUsable (gain))
        wetGain.store (gain, std::memory_order_relaxed);
}
