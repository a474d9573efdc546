// The application's per-frame update and its key and mouse handlers, driven
// through a key-state array of the test's own; no window and no GL context
// (GL calls made without a current context are ignored by the dispatcher).
#include "application.h"
#include "headlessApplication.h"
#include "inputBacklog.h"
#include "keyEvents.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const float tolerance = 1e-4f;

struct Pose {
    vertexVector position;
    float yaw;
    float pitch;
};

class WorldUpdate : public headlessApplicationTest {
protected:
    void SetUp() override
    {
        headlessApplicationTest::SetUp();
        app.player.teleport(vertexVector(10, 20, 30, 0), 0, 0);
    }

    void hold(std::initializer_list<SDLKey> keys)
    {
        for (SDLKey k : keys)
            states[k] = 1;
    }

    void moveMouse(Sint16 xrel, Sint16 yrel)
    {
        SDL_Event event = motionEvent(xrel, yrel);
        app.processMotion(&event.motion);
    }

    Pose pose() const { return {app.player.position, app.player.yaw, app.player.headPitch}; }
};

void expectVector(const vertexVector& actual, float x, float y, float z, float w)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
    EXPECT_EQ(actual.w, w);
}

// ---- the pawn under held keys and mouse motion ----

struct SteerCase {
    const char* name;
    std::vector<SDLKey> held;
    bool strafeMode;
    float startYaw;
    int elapsed;
    bool mouse;             // a motion event is handled before the update
    Sint16 xrel, yrel;
    float dx, dy, dz;       // world displacement of the pawn
    float dyaw, dpitch;
};

