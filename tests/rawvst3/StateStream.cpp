/*
 * Holds an IBStream's bytes in a vector with one shared read/write position. write grows the
 * vector as needed and overwrites in place. read copies what lies between the position and the
 * end. seek may move the position past the end. A stream built from bytes starts at position 0,
 * ready to read them from the start.
 */
#include "StateStream.h"

#include <algorithm>
#include <cstring>

StateStream::StateStream (std::vector<char> initialBytes)
    : data (std::move (initialBytes))
{
}

Steinberg::tresult PLUGIN_API StateStream::read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead)
{
    if (buffer == nullptr || numBytes < 0)
        return Steinberg::kInvalidArgument;

    // The inner min stops the subtraction from wrapping when seek has moved past the end; count is
    // then 0. Example: with 10 bytes, position 8 and a request of 5, count is 2.
    const auto count = std::min (static_cast<size_t> (numBytes), data.size() - std::min (position, data.size()));

    if (count > 0)
        std::memcpy (buffer, data.data() + position, count);

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<Steinberg::int32> (count);

    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API StateStream::write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten)
{
    if (buffer == nullptr || numBytes < 0)
        return Steinberg::kInvalidArgument;

    const auto count = static_cast<size_t> (numBytes);

    // Writing past the end zero-fills any gap left by an earlier seek.
    if (position + count > data.size())
        data.resize (position + count);

    std::memcpy (data.data() + position, buffer, count);
    position += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API StateStream::seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result)
{
    Steinberg::int64 base = 0;

    if (mode == kIBSeekCur)
        base = static_cast<Steinberg::int64> (position);
    else if (mode == kIBSeekEnd)
        base = static_cast<Steinberg::int64> (data.size());
    else if (mode != kIBSeekSet)
        return Steinberg::kInvalidArgument;

    // Negative targets are refused; positions beyond the end are allowed.
    if (base + pos < 0)
        return Steinberg::kInvalidArgument;

    position = static_cast<size_t> (base + pos);

    if (result != nullptr)
        *result = static_cast<Steinberg::int64> (position);

    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API StateStream::tell (Steinberg::int64* pos)
{
    if (pos == nullptr)
        return Steinberg::kInvalidArgument;

    *pos = static_cast<Steinberg::int64> (position);
    return Steinberg::kResultOk;
}
