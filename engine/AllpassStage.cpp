#include "engine/AllpassStage.h"

#include <algorithm>
#include <limits>

namespace
{
    constexpr int32_t capacitySlack = 8192;
}

AllpassStage::AllpassStage()
    : buffer (static_cast<size_t> (capacity) * sizeof (double), true)
{
}

juce::MemoryBlock (*AllpassStage::allocateForGrowth) (size_t) = [] (size_t bytes) { return juce::MemoryBlock (bytes, false); };

void AllpassStage::setLength (int n)
{
    // An empty ring would leave the index wandering; one sample is the shortest ring.
    n = std::max (n, 1);

    if (capacity >= n)
    {
        length = n;
        index = 1;
        return;
    }

    // The new block is complete before the old one goes, so a failed allocation leaves the stage
    // as it was: buffer, capacity and a length that fits them. Nothing needs copying across, as
    // clear() zeroes more than the old buffer held.
    const auto newCapacity = static_cast<int32_t> (std::min<int64_t> (int64_t { n } + capacitySlack, std::numeric_limits<int32_t>::max()));
    auto grown = allocateForGrowth (static_cast<size_t> (newCapacity) * sizeof (double));

    const juce::ScopedLock sl (lock);
    buffer.swapWith (grown);
    capacity = newCapacity;
    length = n;
    index = 1;
    clear();
}

void AllpassStage::clear() noexcept
{
    const juce::ScopedLock sl (lock);
    const auto count = std::min (length + 1, capacity);
    std::fill_n (static_cast<double*> (buffer.getData()), count, 0.0);
    lastOutput = 0.0f;
}
