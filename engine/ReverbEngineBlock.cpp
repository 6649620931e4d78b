// ReverbEngine's block processing: process(), the block loop and its set-up and hand-back.
// The per-sample steps are in BlockSteps.h.

#include "engine/BlockSteps.h"
#include "engine/ReverbEngine.h"
#include "engine/RunPasses.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace BlockSteps;

static_assert (BlockSteps::numLines == ReverbEngine::numLines);

namespace
{
    /** Holds every diffusion stage's lock for one block: the same exclusion against their
        rebuild as a lock per tick, at a sixteenth of a per-sample cost. */
    template <size_t lanes, size_t stages>
    struct ScopedStageLocks
    {
        explicit ScopedStageLocks (AllpassStage (&s)[lanes][stages]) noexcept : held (s)
        {
            for (auto& lane : held)
                for (auto& stage : lane)
                    stage.lock.enter();
        }

        ~ScopedStageLocks()
        {
            for (auto& lane : held)
                for (auto& stage : lane)
                    stage.lock.exit();
        }

        AllpassStage (&held)[lanes][stages];
    };

    void raisePeak (std::atomic<double>& peak, double blockPeak) noexcept
    {
        auto current = peak.load (std::memory_order_relaxed);

        while (blockPeak > current && ! peak.compare_exchange_weak (current, blockPeak, std::memory_order_relaxed))
        {
        }
    }

    /** A line's range limits for the block-wide fast path: rings of this many frames or more
        keep the modulated read head within one fold. */
    constexpr int32_t shortestFastRing = 64;
    constexpr double largestFastLfo = 2.0;

    // Blocks that the fast loop runs on the last range check's word before it checks again.
    constexpr int rangeCheckInterval = 1024;

    inline bool withinRing (StereoPair p, double length) noexcept
    {
        return p.left() >= 0.0 && p.left() < length && p.right() >= 0.0 && p.right() < length;
    }

    /** False when the echo's last output is not a number or has grown past where an echo that is
        heard ever gets (its output passes the float limit long before) yet still so far below the
        double limit that no block takes it there: an echo that is running away unheard. */
    inline bool echoStayedInRange (const DelayBuffer& echo) noexcept
    {
        constexpr double limit = 1.0e150;
        return std::abs (echo.output.left()) <= limit && std::abs (echo.output.right()) <= limit;
    }

   #if AURELITH_AVX2_BLOCK_LOOP
    const bool cpuHasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
   #else
    constexpr bool cpuHasAvx2 = false;
   #endif

    /** The rings that the block's stretches schedule: the diffusion rings, and the lines
        when they run inline. */
    template <bool linesInRange>
    constexpr int scheduledRows = linesInRange ? RingSchedule::allRows : RingSchedule::diffusionRows;
}

//==============================================================================
bool ReverbEngine::linesStayWithinOneFold() const noexcept
{
    for (const auto& line : lines)
    {
        const auto length = static_cast<double> (line.bufferLength);
        const auto bytes = static_cast<size_t> (std::max (line.bufferLength, 0) + 1) * sizeof (StereoPair);

        if (line.bufferLength < shortestFastRing || line.buffer.getSize() < bytes)
            return false;

        if (line.transition > 0.0 || (line.transition == 0.0 && line.pendingFlag))
            return false;

        if (line.writeIndex < 0 || line.writeIndex >= line.bufferLength || ! withinRing (line.readPosition, length))
            return false;

        if (! (line.pitchRatio >= 0.0 && line.pitchRatio < length))
            return false;

        for (int lane = 0; lane < 2; ++lane)
            if (! (std::abs (line.lfoSin[lane]) <= largestFastLfo && std::abs (line.lfoCos[lane]) <= largestFastLfo))
                return false;
    }

    return true;
}

