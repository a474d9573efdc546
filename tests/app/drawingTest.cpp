// The prepared drawing in a real window: at depth 4 the same pictures as the
// direct drawing it replaced; GL state left as found; at depth 10 the level
// of detail within its error bound of full resolution, without cracks, and
// nothing drawn for chunks out of view.
#include "application.h"
#include "depthPicture.h"
#include "directDrawing.h"
#include "feedback.h"
#include "glContext.h"
#include "grownLandscape.h"
#include "testApplication.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const int size = 400;

enum class mode { bezier, triangles, wire };
const char* modeName(mode m)
{
    return m == mode::bezier ? "bezier" : m == mode::triangles ? "triangles" : "wire";
}

class drawing : public applicationTest {
protected:
    void SetUp() override
    {
        applicationTest::SetUp();
        if (app)
            growFixedLandscape(*app);
    }
    void TearDown() override { glClearColor(0, 0, 0, 0); }

    void grow(int depth, heightField::generatorKind generator = heightField::midpoint)
    {
        landscapeRecipe recipe = grownRecipe(2024, depth);
        recipe.generator = generator;
        app->fractal.initFractal(recipe);
    }

    void setMode(mode m)
    {
        app->fractal.bezierMode = m == mode::bezier;
        app->fractal.wireframe = m == mode::wire;
    }

    // renderScene up to the swap, with the landscape drawn by `landscape`.
    depthPicture frame(const std::function<void()>& landscape)
    {
        app->updateWorld(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        app->renderCamera();
        app->lightScene();
        app->grid.render();
        glColor3f(0, 1, 0);
        landscape();
        return depthPicture::read();
    }
    depthPicture prepared() { return frame([&] { app->fractal.render(); }); }
    depthPicture direct(mode m)
    {
        heightField land = app->fractal.land();   // the reference takes its points unconst
        return frame([&] {
            if (m == mode::bezier)
                directDrawing::bezier(land);
            else if (m == mode::triangles)
                directDrawing::triangles(land);
            else
                directDrawing::wire(land);
        });
    }

    // A low eye just outside the landscape's corner, looking along it.
    void lowViewpoint() { app->player.teleport(vertexVector(-62, 20, -62, 0), -0.785f, -0.12f); }
};

// ---- depth 4: the pictures of the direct drawing ----

struct pictureCase {
    mode drawn;
    bool planView;
    bool lighting;
};

std::string caseName(const pictureCase& c)
{
    return std::string(modeName(c.drawn)) + (c.planView ? "Plan" : "Player") +
           (c.lighting ? "Lit" : "Unlit");
}
void PrintTo(const pictureCase& c, std::ostream* os) { *os << caseName(c); }

class samePicture : public drawing, public ::testing::WithParamInterface<pictureCase> {};

// Triangles and outlines send the same vertices, colours and normals in the
// same order, so their pictures are identical. The Bezier surface's points
// are ours instead of GL's: they agree to float precision (evaluatorTest),
// which may move an edge across a pixel centre; a pixel that differs must
// still be matched within one pixel, and few may differ.
TEST_P(samePicture, asTheDirectDrawing)
{
    const pictureCase& c = GetParam();
    app->usePlanCam = c.planView;
    app->lighting = c.lighting;
    setMode(c.drawn);
    // Second frames: the sea takes the normal the previous frame left current.
    direct(c.drawn);
    const depthPicture reference = direct(c.drawn);
    prepared();
    const depthPicture ours = prepared();
    int differing = 0, unmatched = 0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            if (std::equal(ours.at(x, y), ours.at(x, y) + 3, reference.at(x, y)))
                continue;
            differing++;
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; dy++)
                for (int dx = -1; dx <= 1 && !matched; dx++) {
                    const int nx = std::clamp(x + dx, 0, size - 1), ny = std::clamp(y + dy, 0, size - 1);
                    const unsigned char* a = ours.at(x, y);
                    const unsigned char* b = reference.at(nx, ny);
                    matched = std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 &&
                              std::abs(a[2] - b[2]) <= 2;
                }
            unmatched += matched ? 0 : 1;
        }
    if (c.drawn == mode::bezier) {
        EXPECT_LE(differing, 40) << "pixels differing from GL's evaluator mesh";
        EXPECT_EQ(unmatched, 0);
    } else {
        EXPECT_EQ(differing, 0);
    }
}

