// terrainLod's adaptive choice without GL: the blocks' levels it finds by
// testing boxes of blocks against the view are those of testing every block
// on its own, from views that take all, part or none of the land, over a
// grid whose blocks come in a power of two a side and over one whose don't.
#include "terrainLod.h"

#include "heightLattice.h"
#include "lodViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Each block's level as its own box gives it: the box of the grid points
// from its first row and column to those of the next block.
std::vector<std::uint8_t> everyBlockAlone(const lattice& l, const blockLevels& found, const lodCamera& c, float bound)
{
    const lodFrustum frustum(c);
    std::vector<std::uint8_t> levels(std::size_t(found.perSide) * std::size_t(found.perSide), blockLevels::unbound);
    for (int bi = 0; bi < found.perSide; bi++)
        for (int bj = 0; bj < found.perSide; bj++) {
            lodBox box = emptyBox();
            for (int i = bi * found.blockCells; i <= (bi + 1) * found.blockCells; i++)
                for (int j = bj * found.blockCells; j <= (bj + 1) * found.blockCells; j++)
                    box.include(&l.xyz[std::size_t((i * l.side + j) * 3)]);
            if (frustum.place(box) != lodFrustum::outside)
                levels[std::size_t(bi * found.perSide + bj)] =
                    std::uint8_t(blockLevels::coarsestWithin(terrainLod::verticalPixels(c, box), bound));
        }
    return levels;
}

TEST(terrainLodBlocks, levelsAreThoseOfTestingEveryBlockAlone)
{
    struct view {
        const char* name;
        double eye[3], target[3];
    };
    const view views[] = {{"from above", {-150, 220, -150}, {0, 0, 0}},
                          {"low, inside", {-10, 12, -20}, {30, 5, 40}},
                          {"along an edge", {-49, 20, -70}, {-49, 0, 60}},
                          {"at a corner", {60, 15, 60}, {49, 0, 49}},
                          {"away", {0, 30, -70}, {0, 30, -200}}};
    // 257 points: 64 blocks a side; 97: 24, whose layers of boxes have odd sides.
    for (int side : {257, 97}) {
        const lattice l(side, [](int i, int j) { return 20 * std::sin(i * 0.11f) * std::cos(j * 0.07f) + (i * j % 7); });
        terrainLod lod;
        lod.build(l.xyz.data(), 3 * sizeof(float), l.side);
        for (const view& v : views)
            for (float bound : {1.0f, 4.0f}) {
                SCOPED_TRACE(testing::Message() << side << " points, " << v.name << ", " << bound << " px");
                const lodCamera c = camera(v.eye, v.target);
                blockLevels found;
                lod.selectAdaptive(c, bound, found);
                const std::vector<std::uint8_t> alone = everyBlockAlone(l, found, c, bound);
                EXPECT_EQ(found.level, alone);
                const bool anyInView = std::any_of(alone.begin(), alone.end(), [](std::uint8_t k) { return k != blockLevels::unbound; });
                const bool allInView = std::none_of(alone.begin(), alone.end(), [](std::uint8_t k) { return k == blockLevels::unbound; });
                EXPECT_EQ(anyInView, v.name != std::string("away")) << "the views take some land, or none";
                EXPECT_EQ(allInView, v.name == std::string("from above"));
            }
    }
}

}