// Pawn starts at yaw 0: forward is +z and its left is +x.
const SteerCase steerCases[] = {
    {"ZeroTimeMovesNothing", {SDLK_UP, SDLK_LEFT, SDLK_z, SDLK_SPACE, SDLK_PAGEUP}, false, 0, 0,
     false, 0, 0, 0, 0, 0, 0, 0},
    {"UpWalksForward", {SDLK_UP}, false, 0, 100, false, 0, 0, 0, 0, 5, 0, 0},
    {"UpFollowsFacing", {SDLK_UP}, false, -0.785f, 100, false, 0, 0, 5 * std::sin(0.785f), 0,
     5 * std::cos(0.785f), 0, 0},
    {"DownWalksBack", {SDLK_DOWN}, false, 0, 100, false, 0, 0, 0, 0, -5, 0, 0},
    {"UpBeatsDown", {SDLK_UP, SDLK_DOWN}, false, 0, 100, false, 0, 0, 0, 0, 5, 0, 0},
    // The diagonal factor is the float 0.7, not 1/sqrt(2).
    {"UpWithZIsDiagonal", {SDLK_UP, SDLK_z}, false, 0, 100, false, 0, 0, 0.7f * 5, 0, 0.7f * 5, 0,
     0},
    {"DownWithXIsDiagonal", {SDLK_DOWN, SDLK_x}, false, 0, 100, false, 0, 0, -0.7f * 5, 0,
     -0.7f * 5, 0, 0},
    {"ZBeatsX", {SDLK_z, SDLK_x}, false, 0, 100, false, 0, 0, 5, 0, 0, 0, 0},
    {"ShiftDoesNotChangeZ", {SDLK_z, SDLK_LSHIFT}, false, 0, 100, false, 0, 0, 5, 0, 0, 0, 0},
    // The key turn comes first, then a full-speed walk along the new facing.
    {"UpWithLeftTurnsThenWalks", {SDLK_UP, SDLK_LEFT}, false, 0, 100, false, 0, 0,
     5 * std::sin(0.1f), 0, 5 * std::cos(0.1f), -0.1f, 0},
    {"LeftBeatsRightWhenTurning", {SDLK_LEFT, SDLK_RIGHT}, false, 0, 100, false, 0, 0, 0, 0, 0,
     -0.1f, 0},
    {"LeftBeatsRightWhenStrafing", {SDLK_LEFT, SDLK_RIGHT}, true, 0, 100, false, 0, 0, 5, 0, 0, 0,
     0},
    {"XOverridesLeftWhileStrafing", {SDLK_LEFT, SDLK_x}, true, 0, 100, false, 0, 0, -5, 0, 0, 0, 0},
    {"StrafingLeftWithUpIsDiagonal", {SDLK_LEFT, SDLK_UP}, true, 0, 100, false, 0, 0, 0.7f * 5, 0,
     0.7f * 5, 0, 0},
    // Left Alt and strafeMode: strafing when exactly one of them holds.
    {"LeftTurns", {SDLK_LEFT}, false, 0, 100, false, 0, 0, 0, 0, 0, -0.1f, 0},
    {"RightTurns", {SDLK_RIGHT}, false, 0, 100, false, 0, 0, 0, 0, 0, 0.1f, 0},
    {"LeftAltLeftStrafes", {SDLK_LEFT, SDLK_LALT}, false, 0, 100, false, 0, 0, 5, 0, 0, 0, 0},
    {"LeftAltRightStrafes", {SDLK_RIGHT, SDLK_LALT}, false, 0, 100, false, 0, 0, -5, 0, 0, 0, 0},
    {"StrafeModeLeftStrafes", {SDLK_LEFT}, true, 0, 100, false, 0, 0, 5, 0, 0, 0, 0},
    {"StrafeModeRightStrafes", {SDLK_RIGHT}, true, 0, 100, false, 0, 0, -5, 0, 0, 0, 0},
    {"BothLeftTurns", {SDLK_LEFT, SDLK_LALT}, true, 0, 100, false, 0, 0, 0, 0, 0, -0.1f, 0},
    {"BothRightTurns", {SDLK_RIGHT, SDLK_LALT}, true, 0, 100, false, 0, 0, 0, 0, 0, 0.1f, 0},
    {"LeftAltAloneDoesNothing", {SDLK_LALT}, false, 0, 100, false, 0, 0, 0, 0, 0, 0, 0},
    // Floating: each ghost call also moves horizontally.
    {"SpaceRises", {SDLK_SPACE}, false, 0, 100, false, 0, 0, 0, 5, 0, 0, 0},
    {"CSinks", {SDLK_c}, false, 0, 100, false, 0, 0, 0, -5, 0, 0, 0},
    {"SpaceWithUpRisesAndAdvancesTwice", {SDLK_SPACE, SDLK_UP}, false, 0, 100, false, 0, 0, 0, 5,
     10, 0, 0},
    {"SpaceAndCKeepHeight", {SDLK_SPACE, SDLK_c}, false, 0, 37, false, 0, 0, 0, 0, 0, 0, 0},
    {"SpaceAndCWithUpAdvanceThrice", {SDLK_SPACE, SDLK_c, SDLK_UP}, false, 0, 100, false, 0, 0, 0,
     0, 15, 0, 0},
    {"SpaceAndCWithZStrafeThrice", {SDLK_SPACE, SDLK_c, SDLK_z}, false, 0, 100, false, 0, 0, 15, 0,
     0, 0, 0},
    // The floats come before the diagonal factor: full steps there, 0.7 in the walk.
    {"SpaceWithUpAndZ", {SDLK_SPACE, SDLK_UP, SDLK_z}, false, 0, 100, false, 0, 0, 5 + 0.7f * 5, 5,
     5 + 0.7f * 5, 0, 0},
    {"PageUpLooksUp", {SDLK_PAGEUP}, false, 0, 100, false, 0, 0, 0, 0, 0, 0, 0.1f},
    {"PageDownLooksDown", {SDLK_PAGEDOWN}, false, 0, 100, false, 0, 0, 0, 0, 0, 0, -0.1f},
    {"PageUpBeatsPageDown", {SDLK_PAGEUP, SDLK_PAGEDOWN}, false, 0, 100, false, 0, 0, 0, 0, 0, 0,
     0.1f},
    // Mouse: 0.002 radians per pixel; +x turns right, +y looks down.
    {"MouseRightTurnsRight", {}, false, 0, 20, true, 10, 0, 0, 0, 0, 0.02f, 0},
    {"MouseLeftTurnsLeft", {}, false, 0, 20, true, -10, 0, 0, 0, 0, -0.02f, 0},
    {"MouseDownLooksDown", {}, false, 0, 20, true, 0, 10, 0, 0, 0, 0, -0.02f},
    {"MouseUpLooksUp", {}, false, 0, 20, true, 0, -5, 0, 0, 0, 0, 0.01f},
    // Across the window's 400 pixels: about the 45-degree field of view.
    {"MouseAcrossTheWindow", {}, false, 0, 20, true, 400, 0, 0, 0, 0, 0.8f, 0},
    {"MouseTurnsInAPassOfNoTime", {SDLK_UP}, false, 0, 0, true, 30, -40, 0, 0, 0, 0.06f, 0.08f},
    // The mouse turn comes after the walk: this pass still walks along +z.
    {"MouseTurnAfterWalk", {SDLK_UP}, false, 0, 20, true, 10, 0, 0, 0, 1, 0.02f, 0},
    {"KeyAndMouseTurnAdd", {SDLK_RIGHT}, false, 0, 20, true, 5, 0, 0, 0, 0, 0.02f + 0.01f, 0},
};

