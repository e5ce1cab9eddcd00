// The map the child drags: it follows the finger, a fling slides on and slows to a stop,
// and no edge of the drawing ever shows above or below the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/world.h"
#include "map/map_background.h"
#include "support/game_harness.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// A 60 x 30 landscape like the game's, seen by the usual camera.
MapBackground* makeMap() {
    harness::reset();
    World& w = World::get();
    scenekit::camera(w);
    GameObject* o = w.create("Map");
    auto* bg = o->addComponent<MapBackground>();
    bg->mapSize = {60, 30};
    o->addComponent<BoxCollider2D>()->setSize({60, 30});
    harness::frames(1);
    return bg;
}
Vec3 pos(MapBackground* bg) { return bg->transform().position(); }
}  // namespace

TEST(MapBackground, FlingAtFullSpeedSlidesTwentyFiveFrames) {
    MapBackground* bg = makeMap();
    bg->velocity = {50, 0};
    bg->inertia = true;
    const float x0 = pos(bg).x;
    int frames = 0;
    while (bg->inertia && frames < 100) {
        harness::frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 25) << "50 units per second, 2 less each frame";
    // 50 + 48 + ... + 2 = 650 units per second, each for one frame.
    EXPECT_NEAR(pos(bg).x - x0, 650.f / 60.f, 1e-3);
    EXPECT_EQ(bg->velocity.x, 0.f);
}

TEST(MapBackground, SlowDownIsPerFrameOnEachAxisAndStopsWithinTheLastStep) {
    MapBackground* bg = makeMap();
    bg->velocity = {-5, 3};
    bg->inertia = true;
    harness::frames(1);
    EXPECT_FLOAT_EQ(bg->velocity.x, -3);
    EXPECT_FLOAT_EQ(bg->velocity.y, 1);
    harness::frames(1);
    EXPECT_FLOAT_EQ(bg->velocity.x, -1);
    EXPECT_FLOAT_EQ(bg->velocity.y, 0) << "an axis within 2 of zero stops";
    EXPECT_TRUE(bg->inertia);
    harness::frames(1);
    EXPECT_FALSE(bg->inertia);
}

TEST(MapBackground, NoEdgeShowsVerticallyWhereverItIsPushed) {
    MapBackground* bg = makeMap();
    Camera* cam = Camera::main();
    const float H = cam->halfHeight(), W = cam->halfWidth();
    for (Vec3 p : {Vec3{0, 100, 0}, Vec3{0, -100, 0}, Vec3{100, 7.5f, 3}, Vec3{-100, -7.5f, 0}}) {
        bg->transform().setPosition(p);
        harness::frames(1);
        const Vec3 q = pos(bg);
        // The drawing's top edge is at q.y + 15, its bottom at q.y - 15.
        EXPECT_GE(q.y + 15, H - 1e-4f) << "top edge inside the screen for push " << p.y;
        EXPECT_LE(q.y - 15, -H + 1e-4f) << "bottom edge inside the screen for push " << p.y;
        EXPECT_LE(std::abs(q.x), 30 - W + 1e-4f);
        EXPECT_EQ(q.z, 0.f);
    }
    // A fling towards the top stops at the edge and does not creep past it.
    bg->transform().setPosition({0, 0, 0});
    bg->velocity = {0, -50};
    bg->inertia = true;
    harness::frames(40);
    EXPECT_NEAR(pos(bg).y, -(15 - H), 1e-4);
}

TEST(MapBackground, FollowsTheFingerAndFlingsWithTheLastMovement) {
    MapBackground* bg = makeMap();
    // A slow drag to the left, 0.1 units per frame; the pan starts after a few frames.
    harness::press({2, 1});
    harness::frames(1);
    float finger = 2;
    for (int i = 0; i < 5; ++i) {
        finger -= 0.1f;
        harness::move({finger, 1});
        harness::frames(1);
    }
    const Vec3 mapAtPan = pos(bg);
    const float fingerAtPan = finger;
    for (int i = 0; i < 35; ++i) {
        finger -= 0.1f;
        harness::move({finger, 1});
        harness::frames(1);
    }
    EXPECT_NEAR(pos(bg).x - mapAtPan.x, finger - fingerAtPan, 0.01f) << "the touched point stays under the finger";
    EXPECT_NEAR(pos(bg).y, mapAtPan.y, 0.01f);
    const float released = pos(bg).x;
    harness::release({finger, 1});
    EXPECT_TRUE(bg->inertia);
    EXPECT_NEAR(bg->velocity.x, -0.1f * 60, 0.2f) << "the last frame's movement per second";
    harness::frames(10);
    EXPECT_FALSE(bg->inertia);
    // 6, 4 and 2 units per second for a frame each.
    EXPECT_NEAR(pos(bg).x - released, -0.2f, 0.02f) << "it slid on a little after the finger left";
}

TEST(MapBackground, FlingSpeedIsCappedOnEachAxis) {
    MapBackground* bg = makeMap();
    harness::press({0, 0});
    harness::frames(1);
    harness::move({0.5f, 0.1f});
    harness::frames(1);
    harness::move({6, -3});  // a jerk of 5.5 units in one frame: 330 units per second
    harness::frames(1);
    harness::release({6, -3});
    EXPECT_FLOAT_EQ(bg->velocity.x, 50.f);
    EXPECT_FLOAT_EQ(bg->velocity.y, -50.f);
}
