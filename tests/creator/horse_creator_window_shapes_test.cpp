// The creator on a 4:3 tablet, the 16:9 reference and a very wide phone: the host's
// longest caption never lies over the horse, and the horse stays whole between the
// caption's side and the OK button.
#include <gtest/gtest.h>

#include <string>

#include "creator_fixture.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "guidance/explain_badge.h"

using namespace eng;

namespace {
struct CreatorWindowShapes : ::testing::Test {
    void TearDown() override { Screen::setSize(1280, 720); }
};
}  // namespace

TEST_F(CreatorWindowShapes, CaptionLeavesTheHorseFree) {
    for (auto [w, h] : {std::pair{1024, 768}, {1280, 720}, {2400, 1080}}) {
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        creatortest::Setup setup;
        setup.screenWidth = w;
        setup.screenHeight = h;
        creatortest::openCreator(setup);
        GameObject* help = World::get().find("HelpBadge");
        ASSERT_TRUE(help) << shape;
        auto* badge = help->getComponent<ExplainBadge>();
        badge->talk("tutorial_03_creator_y", nullptr, false);
        harness::frames(2);
        ASSERT_TRUE(badge->caption && badge->caption->activeInHierarchy()) << shape;
        const Bounds bubble = badge->captionBubble->bounds();
        ASSERT_GT(bubble.size().x, 5.f) << shape;

        // No point of the bubble lies on any part of the horse (its corners are round: the
        // corners of its box stay out of the count).
        constexpr float kCorner = 0.3f;
        int onHorse = 0;
        auto inCorner = [&](float x, float y) {
            const bool nearSide = x < bubble.min().x + kCorner || x > bubble.max().x - kCorner;
            const bool nearEnd = y < bubble.min().y + kCorner || y > bubble.max().y - kCorner;
            return nearSide && nearEnd;
        };
        for (float y = bubble.min().y; y <= bubble.max().y; y += 0.1f)
            for (float x = bubble.min().x; x <= bubble.max().x; x += 0.1f) {
                if (inCorner(x, y)) continue;
                auto hits = Physics::get().overlapPointAll({x, y});
                for (auto* c : hits)
                    if (c->gameObject()->compareTag("Horse") || c->gameObject()->compareTag("HorseManeTail")) {
                        if (++onHorse <= 3) ADD_FAILURE() << shape << ": " << c->gameObject()->path() << " under the caption at " << x << ", " << y;
                        break;
                    }
            }
        EXPECT_EQ(onHorse, 0) << shape << ": the caption covers the horse";

        // The horse keeps its nose before the OK button and inside the window.
        const float hw = 7.68f * Screen::aspect();
        const Bounds ok = World::get().find("OKBtn")->getComponent<SpriteRenderer>()->bounds();
        const Bounds head = creatortest::manager().horse->find("back/front")->getComponent<SpriteRenderer>()->bounds();
        EXPECT_LT(head.max().x, ok.min().x) << shape;
        EXPECT_GT(bubble.min().x, -hw) << shape;
    }
}
