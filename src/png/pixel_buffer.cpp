#include "png/pixel_buffer.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace png {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
std::size_t rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
} // namespace

void *allocateLarge(std::size_t bytes)
{
    const std::size_t size = rounded(bytes);
    void *p = ::operator new(size, std::align_val_t{kHugePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(p, size, MADV_HUGEPAGE); // only a hint: without huge pages nothing changes
#endif
    return p;
}

void releaseLarge(void *p) noexcept { ::operator delete(p, std::align_val_t{kHugePage}); }

} // namespace png
