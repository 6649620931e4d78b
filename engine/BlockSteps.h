#pragma once

#include "engine/EngineRandom.h"
#include "engine/LaneVectors.h"

#include <cstddef>
#include <cstdint>

/** The per-sample steps of the block loop, each on the part of the engine's state that it
    works on, held in the loop's own layout (BlockState). The loop (ReverbEngineBlock.cpp) calls
    them in order: input, pre-delay, diffusion, mix, damping and line tick per line, band-pass,
    echo, output. */
namespace BlockSteps
{
    using namespace LaneVectors;

    constexpr int numLines = 8;
    constexpr double modulationDepthFrames = 13.7;

    /** Matrix input k takes the output of line order[k]: the engine's drawn line order. */
    constexpr auto order = EngineRandom::lineOrder<numLines>();

    /** The levels, coefficients and switches, read once per block. */
    struct Settings
    {
        Vector dry, wetLevel, echoLevel, highCut, lowCut;
        bool monoOn, crossOn, dryOn;
    };

    /** A stereo ring of whole frames (the pre-delay, the echo) for one block; `output` is the
        frame its last tick produced. A one-frame ring keeps its frame in `held` for the block. */
    struct FrameRing
    {
        StereoPair* frames;
        int32_t index, length;
        bool on;
        Vector output, held;
    };

    /** The block's channels, from a stretch's first sample. */
    struct BlockChannels
    {
        const float* inLeft;
        const float* inRight;
        float* outLeft;
        float* outRight;
    };

    struct EchoRing : FrameRing
    {
        Vector coefficients, feedback;
        bool bounce;
    };

    /** Where each ring of the block stands: the sixteen diffusion rings (row 0 their left lanes,
        row 1 their right lanes) and, while the lines run inline, the eight lines (row 2). The
        block runs in stretches in which no ring wraps. A ring's slot at sample i of the block is
        origin + i frames, and `nextEvent` is the sample at which its stretch must end (a wrap,
        or for a line the sample after it wrote its frame 0); a stretch's end moves only the
        rings whose event it is, and the block's end moves every ring to the next block's start. */
    struct RingSchedule
    {
        static constexpr int lineRow = 2;

        /** The rows a pass moves on: the diffusion rings, the lines. */
        static constexpr int diffusionRows = 2, allRows = 3;

        double* base[3][numLines];
        alignas (32) int64_t origin[3][numLines];
        alignas (32) int32_t nextEvent[3][numLines];
        alignas (32) int32_t length[3][numLines];

        /** The bytes a ring's slot moves per sample: a line's frame holds both lanes. */
        static constexpr int64_t step (int row) noexcept { return row == lineRow ? 2 * sizeof (double) : sizeof (double); }

        double* slotAt (int row, int k, ptrdiff_t i) const noexcept
        {
            return reinterpret_cast<double*> (origin[row][k] + i * step (row));
        }

        /** The sample at which a stretch of rows [firstRow, lastRow) from here ends: `limit` or
            the soonest event. */
        template <int firstRow, int lastRow>
        __attribute__ ((always_inline)) int stretchEnd (int limit) const noexcept
        {
            Counts soonest, other;
            loadLanes (soonest, nextEvent[firstRow]);

            for (int row = firstRow + 1; row < lastRow; ++row)
            {
                loadLanes (other, nextEvent[row]);
                minimum (soonest, other);
            }

            const auto event = smallest (soonest);
            return event < limit ? event : limit;
        }

        /** Moves on the rings of rows [firstRow, lastRow) whose event falls at sample `end`; the
            wide form is for the AVX2 loop. */
        template <int firstRow, int lastRow, bool wide>
        __attribute__ ((always_inline)) void endStretch (int end) noexcept
        {
            uint32_t events = 0;

            for (int row = firstRow; row < lastRow; ++row)
            {
                Counts next;
                loadLanes (next, nextEvent[row]);
                events |= laneBits<wide> (next == end) << (numLines * row);
            }

            if (events != 0)
                handleEvents (events, end);
        }

        /** Makes rows [0, lastRow) count from the next block's first sample. */
        template <int lastRow>
        __attribute__ ((always_inline)) void rebase (int numSamples) noexcept
        {
            for (int row = 0; row < lastRow; ++row)
            {
                Counts next;
                loadLanes (next, nextEvent[row]);
                storeLanes (nextEvent[row], next - numSamples);

                const auto bytes = static_cast<int64_t> (numSamples) * step (row);

                for (int half = 0; half < 2; ++half)
                {
                    FourAddresses at;
                    loadLanes (at, origin[row] + 4 * half);
                    storeLanes (origin[row] + 4 * half, at + bytes);
                }
            }
        }

