// Long work beside the view, in the test window: a landscape key's change made
// by landscapeWork on a copy, on its own thread, and taken whole, leaves the
// landscape, the picture and the display lists of the same change made in
// place; a failure of the work reaches the caller and changes nothing; and
// which keys are long work.
#include "fractal4.h"
#include "glContext.h"
#include "grownLandscape.h"
#include "landscapeKeys.h"
#include "backgroundPriority.h"
#include "landscapeWork.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {
const int size = 400;

keyPress key(SDLKey sym, bool shift = false, int presses = 1)
{
    keyPress k;
    k.sym = sym;
    k.shift = shift;
    k.presses = presses;
    return k;
}

class longWork : public perspectiveGlTest {
protected:
    // The landscape from above its corner, drawn until every piece in view is
    // compiled (a piece is first drawn from its arrays); the pixels of the last frame.
    static std::vector<unsigned char> picture(cFractal& fractal)
    {
        std::vector<unsigned char> rgb(std::size_t(size) * size * 3);
        int frames = 0;
        do {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            gluLookAt(-70, 60, -70, 0, 0, 0, 0, 1, 0);
            glColor3f(0, 1, 0);
            fractal.render();
        } while (++frames < 2 || fractal.drawing.renderer.piecesCompiled() > 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    static void grow(cFractal& fractal, int depth)
    {
        fractal.initFractal(grownRecipe(77, depth));   // seeds the integers afresh
        fractal.bezierMode = true;
        fractal.prepareDrawing();
    }

    static void waitUntilReady(const landscapeWork& work)
    {
        while (!work.ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static void expectSameLandscape(const cFractal& a, const cFractal& b)
    {
        ASSERT_EQ(a.depth(), b.depth());
        EXPECT_EQ(a.land().erosionPasses, b.land().erosionPasses);
        EXPECT_EQ(a.decay, b.decay);
        EXPECT_EQ(a.drawnIntegers(), b.drawnIntegers());
        EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(vertexVector)), 0);
    }
};

struct workCase {
    const char* name;
    int depth;
    std::vector<keyPress> before;   // made in place on both first
    keyPress pressed;
};

TEST_F(longWork, aChangeMadeBesideTheViewIsTheSameChangeMadeInPlace)
{
    const workCase cases[] = {
        {"return", 9, {}, key(SDLK_RETURN)},
        {"threeReturnsTakenTogether", 9, {}, key(SDLK_RETURN, false, 3)},
        {"depthUp", 8, {}, key(SDLK_PLUS)},
        {"erosionPass", 8, {key(SDLK_r)}, key(SDLK_r)},
        {"erosionPassTakenAway", 8, {key(SDLK_r), key(SDLK_r)}, key(SDLK_r, true)},
        {"decayWithErosion", 8, {key(SDLK_r)}, key(SDLK_LEFTBRACKET)},
        {"generator", 9, {}, key(SDLK_m)},
    };
    for (const workCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFractal shown, inPlace;
        grow(shown, c.depth);
        for (const keyPress& k : c.before)
            applyLandscapeKey(shown, k);
        picture(shown);   // lists compiled for the landscape about to be replaced
        landscapeWork work;
        work.start(shown, [&c](cFractal& copy) { return applyLandscapeKey(copy, c.pressed); }, "working");
        EXPECT_TRUE(work.running());
        EXPECT_EQ(work.progress().empty(), false);
        waitUntilReady(work);
        landscapeChange change;
        ASSERT_TRUE(work.takeInto(shown, change));
        EXPECT_FALSE(work.running());
        EXPECT_TRUE(work.progress().empty());
        EXPECT_EQ(shown.progress, nullptr);

        grow(inPlace, c.depth);
        for (const keyPress& k : c.before)
            applyLandscapeKey(inPlace, k);
        picture(inPlace);
        const landscapeChange expected = applyLandscapeKey(inPlace, c.pressed);
        EXPECT_EQ(change.result, expected.result);
        EXPECT_EQ(change.parameter, expected.parameter);
        expectSameLandscape(shown, inPlace);
        EXPECT_TRUE(picture(shown) == picture(inPlace)) << "another picture";
        // The replaced landscape's lists are freed: both hold those of the new one only.
        EXPECT_GT(inPlace.drawing.renderer.listsHeld(), 0u);
        EXPECT_EQ(shown.drawing.renderer.listsHeld(), inPlace.drawing.renderer.listsHeld());
    }
}

// The pieces the view needs are built beside it, for the camera of the last
// frame: the first frame of the new landscape from there builds none.
TEST_F(longWork, thePiecesInViewAreBuiltBesideTheView)
{
    cFractal shown, inPlace;
    grow(shown, 9);
    picture(shown);
    ASSERT_TRUE(shown.drawing.renderer.lastCamera().has_value());
    const std::optional<lodCamera> camera = shown.drawing.renderer.lastCamera();
    landscapeWork work;
    work.start(shown, [camera](cFractal& copy) {
        copy.generateTerrain();
        copy.buildInView(camera, terrainLod::defaultPixelError);
        return landscapeChange::made(landscapeChange::depth);
    }, "working");
    waitUntilReady(work);
    landscapeChange change;
    ASSERT_TRUE(work.takeInto(shown, change));
    const std::size_t built = shown.drawing.mesh.cachedBytes();
    EXPECT_GT(built, 0u);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(-70, 60, -70, 0, 0, 0, 0, 1, 0);
    shown.render();
    EXPECT_EQ(shown.drawing.mesh.cachedBytes(), built) << "the first frame built pieces of its own";

    grow(inPlace, 9);
    picture(inPlace);
    inPlace.generateTerrain();
    EXPECT_TRUE(picture(shown) == picture(inPlace)) << "another picture";
}

TEST_F(longWork, aFailureReachesTheCallerAndLeavesTheLandscapeShown)
{
    cFractal shown, before;
    grow(shown, 7);
    grow(before, 7);
    landscapeWork work;
    work.start(shown, [](cFractal& copy) -> landscapeChange {
        copy.generateTerrain();
        throw std::bad_alloc();
    }, "working");
    waitUntilReady(work);
    landscapeChange change;
    EXPECT_THROW(work.takeInto(shown, change), std::bad_alloc);
    EXPECT_FALSE(work.running());
    expectSameLandscape(shown, before);
}

// Nothing is taken before the work is done, nor twice.
TEST_F(longWork, onlyAFinishedChangeIsTakenAndOnce)
{
    cFractal shown;
    grow(shown, 5);
    landscapeWork work;
    landscapeChange change;
    EXPECT_FALSE(work.takeInto(shown, change)) << "nothing started";
    std::atomic<bool> release{false};
    work.start(shown, [&release](cFractal& copy) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return copy.changeDepth(1);
    }, "working");
    EXPECT_FALSE(work.ready());
    EXPECT_FALSE(work.takeInto(shown, change));
    EXPECT_EQ(shown.depth(), 5);
    release.store(true);
    waitUntilReady(work);
    EXPECT_TRUE(work.takeInto(shown, change));
    EXPECT_EQ(shown.depth(), 6);
    EXPECT_FALSE(work.takeInto(shown, change));
}

struct progressCase {
    landscapeWork::progressFigures figures;
    const char* text;
};

// What the caption says from the figures: erosion first, else the step's share, else what runs.
TEST_F(longWork, theProgressSaysWhatRunsAndHowFar)
{
    auto figures = [](bool running, int pass, int passes, int passPercent, int stepPercent) {
        landscapeWork::progressFigures f;
        f.running = running;
        f.pass = pass;
        f.passes = passes;
        f.passPercent = passPercent;
        f.stepPercent = stepPercent;
        return f;
    };
    const progressCase cases[] = {
        {figures(false, 0, 0, 0, 41), ""},
        {figures(true, 0, 0, 0, -1), "Growing depth 10"},
        {figures(true, 0, 0, 0, 41), "Growing depth 10, 41 %"},
        {figures(true, 3, 20, 41, 100), "Eroding 3/20, 41 %"},
    };
    for (const progressCase& c : cases)
        EXPECT_EQ(landscapeWork::progressText("Growing depth 10", c.figures), c.text);
}

// A Return at depth 9 on the worker tells its growth through the copy: the
// share only grows, is whole before the landscape is taken, and a new task is
// new progress even at the same figures.
TEST_F(longWork, aGrowthBesideTheViewTellsItsShare)
{
    cFractal shown;
    grow(shown, 9);
    landscapeWork work;
    const landscapeWork::progressFigures idle = work.figures();
    work.start(shown, [](cFractal& copy) { return applyLandscapeKey(copy, key(SDLK_RETURN)); }, "Growing depth 9");
    std::vector<landscapeWork::progressFigures> seen;
    while (!work.ready())
        seen.push_back(work.figures());
    seen.push_back(work.figures());
    for (std::size_t k = 1; k < seen.size(); k++)
        ASSERT_GE(seen[k].stepPercent, seen[k - 1].stepPercent) << k;
    EXPECT_EQ(seen.back().stepPercent, 100);
    EXPECT_EQ(work.progress(), "Growing depth 9, 100 %");
    EXPECT_NE(seen.front(), idle);
    landscapeChange change;
    ASSERT_TRUE(work.takeInto(shown, change));
    EXPECT_EQ(work.progress(), "");
    EXPECT_EQ(shown.growth, nullptr) << "the landscape shown tells nobody";
}

// A new landscape's thread shares the cores with the view's, as the view's
// own work did in the frame; one that runs erosion passes gives way to it.
TEST_F(longWork, erosionGivesWayToTheViewAndANewLandscapeDoesNot)
{
    cFractal shown;
    grow(shown, 5);
    landscapeWork work;
    const int viewNice = getpriority(PRIO_PROCESS, 0);
    for (const auto share : {landscapeWork::priority::asTheView, landscapeWork::priority::belowTheView}) {
        int taskNice = -100;
        work.start(shown, [&taskNice](cFractal& copy) {
            taskNice = getpriority(PRIO_PROCESS, 0);   // Linux: the calling thread's
            return copy.changeDepth(1);
        }, "working", 0, share);
        waitUntilReady(work);
        landscapeChange change;
        ASSERT_TRUE(work.takeInto(shown, change));
        EXPECT_EQ(taskNice, share == landscapeWork::priority::asTheView ? viewNice
                                                                           : std::min(viewNice + backgroundNiceness, 19));
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), viewNice) << "the view's own thread is left as it was";

