#pragma once

#include "engine/StereoPair.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** A stereo ring buffer of whole frames: the plain pre-delay tick, and the echo tick with its
    per-lane all-pass coefficients, feedback and optional lane swap (bounce). */
class DelayBuffer
{
public:
    DelayBuffer();
    ~DelayBuffer();

    DelayBuffer (const DelayBuffer&) = delete;
    DelayBuffer& operator= (const DelayBuffer&) = delete;

    /** Truncates to whole frames and rewinds; a new length starts from a zeroed block. */
    void setLength (double frames);

    /** Zeroes the frames in use and the held output; the index stays. */
    void clear() noexcept;

    StereoPair processSample (StereoPair in) noexcept
    {
        auto* frames = getFrames();
        const auto out = frames[index];
        frames[index] = in;

        if (++index >= length)
            index = 0;

        output = out;
        return out;
    }

    StereoPair processEchoSample (StereoPair w) noexcept
    {
        auto* frames = getFrames();
        auto e = frames[index] - allpassCoefficients * w;

        if (bounce)
            e = e.swapped();

        output = e;
        frames[index] = (e * allpassCoefficients + w) * feedback;

        if (++index >= length)
            index = 0;

        return e;
    }

    StereoPair* getFrames() const noexcept { return static_cast<StereoPair*> (buffer->getData()); }

    StereoPair output;
    std::unique_ptr<juce::MemoryBlock> buffer;
    StereoPair feedback { 0.5, 0.5 };
    StereoPair allpassCoefficients { 0.7, 0.74 };
    int32_t length = 0;
    int32_t index = 0;
    bool bounce = false;
};