void ReverbEngine::process (const float* const* inputs, float* const* outputs, int numSamples)
{
    const juce::ScopedLock sl (engineLock);

    applyDeferredLineSettings();
    applyPendingChanges();

    StereoPair blockPeak;

    if (numSamples > 0)
    {
        // While the block state stays loaded only the fast loop has run since the last check, and
        // it keeps every line within range; a check now and then costs next to nothing.
        bool inRange = true;

        if (blockSetupStale || ++blocksSinceRangeCheck >= rangeCheckInterval)
        {
            blockSetupStale = true;
            blocksSinceRangeCheck = 0;
            inRange = linesStayWithinOneFold();
        }

        if (cpuHasAvx2 && wideBlockLoopAllowed)
            blockPeak = inRange ? renderBlockAvx2<true> (inputs, outputs, numSamples) : renderBlockAvx2<false> (inputs, outputs, numSamples);
        else
            blockPeak = inRange ? renderBlockBaseline<true> (inputs, outputs, numSamples) : renderBlockBaseline<false> (inputs, outputs, numSamples);

        // An echo fed back by more than it loses grows until it overflows. One that is heard
        // takes the output past the float limit first, and the check below starts everything
        // again; one that is not would give 0 x inf in the output, so it is emptied on its own.
        if (! echoStayedInRange (echo))
            echo.clear();

        // Bounded input keeps the network finite, but at its harshest settings it can still run
        // away on its own; a non-finite value would then circulate for good. Start again from silence.
        if (! blockStayedInRange (blockPeak))
            blockPeak = clearSignalState (blockPeak);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        raisePeak (outputPeaks[channel], blockPeak[channel]);

        if (outputPeaks[channel].load (std::memory_order_relaxed) >= 1.0)
            clipFlags[channel].exchange (true, std::memory_order_relaxed);
    }
}

bool ReverbEngine::blockStayedInRange (StereoPair blockPeak) const noexcept
{
    // A non-finite value stays in a one-pole filter's state for good. Whatever circulates in the
    // loop passes the damping filters and whatever reaches the wet signal the band-pass, so their
    // states and the echo's last output tell about the whole network. A sum of them is finite
    // unless one is not (or the state lies near the double limit, far beyond any audio).
    auto sum = highCutState.v + lowCutState.v + echo.output.v;

    for (const auto& line : lines)
        sum += line.highDampState.v + line.lowDampState.v;

    // The peak is never NaN; beyond the float limit the output was not finite though the state may be.
    const auto limit = static_cast<double> (std::numeric_limits<float>::max());
    const auto zero = sum * 0.0;
    return zero[0] == 0.0 && zero[1] == 0.0 && blockPeak[0] <= limit && blockPeak[1] <= limit;
}

StereoPair ReverbEngine::clearSignalState (StereoPair blockPeak) noexcept
{
    // Only what the signal wrote: heads, oscillators, transitions and settings carry on. The
    // pre-delay holds bounded input only and keeps it.
    for (auto& line : lines)
    {
        line.buffer.fillWith (0);
        line.output = {};
        line.highDampState = {};
        line.lowDampState = {};
    }

    for (auto& laneStages : allpassStages)
        for (auto& stage : laneStages)
            stage.clear();

    for (int i = 0; i < numLines; ++i)
    {
        matrixIn[i] = {};
        matrixOut[i] = {};
    }

    highCutState = {};
    lowCutState = {};
    echo.clear();
    blockSetupStale = true;

    // An infinite peak would stay on the meters for good; the float limit still raises the clip flag.
    const auto limit = static_cast<double> (std::numeric_limits<float>::max());

    for (int lane = 0; lane < 2; ++lane)
        if (! (blockPeak[lane] <= limit))
            blockPeak.set (lane, limit);

    return blockPeak;
}