        static void copyFirstFramePastRing (double* frames, int32_t frameCount) noexcept
        {
            frames[2 * static_cast<size_t> (frameCount)] = frames[0];
            frames[2 * static_cast<size_t> (frameCount) + 1] = frames[1];
        }

    private:
        /** A ring whose event falls at sample `end`: a diffusion ring or a line that wrapped
            starts again at its first slot (a line then ends its next stretch after writing frame
            0); a line that has just written its frame 0 brings the frame's copy past the ring up
            to date. */
        __attribute__ ((always_inline)) void handleEvents (uint32_t events, int end) noexcept
        {
            for (; events != 0; events &= events - 1)
            {
                const auto bit = __builtin_ctz (events);
                const auto row = bit / numLines, k = bit % numLines;
                const auto start = reinterpret_cast<int64_t> (base[row][k]);
                const auto frames = length[row][k];

                if (row == lineRow && slotAt (row, k, end) != base[row][k] + 2 * static_cast<size_t> (frames))
                {
                    copyFirstFramePastRing (base[row][k], frames);
                    nextEvent[row][k] = end + frames - 1;
                }
                else
                {
                    origin[row][k] = start - static_cast<int64_t> (end) * step (row);
                    nextEvent[row][k] = row == lineRow ? end + 1 : end + frames;
                }
            }
        }
    };

    /** Each scheduled ring's slot at a stretch's first sample; the stretch's ticks address
        their slots from it. */
    struct StretchSlots
    {
        alignas (32) double* slot[3][numLines];

        template <int firstRow, int lastRow>
        void startAt (const RingSchedule& r, int start) noexcept
        {
            for (int row = firstRow; row < lastRow; ++row)
            {
                const auto bytes = static_cast<int64_t> (start) * RingSchedule::step (row);

                for (int half = 0; half < 2; ++half)
                {
                    FourAddresses origin;
                    loadLanes (origin, r.origin[row] + 4 * half);
                    storeLanes (slot[row] + 4 * half, origin + bytes);
                }
            }
        }
    };

    /** Calls pass (slots, from, to) for each stretch of the rows [firstRow, lastRow) between
        block samples `first` and `last`, with the slots at the stretch's first sample, and moves
        those rows on at each stretch's end. */
    template <int firstRow, int lastRow, bool wide, typename Pass>
    __attribute__ ((always_inline)) inline void forEachStretch (RingSchedule& r, int first, int last, Pass&& pass) noexcept
    {
        for (int from = first; from < last;)
        {
            const auto to = r.stretchEnd<firstRow, lastRow> (last);
            StretchSlots here;
            here.startAt<firstRow, lastRow> (r, from);
            pass (here, from, to);
            r.endStretch<firstRow, lastRow, wide> (to);
            from = to;
        }
    }

    /** The lines' running state for a block, one pair per line, each array aligned so that
        two neighbouring lines load as one quad. The tick fields are used only when no line
        jumps and every position stays within one fold of its ring. */
    struct LineRuns
    {
        alignas (32) Vector highDamp[numLines];
        alignas (32) Vector lowDamp[numLines];
        alignas (32) Vector highDampCoeff[numLines];
        alignas (32) Vector lowDampCoeff[numLines];
        alignas (32) Vector decay[numLines];
        alignas (32) Vector lfoSin[numLines];
        alignas (32) Vector lfoCos[numLines];
        alignas (32) Vector stepCos[numLines];
        alignas (32) Vector stepSin[numLines];
        alignas (32) Vector readPosition[numLines];
        alignas (32) Vector pitchRatio[numLines];
        alignas (32) Vector length[numLines];
        alignas (32) Vector negativeLength[numLines];
        double* frames[numLines];
    };

    /** What the block loop carries from sample to sample besides the settings and the pre-delay
        and echo rings; it stays loaded from block to block while nothing else changes it. */
    struct BlockState
    {
        RingSchedule rings;
        alignas (32) Vector stageCoefficient[numLines];
        alignas (32) Quad groupCoefficient[numLines / 2];
        LineRuns runs;
        alignas (32) Vector lineOut[numLines];
        Vector highCutState, lowCutState;
        alignas (32) Vector diffused[numLines];
    };