std::vector<pictureCase> pictureCases()
{
    std::vector<pictureCase> cases;
    for (mode m : {mode::bezier, mode::triangles, mode::wire})
        for (bool plan : {false, true})
            for (bool lit : {true, false})
                cases.push_back({m, plan, lit});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(depth4, samePicture, ::testing::ValuesIn(pictureCases()),
                         [](const auto& info) { return caseName(info.param); });

// ---- GL state ----

struct glState {
    GLboolean lighting, autoNormal, vertexArray, normalArray, colourArray;
    GLint arrayBuffer, elementBuffer, matrixMode, shadeModel;
    std::array<GLfloat, 16> modelview, projection;

    static glState now()
    {
        glState s;
        s.lighting = glIsEnabled(GL_LIGHTING);
        s.autoNormal = glIsEnabled(GL_AUTO_NORMAL);
        s.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        s.normalArray = glIsEnabled(GL_NORMAL_ARRAY);
        s.colourArray = glIsEnabled(GL_COLOR_ARRAY);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        return s;
    }
};

void expectSame(const glState& before, const glState& after)
{
    EXPECT_EQ(after.lighting, before.lighting);
    EXPECT_EQ(after.autoNormal, before.autoNormal);
    EXPECT_EQ(after.vertexArray, before.vertexArray);
    EXPECT_EQ(after.normalArray, before.normalArray);
    EXPECT_EQ(after.colourArray, before.colourArray);
    EXPECT_EQ(after.arrayBuffer, before.arrayBuffer);
    EXPECT_EQ(after.elementBuffer, before.elementBuffer);
    EXPECT_EQ(after.matrixMode, before.matrixMode);
    EXPECT_EQ(after.shadeModel, before.shadeModel);
    EXPECT_EQ(after.modelview, before.modelview);
    EXPECT_EQ(after.projection, before.projection);
}

// Whole landscapes at depth 4 and chunks at depth 7, in every mode, lit and
// unlit, with the level colours shown and not; the first frame also compiles.
TEST_F(drawing, frameLeavesGLStateAsItFoundIt)
{
    for (int depth : {4, 7}) {
        grow(depth);
        for (mode m : {mode::bezier, mode::triangles, mode::wire})
            for (bool lit : {true, false})
                for (bool levels : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "depth " << depth << " " << modeName(m)
                                                      << (lit ? " lit" : " unlit")
                                                      << (levels ? " levels shown" : ""));
                    setMode(m);
                    app->fractal.drawing.showLod = levels;
                    setLighting(lit);
                    glLoadIdentity();
                    app->renderCamera();
                    const glState before = glState::now();
                    app->fractal.render();
                    expectSame(before, glState::now());
                    EXPECT_GT(app->fractal.drawing.renderer.trianglesDrawn(), 0u);
                    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
                }
    }
    app->fractal.drawing.showLod = false;
    glDisable(GL_LIGHTING);
}

// ---- depth 10: level of detail ----

class levelOfDetail : public drawing {
protected:
    void SetUp() override
    {
        drawing::SetUp();
        if (HasFatalFailure())
            return;
        grow(10);
        lowViewpoint();
    }
};

// The same at depth 10 with the level-by-level generator, whose landscapes
// coarsen in every mode.
class levelOfDetailDiamondSquare : public drawing {
protected:
    void SetUp() override
    {
        drawing::SetUp();
        if (HasFatalFailure())
            return;
        grow(10, heightField::diamondSquare);
        lowViewpoint();
    }
};