//==============================================================================
__attribute__ ((always_inline)) inline void ReverbEngine::readBlockSettings (Settings& settings) noexcept
{
    settings.dry = broadcast (dryGain.load (std::memory_order_relaxed));
    settings.wetLevel = broadcast (wetGain.load (std::memory_order_relaxed)) * wetScale.v;
    settings.echoLevel = broadcast (echoGain.load (std::memory_order_relaxed));
    settings.highCut = broadcast (highCutCoeff.load (std::memory_order_relaxed));
    settings.lowCut = broadcast (lowCutCoeff.load (std::memory_order_relaxed));
    settings.monoOn = mono.load (std::memory_order_relaxed);
    settings.crossOn = lrCross.load (std::memory_order_relaxed);
    settings.dryOn = dryEnabled.load (std::memory_order_relaxed);
    echo.feedback = StereoPair (echoFeedback.load (std::memory_order_relaxed));
    echo.bounce = echoBounce.load (std::memory_order_relaxed);
}

template <bool linesInRange>
__attribute__ ((always_inline)) inline void ReverbEngine::beginBlock (BlockState& b, FrameRing& preDelayRing, EchoRing& echoRing) noexcept
{
    if (blockSetupStale)
        loadBlockState<linesInRange> (b);

    preDelayRing.on = inputDelay.length != 0;
    preDelayRing.frames = preDelayRing.on ? inputDelay.getFrames() : nullptr;
    preDelayRing.index = inputDelay.index;
    preDelayRing.length = inputDelay.length;
    preDelayRing.output = Vector {};
    preDelayRing.held = preDelayRing.length == 1 ? preDelayRing.frames[0].v : Vector {};

    echoRing.on = echo.length != 0;
    echoRing.frames = echoRing.on ? echo.getFrames() : nullptr;
    echoRing.index = echo.index;
    echoRing.length = echo.length;
    echoRing.coefficients = echo.allpassCoefficients.v;
    echoRing.feedback = echo.feedback.v;
    echoRing.bounce = echo.bounce;
    echoRing.output = Vector {};
}

template <bool linesInRange>
void ReverbEngine::loadBlockState (BlockState& b) noexcept
{
    auto& r = b.rings;

    for (int lane = 0; lane < 2; ++lane)
    {
        for (int k = 0; k < numLines; ++k)
        {
            auto& stage = allpassStages[lane][k];
            r.base[lane][k] = static_cast<double*> (stage.buffer.getData());
            r.origin[lane][k] = reinterpret_cast<int64_t> (r.base[lane][k] + stage.index);
            r.nextEvent[lane][k] = std::max (stage.length - stage.index, 1);
            r.length[lane][k] = stage.length;
        }
    }

    for (int k = 0; k < numLines; ++k)
        b.stageCoefficient[k] = Vector { allpassStages[0][k].coefficient, allpassStages[1][k].coefficient };

    for (int g = 0; g < numLines / 2; ++g)
        join (b.groupCoefficient[g], b.stageCoefficient[groupFirst (g)], b.stageCoefficient[groupFirst (g) + 2]);

    for (int j = 0; j < numLines; ++j)
    {
        const auto& line = lines[j];
        b.lineOut[j] = line.output.v;
        b.runs.highDamp[j] = line.highDampState.v;
        b.runs.lowDamp[j] = line.lowDampState.v;
        b.runs.highDampCoeff[j] = line.highDampCoeff.v;
        b.runs.lowDampCoeff[j] = line.lowDampCoeff.v;
        b.runs.decay[j] = line.decayGain.v;

        if constexpr (linesInRange)
        {
            b.runs.lfoSin[j] = line.lfoSin.v;
            b.runs.lfoCos[j] = line.lfoCos.v;
            b.runs.stepCos[j] = line.stepCos.v;
            b.runs.stepSin[j] = line.stepSin.v;
            b.runs.readPosition[j] = line.readPosition.v;
            b.runs.pitchRatio[j] = broadcast (line.pitchRatio);
            b.runs.length[j] = broadcast (static_cast<double> (line.bufferLength));
            b.runs.negativeLength[j] = -b.runs.length[j];
            b.runs.frames[j] = static_cast<double*> (lines[j].buffer.getData());

            constexpr auto row = RingSchedule::lineRow;
            r.base[row][j] = b.runs.frames[j];
            r.origin[row][j] = reinterpret_cast<int64_t> (b.runs.frames[j] + 2 * static_cast<size_t> (line.writeIndex));
            r.nextEvent[row][j] = line.writeIndex == 0 ? 1 : line.bufferLength - line.writeIndex;
            r.length[row][j] = line.bufferLength;
            RingSchedule::copyFirstFramePastRing (b.runs.frames[j], line.bufferLength);
        }
    }

    b.highCutState = highCutState.v;
    b.lowCutState = lowCutState.v;
}