class Steer : public WorldUpdate, public testing::WithParamInterface<SteerCase> {};

TEST_P(Steer, movesPawnAsKeysAndMouseSay)
{
    const SteerCase& c = GetParam();
    app.player.teleport(vertexVector(10, 20, 30, 0), c.startYaw, 0);
    app.player.strafeMode = c.strafeMode;
    for (SDLKey k : c.held)
        states[k] = 1;
    if (c.mouse)
        moveMouse(c.xrel, c.yrel);

    app.updateWorld(c.elapsed);

    expectVector(app.player.position, 10 + c.dx, 20 + c.dy, 30 + c.dz, 0);
    EXPECT_NEAR(app.player.yaw, c.startYaw + c.dyaw, tolerance);
    EXPECT_NEAR(app.player.headPitch, c.dpitch, tolerance);
    EXPECT_EQ(app.player.mouseDX, 0) << "motion is consumed by the update";
    EXPECT_EQ(app.player.mouseDY, 0);
    EXPECT_EQ(app.player.strafeMode, c.strafeMode);
    // Pawn keys never move a light.
    expectVector(app.lights[0].position, -100, 10, -100, 1);
    expectVector(app.lights[1].position, 100, 50, -100, 1);
    expectVector(app.lights[2].position, -100, 10, 100, 1);
}

INSTANTIATE_TEST_SUITE_P(HeldKeys, Steer, testing::ValuesIn(steerCases),
                         [](const testing::TestParamInfo<SteerCase>& info) {
                             return std::string(info.param.name);
                         });

// The turn for a given motion depends on the pixels and the sensitivity only,
// not on how long the pass took; the motion is used once.
TEST_F(WorldUpdate, mouseTurnFollowsPixelsAndSensitivityWhateverTheElapsedTime)
{
    for (double sensitivity : {1.0, 0.25, 3.0}) {
        for (int elapsed : {0, 1, 16, 100}) {
            SCOPED_TRACE(testing::Message() << "sensitivity " << sensitivity << ", t " << elapsed);
            app.player.teleport(vertexVector(10, 20, 30, 0), 0, 0);
            app.mouseSensitivity = sensitivity;
            moveMouse(50, -20);
            app.updateWorld(elapsed);
            EXPECT_NEAR(app.player.yaw, 50 * 0.002 * sensitivity, tolerance);
            EXPECT_NEAR(app.player.headPitch, 20 * 0.002 * sensitivity, tolerance);
            app.updateWorld(elapsed);   // nothing left for the next pass
            EXPECT_NEAR(app.player.yaw, 50 * 0.002 * sensitivity, tolerance);
        }
    }
}

TEST_F(WorldUpdate, motionsOfAPassAreAddedUp)
{
    moveMouse(10, -10);
    moveMouse(3, 2);
    moveMouse(-1, -30);
    app.updateWorld(20);
    EXPECT_NEAR(app.player.yaw, 12 * 0.002f, tolerance);
    EXPECT_NEAR(app.player.headPitch, 38 * 0.002f, tolerance);
}

TEST_F(WorldUpdate, mousePitchStopsAtTheClamp)
{
    moveMouse(0, 2000);   // 4 radians down
    app.updateWorld(16);
    EXPECT_EQ(app.player.headPitch, -1.57f);
    moveMouse(0, -4000);
    app.updateWorld(16);
    EXPECT_EQ(app.player.headPitch, 1.57f);
}

TEST_F(WorldUpdate, pitchKeysStopAtClamp)
{
    states[SDLK_PAGEUP] = 1;
    for (int pass = 1; pass <= 10; pass++) {
        app.updateWorld(100);
        EXPECT_NEAR(app.player.headPitch, 0.1f * pass, tolerance) << "pass " << pass;
    }
    for (int pass = 0; pass < 20; pass++)
        app.updateWorld(100);
    EXPECT_EQ(app.player.headPitch, 1.57f);

    states[SDLK_PAGEUP] = 0;
    states[SDLK_PAGEDOWN] = 1;
    app.updateWorld(5000);
    EXPECT_EQ(app.player.headPitch, -1.57f);
}