    //==============================================================================
    /** Beyond +120 dBFS a sample is no audio but a fault upstream. Taking it as silence keeps
        every value inside the network many orders of magnitude below the float limit, where the
        single-precision diffusers would otherwise overflow and the NaN circulate for good. */
    constexpr double largestInput = 1.0e6;

    /** Input: the widened pair; a sample that is not finite or lies beyond largestInput becomes
        silence (the comparison fails for NaN as well). */
    inline Vector usableInput (float left, float right) noexcept
    {
        const Vector x { static_cast<double> (left), static_cast<double> (right) };
        const auto magnitude = reinterpret_cast<LaneMask> (x) & ~reinterpret_cast<LaneMask> (broadcast (-0.0));
        return reinterpret_cast<Vector> (reinterpret_cast<LaneMask> (x) & (reinterpret_cast<Vector> (magnitude) <= broadcast (largestInput)));
    }

    /** Pre-delay: the frame written `length` ticks ago, or x itself when the stage is off. */
    __attribute__ ((always_inline)) inline Vector preDelay (FrameRing& d, Vector x) noexcept
    {
        if (! d.on)
            return x;

        if (d.length == 1)
        {
            d.output = d.held;
            d.held = x;
            return d.output;
        }

        d.output = d.frames[d.index].v;
        d.frames[d.index] = x;

        if (++d.index >= d.length)
            d.index = 0;

        return d.output;
    }

    /** The paired loop's diffusion groups: group g holds matrix inputs groupFirst (g) and
        groupFirst (g) + 2, so that the mix's first butterfly runs between groups, not within. */
    constexpr int groupFirst (int g) noexcept { return (g & 1) + 4 * (g >> 1); }

    /** Diffusion, one stage per matrix input and lane: y = float(ring - g * in), and y * g + in
        goes back; the four stages of diffusion group g per operation. */
    __attribute__ ((always_inline)) inline void diffuseGroup (const StretchSlots& r, const Quad* groupCoefficient, int g, int s,
                                                              const Vector* lineOut, Quad& y) noexcept
    {
        const auto k = groupFirst (g);
        const auto& coefficient = groupCoefficient[g];
        Quad in;
        join (in, lineOut[order[static_cast<size_t> (k)]], lineOut[order[static_cast<size_t> (k + 2)]]);
        auto* const slotA = r.slot[0][k] + s;
        auto* const slotB = r.slot[1][k] + s;
        auto* const slotC = r.slot[0][k + 2] + s;
        auto* const slotD = r.slot[1][k + 2] + s;
        const Quad ring { *slotA, *slotB, *slotC, *slotD };
        y = ring - coefficient * in;
        roundToFloat (y);
        const auto back = y * coefficient + in;
        *slotA = back[0];
        *slotB = back[1];
        *slotC = back[2];
        *slotD = back[3];
    }

    /** The diffusion groups' outputs in matrix-input order. */
    inline void ungroup (const Quad* y, Vector* diffused) noexcept
    {
        for (int g = 0; g < numLines / 2; ++g)
        {
            diffused[groupFirst (g)] = firstOf (y[g]);
            diffused[groupFirst (g) + 2] = secondOf (y[g]);
        }
    }

    /** Diffusion of one line's two lanes. */
    __attribute__ ((always_inline)) inline void diffuseLine (const StretchSlots& r, const Vector* stageCoefficient, int k, int s,
                                                             const Vector* lineOut, Vector* diffused) noexcept
    {
        const auto coefficient = stageCoefficient[k];
        const auto in = lineOut[order[static_cast<size_t> (k)]];
        auto* const slotLeft = r.slot[0][k] + s;
        auto* const slotRight = r.slot[1][k] + s;
        const auto y = roundedToFloat (Vector { *slotLeft, *slotRight } - coefficient * in);
        const auto back = y * coefficient + in;
        *slotLeft = back[0];
        *slotRight = back[1];
        diffused[k] = y;
    }