template <bool linesInRange>
__attribute__ ((always_inline)) inline void ReverbEngine::endBlock (const Settings& settings, BlockState& b, const FrameRing& preDelayRing, const EchoRing& echoRing,
                                                                    int numSamples) noexcept
{
    const auto& r = b.rings;
    b.rings.rebase<scheduledRows<linesInRange>> (numSamples);

    // The last sample's mix, worked out again rather than kept from every sample.
    alignas (32) Vector mixed[numLines];
    mix (b.diffused, mixed, settings.crossOn);

    for (int k = 0; k < numLines; ++k)
    {
        matrixIn[k] = b.diffused[k];
        matrixOut[k] = mixed[k];

        for (int lane = 0; lane < 2; ++lane)
        {
            allpassStages[lane][k].index = static_cast<int32_t> (r.slotAt (lane, k, 0) - r.base[lane][k]);
            allpassStages[lane][k].lastOutput = static_cast<float> (b.diffused[k][lane]);
        }
    }

    for (int j = 0; j < numLines; ++j)
    {
        auto& line = lines[j];
        line.highDampState = b.runs.highDamp[j];
        line.lowDampState = b.runs.lowDamp[j];

        if constexpr (linesInRange)
        {
            line.lfoSin = b.runs.lfoSin[j];
            line.lfoCos = b.runs.lfoCos[j];
            line.modulation = line.lfoSin * modulationDepthFrames;
            line.readPosition = b.runs.readPosition[j];
            line.writeIndex = static_cast<int32_t> ((r.slotAt (RingSchedule::lineRow, j, 0) - r.base[RingSchedule::lineRow][j]) / 2);
            line.output = b.lineOut[j];
        }
    }

    highCutState = b.highCutState;
    lowCutState = b.lowCutState;

    if (preDelayRing.on)
    {
        if (preDelayRing.length == 1)
            preDelayRing.frames[0] = preDelayRing.held;

        inputDelay.index = preDelayRing.index;
        inputDelay.output = preDelayRing.output;
    }

    if (echoRing.on)
    {
        echo.index = echoRing.index;
        echo.output = echoRing.output;
    }
}