// Every LOD pixel's depth is found in the full-resolution picture near it,
// and the other way round: the surface moved by at most the bound on screen,
// plus one pixel for where rasterisation samples, and its depth by at most
// the world size of that many pixels. At 1 pixel (the default) nearly every
// chunk is at full resolution on this rough landscape, so 4 pixels is
// checked as well, where many are coarse.
TEST_F(levelOfDetail, depth10FrameIsWithinTheBoundOfFullResolution)
{
    for (mode m : {mode::triangles, mode::wire, mode::bezier})
        for (float bound : {1.0f, 4.0f}) {
            SCOPED_TRACE(::testing::Message() << modeName(m) << " within " << bound << " px");
            setMode(m);
            app->fractal.drawing.pixelError = 0;   // each chunk at a level whose error is 0
            const depthPicture full = prepared();
            app->fractal.drawing.pixelError = bound;
            const depthPicture lod = prepared();
            const auto& perLevel = app->fractal.drawing.renderer.piecesPerLevel();
            const size_t coarse = app->fractal.drawing.renderer.piecesDrawn() - perLevel[0];
            if (bound > 1) {
                EXPECT_GT(coarse, app->fractal.drawing.renderer.piecesDrawn() / 10) << "too few coarse chunks to check";
            }
            expectWithinBound(lod, full, bound, m != mode::wire);
        }
}

// Every mode coarsens here, the lit triangles and outlines as well as the
// Bezier surface, and stays within the bound of its full resolution.
TEST_F(levelOfDetailDiamondSquare, depth10FrameIsWithinTheBoundOfFullResolutionInEveryMode)
{
    for (mode m : {mode::triangles, mode::wire, mode::bezier})
        for (float bound : {1.0f, 4.0f}) {
            SCOPED_TRACE(::testing::Message() << modeName(m) << " within " << bound << " px");
            setMode(m);
            app->fractal.drawing.pixelError = 0;
            const depthPicture full = prepared();
            const std::size_t fullTriangles = app->fractal.drawing.renderer.trianglesDrawn();
            app->fractal.drawing.pixelError = bound;
            const depthPicture lod = prepared();
            const terrainRenderer& r = app->fractal.drawing.renderer;
            EXPECT_GT(r.piecesDrawn() - r.piecesPerLevel()[0], r.piecesDrawn() / 10)
                << "too few coarse chunks to check";
            EXPECT_LT(r.trianglesDrawn(), fullTriangles);
            expectWithinBound(lod, full, bound, m != mode::wire);
        }
    app->fractal.drawing.pixelError = terrainLod::defaultPixelError;
}

// A crack lets the background through where the landscape is whole at full
// resolution: from the low viewpoint, and from above with the sea left out,
// where every crack would show. Without the skirts the same check finds
// cracks from above, so it can see them; that control draws no skirt.
void expectNoCracks(application& app, const std::function<depthPicture(const std::function<void()>&)>& frame,
                    const std::function<void(mode)>& setMode, const std::function<void()>& lowViewpoint)
{
    glClearColor(1, 0, 0, 0);
    cFractal& f = app.fractal;
    auto landscape = [&](float bound, bool skirts, bool sea) {
        const pieceKind drawn = f.mode();
        return frame([&] {
            f.render(true);   // prepares the mode's data on first use
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            f.drawing.renderer.draw({f.land(), f.drawing.mesh, f.drawing.flatLod, f.drawing.smoothLod, drawn,
                                     false, bound, skirts, sea});
        });
    };
    for (mode m : {mode::triangles, mode::bezier})
        for (bool above : {false, true}) {
            SCOPED_TRACE(::testing::Message() << modeName(m) << (above ? " from above" : " low"));
            setMode(m);
            if (above)
                app.player.teleport(vertexVector(-20, 120, -20, 0), -0.785f, -1.2f);
            else
                lowViewpoint();
            const depthPicture full = landscape(0, true, !above);
            for (float bound : {1.0f, 4.0f}) {
                EXPECT_EQ(holes(landscape(bound, true, !above), full, int(bound)), 0)
                    << "within " << bound << " px";
            }
            if (above) {
                int cracks = 0;
                for (float bound : {1.0f, 4.0f}) {
                    landscape(bound, true, false);
                    const std::size_t skirted = f.drawing.renderer.trianglesDrawn();
                    const depthPicture bare = landscape(bound, false, false);
                    EXPECT_LT(f.drawing.renderer.trianglesDrawn(), skirted) << "the control drew skirts";
                    cracks += holes(bare, full, int(bound));
                }
                EXPECT_GT(cracks, 0) << "no crack to hide";
            }
        }
}

