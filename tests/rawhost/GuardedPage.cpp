/*
 * Maps two adjacent readable and writable pages, then removes all access to the second one, so the
 * first page ends at a hard fault boundary. The destructor unmaps both pages together.
 */
#include "GuardedPage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

GuardedPage::GuardedPage()
    : pageSize (static_cast<std::size_t> (sysconf (_SC_PAGESIZE)))
{
    auto* memory = mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (memory == MAP_FAILED)
        throw std::runtime_error ("mmap failed");

    mapping = static_cast<std::byte*> (memory);

    if (mprotect (guardStart(), pageSize, PROT_NONE) != 0)
    {
        // A throwing constructor runs no destructor, so the mapping is released here before
        // throwing.
        munmap (mapping, 2 * pageSize);
        throw std::runtime_error ("mprotect failed");
    }
}

GuardedPage::~GuardedPage()
{
    munmap (mapping, 2 * pageSize);
}

std::byte* GuardedPage::guardStart() const noexcept
{
    return mapping + pageSize;
}
