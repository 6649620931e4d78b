#pragma once

#include "engine/StereoPair.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

/** One modulated, pitch-shifting stereo delay line of the feedback network. Its two lanes are
    independent delays sharing one buffer and one write head; a new delay is reached by a hard
    jump half a second after it is requested. */
class ReverbLine
{
public:
    ReverbLine() = default;

    ReverbLine (const ReverbLine&) = delete;
    ReverbLine& operator= (const ReverbLine&) = delete;

    /** Reads, advances and writes one frame; returns the new output. */
    StereoPair processSample (StereoPair in) noexcept
    {
        if (buffer.isEmpty())
            return output;

        const auto* frames = static_cast<const StereoPair*> (buffer.getData());
        const auto length = static_cast<double> (bufferLength);

        const auto newSin = lfoSin * stepCos + lfoCos * stepSin;
        lfoCos = lfoCos * stepCos - lfoSin * stepSin;
        lfoSin = newSin;
        modulation = lfoSin * 13.7;

        const auto position = readPosition + modulation;
        const auto pL = wrap (position.left(), length);
        const auto pR = wrap (position.right(), length);
        const auto i0L = static_cast<int32_t> (pL);
        const auto i0R = static_cast<int32_t> (pR);
        const auto i1L = static_cast<int32_t> (nextFrame (pL, length));
        const auto i1R = static_cast<int32_t> (nextFrame (pR, length));

        const StereoPair fraction { pL - static_cast<double> (i0L), pR - static_cast<double> (i0R) };
        const StereoPair earlier { frames[i0L].left(), frames[i0R].right() };
        const StereoPair later { frames[i1L].left(), frames[i1R].right() };

        output = (StereoPair (1.0) - fraction) * earlier + fraction * later;
        readPosition = wrapPair (readPosition + StereoPair (pitchRatio), length);

        if (transition > 0.0)
        {
            jumpPosition = wrapPair (jumpPosition + StereoPair (1.0), length);
            transition -= transitionStep;

            if (transition <= 0.0)
            {
                readPosition = jumpPosition;
                transition = 0.0;
            }
        }

        if (transition == 0.0 && pendingFlag)
        {
            pendingFlag = false;
            jumpPosition = wrapPair (StereoPair (static_cast<double> (writeIndex)) - pendingLength, length);
            transition = 1.0;
        }

        static_cast<StereoPair*> (buffer.getData())[writeIndex] = in;

        if (++writeIndex >= bufferLength)
            writeIndex -= bufferLength;

        return output;
    }

    /** Requests a new delay per lane: at once when unprimed, else through a jump transition. */
    void setDelayLength (StereoPair frames) noexcept;

    /** Zeroes the buffer, output and damping states, and unprimes the line. */
    void clear() noexcept;

    /** Folds a position into [0, length) with one compare-and-subtract and one compare-and-add,
        falling back to a remainder for anything further out; a NaN position lands on 0. */
    static double wrap (double x, double length) noexcept
    {
        if (x >= length)
            x -= length;

        if (x < 0.0)
            x += length;

        if (x >= 0.0 && x < length)
            return x;

        return wrapFar (x, length);
    }

    static double nextFrame (double p, double length) noexcept
    {
        const auto next = p + 1.0;
        return next >= length ? next - length : next;
    }

    static StereoPair wrapPair (StereoPair x, double length) noexcept
    {
        return { wrap (x.left(), length), wrap (x.right(), length) };
    }

    juce::MemoryBlock buffer;
    StereoPair output;
    StereoPair readPosition;
    StereoPair delayLength;
    StereoPair modulation;
    double transitionStep = 0.0;
    StereoPair jumpPosition;
    StereoPair pendingLength;
    double transition = -1.0;
    bool pendingFlag = false;
    int32_t bufferLength = 0;
    int32_t writeIndex = 0;
    StereoPair lfoSin, lfoCos, stepCos, stepSin;
    double pitchRatio = 1.0;
    StereoPair decayGain;
    StereoPair lowDampState, highDampState;
    StereoPair highDampCoeff, lowDampCoeff;

private:
    static double wrapFar (double x, double length) noexcept;
};
