#pragma once

#include "engine/BlockSteps.h"

#include <cstdint>
#include <cstring>

/** The AVX2 block loop's runs of samples in passes. Within a run the lines' reads depend on
    nothing the run computes as long as no read head can reach a frame the run writes; then the
    reads of the whole run come first, the diffusion and the mix next, then the damping recursion
    with the lines' feed, and the output last. Each pass keeps its few states in registers and
    the processor overlaps its samples; one sample of all steps at once held too many values for
    it. The results are those of the per-sample steps (BlockSteps.h) bit for bit, which the loop
    (ReverbEngineBlock.cpp) takes for any other run. */
namespace RunPasses
{
    using namespace BlockSteps;

    /** The most samples in one run (which may span the rings' wraps): its scratch rows stay in
        the first-level cache. */
    constexpr int maxRunSamples = 64;

    /** Shorter runs (a block's last few samples) go sample by sample: setting up the passes
        would cost more than they save. */
    constexpr int minRunSamples = 8;

    /** The lines' outputs over a run, in line order: row 0 holds the sample before the run's,
        row s + 1 those of the run's sample s. */
    struct LineOutputs
    {
        alignas (32) Vector row[maxRunSamples + 1][numLines];
    };

    /** Where the lines read during a run: per sample and pair of lines, the offset in doubles
        of each lane's frame and the fractions towards the frame after; and the read heads'
        state after the run. */
    struct ReadHeads
    {
        alignas (32) Quad fraction[maxRunSamples][numLines / 2];
        alignas (16) int32_t frameOffset[maxRunSamples][numLines / 2][4];
        alignas (32) Vector lfoSin[numLines], lfoCos[numLines], readPosition[numLines];

        /** Hands the heads' state after the run to the lines. */
        void commit (LineRuns& runs) const noexcept
        {
            for (int j = 0; j < numLines; ++j)
            {
                runs.lfoSin[j] = lfoSin[j];
                runs.lfoCos[j] = lfoCos[j];
                runs.readPosition[j] = readPosition[j];
            }
        }
    };

    /** True when no read head of the next `count` samples can reach a frame written within
        them: with its modulation (bounded by the LFO's amplitude) and its drift at the pitch
        ratio, each read position stays more than `count` frames behind its write head and does
        not come round to it from the other side. `written` is each line's write slot. */
    inline bool readsClearOfWrites (const LineRuns& runs, const double* const* written, int count) noexcept
    {
        const auto samples = static_cast<double> (count);
        const Quad zero {}, one { 1.0, 1.0, 1.0, 1.0 }, slack { 4.0, 4.0, 4.0, 4.0 };
        const Quad run { samples, samples, samples, samples };
        QuadMask reaches {};

        for (int j = 0; j < numLines; j += 2)
        {
            const auto writeA = static_cast<double> ((written[j] - runs.frames[j]) / 2);
            const auto writeB = static_cast<double> ((written[j + 1] - runs.frames[j + 1]) / 2);
            HeadPair head (runs, j);

            auto gap = Quad { writeA, writeA, writeB, writeB } - head.readPosition;
            subtractWhere (gap, gap < zero, head.negativeLength);
            auto drift = head.pitchRatio - one;
            takeMagnitude (drift);
            takeMagnitude (head.lfoSin);
            takeMagnitude (head.lfoCos);
            const auto margin = drift * run + (head.lfoSin + head.lfoCos) * modulationDepthFrames + slack;
            reaches |= (gap - margin <= run) | (gap + margin >= head.length);
        }

        return ! anyLane (reaches);
    }

    /** A fraction this close to 1 might make p + 1 round up past the frame after p's (which the
        run's reads take as the second point); such a run goes sample by sample instead. */
    constexpr double largestQuickFraction = 1.0 - 0x1p-20;

    /** The read heads of `count` samples for lines j to j + 3, their two pairs side by side so
        that their chains overlap: LFO step, modulated position, its frame and fraction, and the
        read-head advance. False when a fraction lies beyond largestQuickFraction. */
    __attribute__ ((always_inline)) inline bool placeReadHeads (const LineRuns& runs, int j, int count, ReadHeads& heads) noexcept
    {
        constexpr int pairs = 2;
        const Quad largestFraction { largestQuickFraction, largestQuickFraction, largestQuickFraction, largestQuickFraction };
        HeadPair head[pairs] { { runs, j }, { runs, j + 2 } };
        Quad largest {};

        for (int s = 0; s < count; ++s)
        {
           #pragma GCC unroll 4
            for (int p = 0; p < pairs; ++p)
            {
                auto& h = head[p];
                stepLfo (h.lfoSin, h.lfoCos, h.stepCos, h.stepSin);
                Quad position;
                modulatedPosition (position, h.readPosition, h.lfoSin, h.length, h.negativeLength);
                const auto whole = __builtin_convertvector (position, QuadIndices);
                Quad truncated;
                widen (truncated, whole);
                const auto fraction = position - truncated;
                heads.fraction[s][j / 2 + p] = fraction;
                raise (largest, fraction);
                const QuadIndices offset = whole + whole;
                std::memcpy (heads.frameOffset[s][j / 2 + p], &offset, sizeof (offset));

                advanceReadHead (h.readPosition, h.pitchRatio, h.length);
            }
        }

        for (int p = 0; p < pairs; ++p)
        {
            storeQuad (heads.lfoSin + j + 2 * p, head[p].lfoSin);
            storeQuad (heads.lfoCos + j + 2 * p, head[p].lfoCos);
            storeQuad (heads.readPosition + j + 2 * p, head[p].readPosition);
        }

        return ! anyLane (largest > largestFraction);
    }