    /** Mix: the unnormalised 8 x 8 Hadamard matrix in Sylvester order times the inputs, as a
        fast Walsh-Hadamard transform (three butterfly stages, one per bit of row and column);
        with the cross-over on, output 0's lanes are swapped. */
    __attribute__ ((always_inline)) inline void mix (const Vector* in, Vector* out, bool crossOn) noexcept
    {
        const auto a0 = in[0] + in[1], a1 = in[0] - in[1], a2 = in[2] + in[3], a3 = in[2] - in[3];
        const auto a4 = in[4] + in[5], a5 = in[4] - in[5], a6 = in[6] + in[7], a7 = in[6] - in[7];

        const auto b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
        const auto b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;

        out[0] = b0 + b4;
        out[1] = b1 + b5;
        out[2] = b2 + b6;
        out[3] = b3 + b7;
        out[4] = b0 - b4;
        out[5] = b1 - b5;
        out[6] = b2 - b6;
        out[7] = b3 - b7;

        if (crossOn)
            out[0] = Vector { out[0][1], out[0][0] };
    }

    /** The same mix from the diffusion groups to the line pairs {0, 1}, {2, 3}, {4, 5}, {6, 7}:
        the first butterfly between groups, the second within the regrouped quads, the third
        between them again, each sum and difference the one of the mix above. */
    __attribute__ ((always_inline)) inline void mixGroups (const Quad* in, Quad* out, bool crossOn) noexcept
    {
        using Lanes = int64_t __attribute__ ((vector_size (32)));
        const auto a02 = in[0] + in[1], a13 = in[0] - in[1], a46 = in[2] + in[3], a57 = in[2] - in[3];
        const auto a01 = __builtin_shuffle (a02, a13, Lanes { 0, 1, 4, 5 });
        const auto a23 = __builtin_shuffle (a02, a13, Lanes { 2, 3, 6, 7 });
        const auto a45 = __builtin_shuffle (a46, a57, Lanes { 0, 1, 4, 5 });
        const auto a67 = __builtin_shuffle (a46, a57, Lanes { 2, 3, 6, 7 });
        const auto b01 = a01 + a23, b23 = a01 - a23, b45 = a45 + a67, b67 = a45 - a67;
        out[0] = b01 + b45;
        out[1] = b23 + b67;
        out[2] = b01 - b45;
        out[3] = b23 - b67;

        if (crossOn)
            out[0] = __builtin_shuffle (out[0], Lanes { 1, 0, 2, 3 });
    }

    /** Damping and decay of two lines: the high-damping low-pass, the low-damping low-pass whose
        output is taken away, the decay gain, and the pre-delayed input added. */
    __attribute__ ((always_inline)) inline void dampPair (Quad& highDamp, Quad& lowDamp, const Quad& highDampCoeff, const Quad& lowDampCoeff,
                                                          const Quad& decay, const Quad& in, const Quad& delayedTwice, Quad& feed) noexcept
    {
        highDamp = highDamp + (in - highDamp) * highDampCoeff;
        lowDamp = lowDamp + (highDamp - lowDamp) * lowDampCoeff;
        feed = (highDamp - lowDamp) * decay + delayedTwice;
    }

    /** Damping and decay of lines j and j + 1, on their running state. */
    __attribute__ ((always_inline)) inline void dampLinePair (LineRuns& runs, int j, const Quad& in,
                                                              const Quad& delayedTwice, Quad& feed) noexcept
    {
        Quad highDamp, lowDamp, highDampCoeff, lowDampCoeff, decay;
        loadQuad (highDamp, runs.highDamp + j);
        loadQuad (lowDamp, runs.lowDamp + j);
        loadQuad (highDampCoeff, runs.highDampCoeff + j);
        loadQuad (lowDampCoeff, runs.lowDampCoeff + j);
        loadQuad (decay, runs.decay + j);
        dampPair (highDamp, lowDamp, highDampCoeff, lowDampCoeff, decay, in, delayedTwice, feed);
        storeQuad (runs.highDamp + j, highDamp);
        storeQuad (runs.lowDamp + j, lowDamp);
    }

    /** Damping and decay of line j alone. */
    __attribute__ ((always_inline)) inline Vector dampLine (LineRuns& runs, int j, Vector in, Vector delayed) noexcept
    {
        auto& highDamp = runs.highDamp[j];
        auto& lowDamp = runs.lowDamp[j];
        highDamp = highDamp + (in - highDamp) * runs.highDampCoeff[j];
        lowDamp = lowDamp + (highDamp - lowDamp) * runs.lowDampCoeff[j];
        return (highDamp - lowDamp) * runs.decay[j] + delayed;
    }

