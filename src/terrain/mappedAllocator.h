// mappedAllocator: for the arrays that come and go by the megabyte (an
// endless world's tiles, a deep landscape's grids and pieces): a block of at
// least mappedFrom bytes is a mapping of its own, so freeing it gives its
// pages back to the system at once, whatever else the heap holds; smaller
// blocks come from operator new, as std::allocator's do. malloc's own bound
// for this (M_MMAP_THRESHOLD) is the whole process's: set low, it also maps
// and unmaps the GL driver's buffers every frame; left alone, glibc raises
// it to the largest block freed (up to 32 MB), and such blocks then stay in
// a heap that only malloc_trim gives back. No GL.
#ifndef MAPPEDALLOCATOR_H
#define MAPPEDALLOCATOR_H

#include <cstddef>
#include <new>
#include <vector>

namespace mappedMemory {
// glibc's bound before it first raises it: what malloc would map too.
constexpr std::size_t mappedFrom = std::size_t(128) << 10;
// False in a sanitizer build, whose allocator then sees every block.
extern const bool mapsOwnBlocks;
// bytes of memory, mapped of its own from mappedFrom on; std::bad_alloc
// when the system has none to give.
void* take(std::size_t bytes);
// Gives back what take(bytes) gave, with the same bytes.
void give(void* block, std::size_t bytes);
}

template <class T>
class mappedAllocator {
public:
    typedef T value_type;

    mappedAllocator() = default;
    template <class U>
    mappedAllocator(const mappedAllocator<U>&)
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(mappedMemory::take(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) { mappedMemory::give(block, n * sizeof(T)); }
};

// Any one frees what another took: which way a block went follows from its size.
template <class T, class U>
bool operator==(const mappedAllocator<T>&, const mappedAllocator<U>&)
{
    return true;
}
template <class T, class U>
bool operator!=(const mappedAllocator<T>&, const mappedAllocator<U>&)
{
    return false;
}

template <class T>
using mappedVector = std::vector<T, mappedAllocator<T>>;

#endif