    /** The modulated reads of lines j and j + 1 with linear interpolation at sample s's read
        heads: each lane's frame and the one after come in one load. */
    __attribute__ ((always_inline)) inline void readLinePair (const LineRuns& runs, int j, int s, const ReadHeads& heads, Quad& out) noexcept
    {
        using Lanes = int64_t __attribute__ ((vector_size (32)));
        const auto* const a = runs.frames[j];
        const auto* const b = runs.frames[j + 1];
        const auto* const offset = heads.frameOffset[s][j / 2];
        Quad aLeft, aRight, bLeft, bRight;
        std::memcpy (&aLeft, a + offset[0], sizeof (Quad));
        std::memcpy (&aRight, a + offset[1], sizeof (Quad));
        std::memcpy (&bLeft, b + offset[2], sizeof (Quad));
        std::memcpy (&bRight, b + offset[3], sizeof (Quad));

        // Each lane from its own frame: {left, right} of p's frame, then of the frame after.
        const auto aFrames = __builtin_shuffle (aLeft, aRight, Lanes { 0, 5, 2, 7 });
        const auto bFrames = __builtin_shuffle (bLeft, bRight, Lanes { 0, 5, 2, 7 });
        const auto earlier = __builtin_shuffle (aFrames, bFrames, Lanes { 0, 1, 4, 5 });
        const auto later = __builtin_shuffle (aFrames, bFrames, Lanes { 2, 3, 6, 7 });
        const auto& fraction = heads.fraction[s][j / 2];
        out = (1.0 - fraction) * earlier + fraction * later;
    }

    /** A run's input: each sample widened, bounded and pre-delayed for the network. */
    __attribute__ ((always_inline)) inline void takeInput (FrameRing& preDelayRing, const BlockChannels& channels, int first, int count, Vector* delayed) noexcept
    {
        for (int c = 0; c < count; ++c)
        {
            const auto i = first + c;
            delayed[c] = preDelay (preDelayRing, usableInput (channels.inLeft[i], channels.inRight[i]));
        }
    }

    /** A run's line reads, all placed beforehand; false (with nothing changed) when a read needs
        the sample-by-sample tick. */
    __attribute__ ((always_inline)) inline bool readLines (LineRuns& runs, int count, LineOutputs& outputs) noexcept
    {
        ReadHeads heads;
        const auto firstHalf = placeReadHeads (runs, 0, count, heads);
        const auto secondHalf = placeReadHeads (runs, 4, count, heads);

        if (! (firstHalf && secondHalf))
            return false;

        heads.commit (runs);

        for (int c = 0; c < count; ++c)
        {
           #pragma GCC unroll 4
            for (int j = 0; j < numLines; j += 2)
            {
                Quad out;
                readLinePair (runs, j, c, heads, out);
                storeQuad (outputs.row[c + 1] + j, out);
            }
        }

        return true;
    }

    /** A run's diffusion and mix: the lines' outputs of the sample before through the
        diffusion rings and the Hadamard mix, into each sample's matrix outputs. The run's
        samples are first to first + count of the block, across the rings' wraps. */
    __attribute__ ((always_inline)) inline void diffuseAndMix (BlockState& b, int first, int count, const LineOutputs& outputs,
                                                               bool crossOn, Quad (*mixed)[numLines / 2]) noexcept
    {
        constexpr int groups = numLines / 2;
        Quad coefficient[groups];

        for (int g = 0; g < groups; ++g)
            coefficient[g] = b.groupCoefficient[g];

        forEachStretch<0, RingSchedule::diffusionRows, true> (b.rings, first, first + count,
                                                               [&] (const StretchSlots& here, int from, int to) __attribute__ ((always_inline))
        {
            for (int i = from; i < to; ++i)
            {
                const auto c = i - first;
                Quad diffused[groups];

               #pragma GCC unroll 4
                for (int g = 0; g < groups; ++g)
                    diffuseGroup (here, coefficient, g, i - from, outputs.row[c], diffused[g]);

                if (c == count - 1)
                    ungroup (diffused, b.diffused);

                mixGroups (diffused, mixed[c], crossOn);
            }
        });
    }

