// heapBounds, seen through the system: a large block freed goes back to the
// system at first (mincore finds nothing there), and a larger one stays the
// process's once the bounds are raised, as the GL driver's buffers then do.
// (Freeing the first raises glibc's bounds to its size: the second is larger.)
#include "heapBounds.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Takes, writes and frees a block of bytes; true when its pages are still mapped after.
bool staysMapped(std::size_t bytes)
{
    char* volatile block = static_cast<char*>(std::malloc(bytes));
    EXPECT_NE(block, nullptr);
    for (std::size_t k = 0; k < bytes; k += 4096)
        block[k] = 1;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // A whole page inside the block, past malloc's header.
    void* inside = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(block) + page) & ~(page - 1));
    std::free(block);
    unsigned char in = 0;
    return mincore(inside, page, &in) == 0;
}

TEST(heapBounds, raisedTheyKeepTheDriversLargeBlocksInTheHeap)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "glibc's malloc is not the one in use";
#endif
    const std::size_t megabyte = std::size_t(1) << 20;
    EXPECT_FALSE(staysMapped(4 * megabyte)) << "at first a large block is mapped of its own";
    raiseHeapBounds();
    EXPECT_TRUE(staysMapped(16 * megabyte)) << "raised, a larger one comes from the heap and stays there";
    EXPECT_TRUE(staysMapped(24 * megabyte)) << "and the heap's top is not trimmed after it";
}

}