    /** The feed of lines j and j + 1 at their write heads. */
    __attribute__ ((always_inline)) inline void writeLinePair (double* slotA, double* slotB, const Quad& feed) noexcept
    {
        const Vector first = __builtin_shufflevector (feed, feed, 0, 1);
        const Vector second = __builtin_shufflevector (feed, feed, 2, 3);
        std::memcpy (slotA, &first, sizeof (first));
        std::memcpy (slotB, &second, sizeof (second));
    }

    /** The read heads of lines j and j + 1 as quads: their LFOs, positions and settings. */
    struct HeadPair
    {
        Quad lfoSin, lfoCos, stepCos, stepSin, readPosition, pitchRatio, length, negativeLength;

        HeadPair (const LineRuns& runs, int j) noexcept
        {
            loadQuad (lfoSin, runs.lfoSin + j);
            loadQuad (lfoCos, runs.lfoCos + j);
            loadQuad (stepCos, runs.stepCos + j);
            loadQuad (stepSin, runs.stepSin + j);
            loadQuad (readPosition, runs.readPosition + j);
            loadQuad (pitchRatio, runs.pitchRatio + j);
            loadQuad (length, runs.length + j);
            loadQuad (negativeLength, runs.negativeLength + j);
        }
    };

    /** LFO step of two lines: sine and cosine turned by one sample's phase step. */
    __attribute__ ((always_inline)) inline void stepLfo (Quad& lfoSin, Quad& lfoCos, const Quad& stepCos, const Quad& stepSin) noexcept
    {
        const auto newSin = lfoSin * stepCos + lfoCos * stepSin;
        lfoCos = lfoCos * stepCos - lfoSin * stepSin;
        lfoSin = newSin;
    }

    /** The modulated read position of two lines, folded into their rings. Within one fold,
        adding before subtracting gives the wrap's result bit for bit. */
    __attribute__ ((always_inline)) inline void modulatedPosition (Quad& position, const Quad& readPosition, const Quad& lfoSin,
                                                                   const Quad& length, const Quad& negativeLength) noexcept
    {
        const Quad zero {};
        position = readPosition + lfoSin * modulationDepthFrames;
        subtractWhere (position, position < zero, negativeLength);
        subtractWhere (position, position >= length, length);
    }

    /** Read-head advance of two lines by the pitch ratio, folded into their rings. */
    __attribute__ ((always_inline)) inline void advanceReadHead (Quad& readPosition, const Quad& pitchRatio, const Quad& length) noexcept
    {
        readPosition += pitchRatio;
        subtractWhere (readPosition, readPosition >= length, length);
    }

    /** Line tick of lines j and j + 1, for a block in which every read head stays within one
        fold of its ring: LFO step, modulated read with linear interpolation, read-head
        advance, and the feed written at the write head. */
    __attribute__ ((always_inline)) inline void tickLinePair (LineRuns& runs, int j, double* slotA, double* slotB,
                                                              const Quad& feed, Quad& out) noexcept
    {
        const QuadIndices laneOffset { 0, 1, 0, 1 };
        HeadPair head (runs, j);
        const auto& length = head.length;

        stepLfo (head.lfoSin, head.lfoCos, head.stepCos, head.stepSin);
        storeQuad (runs.lfoSin + j, head.lfoSin);
        storeQuad (runs.lfoCos + j, head.lfoCos);

        Quad position;
        modulatedPosition (position, head.readPosition, head.lfoSin, length, head.negativeLength);
        const auto whole = __builtin_convertvector (position, QuadIndices);
        Quad truncated;
        widen (truncated, whole);
        const auto fraction = position - truncated;
        const auto at = whole + whole + laneOffset;
        const auto* const a = runs.frames[j];
        const auto* const b = runs.frames[j + 1];
        const Quad earlier { a[static_cast<uint32_t> (at[0])], a[static_cast<uint32_t> (at[1])],
                             b[static_cast<uint32_t> (at[2])], b[static_cast<uint32_t> (at[3])] };

        // The second point is trunc(p + 1): the frame after p's, the copy of frame 0 past the
        // ring standing in for frame 0, unless p + 1 rounds up to the integer after that.
        auto next = position + 1.0;
        Quad later;

        if (__builtin_expect (! anyLane (next >= truncated + 2.0), 1))
        {
            const auto* const afterA = a + 2;
            const auto* const afterB = b + 2;
            later = Quad { afterA[static_cast<uint32_t> (at[0])], afterA[static_cast<uint32_t> (at[1])],
                           afterB[static_cast<uint32_t> (at[2])], afterB[static_cast<uint32_t> (at[3])] };
        }
        else
        {
            subtractWhere (next, next >= length, length);
            const auto nextWhole = __builtin_convertvector (next, QuadIndices);
            const auto nextAt = nextWhole + nextWhole + laneOffset;
            later = Quad { a[static_cast<uint32_t> (nextAt[0])], a[static_cast<uint32_t> (nextAt[1])],
                           b[static_cast<uint32_t> (nextAt[2])], b[static_cast<uint32_t> (nextAt[3])] };
        }

        out = (1.0 - fraction) * earlier + fraction * later;

        advanceReadHead (head.readPosition, head.pitchRatio, length);
        storeQuad (runs.readPosition + j, head.readPosition);
        writeLinePair (slotA, slotB, feed);
    }

