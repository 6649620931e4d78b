#include "engine/AllpassStage.h"

#include <algorithm>

namespace
{
    constexpr int32_t capacitySlack = 8192;
}

AllpassStage::AllpassStage()
    : buffer (static_cast<size_t> (capacity) * sizeof (double), true)
{
}

void AllpassStage::setLength (int n)
{
    // An empty ring would leave the index wandering; one sample is the shortest ring.
    n = std::max (n, 1);
    length = n;
    index = 1;

    if (capacity >= n)
        return;

    const juce::ScopedLock sl (lock);
    const auto newCapacity = n + capacitySlack;
    buffer.setSize (static_cast<size_t> (newCapacity) * sizeof (double), false);
    capacity = newCapacity;
    clear();
}

void AllpassStage::clear() noexcept
{
    const juce::ScopedLock sl (lock);
    const auto count = std::min (length + 1, capacity);
    std::fill_n (static_cast<double*> (buffer.getData()), count, 0.0);
    lastOutput = 0.0f;
}