// A long stall moves everything by the whole time at once.
TEST_F(WorldUpdate, longStallMovesInOneStep)
{
    hold({SDLK_UP, SDLK_a});
    app.updateWorld(10000);
    EXPECT_NEAR(app.player.position.z, 30 + 500, 1e-3);
    EXPECT_NEAR(app.lights[0].position.x, -100 + 500, 1e-3);
}

// ---- the lights under their keys ----

struct LightKeys {
    int index;
    SDLKey plusX, minusX, plusZ, minusZ;
};

class LightSteer : public WorldUpdate, public testing::WithParamInterface<LightKeys> {};

TEST_P(LightSteer, movesOnlyItsLightAlongWorldAxes)
{
    const LightKeys& k = GetParam();
    struct Combo {
        std::vector<SDLKey> held;
        float dx, dz;
    };
    const Combo combos[] = {
        {{k.plusX}, 5, 0},
        {{k.minusX}, -5, 0},
        {{k.plusX, k.minusX}, 5, 0},   // the first of the pair wins
        {{k.plusZ}, 0, 5},
        {{k.minusZ}, 0, -5},
        {{k.plusZ, k.minusZ}, 0, 5},
        {{k.minusX, k.plusZ}, -5, 5},   // no diagonal correction for lights
        {{}, 0, 0},
    };
    for (const Combo& c : combos) {
        SCOPED_TRACE(testing::Message() << "keys held: " << c.held.size() << ", dx " << c.dx
                                        << ", dz " << c.dz);
        SetUp();
        std::fill(std::begin(states), std::end(states), 0);
        vertexVector before[3];
        for (int n = 0; n < 3; n++)
            before[n] = app.lights[n].position;
        for (SDLKey key : c.held)
            states[key] = 1;

        app.updateWorld(100);

        for (int n = 0; n < 3; n++) {
            float dx = n == k.index ? c.dx : 0;
            float dz = n == k.index ? c.dz : 0;
            expectVector(app.lights[n].position, before[n].x + dx, before[n].y, before[n].z + dz, 1);
            EXPECT_EQ(app.lights[n].motion.y, 0);
        }
        expectVector(app.player.position, 10, 20, 30, 0);
        EXPECT_EQ(app.player.yaw, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EachLight, LightSteer,
                         testing::Values(LightKeys{0, SDLK_a, SDLK_d, SDLK_w, SDLK_s},
                                         LightKeys{1, SDLK_f, SDLK_h, SDLK_t, SDLK_g},
                                         LightKeys{2, SDLK_j, SDLK_l, SDLK_i, SDLK_k}));

TEST_F(WorldUpdate, switchedOffLightsStillMove)
{
    for (light& l : app.lights)
        l.enabled = false;
    hold({SDLK_a, SDLK_f, SDLK_j});
    app.updateWorld(100);
    EXPECT_NEAR(app.lights[0].position.x, -95, tolerance);
    EXPECT_NEAR(app.lights[1].position.x, 105, tolerance);
    EXPECT_NEAR(app.lights[2].position.x, -95, tolerance);
    for (const light& l : app.lights)
        EXPECT_FALSE(l.enabled);
}

TEST_F(WorldUpdate, releasedKeyStopsLightAtOnce)
{
    states[SDLK_w] = 1;
    app.updateWorld(100);
    states[SDLK_w] = 0;
    app.updateWorld(100);
    expectVector(app.lights[0].position, -100, 10, -95, 1);
    expectVector(app.lights[0].motion, 0, 0, 0, 0);
}

// ---- key presses ----

// Every flag a key press may toggle, in one comparable snapshot.
enum Flag { planView, lightingOn, light0, light1, light2, wireframe, bezier, gridShown, strafe, flagCount };
const char* const flagNames[flagCount] = {"usePlanCam", "lighting", "light 0", "light 1", "light 2",
                                          "wireframe", "bezierMode", "grid", "strafeMode"};
using Flags = std::array<bool, flagCount>;

Flags flagsOf(const application& app)
{
    return {app.usePlanCam,         app.lighting,           app.lights[0].enabled,
            app.lights[1].enabled,  app.lights[2].enabled,  app.fractal.wireframe,
            app.fractal.bezierMode, app.grid.visible,       app.player.strafeMode};
}

struct ToggleCase {
    const char* name;
    SDLKey key;
    SDLMod mod;
    Flag flag;
};

const ToggleCase toggleCases[] = {
    {"Tab", SDLK_TAB, KMOD_NONE, planView},
    {"One", SDLK_1, KMOD_NONE, light0},
    {"Two", SDLK_2, KMOD_NONE, light1},
    {"Three", SDLK_3, KMOD_NONE, light2},
    {"F1", SDLK_F1, KMOD_NONE, wireframe},
    {"F2", SDLK_F2, KMOD_NONE, bezier},
    {"F5", SDLK_F5, KMOD_NONE, lightingOn},
    {"F10", SDLK_F10, KMOD_NONE, gridShown},
    {"RightAlt", SDLK_RALT, KMOD_NONE, strafe},
    // Modifiers make no difference to a press.
    {"ShiftOne", SDLK_1, KMOD_LSHIFT, light0},
    {"CapsLockTwo", SDLK_2, KMOD_CAPS, light1},
    {"ShiftCtrlThree", SDLK_3, SDLMod(KMOD_LSHIFT | KMOD_LCTRL), light2},
    {"AltTab", SDLK_TAB, KMOD_LALT, planView},
};

class Toggle : public WorldUpdate, public testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggle, flipsExactlyItsFlag)
{
    const ToggleCase& c = GetParam();
    // Start from a mixed state so a "set" instead of a "flip" shows too.
    app.lights[1].enabled = false;
    app.fractal.wireframe = true;
    app.player.strafeMode = true;
    const Flags start = flagsOf(app);

    press(c.key, c.mod);
    Flags expected = start;
    expected[c.flag] = !expected[c.flag];
    Flags after = flagsOf(app);
    for (int f = 0; f < flagCount; f++)
        EXPECT_EQ(after[f], expected[f]) << flagNames[f];

    press(c.key, c.mod);
    EXPECT_EQ(flagsOf(app), start) << "a second press restores every flag";
    expectVector(app.player.position, 10, 20, 30, 0);
    EXPECT_EQ(app.player.yaw, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Toggle, testing::ValuesIn(toggleCases),
                         [](const testing::TestParamInfo<ToggleCase>& info) {
                             return std::string(info.param.name);
                         });

class KeyPress : public WorldUpdate {
protected:
    void SetUp() override
    {
        WorldUpdate::SetUp();
        app.fractal.initFractal(1234);
        app.fractal.wireframe = false;
        app.fractal.bezierMode = true;
    }

    std::vector<float> heights() const
    {
        std::vector<float> h;
        const vertexVector* v = app.fractal.vertices.data();
        for (std::size_t k = 0; k < app.fractal.vertices.size(); k++)
            h.push_back(v[k].y);
        return h;
    }
};

TEST_F(KeyPress, returnRegeneratesTerrain)
{
    const std::vector<float> before = heights();
    const Flags flags = flagsOf(app);

    testing::internal::CaptureStdout();
    press(SDLK_RETURN);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "N: 4,Decay: 0.5, Displacement: 100\n");
    EXPECT_NE(heights(), before);
    EXPECT_EQ(flagsOf(app), flags);
    EXPECT_EQ(app.fractal.decay, 0.5f);
    EXPECT_EQ(app.fractal.displacement, 100.0f);
}

TEST_F(KeyPress, otherKeysChangeNothing)
{
    struct Case {
        SDLKey key;
        SDLMod mod;
    };
    // Unbound keys, held-only keys pressed as events, and Shift+Z.
    const Case cases[] = {
        {SDLK_q, KMOD_NONE},       {SDLK_LALT, KMOD_LALT},   {SDLK_z, KMOD_LSHIFT},
        {SDLK_UP, KMOD_NONE},      {SDLK_a, KMOD_NONE},      {SDLK_SPACE, KMOD_NONE},
        {SDLK_SLASH, KMOD_NONE},   {SDLK_SEMICOLON, KMOD_NONE}, {SDLK_KP_MULTIPLY, KMOD_NONE},
        {SDLK_F6, KMOD_NONE},      {SDLK_4, KMOD_NONE},      {SDLK_KP_ENTER, KMOD_NONE},
        {SDLK_LSHIFT, KMOD_LSHIFT},
    };
    app.player.mouseDX = 7;
    const Flags flags = flagsOf(app);
    const std::vector<float> terrain = heights();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " mod " << int(c.mod));
        testing::internal::CaptureStdout();
        press(c.key, c.mod);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(flagsOf(app), flags);
        EXPECT_EQ(heights(), terrain);
        expectVector(app.player.position, 10, 20, 30, 0);
        EXPECT_EQ(app.player.yaw, 0);
        EXPECT_EQ(app.player.headPitch, 0);
        EXPECT_EQ(app.player.mouseDX, 7);
        expectVector(app.lights[0].position, -100, 10, -100, 1);
    }
}