TEST_F(levelOfDetail, noCracksFromALowViewpointNorFromAbove)
{
    expectNoCracks(*app, [&](const std::function<void()>& l) { return frame(l); },
                   [&](mode m) { setMode(m); }, [&] { lowViewpoint(); });
}

TEST_F(levelOfDetailDiamondSquare, noCracksFromALowViewpointNorFromAbove)
{
    expectNoCracks(*app, [&](const std::function<void()>& l) { return frame(l); },
                   [&](mode m) { setMode(m); }, [&] { lowViewpoint(); });
}

// The highest land within `radius` of (x, z).
float highestNear(const heightField& field, float x, float z, float radius)
{
    float highest = -1e30f;
    for (int i = 0; i < field.points(); i++)
        for (int j = 0; j < field.points(); j++) {
            const vertexVector& p = field.vertices[i][j];
            if (std::fabs(p.x - x) <= radius && std::fabs(p.z - z) <= radius)
                highest = std::max(highest, p.y);
        }
    return highest;
}

// A point away from the landscape's edges whose height is between the given
// fractions of the highest point's.
vertexVector landBetween(const heightField& field, float lowest, float highest)
{
    float top = 0;
    for (int i = 0; i < field.points(); i++)
        for (int j = 0; j < field.points(); j++)
            top = std::max(top, field.vertices[i][j].y);
    const int n = field.points();
    for (int i = n / 8; i < 7 * n / 8; i++)
        for (int j = n / 8; j < 7 * n / 8; j++) {
            const float y = field.vertices[i][j].y;
            if (y >= lowest * top && y <= highest * top)
                return field.vertices[i][j];
        }
    ADD_FAILURE() << "no land between " << lowest << " and " << highest << " of the top";
    return vertexVector(0, 0, 0, 0);
}

// A view of the landscape as the pawn's eye sees it, or through the overhead
// camera (named "overhead").
struct lookout {
    std::string name;
    vertexVector eye;
    float yaw, pitch;
};

// Views from above the land: the low viewpoint outside the corner, high
// above, the overhead camera (which looks straight down, turned), and a
// walker's eye just above low land and half-way-up land, looking four ways.
std::vector<lookout> viewsFromAbove(const heightField& f)
{
    std::vector<lookout> views = {{"low", vertexVector(-62, 30, -62, 0), -0.785f, -0.12f},
                                  {"above", vertexVector(-20, 130, -20, 0), -0.785f, -1.2f},
                                  {"overhead", vertexVector(0, 0, 0, 0), 0, 0}};
    for (const vertexVector& at : {landBetween(f, 0.05f, 0.15f), landBetween(f, 0.2f, 0.35f)})
        for (float yaw : {0.0f, 1.571f, 3.142f, 4.712f})
            views.push_back({"walker at " + std::to_string(int(at.x)) + ", " + std::to_string(int(at.z)) +
                                 " yaw " + std::to_string(yaw),
                             vertexVector(at.x, highestNear(f, at.x, at.z, 3) + 1.5f, at.z, 0), yaw, -0.15f});
    return views;
}

