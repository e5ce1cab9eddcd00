// The map's opening view on a 4:3 tablet, the 16:9 layout and a very wide 1920 x 800
// window: no place a child can tap lies under the parents' buttons in the top right
// corner, and the trophy hall's cup is whole at the top edge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "map/map_test_support.h"

using namespace eng;

namespace {

struct Shape {
    int w, h;
};
const std::vector<Shape> kShapes = {{1024, 768}, {1280, 720}, {1920, 800}};

std::string name(const Shape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

bool overlaps(const Bounds& a, const Bounds& b) {
    return a.min().x < b.max().x && b.min().x < a.max().x && a.min().y < b.max().y && b.min().y < a.max().y;
}

struct MapWindowShapes : ::testing::Test {
    void TearDown() override { Screen::setSize(1280, 720); }
};

}  // namespace

TEST_F(MapWindowShapes, OpeningViewKeepsPlacesClearOfTheCornerButtonsAndTheCupWhole) {
    for (const Shape& s : kShapes) {
        maptest::MapOptions o;
        o.screenWidth = s.w;
        o.screenHeight = s.h;
        ASSERT_NE(maptest::openMap(o), nullptr) << name(s);
        const float hw = 7.68f * Screen::aspect();
        std::vector<Bounds> corner;
        for (const char* b : {"OpenBtn", "QmBtn"}) {
            GameObject* o = World::get().find(b);
            ASSERT_NE(o, nullptr) << b;
            corner.push_back(o->getComponent<SpriteRenderer>()->bounds());
        }
        int seen = 0;
        World::get().forEachObject([&](GameObject* g) {
            if (g->name().rfind("Place_", 0) != 0 || !g->activeInHierarchy()) return;
            auto* col = g->getComponent<BoxCollider2D>();
            if (!col) return;
            const Bounds b = col->bounds();
            // A place whose middle is beyond the left or right edge only peeks in; one
            // higher up may still show its lower half and its name plate.
            if (std::abs(b.center.x) >= hw || b.min().y >= 7.68f || b.max().y <= -7.68f) return;
            ++seen;
            for (const Bounds& c : corner) EXPECT_FALSE(overlaps(b, c)) << g->name() << " at " << name(s);
        });
        EXPECT_GE(seen, 3) << name(s);
        GameObject* hall = maptest::place("trophy_room");
        ASSERT_NE(hall, nullptr);
        // The hall's touch area ends at the cup's tip.
        EXPECT_LE(hall->getComponent<BoxCollider2D>()->bounds().max().y, 7.68f) << "the cup at " << name(s);
    }
}