TEST_F(WorldUpdate, escapeExitsWithStatusZero)
{
    EXPECT_EXIT(press(SDLK_ESCAPE), testing::ExitedWithCode(0), "");
    app.usePlanCam = true;
    EXPECT_EXIT(press(SDLK_ESCAPE, KMOD_LSHIFT), testing::ExitedWithCode(0), "");
}

// Toggles take effect in the update of the same pass.
TEST_F(WorldUpdate, rightAltMakesArrowsStrafeInSamePass)
{
    states[SDLK_LEFT] = 1;
    press(SDLK_RALT);
    app.updateWorld(100);
    expectVector(app.player.position, 15, 20, 30, 0);
    states[SDLK_LALT] = 1;   // Left Alt held: turning again
    app.updateWorld(100);
    EXPECT_NEAR(app.player.yaw, -0.1f, tolerance);
    states[SDLK_LALT] = 0;   // released: strafing again
    app.updateWorld(100);
    EXPECT_NEAR(app.player.yaw, -0.1f, tolerance);
    EXPECT_NEAR(app.player.position.x, 15 + 5 * std::cos(0.1f), tolerance);
}

// ---- the events of one pass ----

// SDL's own queue, without a window: SDL's video driver that shows nothing.
class QueuedEvents : public KeyPress {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void TearDown() override
    {
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        }
    }

    void queueKey(SDLKey sym, Uint8 type = SDL_KEYDOWN)
    {
        SDL_Event event = keyEvent(sym, KMOD_NONE, type);
        ASSERT_EQ(SDL_PushEvent(&event), 0) << "SDL's queue is full";
    }

    void queueMotion(Sint16 xrel, Sint16 yrel)
    {
        SDL_Event event = motionEvent(xrel, yrel);
        ASSERT_EQ(SDL_PushEvent(&event), 0) << "SDL's queue is full";
    }

    static int queued()
    {
        SDL_Event events[128];
        return SDL_PeepEvents(events, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
    }
};