// The landscape alone in the fixture's current mode, as the renderer draws
// it at the 1-pixel bound, seen from the view.
depthPicture landscapeFrom(const std::function<depthPicture(const std::function<void()>&)>& frame, application& app,
                      const lookout& v, bool sea)
{
    const float head = 10;   // the pawn's eye above its feet
    cFractal& f = app.fractal;
    app.usePlanCam = v.name == "overhead";
    app.player.teleport(vertexVector(v.eye.x, v.eye.y - head, v.eye.z, 0), v.yaw, v.pitch);
    const pieceKind drawn = f.mode();
    return frame([&] {
        f.render(true);   // prepares the mode's data on first use
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f.drawing.renderer.draw({f.land(), f.drawing.mesh, f.drawing.flatLod, f.drawing.smoothLod, drawn, false,
                                 terrainLod::defaultPixelError, true, sea});
    });
}

// Land that nearer land hides wholly is left out of the frame, and the
// picture, colours and depths, is the one drawn with every piece: from the
// views from above, and from outside the edge below its top; every mode,
// with the sea and without. With the eye inside a hill drawn solid nothing
// can be known hidden; outlines hide nothing, only the sea does.
TEST_F(levelOfDetailDiamondSquare, hiddenLandIsLeftOutWithoutChangingThePicture)
{
    cFractal& f = app->fractal;
    terrainRenderer& r = f.drawing.renderer;
    auto framed = [&](const std::function<void()>& l) { return frame(l); };
    std::vector<lookout> views = viewsFromAbove(f.land());
    // Below the top of the landscape's edge, just outside it: lines of sight
    // pass under the land and see it from below.
    int highEdge = 0;
    for (int j = 0; j < f.points(); j++)
        if (f.vertices[0][j].y > f.vertices[0][highEdge].y)
            highEdge = j;
    const vertexVector& edge = f.vertices[0][highEdge];
    views.push_back({"under the edge", vertexVector(edge.x - 3, edge.y - 2, edge.z, 0), -1.571f, 0.1f});
    const vertexVector hill = landBetween(f.land(), 0.2f, 0.35f);
    const lookout inHill{"inside a hill", vertexVector(hill.x, hill.y - 1, hill.z, 0), 0.5f, 0};
    views.push_back(inHill);
    std::size_t hiddenLow = 0, hiddenWalking = 0;
    for (mode m : {mode::triangles, mode::wire, mode::bezier})
        for (const lookout& v : views)
            for (bool sea : {true, false}) {
                SCOPED_TRACE(::testing::Message() << modeName(m) << ", " << v.name << (sea ? "" : ", no sea"));
                setMode(m);
                r.settings.skipHidden = false;
                const depthPicture every = landscapeFrom(framed, *app, v, sea);
                const std::size_t drawnAll = r.piecesDrawn();
                r.settings.skipHidden = true;
                const depthPicture seen = landscapeFrom(framed, *app, v, sea);
                EXPECT_EQ(r.piecesDrawn() + r.piecesHidden(), drawnAll);
                EXPECT_TRUE(seen.rgb == every.rgb) << r.piecesHidden() << " pieces left out";
                EXPECT_TRUE(seen.depth == every.depth) << r.piecesHidden() << " pieces left out";
                if (v.name == inHill.name && m != mode::wire) {
                    EXPECT_EQ(r.piecesHidden(), 0u);
                }
                if (v.name == "low")
                    hiddenLow += r.piecesHidden();
                if (v.name.rfind("walker", 0) == 0)
                    hiddenWalking += r.piecesHidden();
            }
    app->usePlanCam = false;
    EXPECT_GT(hiddenLow, 0u);
    EXPECT_GT(hiddenWalking, 0u);
}

