// The map is never still: butterflies flutter near their places, and a tapped place hops
// and flashes at once, before its announcement.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/game_object.h"
#include "engine/world.h"
#include "map/map_butterfly.h"
#include "map/map_place_btn.h"
#include "map/map_test_support.h"

using eng::World;

TEST(MapLife, ButterfliesFlutterNearHomeAndAPlaceAnswersATapAtOnce) {
    // State 12 with one horse matters for the second half: without a horse the race place would
    // not be shown and could not be tapped.
    maptest::openMap({.tutorialState = 12, .horses = 1});
    auto flies = World::get().findObjectsOfType<MapButterfly>();
    ASSERT_GE(flies.size(), 3u);
    MapButterfly* b = flies[0];
    const eng::Vec3 first = b->transform().localPosition();
    float moved = 0;
    for (int i = 0; i < 90; ++i) {
        harness::frames(1);
        const eng::Vec3 p = b->transform().localPosition();
        // Keeps the greatest distance from the first spot, because a butterfly that circles back
        // could end the 90 frames close to where it began.
        moved = std::max(moved, std::hypot(p.x - first.x, p.y - first.y));
        // Checked after every single frame; a radius of 1 would allow 1.5 units from home.
        EXPECT_LT(std::hypot(p.x - b->home.x, p.y - b->home.y), b->radius * 1.3f + 0.2f) << "it stays near its place";
    }
    EXPECT_GT(moved, 0.3f);

    harness::seconds(0.6f);  // buttons arm after half a second
    eng::GameObject* race = maptest::place("race");
    ASSERT_NE(race, nullptr);
    maptest::tapObject(race);
    auto* place = race->getComponent<MapPlaceBtn>();
    EXPECT_TRUE(place->bouncing()) << "the answer comes with the tap";
    float tallest = 0;
    for (int i = 0; i < 20; ++i) {
        harness::frames(1);
        // The hop rises and falls again, so the tallest scale over 20 frames is kept and not the
        // last one.
        tallest = std::max(tallest, race->transform().localScale().y);
    }
    EXPECT_GT(tallest, 1.05f);
    harness::seconds(0.6f);
    EXPECT_FALSE(place->bouncing());
}
