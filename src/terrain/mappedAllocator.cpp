// mappedAllocator: blocks mapped and unmapped through the system, or from operator new.
#include "mappedAllocator.h"

#include <new>

#include <sys/mman.h>

// Under AddressSanitizer every block comes from operator new, so that its
// overflow checks cover the large arrays too; its allocator maps and unmaps
// large blocks of its own accord.
#if defined(__SANITIZE_ADDRESS__)
#define MAPPED_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAPPED_BY_SANITIZER 1
#endif
#endif

#ifdef MAPPED_BY_SANITIZER
const bool mappedMemory::mapsOwnBlocks = false;
#else
const bool mappedMemory::mapsOwnBlocks = true;
#endif

void* mappedMemory::take(std::size_t bytes)
{
    if (bytes < mappedFrom || !mapsOwnBlocks)
        return ::operator new(bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void mappedMemory::give(void* block, std::size_t bytes)
{
    if (bytes < mappedFrom || !mapsOwnBlocks)
        ::operator delete(block);
    else
        munmap(block, bytes);
}