// Flushing GL every few thousand triangles hands it the frame in parts and
// changes no pixel of it: every mode, from every view above the land.
TEST_F(levelOfDetailDiamondSquare, flushingMidFrameChangesNoPixel)
{
    terrainRenderer& r = app->fractal.drawing.renderer;
    auto framed = [&](const std::function<void()>& l) { return frame(l); };
    const std::size_t usual = r.settings.trianglesPerFlush;
    // Also every few hundred triangles: the skirts then go in several draws.
    for (std::size_t every : {usual, std::size_t(300)}) {
        for (mode m : {mode::triangles, mode::wire, mode::bezier}) {
            std::size_t flushed = 0;
            for (const lookout& v : viewsFromAbove(app->fractal.land())) {
                SCOPED_TRACE(::testing::Message() << modeName(m) << ", " << v.name << ", every " << every);
                setMode(m);
                r.settings.trianglesPerFlush = 0;
                const depthPicture atSwap = landscapeFrom(framed, *app, v, true);
                EXPECT_EQ(r.flushesDone(), 0u);
                r.settings.trianglesPerFlush = every;
                const depthPicture inParts = landscapeFrom(framed, *app, v, true);
                EXPECT_LE(r.flushesDone(), r.trianglesDrawn() / every);
                flushed += r.flushesDone();
                EXPECT_TRUE(inParts.rgb == atSwap.rgb);
                EXPECT_TRUE(inParts.depth == atSwap.depth);
            }
            EXPECT_GT(flushed, 0u) << modeName(m);
        }
    }
    app->usePlanCam = false;
}

// Where a skirt's top meets the surface it hangs from, the two tie in depth
// to the last bits, and either may take the pixel. Leaving that skirt out
// may give such a pixel to the surface, a rounding step farther; a crack
// would show what lies behind, much farther. So `fewer` may differ from
// `every` only in a few pixels, each no nearer and at most 1e-5 farther.
void expectOnlyEdgeTiesDiffer(const depthPicture& fewer, const depthPicture& every)
{
    int differing = 0, nearer = 0, muchFarther = 0;
    for (std::size_t k = 0; k < every.depth.size(); k++) {
        const bool same = fewer.depth[k] == every.depth[k] &&
                          std::equal(&fewer.rgb[3 * k], &fewer.rgb[3 * k + 3], &every.rgb[3 * k]);
        differing += same ? 0 : 1;
        nearer += fewer.depth[k] < every.depth[k] ? 1 : 0;
        muchFarther += fewer.depth[k] - every.depth[k] > 1e-5f ? 1 : 0;
    }
    EXPECT_EQ(nearer, 0);
    EXPECT_EQ(muchFarther, 0);
    EXPECT_LE(differing, 16);
}

// With uniform levels, pieces that meet at one level share their edge
// points, so no crack opens between them and their skirts there are left
// out: from every view above the land, in both surface modes, with the sea
// and without, the picture is the one with every skirt but for ties along
// edges, for fewer triangles.
TEST_F(levelOfDetailDiamondSquare, skirtsLeftOutWhereLevelsMeetOpenNoCrackAboveTheLand)
{
    terrainRenderer& r = app->fractal.drawing.renderer;
    r.settings.uniformLevels = true;
    auto framed = [&](const std::function<void()>& l) { return frame(l); };
    for (mode m : {mode::triangles, mode::bezier}) {
        std::size_t everySkirt = 0, fewerSkirts = 0;
        for (const lookout& v : viewsFromAbove(app->fractal.land()))
            for (bool sea : {true, false}) {
                SCOPED_TRACE(::testing::Message() << modeName(m) << ", " << v.name << (sea ? "" : ", no sea"));
                setMode(m);
                r.settings.skirtsOnlyWhereLevelsMeet = false;
                const depthPicture every = landscapeFrom(framed, *app, v, sea);
                everySkirt += r.trianglesDrawn();
                r.settings.skirtsOnlyWhereLevelsMeet = true;
                const depthPicture fewer = landscapeFrom(framed, *app, v, sea);
                fewerSkirts += r.trianglesDrawn();
                expectOnlyEdgeTiesDiffer(fewer, every);
            }
        EXPECT_LT(fewerSkirts, everySkirt) << modeName(m);
    }
    app->usePlanCam = false;
    r.settings.uniformLevels = false;
}

