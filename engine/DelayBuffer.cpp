#include "engine/DelayBuffer.h"

DelayBuffer::DelayBuffer()
    : buffer (std::make_unique<juce::MemoryBlock>())
{
    setLength (100.0);
}

DelayBuffer::~DelayBuffer() = default;

void DelayBuffer::setLength (double frames)
{
    // Callers bound the length; a negative or NaN count still must not reach the allocator.
    const auto n = frames > 0.0 ? static_cast<int32_t> (frames) : 0;
    index = 0;

    if (n == length)
        return;

    // The new block is complete before the old one goes, so a failed allocation keeps the old.
    auto replacement = std::make_unique<juce::MemoryBlock> (static_cast<size_t> (n) * sizeof (StereoPair), true);
    buffer = std::move (replacement);
    length = n;
}

void DelayBuffer::clear() noexcept
{
    if (buffer != nullptr && buffer->getSize() > 0)
        std::fill_n (getFrames(), length, StereoPair {});

    output = {};
}
