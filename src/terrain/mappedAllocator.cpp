// mappedAllocator: blocks mapped and unmapped through the system, or from operator new.
#include "mappedAllocator.h"

#include <new>

#include <sys/mman.h>

void* mappedMemory::take(std::size_t bytes)
{
    if (bytes < mappedFrom)
        return ::operator new(bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void mappedMemory::give(void* block, std::size_t bytes)
{
    if (bytes < mappedFrom)
        ::operator delete(block);
    else
        munmap(block, bytes);
}
