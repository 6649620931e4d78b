#pragma once

#include <cstddef>
#include <new>

/** One readable and writable page followed by one that cannot be touched, so that a struct
    placed at the end of the first page ends exactly where reading or writing faults: a reader
    that goes past the struct's end crashes instead of reading whatever lies behind it. */
class GuardedPage
{
public:
    GuardedPage();
    ~GuardedPage();

    GuardedPage (const GuardedPage&) = delete;
    GuardedPage& operator= (const GuardedPage&) = delete;

    /** A value-initialised T whose last byte is the last accessible one. */
    template <typename T>
    T& placeAtEnd()
    {
        return *new (guardStart() - sizeof (T)) T {};
    }

private:
    std::byte* guardStart() const noexcept;

    std::byte* mapping = nullptr;
    std::size_t pageSize = 0;
};
