#pragma once

#include "HostObject.h"

#include <pluginterfaces/base/ibstream.h>

#include <vector>

/** A state as a host keeps it: bytes in memory, written by getState and read by setState. */
class StateStream : public HostObject<Steinberg::IBStream>
{
public:
    StateStream() = default;
    explicit StateStream (std::vector<char> initialBytes);

    const std::vector<char>& bytes() const noexcept  { return data; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

private:
    std::vector<char> data;
    size_t position = 0;
};
