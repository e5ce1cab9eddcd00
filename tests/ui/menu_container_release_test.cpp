// The strip at the end of a real pan: what the release itself decides (spring back or
// glide, and how fast), and a new touch catching a gliding strip.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "support/game_harness.h"
#include "ui/menu_container.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
MenuContainer* strip(float minX, float maxX) {
    harness::reset();
    World& w = World::get();
    scenekit::camera(w);
    GameObject* o = w.create("Strip");
    o->addComponent<BoxCollider2D>()->setSize({20, 4});
    auto* s = o->addComponent<MenuContainer>();
    s->horizontal = true;
    s->vertical = false;
    s->min = {minX, 0};
    s->max = {maxX, 0};
    harness::frames(1);
    return s;
}
void panBy(float from, const std::vector<float>& xs, bool release = true) {
    harness::press({from, 0});
    harness::frames(1);
    for (float x : xs) {
        harness::move({x, 0});
        harness::frames(1);
    }
    if (release) harness::release({xs.back(), 0});
}
}  // namespace

TEST(MenuContainerRelease, LetGoPastTheBoundItSpringsBackOneUnitPerPhysicsStep) {
    MenuContainer* s = strip(-5, 0);
    // The pan starts at the first step (0.5); from there the finger goes 6 units past max.x.
    panBy(0, {0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f});
    EXPECT_TRUE(s->springingBack());
    EXPECT_FALSE(s->gliding());
    const float shown = s->transform().position().x;
    EXPECT_NEAR(shown, MenuContainer::damp(6), 1e-3);
    // 0.02 s steps: the 2 units come back within two steps and then stay at the bound.
    harness::seconds(0.1f);
    EXPECT_FLOAT_EQ(s->transform().position().x, 0.f);
    EXPECT_FALSE(s->springingBack());
}

TEST(MenuContainerRelease, AFastFlingGlidesAtMostFiftyAndANewTouchStopsIt) {
    MenuContainer* s = strip(-100, 100);
    // The last movement is 2 units in one frame of 1/60 s: 120 per second, held to 50.
    panBy(0, {0.5f, 1.f, 3.f});
    EXPECT_TRUE(s->gliding());
    EXPECT_FLOAT_EQ(s->velocity().x, MenuContainer::kMaxSpeed);
    harness::frames(5);
    EXPECT_GT(s->transform().position().x, 3.f);
    // A finger on the gliding strip holds it at once.
    const float x = s->transform().position().x;
    harness::press({x, 0});
    harness::frames(1);
    harness::move({x + 0.3f, 0});
    harness::frames(3);
    EXPECT_FALSE(s->gliding());
    const float held = s->transform().position().x;
    harness::frames(5);
    EXPECT_FLOAT_EQ(s->transform().position().x, held);
    harness::release({x + 0.3f, 0});
}
