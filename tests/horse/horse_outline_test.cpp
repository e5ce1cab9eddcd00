// How the horse's parts are stacked and how its outlines stay visible on every coat.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "creator/horse_creator_container.h"
#include "engine/renderers.h"
#include "horse/horse.h"
#include "horse_fixture.h"

using namespace eng;

namespace {
int orderOf(GameObject* o) { return o->getComponent<SpriteRenderer>()->sortingOrder(); }

class HorseOutlineTest : public horsetest::HorseWorld {
protected:
    void SetUp() override {
        HorseWorld::SetUp();
        root = World::get().instantiate("Prefabs/Horse/Horse");
        ASSERT_TRUE(root);
        horse = root->getComponent<Horse>();
    }
    GameObject* part(const std::string& path) const { return root->find(path); }
    GameObject* root = nullptr;
    Horse* horse = nullptr;
};
}  // namespace

// The body hides the tops of all four legs, so no leg's outline shows through the belly;
// each outline lies right over its own part, under the part's hoof and bandage.
TEST_F(HorseOutlineTest, LegsSortBehindTheBodyAndOutlinesRightOverTheirPart) {
    const int body = orderOf(horse->back);
    for (const char* leg : {"back/leg1", "back/leg2", "back/leg3", "back/leg4"}) {
        GameObject* l = part(leg);
        ASSERT_TRUE(l) << leg;
        EXPECT_LT(orderOf(l), body) << leg;
        for (GameObject* c : l->children()) EXPECT_LT(orderOf(c), body) << c->path();
        GameObject* line = l->find(l->name() + "Line");
        ASSERT_TRUE(line) << leg;
        EXPECT_EQ(orderOf(line), orderOf(l) + 1) << leg;
        ASSERT_TRUE(line->getComponent<SpriteRenderer>()->sprite()) << leg;
    }
    EXPECT_EQ(orderOf(part("back/backLine")), body + 1);
    EXPECT_EQ(orderOf(part("back/front/frontLine")), orderOf(horse->front) + 1);
    EXPECT_EQ(horse->outlineParts.size(), 6u);
}

// Every palette coat (and pure black) keeps outlines that stand out from it; on light
// coats they are the drawn brown darkened by the coat, exactly as multiplying draws them.
TEST_F(HorseOutlineTest, OutlinesStandOutFromEveryCoat) {
    for (const std::string& hex : HorseCreatorContainer::colors) {
        Color coat;
        ASSERT_TRUE(Color::parseHtml("#" + hex, coat));
        EXPECT_GE(colorContrast(horseOutlineColor(coat), coat), 2.5f) << hex;
    }
    const Color black = Color::black();
    const Color onBlack = horseOutlineColor(black);
    EXPECT_GE(colorContrast(onBlack, black), 4.5f);
    EXPECT_GT(onBlack.r, 0.5f) << "a light line on a black coat";
    const Color onWhite = horseOutlineColor(Color::white());
    EXPECT_EQ(onWhite, (Color{0x5b / 255.f, 0x3a / 255.f, 0x29 / 255.f, 1}));

    // The horse applies it: a black horse's outlines are light, a white one's brown.
    auto info = std::make_shared<HorseInfo>();
    info->furColor = "000000";
    horse->setHorseInfo(info);
    for (GameObject* o : horse->outlineParts) EXPECT_EQ(o->getComponent<SpriteRenderer>()->color(), onBlack) << o->path();
    EXPECT_EQ(horse->back->getComponent<SpriteRenderer>()->color(), black);
    info->furColor = "ffffff";
    horse->setHorseInfo(info);
    EXPECT_EQ(part("back/backLine")->getComponent<SpriteRenderer>()->color(), onWhite);
}

// The mane's and tail's lines lie over the hair in a colour of their own, so they show on
// black hair over a black coat, and follow the chosen style.
TEST_F(HorseOutlineTest, HairOutlinesShowOnBlackHairAndFollowTheStyle) {
    auto info = std::make_shared<HorseInfo>();
    info->furColor = "000000";
    info->maneColor = "000000";
    const Color light = horseOutlineColor(Color::black());
    for (int style : {1, 5, 8}) {
        info->maneID = style;
        info->tailID = style;
        horse->setHorseInfo(info);
        for (auto [hair, line] : {std::pair{horse->maneNeck, horse->maneNeckLine},
                                  std::pair{horse->maneHead, horse->maneHeadLine}, std::pair{horse->tail, horse->tailLine}}) {
            ASSERT_TRUE(hair && line);
            EXPECT_EQ(line->parent(), hair) << line->name();
            EXPECT_EQ(orderOf(line), orderOf(hair) + 1) << line->name() << ": drawn right over its hair";
            auto* r = line->getComponent<SpriteRenderer>();
            ASSERT_TRUE(r->sprite()) << line->name() << " style " << style;
            ASSERT_TRUE(hair->getComponent<SpriteRenderer>()->sprite());
            EXPECT_NE(r->sprite(), hair->getComponent<SpriteRenderer>()->sprite()) << line->name();
            EXPECT_EQ(r->color(), light) << line->name();
        }
    }
    // A different style draws different lines.
    const auto lines8 = horse->maneNeckLine->getComponent<SpriteRenderer>()->sprite();
    info->maneID = 1;
    horse->setHorseInfo(info);
    EXPECT_NE(horse->maneNeckLine->getComponent<SpriteRenderer>()->sprite(), lines8);

    // Pale hair keeps the drawn brown lines.
    info->maneColor = "f3e3b5";
    horse->setHorseInfo(info);
    Color pale;
    ASSERT_TRUE(Color::parseHtml("#f3e3b5", pale));
    EXPECT_EQ(horse->tailLine->getComponent<SpriteRenderer>()->color(), horseOutlineColor(pale));
}
