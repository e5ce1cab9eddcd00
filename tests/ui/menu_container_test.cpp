// The draggable strip: rubber band, glide, spring-back and pinned axes.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "support/game_harness.h"
#include "ui/menu_container.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// Opens the protected glide state for the fling case.
struct Strip : MenuContainer {
    void fling(float vx) {
        decelerationSpeed = {clampf(vx, -kMaxSpeed, kMaxSpeed), 0};
        decelerateX = true;
    }
    void releaseOutside() { moveBackAfterPanningX = true; }
};

Strip* makeStrip(float minX, float maxX, bool horizontal = true, bool vertical = false) {
    harness::reset();
    World& w = World::get();
    scenekit::camera(w);
    GameObject* o = w.create("Strip");
    auto* col = o->addComponent<BoxCollider2D>();
    col->setSize({20, 4});
    auto* s = o->addComponent<Strip>();
    s->min = {minX, 0};
    s->max = {maxX, 0};
    s->horizontal = horizontal;
    s->vertical = vertical;
    harness::frames(1);
    return s;
}
}  // namespace

TEST(MenuContainer, DampShowsOvershootWithGrowingResistance) {
    EXPECT_FLOAT_EQ(MenuContainer::damp(6), 2.f);
    EXPECT_NEAR(MenuContainer::damp(30), 2.727f, 1e-3);
    EXPECT_FLOAT_EQ(MenuContainer::damp(-6), -2.f);
    EXPECT_LT(MenuContainer::damp(1e6f), 3.f);
}

TEST(MenuContainer, DragPastTheBoundIsDampedAndSpringsBackInUnitSteps) {
    Strip* s = makeStrip(-5, 0);
    // The pan starts with the first movement (finger at 0.5, so the grip offset is 0.5);
    // then the finger goes on to 6.5: the raw position is 6 units past max.x = 0.
    harness::press({0, 0});
    harness::frames(1);
    for (int i = 1; i <= 13; ++i) {
        harness::move({0.5f * i, 0});
        harness::frames(1);
    }
    EXPECT_NEAR(s->transform().position().x, 2.f, 1e-3) << "6 units past shows as 2";
    harness::release({6, 0});
    // Put it 2.5 outside and let the spring take it back: 1, 1, 0.5 per physics step.
    s->transform().setPosition({2.5f, 0, 0});
    s->releaseOutside();
    std::vector<float> xs;
    for (int step = 0; step < 3; ++step) {
        s->fixedUpdate();
        xs.push_back(s->transform().position().x);
    }
    EXPECT_NEAR(xs[0], 1.5f, 1e-5);
    EXPECT_NEAR(xs[1], 0.5f, 1e-5);
    EXPECT_NEAR(xs[2], 0.f, 1e-5);
    EXPECT_FALSE(s->springingBack());
}

TEST(MenuContainer, FlingIsClampedGlidesTwentyFiveFramesAndStaysInBounds) {
    Strip* s = makeStrip(-100, 100);
    s->transform().setPosition({0, 0, 0});
    s->fling(80);
    EXPECT_FLOAT_EQ(s->velocity().x, 50.f);
    int frames = 0;
    while (s->gliding() && frames < 100) {
        harness::frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 25);

    Strip* near = makeStrip(-1, 1);
    near->fling(50);
    for (int i = 0; i < 30; ++i) {
        harness::frames(1);
        EXPECT_LE(near->transform().position().x, 1.f + 1e-5);
    }
}

TEST(MenuContainer, DisabledAndPinnedAxes) {
    Strip* s = makeStrip(0, 0, /*horizontal=*/false, /*vertical=*/true);
    s->max.y = 0;
    harness::press({0, 0});
    harness::frames(1);
    // Grip offset 1 from the first movement; the finger ends 6 units past the pinned bound.
    for (int i = 1; i <= 7; ++i) {
        harness::move({i * 1.f, i * 1.f});
        harness::frames(1);
    }
    Vec3 p = s->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-5) << "horizontal movement is ignored";
    EXPECT_NEAR(p.y, 2, 1e-3) << "a pinned axis only shows the rubber band";
    harness::release({6, 6});
}
