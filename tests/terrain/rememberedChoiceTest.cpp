// rememberedChoice without GL: a kept choice is found only for the same level
// of detail, unbuilt since, seen under an equal view in every part.
#include "rememberedChoice.h"

#include "heightLattice.h"
#include "lodViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sampled from a fixed formula at 65 points a side, so two builds over it start from equal points
// and can differ only as builds.
const lattice hills(65, [](int i, int j) { return float(10 * std::sin(i * 0.3) * std::cos(j * 0.2)); });

// The stride is in bytes: each point is three consecutive floats, x, y and z.
void buildOn(terrainLod& lod) { lod.build(hills.xyz.data(), 3 * sizeof(float), hills.side); }

// Returns a new but equal view on each call, so a lookup with it succeeds only if views are
// compared by value.
rememberedChoice::view lowView()
{
    const double eye[3] = {-60, 20, -60}, target[3] = {0, 0, 0};
    return {camera(eye, target), 1.0f, pieceKind::flat, true, false, true, 0};
}

// The numbers differ from one another, so a swapped field or entry would show when they are read
// back.
rememberedChoice::pieces somePieces()
{
    rememberedChoice::pieces p;
    p.chosen = {{3, 1, 7}, {5, 0, 9}};
    p.fogless = 1;
    p.hidden = 2;
    return p;
}

TEST(rememberedChoice, theSameViewOverTheSameBuildFindsWhatWasKept)
{
    terrainLod lod;
    buildOn(lod);
    rememberedChoice memo;
    EXPECT_EQ(memo.find(lod, lowView()), nullptr) << "nothing kept yet";
    memo.keep(lod, lowView(), somePieces());
    const rememberedChoice::pieces* found = memo.find(lod, lowView());
    // Stops the test here on null, as the lines below dereference the result; the size is asserted
    // for the same reason before chosen[1] is read.
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->chosen.size(), 2u);
    EXPECT_EQ(found->chosen[1].square, 5);
    EXPECT_EQ(found->chosen[1].layout, 9u);
    EXPECT_EQ(found->fogless, 1u);
    EXPECT_EQ(found->hidden, 2u);
    memo.forget();
    EXPECT_EQ(memo.find(lod, lowView()), nullptr) << "forgotten";
}

// Each part of the view changed alone, by as little as it can be.
TEST(rememberedChoice, aViewDifferingInAnyPartChoosesAfresh)
{
    struct change {
        std::string what;
        std::function<void(rememberedChoice::view&)> apply;
    };
    // Each entry sets a value that lowView() does not have, such as a bound of 4 against 1. The
    // modelview entry moves one element to the next representable number, so a comparison with a
    // tolerance would fail.
    const std::vector<change> changes = {
        {"modelview", [](rememberedChoice::view& v) { v.camera.modelview[12] = std::nextafter(v.camera.modelview[12], 1e9); }},
        {"projection", [](rememberedChoice::view& v) { v.camera.projection[0] *= 1.000001; }},
        {"viewport", [](rememberedChoice::view& v) { v.camera.viewport[2] += 1; }},
        {"bound", [](rememberedChoice::view& v) { v.pixelError = 4; }},
        {"mode", [](rememberedChoice::view& v) { v.kind = pieceKind::outline; }},
        {"sea", [](rememberedChoice::view& v) { v.sea = false; }},
        {"uniform levels", [](rememberedChoice::view& v) { v.uniformLevels = true; }},
        {"hidden land", [](rememberedChoice::view& v) { v.skipHidden = false; }},
        {"fog", [](rememberedChoice::view& v) { v.fogFree = 39.96; }},
    };
    terrainLod lod;
    buildOn(lod);
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        // A new memo for each change, so no choice kept in an earlier round can answer.
        rememberedChoice memo;
        memo.keep(lod, lowView(), somePieces());
        rememberedChoice::view other = lowView();
        c.apply(other);
        EXPECT_EQ(memo.find(lod, other), nullptr);
        // The unchanged view must still be found: the miss above came from the change alone, and a
        // miss does not discard what is kept.
        EXPECT_NE(memo.find(lod, lowView()), nullptr);
    }
}

// A level of detail built again over the same points, or another one built
// alike, may hold other squares: neither finds the choice kept.
TEST(rememberedChoice, anotherBuildChoosesAfresh)
{
    terrainLod lod, twin;
    buildOn(lod);
    buildOn(twin);
    rememberedChoice memo;
    memo.keep(lod, lowView(), somePieces());
    EXPECT_EQ(memo.find(twin, lowView()), nullptr) << "another level of detail";
    // Read before building again, to compare with the number afterwards.
    const std::uint64_t first = lod.buildNumber();
    buildOn(lod);
    EXPECT_NE(lod.buildNumber(), first);
    EXPECT_EQ(memo.find(lod, lowView()), nullptr) << "built again";
    // Kept again for the current build; otherwise the last lookup would miss merely because of the
    // rebuild.
    memo.keep(lod, lowView(), somePieces());
    terrainLod moved;
    // Leaves lod at the same address but with the state of a level of detail never built, so the
    // address alone cannot identify a build.
    std::swap(moved, lod);
    EXPECT_EQ(memo.find(lod, lowView()), nullptr) << "its squares moved away";
}

}