    /** Line tick of line j alone. */
    __attribute__ ((always_inline)) inline Vector tickLine (LineRuns& runs, int j, double* slot, Vector feed) noexcept
    {
        const auto length = runs.length[j];
        auto& lfoSin = runs.lfoSin[j];
        auto& lfoCos = runs.lfoCos[j];
        const auto newSin = lfoSin * runs.stepCos[j] + lfoCos * runs.stepSin[j];
        lfoCos = lfoCos * runs.stepCos[j] - lfoSin * runs.stepSin[j];
        lfoSin = newSin;

        auto position = runs.readPosition[j] + newSin * modulationDepthFrames;
        position = subtractWhere (position < broadcast (0.0), position, runs.negativeLength[j]);
        position = subtractWhere (position >= length, position, length);
        Vector whole;
        const auto earlier = laneOffsets (position, &whole);
        const auto fraction = position - whole;
        const auto* const frames = runs.frames[j];
        const Vector earlierFrame { frames[earlier.left], frames[earlier.right] };

        // As in the paired tick: the frame after p's unless p + 1 rounds up past it.
        auto next = position + 1.0;
        Vector laterFrame;

        if (__builtin_expect (! anyLane (next >= whole + 2.0), 1))
        {
            const auto* const after = frames + 2;
            laterFrame = Vector { after[earlier.left], after[earlier.right] };
        }
        else
        {
            next = subtractWhere (next >= length, next, length);
            const auto later = laneOffsets (next, nullptr);
            laterFrame = Vector { frames[later.left], frames[later.right] };
        }

        const auto out = (broadcast (1.0) - fraction) * earlierFrame + fraction * laterFrame;

        const auto advanced = runs.readPosition[j] + runs.pitchRatio[j];
        runs.readPosition[j] = subtractWhere (advanced >= length, advanced, length);

        slot[0] = feed[0];
        slot[1] = feed[1];
        return out;
    }

    /** Output band-pass: the high cut's low-pass, then the low cut's low-pass taken away. */
    __attribute__ ((always_inline)) inline Vector bandPass (Vector& highCutState, Vector& lowCutState,
                                                            const Settings& settings, Vector acc) noexcept
    {
        highCutState = highCutState + (acc - highCutState) * settings.highCut;
        lowCutState = lowCutState + (highCutState - lowCutState) * settings.lowCut;
        return highCutState - lowCutState;
    }

    /** Echo: the all-pass-coloured echo tick (lanes swapped with bounce) when the stage is on,
        else w itself; returns the echo at its level plus w. */
    __attribute__ ((always_inline)) inline Vector echo (EchoRing& r, const Settings& settings, Vector w) noexcept
    {
        auto e = w;

        if (r.on)
        {
            e = r.frames[r.index].v - r.coefficients * w;

            if (r.bounce)
                e = Vector { e[1], e[0] };

            r.frames[r.index] = (e * r.coefficients + w) * r.feedback;

            if (++r.index >= r.length)
                r.index = 0;

            r.output = e;
        }

        return e * settings.echoLevel + w;
    }

    /** Output: wet level, mono fold, dry path, the rounded samples and the running peak. */
    __attribute__ ((always_inline)) inline void output (const Settings& settings, Vector t, Vector x,
                                                        float* left, float* right, Vector& peak) noexcept
    {
        auto wet = settings.wetLevel * t;

        if (settings.monoOn)
            wet = broadcast (static_cast<double> (static_cast<float> ((wet[1] + wet[0]) * 0.5)));

        const auto y = settings.dryOn ? wet + x * settings.dry : wet;

        *left = static_cast<float> (y[0]);
        *right = static_cast<float> (y[1]);

        peak = maxKeepingOnNaN (magnitude (y), peak);
    }
}
