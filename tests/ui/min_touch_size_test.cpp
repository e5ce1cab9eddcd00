// A small control's touch area grows to a fingertip however its parents scale it, and a
// big one keeps its own.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "support/game_harness.h"
#include "ui/min_touch_size.h"

using namespace eng;

TEST(MinTouchSize, GrowsSmallAreasAndFollowsTheParentsScale) {
    harness::initApp();
    harness::reset();
    World& w = World::get();
    GameObject* card = w.create("Card");
    card->transform().setLocalScale({0.5f, 0.5f, 1});
    GameObject* bin = w.create("Bin", card);
    bin->addComponent<BoxCollider2D>()->setSize({0.8f, 0.8f});
    bin->addComponent<MinTouchSize>();
    GameObject* big = w.create("Big", card);
    big->addComponent<BoxCollider2D>()->setSize({6.f, 5.f});
    big->addComponent<MinTouchSize>();
    harness::frames(2);
    const float min = MinTouchSize::kMinWorld;
    auto worldSize = [](GameObject* o) { return o->getComponent<BoxCollider2D>()->bounds().size(); };
    EXPECT_NEAR(worldSize(bin).x, min, 1e-3f);
    EXPECT_NEAR(worldSize(bin).y, min, 1e-3f);
    EXPECT_NEAR(worldSize(big).x, 3.f, 1e-3f) << "a big area stays as it is";
    // The card grows: the bin's area shrinks back towards its own size, never below it.
    card->transform().setLocalScale({4.f, 4.f, 1});
    harness::frames(2);
    EXPECT_NEAR(worldSize(bin).x, 3.2f, 1e-3f);
    card->transform().setLocalScale({0.25f, 0.25f, 1});
    harness::frames(2);
    EXPECT_NEAR(worldSize(bin).x, min, 1e-3f);
    EXPECT_TRUE(Physics::get().overlapPointAll({0.8f, 0}).size() >= 1) << "a touch beside the small picture hits";
}
