// heightField: the erosion passes worn into the grown or loaded heights, and
// taken away again (Shift+R) from the heights kept before the last one.
#include "heightField.h"

#include <cstring>

#include "erosion.h"
#include "erosionProgress.h"

std::vector<float> heightField::currentHeights() const
{
    std::vector<float> heights(vertices.size());
    for (std::size_t k = 0; k < heights.size(); k++)
        heights[k] = vertices.data()[k].y;
    return heights;
}

void heightField::putHeights(const std::vector<float>& heights)
{
    for (std::size_t k = 0; k < heights.size(); k++)
        vertices.data()[k].y = heights[k];
}

void heightField::erodeFromBare()
{
    beforeLastPass.clear();
    bare.clear();   // kept only while there are passes to remove
    if (erosionPasses == 0 || !erodible())
        return;
    bare = currentHeights();
    std::vector<float> heights = bare;
    erosionPasses = applyPasses(heights, 0, erosionPasses);
    if (erosionPasses == 0)
        bare.clear();
    putHeights(heights);
}

int heightField::applyPasses(std::vector<float>& heights, int from, int to)
{
    erosion droplets(heights, points(), spacing, erosionThreads);
    const std::uint64_t seed = erosionSeed();
    if (progress)
        progress->beginRun(to - from);
    std::vector<float> before;
    for (int pass = from; pass < to; pass++) {
        if (progress || pass == to - 1)
            before = heights;   // to undo a stopped pass, or to keep for Shift+R
        if (droplets.pass(seed, pass, progress).stopped) {
            heights = before;
            return pass;
        }
        if (progress)
            progress->endPass();
        if (pass == to - 1)
            beforeLastPass = std::move(before);
    }
    return to;
}

bool heightField::addErosionPass()
{
    if (erosionPasses >= erosion::maxPasses || !erodible())
        return false;
    std::vector<float> heights = currentHeights();
    if (erosionPasses == 0)
        bare = heights;   // also what seeds loaded heights' passes
    if (applyPasses(heights, erosionPasses, erosionPasses + 1) == erosionPasses) {
        if (erosionPasses == 0)
            bare.clear();
        return false;   // stopped: nothing changed
    }
    erosionPasses++;
    putHeights(heights);
    makeNormals();
    return true;
}

bool heightField::removeErosionPass()
{
    if (erosionPasses <= 0 || !erodible())
        return false;
    erosionPasses--;
    if (beforeLastPass.size() == vertices.size()) {
        putHeights(beforeLastPass);
        beforeLastPass.clear();   // what came before it is no longer kept
    } else {
        std::vector<float> heights = bare;
        erosionPasses = applyPasses(heights, 0, erosionPasses);
        putHeights(heights);
    }
    makeNormals();
    return true;
}

// FNV-1a over the drawn integers, or over the bare heights' bits when nothing was drawn.
std::uint64_t heightField::erosionSeed() const
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&](std::uint32_t value) {
        for (int b = 0; b < 4; b++) {
            hash ^= (value >> (8 * b)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    };
    if (!draws.empty())
        for (std::uint16_t r : draws)
            mix(r);
    else
        for (float height : bare) {
            std::uint32_t bits;
            std::memcpy(&bits, &height, sizeof bits);
            mix(bits);
        }
    return hash;
}