// Key presses among many motions, all queued before one pass: each press acts
// once, releases do nothing, the motions add up, and the queue is left empty.
TEST_F(QueuedEvents, oneCallHandlesEveryQueuedEvent)
{
    const SDLKey presses[] = {SDLK_RETURN, SDLK_TAB, SDLK_1, SDLK_TAB, SDLK_RETURN, SDLK_F10, SDLK_TAB};
    int dx = 0, dy = 0;
    for (SDLKey key : presses) {
        queueKey(key);
        for (int n = 0; n < 14; n++) {
            Sint16 xrel = Sint16(n % 5 - 1), yrel = Sint16(2 - n % 3);
            queueMotion(xrel, yrel);
            dx += xrel;
            dy += yrel;
        }
        queueKey(key, SDL_KEYUP);
    }
    ASSERT_EQ(queued(), 7 * 16);
    const Flags before = flagsOf(app);

    testing::internal::CaptureStdout();
    app.takeEvents();
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "N: 4,Decay: 0.5, Displacement: 100\nN: 4,Decay: 0.5, Displacement: 100\n");
    Flags expected = before;
    expected[planView] = !expected[planView];   // three presses
    expected[light0] = !expected[light0];
    expected[gridShown] = !expected[gridShown];
    EXPECT_EQ(flagsOf(app), expected);
    EXPECT_EQ(app.player.mouseDX, float(dx));
    EXPECT_EQ(app.player.mouseDY, float(dy));
    EXPECT_EQ(queued(), 0);
}

