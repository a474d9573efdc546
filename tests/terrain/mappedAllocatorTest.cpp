// mappedAllocator, seen through the system: a large block is a mapping that
// freeing removes (mincore finds nothing there afterwards), a small one stays
// in the heap; a tile's own arrays (its field's grid, its heights) go back
// when the tile goes; and no memory to map is std::bad_alloc.
#include "endlessWorld.h"
#include "heightField.h"
#include "mappedAllocator.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

std::size_t pageSize()
{
    return std::size_t(sysconf(_SC_PAGESIZE));
}

// The whole pages holding [block, block + bytes).
struct pageSpan {
    void* first;
    std::size_t bytes;
};

pageSpan pagesOf(const void* block, std::size_t bytes)
{
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) & ~(pageSize() - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes + pageSize() - 1) & ~(pageSize() - 1);
    return {reinterpret_cast<void*>(start), end - start};
}

// Whether every page of the span is mapped, and how many are in memory.
struct residence {
    bool mapped;
    std::size_t resident;
};

residence residenceOf(pageSpan span)
{
    std::vector<unsigned char> in(span.bytes / pageSize());
    if (mincore(span.first, span.bytes, in.data()) != 0) {
        EXPECT_EQ(errno, ENOMEM) << "mincore refused the span for another reason";
        return {false, 0};
    }
    std::size_t resident = 0;
    for (unsigned char page : in)
        resident += page & 1;
    return {true, resident};
}

struct blockCase {
    const char* name;
    std::size_t bytes;
    bool givenBack;   // freeing it unmaps its pages
};

class mappedBlocks : public ::testing::TestWithParam<blockCase> {};

TEST_P(mappedBlocks, freeingALargeBlockUnmapsItsPagesAndASmallOneStaysInTheHeap)
{
    if (!mappedMemory::mapsOwnBlocks)
        GTEST_SKIP() << "the sanitizer's allocator holds every block";
    const blockCase c = GetParam();
    mappedAllocator<char> allocator;
    char* block = allocator.allocate(c.bytes);
    for (std::size_t k = 0; k < c.bytes; k += 512)
        block[k] = char(k);
    const pageSpan span = pagesOf(block, c.bytes);
    const residence held = residenceOf(span);
    ASSERT_TRUE(held.mapped);
    EXPECT_EQ(held.resident, span.bytes / pageSize()) << "every page written is in memory";
    allocator.deallocate(block, c.bytes);
    EXPECT_EQ(residenceOf(span).mapped, !c.givenBack);
}

INSTANTIATE_TEST_SUITE_P(
    sizes, mappedBlocks,
    ::testing::Values(blockCase{"aKilobyte", 1024, false},
                      blockCase{"justBelowTheBound", mappedMemory::mappedFrom - 64, false},
                      blockCase{"atTheBound", mappedMemory::mappedFrom, true},
                      blockCase{"aDeepTilesGrid", std::size_t(17) << 20, true}),
    [](const ::testing::TestParamInfo<blockCase>& info) { return std::string(info.param.name); });

// What a tile holds, made and dropped: its pages are not the process's once it is gone.
struct heldCase {
    const char* name;
    // Makes the holder, telling where its array lies and how long it is.
    std::function<std::shared_ptr<void>(const void*& data, std::size_t& bytes)> make;
};

// As after a walk's first tiles: malloc has freed a mapped block of 20 MB,
// so it raised its own bound to that and keeps smaller blocks in its heap,
// where freeing them would leave their pages the process's.
class tileArrays : public ::testing::TestWithParam<heldCase> {
protected:
    void SetUp() override
    {
        if (!mappedMemory::mapsOwnBlocks)
            GTEST_SKIP() << "the sanitizer's allocator holds every block";
        char* volatile block = static_cast<char*>(std::malloc(std::size_t(20) << 20));
        ASSERT_NE(block, nullptr);
        block[0] = 1;
        std::free(block);
    }
};

TEST_P(tileArrays, goBackToTheSystemWhenTheTileGoes)
{
    const void* data = nullptr;
    std::size_t bytes = 0;
    std::shared_ptr<void> holder = GetParam().make(data, bytes);
    ASSERT_GE(bytes, mappedMemory::mappedFrom);
    const pageSpan span = pagesOf(data, bytes);
    EXPECT_GT(residenceOf(span).resident, 0u);
    holder.reset();
    EXPECT_FALSE(residenceOf(span).mapped);
}

INSTANTIATE_TEST_SUITE_P(
    holders, tileArrays,
    ::testing::Values(heldCase{"fieldOfDepth10",
                               [](const void*& data, std::size_t& bytes) {
                                   auto field = std::make_shared<heightField>();
                                   field->storesNormals = false;
                                   field->setDepth(10);
                                   data = field->vertices.data();
                                   bytes = field->vertices.size() * sizeof(vertexVector);
                                   return std::shared_ptr<void>(field);
                               }},
                      heldCase{"heightsOfLevel8",
                               [](const void*& data, std::size_t& bytes) {
                                   endlessWorld world;
                                   world.seed = 5;
                                   endlessGrowth growth(world, 8, 0, 0, 256);
                                   growth.growTo(8);
                                   auto heights = std::make_shared<mappedVector<float>>(growth.heights());
                                   data = heights->data();
                                   bytes = heights->size() * sizeof(float);
                                   return std::shared_ptr<void>(heights);
                               }}),
    [](const ::testing::TestParamInfo<heldCase>& info) { return std::string(info.param.name); });

// More than any address space holds: the system maps nothing, and the
// caller sees what operator new would throw.
TEST(mappedAllocator, noMemoryToMapIsBadAlloc)
{
    if (!mappedMemory::mapsOwnBlocks)
        GTEST_SKIP() << "the sanitizer's allocator answers for every block";
    mappedAllocator<float> allocator;
    EXPECT_THROW(allocator.allocate(std::size_t(1) << 58), std::bad_alloc);
    EXPECT_THROW(allocator.allocate(std::size_t(-1) / 2), std::bad_alloc);
}

}
