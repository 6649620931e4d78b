#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** One lane's all-pass diffuser. Its output is rounded to single precision, and that rounded
    value is also what circulates. */
class AllpassStage
{
public:
    AllpassStage();

    AllpassStage (const AllpassStage&) = delete;
    AllpassStage& operator= (const AllpassStage&) = delete;

    void setCoefficient (double g) noexcept { coefficient = g; }

    /** Restarts at index 1; grows the buffer (with slack) only when it is too small. A failed
        growth throws the allocator's exception and leaves the stage as it was. */
    void setLength (int n);

    /** Makes the grown buffer. Tests replace it to stand for an exhausted heap; nothing else does. */
    static juce::MemoryBlock (*allocateForGrowth) (size_t bytes);

    /** Zeroes the ring in use; the index stays. */
    void clear() noexcept;

    double processSample (double x) noexcept
    {
        const juce::ScopedLock sl (lock);
        return processSampleLocked (x);
    }

    /** The tick for a caller that already holds lock. */
    double processSampleLocked (double x) noexcept
    {
        auto* ring = static_cast<double*> (buffer.getData());
        const auto y = static_cast<float> (ring[index] - coefficient * x);
        lastOutput = y;
        ring[index] = static_cast<double> (y) * coefficient + x;

        if (++index >= length)
            index = 0;

        return static_cast<double> (y);
    }

    juce::CriticalSection lock;
    double coefficient = 0.0;
    int32_t length = 8192;
    int32_t capacity = 8193;
    int32_t index = 1;
    float lastOutput = 0.0f;
    juce::MemoryBlock buffer;
};
