// The byte buffers that decoded images pass through. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace png {

// Asks the system to map the pages of a fresh buffer of n bytes in one call: a buffer of many
// megabytes that is then written page by page would take one fault a page, which costs more
// than writing the page. Does nothing for small buffers or where the system cannot.
void PrefaultPages(void *p, std::size_t n) noexcept;

// Leaves the bytes that a resize adds unset: an inflate buffer or a bitmap is written in full
// before it is read, and zeroing tens of megabytes first would cost a pass over them.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    T *allocate(std::size_t n)
    {
        T *p = std::allocator<T>::allocate(n);
        PrefaultPages(p, n * sizeof(T));
        return p;
    }
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U> &) noexcept
    {}
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBuffer = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

} // namespace png