// A new landscape's pieces are drawn from their arrays first and compiled a
// few per frame after that, so no one frame pays for compiling them all; the
// picture is the same whichever way a piece is drawn, and once compiled a
// piece's arrays give their memory back.
TEST_F(levelOfDetail, compilingIsSpreadOverFramesWithoutChangingThePicture)
{
    for (mode m : {mode::triangles, mode::bezier}) {
        SCOPED_TRACE(modeName(m));
        setMode(m);   // no piece of this mode built yet on the fixture's depth-10 landscape
        // A frame facing away draws no piece but leaves the state a frame of
        // this mode leaves for the next (the sea takes the current normal).
        app->player.teleport(vertexVector(-70, 20, -70, 0), 2.356f, 0);
        prepared();
        ASSERT_EQ(app->fractal.drawing.renderer.piecesDrawn(), 0u);
        lowViewpoint();
        terrainRenderer& r = app->fractal.drawing.renderer;
        const std::size_t returnsBefore = r.memoryReturns();
        const depthPicture first = prepared();
        const std::size_t chunks = r.piecesDrawn();
        ASSERT_GT(chunks, std::size_t(terrainRenderer::compilesPerFrame));
        EXPECT_EQ(r.piecesCompiled(), 0u) << "the first frame draws from arrays";
        EXPECT_GT(r.arrayBytesHeld(), 0u);
        EXPECT_EQ(r.memoryReturns(), returnsBefore) << "nothing was freed yet";
        // Half the arrays freed sends memory back; all of them, once or twice.
        r.settings.releasedBytesPerReturn = r.arrayBytesHeld() / 2;
        std::size_t compiledInAll = 0;
        for (int frame = 1; compiledInAll < chunks && frame < 100; frame++) {
            const depthPicture later = prepared();
            ASSERT_EQ(r.piecesDrawn(), chunks);
            EXPECT_EQ(r.piecesCompiled(),
                      std::min(chunks - compiledInAll, std::size_t(terrainRenderer::compilesPerFrame)))
                << "frame " << frame;
            compiledInAll += r.piecesCompiled();
            ASSERT_EQ(later.rgb, first.rgb) << "frame " << frame;
            ASSERT_EQ(later.depth, first.depth) << "frame " << frame;
        }
        EXPECT_EQ(compiledInAll, chunks);
        prepared();
        EXPECT_EQ(r.piecesCompiled(), 0u) << "nothing is left to compile";
        EXPECT_EQ(r.arrayBytesHeld(), 0u) << "compiled pieces hold no memory of their own";
        EXPECT_GE(r.memoryReturns() - returnsBefore, 1u);
        EXPECT_LE(r.memoryReturns() - returnsBefore, 2u);
    }
}

// A frame's new pieces are built together on the viewer's threads before it
// draws any: in every mode, the picture and depths are those of the same
// frame building each piece as it draws it.
TEST_F(levelOfDetail, piecesBuiltTogetherDrawWhatPiecesBuiltOneByOneDraw)
{
    terrainRenderer& r = app->fractal.drawing.renderer;
    workCrew* builders = r.settings.builders;
    ASSERT_NE(builders, nullptr) << "the viewer builds its pieces together";
    for (mode m : {mode::triangles, mode::wire, mode::bezier}) {
        SCOPED_TRACE(modeName(m));
        setMode(m);
        prepared();   // the sea takes the normal this frame leaves, as the next one leaves it
        app->fractal.drawing.mesh.clearCache();
        const depthPicture together = prepared();
        const std::size_t pieces = r.piecesDrawn();
        EXPECT_EQ(r.lastFrame().built, pieces);
        ASSERT_GT(pieces, 100u);
        app->fractal.drawing.mesh.clearCache();
        r.settings.builders = nullptr;
        const depthPicture alone = prepared();
        r.settings.builders = builders;
        EXPECT_EQ(r.lastFrame().built, 0u);
        EXPECT_EQ(r.piecesDrawn(), pieces);
        EXPECT_EQ(together.rgb, alone.rgb);
        EXPECT_EQ(together.depth, alone.depth);
    }
}