    cFractal eroded;
    grow(eroded, 7);
    eroded.changeErosion(1);
    EXPECT_FALSE(runsErosion(shown, key(SDLK_RETURN)));
    EXPECT_FALSE(runsErosion(shown, key(SDLK_PLUS)));
    EXPECT_TRUE(runsErosion(shown, key(SDLK_r)));
    EXPECT_TRUE(runsErosion(eroded, key(SDLK_r, true)));
    EXPECT_TRUE(runsErosion(eroded, key(SDLK_RETURN)));
}

struct longCase {
    const char* name;
    int depth;
    int passes;
    keyPress pressed;
    bool isLong;
};

TEST_F(longWork, whichKeysAreLongWork)
{
    const longCase cases[] = {
        {"returnAtEight", 8, 0, key(SDLK_RETURN), false},
        {"returnAtNine", 9, 0, key(SDLK_RETURN), true},
        {"plusToNine", 8, 0, key(SDLK_PLUS), true},
        {"minusFromNine", 9, 0, key(SDLK_MINUS), true},
        {"minusToSeven", 8, 0, key(SDLK_MINUS), false},
        {"plusAtTheTop", 10, 0, key(SDLK_KP_PLUS), false},
        {"decayAtNine", 9, 0, key(SDLK_RIGHTBRACKET), true},
        {"erosionAtSix", 6, 0, key(SDLK_r), false},
        {"erosionAtSeven", 7, 0, key(SDLK_r), true},
        {"noPassToTakeAway", 9, 0, key(SDLK_r, true), false},
        {"returnAtSevenWithPasses", 7, 2, key(SDLK_RETURN), true},
        {"returnAtSixWithPasses", 6, 2, key(SDLK_RETURN), false},
        {"notALandscapeKey", 10, 0, key(SDLK_e), false},
    };
    for (const longCase& c : cases) {
        SCOPED_TRACE(c.name);
        cFractal fractal;
        grow(fractal, c.depth);
        for (int pass = 0; pass < c.passes; pass++)
            fractal.changeErosion(1);
        EXPECT_EQ(isLongWork(fractal, c.pressed), c.isLong);
    }
}
}
