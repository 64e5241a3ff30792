// The byte buffers that decoded images pass through. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace png {

// Blocks of tens of megabytes are asked for in huge pages where the system offers them on
// request: a decode then takes a few hundred page faults instead of tens of thousands.
void *allocateLarge(std::size_t bytes);
void releaseLarge(void *p) noexcept;
inline constexpr std::size_t kLargeBlock = std::size_t{8} << 20;

// Leaves the bytes that a resize adds unset: an inflate buffer or a bitmap is written in full
// before it is read, and zeroing tens of megabytes first would cost a pass over them.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    T *allocate(std::size_t n)
    {
        if (n * sizeof(T) < kLargeBlock)
            return std::allocator<T>::allocate(n);
        return static_cast<T *>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kLargeBlock)
            std::allocator<T>::deallocate(p, n);
        else
            releaseLarge(p);
    }
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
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