    /** A run of the network's recursion: damping and decay of each sample's matrix outputs, and
        the feed written into each line; the states stay in locals for the run. */
    __attribute__ ((always_inline)) inline void dampAndFeed (BlockState& b, int first, int count, const Quad (*mixed)[numLines / 2],
                                                             const Vector* delayed) noexcept
    {
        constexpr int pairs = numLines / 2;
        auto& runs = b.runs;
        Quad highDamp[pairs], lowDamp[pairs], highDampCoeff[pairs], lowDampCoeff[pairs], decay[pairs];

        for (int p = 0; p < pairs; ++p)
        {
            loadQuad (highDamp[p], runs.highDamp + 2 * p);
            loadQuad (lowDamp[p], runs.lowDamp + 2 * p);
            loadQuad (highDampCoeff[p], runs.highDampCoeff + 2 * p);
            loadQuad (lowDampCoeff[p], runs.lowDampCoeff + 2 * p);
            loadQuad (decay[p], runs.decay + 2 * p);
        }

        forEachStretch<RingSchedule::lineRow, RingSchedule::allRows, true> (b.rings, first, first + count,
                                                                             [&] (const StretchSlots& here, int from, int to) __attribute__ ((always_inline))
        {
            const auto* const lineSlots = here.slot[RingSchedule::lineRow];

            for (int i = from; i < to; ++i)
            {
                const auto c = i - first;
                const auto s = static_cast<size_t> (i - from);
                Quad delayedTwice;
                join (delayedTwice, delayed[c], delayed[c]);

               #pragma GCC unroll 4
                for (int p = 0; p < pairs; ++p)
                {
                    Quad feed;
                    dampPair (highDamp[p], lowDamp[p], highDampCoeff[p], lowDampCoeff[p], decay[p], mixed[c][p], delayedTwice, feed);
                    writeLinePair (lineSlots[2 * p] + 2 * s, lineSlots[2 * p + 1] + 2 * s, feed);
                }
            }
        });

        for (int p = 0; p < pairs; ++p)
        {
            storeQuad (runs.highDamp + 2 * p, highDamp[p]);
            storeQuad (runs.lowDamp + 2 * p, lowDamp[p]);
        }
    }

    /** A run's output: the lines' sum, band-pass, echo, levels and the rounded samples. */
    __attribute__ ((always_inline)) inline void shapeOutput (const Settings& settings, BlockState& b, EchoRing& echoRing, const BlockChannels& channels,
                                                             int first, int count, const LineOutputs& outputs, Vector& peak) noexcept
    {
        auto highCutState = b.highCutState, lowCutState = b.lowCutState;

        for (int c = 0; c < count; ++c)
        {
            const auto i = first + c;
            const auto x = usableInput (channels.inLeft[i], channels.inRight[i]);
            Vector acc {};

            for (int j = 0; j < numLines; ++j)
                acc += outputs.row[c + 1][j];

            const auto w = bandPass (highCutState, lowCutState, settings, acc);
            const auto t = BlockSteps::echo (echoRing, settings, w);
            output (settings, t, x, channels.outLeft + i, channels.outRight + i, peak);
        }

        b.highCutState = highCutState;
        b.lowCutState = lowCutState;
    }

    /** Samples first to first + count of the block in passes, where no read reaches a frame
        written in the run; false, with nothing done, where one might. */
    __attribute__ ((always_inline)) inline bool render (const Settings& settings, BlockState& b, FrameRing& preDelayRing, EchoRing& echoRing,
                                                        const BlockChannels& channels, int first, int count, Vector& peak) noexcept
    {
        const double* written[numLines];

        for (int j = 0; j < numLines; ++j)
            written[j] = b.rings.slotAt (RingSchedule::lineRow, j, first);

        LineOutputs outputs;

        if (! readsClearOfWrites (b.runs, written, count) || ! readLines (b.runs, count, outputs))
            return false;

        for (int j = 0; j < numLines; ++j)
            outputs.row[0][j] = b.lineOut[j];

        alignas (32) Vector delayed[maxRunSamples];
        takeInput (preDelayRing, channels, first, count, delayed);
        Quad mixed[maxRunSamples][numLines / 2];
        diffuseAndMix (b, first, count, outputs, settings.crossOn, mixed);
        dampAndFeed (b, first, count, mixed, delayed);
        shapeOutput (settings, b, echoRing, channels, first, count, outputs, peak);

        for (int j = 0; j < numLines; ++j)
            b.lineOut[j] = outputs.row[count][j];

        return true;
    }
}