template <bool linesInRange, bool pairedLines>
__attribute__ ((always_inline)) inline StereoPair ReverbEngine::renderBlock (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    // Every setting is read once per block; the state lives in locals until the block ends.
    Settings settings;
    readBlockSettings (settings);

    const ScopedStageLocks stageLocks (allpassStages);

    auto& b = *blockState;
    FrameRing preDelayRing;
    EchoRing echoRing;
    beginBlock<linesInRange> (b, preDelayRing, echoRing);
    Vector peak {};
    const float* const inLeft = inputs[0];
    const float* const inRight = inputs[1];
    float* const outLeft = outputs[0];
    float* const outRight = outputs[1];

    const BlockChannels channels { inLeft, inRight, outLeft, outRight };

    for (int start = 0; start < numSamples;)
    {
        // Runs, across the rings' wraps, go in passes where they can (AVX2, lines inline).
        const auto runEnd = std::min (numSamples, start + RunPasses::maxRunSamples);

        if constexpr (pairedLines && linesInRange)
        {
            if (runEnd - start >= RunPasses::minRunSamples
                && RunPasses::render (settings, b, preDelayRing, echoRing, channels, start, runEnd - start, peak))
            {
                start = runEnd;
                continue;
            }
        }

        // Else sample by sample, in stretches in which no ring wraps.
        forEachStretch<0, scheduledRows<linesInRange>, pairedLines> (b.rings, start, runEnd,
                                                                     [&] (const StretchSlots& here, int from, int to) __attribute__ ((always_inline))
        {
            const auto* const lineSlots = here.slot[RingSchedule::lineRow];

            for (int s = 0; s < to - from; ++s)
            {
                const auto i = from + s;
                const auto x = usableInput (inLeft[i], inRight[i]);
                const auto delayed = preDelay (preDelayRing, x);

                static_assert (numLines == 8, "the mix is an 8 x 8 Hadamard matrix");
                Vector acc {};

                if constexpr (pairedLines)
                {
                    Quad diffusedGroups[numLines / 2], mixedPairs[numLines / 2];

                   #pragma GCC unroll 4
                    for (int g = 0; g < numLines / 2; ++g)
                        diffuseGroup (here, b.groupCoefficient, g, s, b.lineOut, diffusedGroups[g]);

                    ungroup (diffusedGroups, b.diffused);
                    mixGroups (diffusedGroups, mixedPairs, settings.crossOn);

                    Quad delayedTwice;
                    join (delayedTwice, delayed, delayed);

                   #pragma GCC unroll 4
                    for (int j = 0; j < numLines; j += 2)
                    {
                        Quad feed, out;
                        dampLinePair (b.runs, j, mixedPairs[j / 2], delayedTwice, feed);

                        if constexpr (linesInRange)
                            tickLinePair (b.runs, j, lineSlots[j] + 2 * static_cast<size_t> (s), lineSlots[j + 1] + 2 * static_cast<size_t> (s), feed, out);
                        else
                            join (out, lines[j].processSample (firstOf (feed)).v, lines[j + 1].processSample (secondOf (feed)).v);

                        storeQuad (b.lineOut + j, out);
                        acc += firstOf (out);
                        acc += secondOf (out);
                    }
                }
                else
                {
                   #pragma GCC unroll 8
                    for (int k = 0; k < numLines; ++k)
                        diffuseLine (here, b.stageCoefficient, k, s, b.lineOut, b.diffused);

                    alignas (32) Vector mixed[numLines];
                    mix (b.diffused, mixed, settings.crossOn);

                    for (int j = 0; j < numLines; ++j)
                    {
                        const auto feed = dampLine (b.runs, j, mixed[j], delayed);

                        if constexpr (linesInRange)
                            b.lineOut[j] = tickLine (b.runs, j, lineSlots[j] + 2 * static_cast<size_t> (s), feed);
                        else
                            b.lineOut[j] = lines[j].processSample (feed).v;

                        acc += b.lineOut[j];
                    }
                }

                const auto w = bandPass (b.highCutState, b.lowCutState, settings, acc);
                const auto t = BlockSteps::echo (echoRing, settings, w);
                output (settings, t, x, outLeft + i, outRight + i, peak);
            }
        });

        start = runEnd;
    }

    endBlock<linesInRange> (settings, b, preDelayRing, echoRing, numSamples);

    // The lines' ticks outside the fast loop move what the block state holds.
    blockSetupStale = ! linesInRange;
    return peak;
}

template <bool linesInRange>
StereoPair ReverbEngine::renderBlockBaseline (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    return renderBlock<linesInRange, false> (inputs, outputs, numSamples);
}

template <bool linesInRange>
StereoPair ReverbEngine::renderBlockAvx2 (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
   #if AURELITH_AVX2_BLOCK_LOOP
    return renderBlock<linesInRange, true> (inputs, outputs, numSamples);
   #else
    return renderBlock<linesInRange, false> (inputs, outputs, numSamples);
   #endif
}
