#include "png/pixel_buffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace png {

void PrefaultPages(void *p, std::size_t n) noexcept
{
#if defined(__linux__)
    // A small block takes few faults.
    constexpr std::size_t kMin = std::size_t(1) << 20;
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older kernels refuse it, which is fine
#endif
    if (n < kMin)
        return;
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(page - 1);
    if (end <= begin)
        return;
    // A block the heap hands back with its pages still mapped needs nothing; asking would walk
    // them all. One page from the middle tells the two apart.
    unsigned char resident = 0;
    const std::uintptr_t middle = begin + ((end - begin) / 2 & ~(page - 1));
    if (::mincore(reinterpret_cast<void *>(middle), page, &resident) == 0 && (resident & 1))
        return;
    ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)n;
#endif
}

} // namespace png