// GL may have no display list name left to give: the pieces it refuses are
// drawn from their arrays, which they keep, frame after frame, with the
// picture of the first frame, which draws every piece from its arrays (the
// same picture compiled lists give: see the test above).
TEST_F(levelOfDetail, piecesWithoutAListNameAreDrawnFromTheirArrays)
{
    terrainRenderer& r = app->fractal.drawing.renderer;
    r.settings.newLists = [](GLsizei) -> GLuint { return 0; };
    for (mode m : {mode::triangles, mode::wire}) {
        SCOPED_TRACE(modeName(m));
        setMode(m);   // no piece of this mode compiled yet
        const depthPicture first = prepared();
        for (int frame = 1; frame < 4; frame++) {
            const depthPicture refused = prepared();
            EXPECT_EQ(r.piecesCompiled(), 0u) << "frame " << frame;
            EXPECT_EQ(r.listsHeld(), 0u) << "frame " << frame;
            EXPECT_GT(r.piecesDrawn(), 0u) << "frame " << frame;
            int differing = 0;
            for (std::size_t k = 0; k < first.depth.size(); k++)
                differing += refused.depth[k] != first.depth[k] ||
                             !std::equal(&refused.rgb[3 * k], &refused.rgb[3 * k] + 3, &first.rgb[3 * k]);
            EXPECT_EQ(differing, 0) << "frame " << frame;
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << frame;
        }
    }
    r.settings.newLists = glGenLists;
}

// A view at rest draws the pieces chosen by the frame before it; a new
// landscape under the same camera, or another bound, chooses afresh: each
// frame is the picture of a frame whose view came from elsewhere.
TEST_F(levelOfDetail, aViewAtRestRedrawsItsChoiceUntilTheLandscapeOrBoundChanges)
{
    terrainRenderer& r = app->fractal.drawing.renderer;
    setMode(mode::triangles);
    auto fromElsewhere = [&] {
        app->player.teleport(vertexVector(-45, 30, -45, 0), -0.785f, -0.6f);
        prepared();
        lowViewpoint();
        prepared();   // compiles what the first frame drew from arrays
        return prepared();
    };
    auto expectSame = [&](const depthPicture& still, std::size_t triangles, const char* what) {
        SCOPED_TRACE(what);
        const depthPicture fresh = fromElsewhere();
        EXPECT_EQ(r.trianglesDrawn(), triangles);
        EXPECT_EQ(still.rgb, fresh.rgb);
        EXPECT_EQ(still.depth, fresh.depth);
    };
    fromElsewhere();
    const depthPicture rest = prepared();
    expectSame(rest, r.trianglesDrawn(), "at rest");
    grow(10, heightField::diamondSquare);   // the same camera over other land
    prepared();
    prepared();
    const depthPicture grown = prepared();
    expectSame(grown, r.trianglesDrawn(), "a new landscape");
    app->fractal.drawing.pixelError = 4;
    prepared();
    prepared();
    const depthPicture coarser = prepared();
    const std::size_t coarserTriangles = r.trianglesDrawn();
    expectSame(coarser, coarserTriangles, "a coarser bound");
    app->fractal.drawing.pixelError = terrainLod::defaultPixelError;
}

// Looking away from the landscape, no chunk is drawn; looking at one corner
// from close by, only some are.
TEST_F(levelOfDetail, chunksOutsideTheViewAreNotDrawn)
{
    setMode(mode::triangles);
    app->player.teleport(vertexVector(-70, 20, -70, 0), 2.356f, 0);   // facing away
    prepared();
    EXPECT_EQ(app->fractal.drawing.renderer.piecesDrawn(), 0u);
    EXPECT_EQ(app->fractal.drawing.renderer.trianglesDrawn(), 0u);
    app->player.teleport(vertexVector(-45, 30, -45, 0), -0.785f, -0.6f);
    prepared();
    const size_t all = app->fractal.drawing.flatLod.squares().size();
    EXPECT_GT(app->fractal.drawing.renderer.piecesDrawn(), 0u);
    EXPECT_LT(app->fractal.drawing.renderer.piecesDrawn(), all);
}

}