// A pass that takes only keys let go draws the view at rest and asks for no
// frame after it (it used to cost one more full frame); a press among them,
// or motion, still does.
TEST_F(QueuedEvents, keysLetGoAloneAskForNoFurtherFrame)
{
    queueKey(SDLK_UP, SDL_KEYUP);
    queueKey(SDLK_F10, SDL_KEYUP);
    app.takeEvents();
    EXPECT_FALSE(app.somethingMoves());
    queueKey(SDLK_UP, SDL_KEYUP);
    queueKey(SDLK_F10);
    queueKey(SDLK_F10, SDL_KEYUP);
    app.takeEvents();
    EXPECT_TRUE(app.somethingMoves());
    app.takeEvents();
    EXPECT_FALSE(app.somethingMoves()) << "nothing taken";
    queueMotion(3, 0);
    queueKey(SDLK_UP, SDL_KEYUP);
    app.takeEvents();
    EXPECT_TRUE(app.somethingMoves());
}

// The filter keeps every event out of SDL's queue of 128, which drops what
// comes once full: far more key presses than that, among a burst of motion,
// are all handled by one pass, in order, and the motion is handed over once.
TEST_F(QueuedEvents, theBacklogKeepsMoreKeyPressesThanSdlsQueueHolds)
{
    inputBacklog::clear();
    const int returns = 300;
    for (int n = 0; n < returns; n++) {
        SDL_Event motion = motionEvent(Sint16(n % 2 ? 3 : -1), 2);
        SDL_Event press = keyEvent(SDLK_RETURN, KMOD_NONE, SDL_KEYDOWN);
        SDL_Event release = keyEvent(SDLK_RETURN, KMOD_NONE, SDL_KEYUP);
        EXPECT_EQ(inputBacklog::filter(&motion), 0);
        EXPECT_EQ(inputBacklog::filter(&press), 0) << "SDL queues nothing";
        EXPECT_EQ(inputBacklog::filter(&release), 0);
    }
    SDL_Event tab = keyEvent(SDLK_TAB, KMOD_NONE, SDL_KEYDOWN);
    inputBacklog::filter(&tab);   // last: the views flip only if it is reached
    queueMotion(5, -7);           // SDL's own queue is still read

    testing::internal::CaptureStdout();
    app.takeEvents();
    std::string out = testing::internal::GetCapturedStdout();

    std::string line = "N: 4,Decay: 0.5, Displacement: 100\n", expected;
    for (int n = 0; n < returns; n++)
        expected += line;
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(app.usePlanCam);
    EXPECT_EQ(app.player.mouseDX, 150 * 3 - 150 + 5);
    EXPECT_EQ(app.player.mouseDY, returns * 2 - 7);
    EXPECT_FALSE(inputBacklog::waiting());

    app.player.mouseDX = app.player.mouseDY = 0;
    app.takeEvents();   // the sum is handed over once
    EXPECT_EQ(app.player.mouseDX, 0);
    EXPECT_EQ(app.player.mouseDY, 0);
}

// A viewer stalled under endless input keeps a bounded backlog: the oldest
// events, as many as the limit, and none beyond.
TEST(InputBacklog, keepsTheOldestEventsUpToItsLimit)
{
    inputBacklog::clear();
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    for (size_t n = 0; n < inputBacklog::limit + 10; n++) {
        event.key.keysym.sym = SDLKey(SDLK_a + n % 26);
        inputBacklog::filter(&event);
    }
    size_t taken = 0;
    SDL_Event out;
    while (inputBacklog::next(out)) {
        ASSERT_EQ(out.key.keysym.sym, SDLKey(SDLK_a + taken % 26)) << "event " << taken;
        taken++;
    }
    EXPECT_EQ(taken, inputBacklog::limit);
}

// ---- elapsed time ----

TEST(ElapsedMillis, isUnsignedDifferenceAcrossWrap)
{
    struct Case {
        Uint32 previous, current;
        int expected;
    };
    const Case cases[] = {
        {1000, 1250, 250},
        {4242, 4242, 0},
        {0, 1, 1},
        {0xFFFFFF00u, 0x10u, 0x110},
        {0xFFFFFFFFu, 0, 1},
        {0x7FFFFFF0u, 0x80000010u, 0x20},
        {5, 0x7FFFFFFFu + 5u, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(application::elapsedMillis(c.previous, c.current), c.expected)
            << std::hex << c.previous << " -> " << c.current;
}

}
