// The trophy hall, built for real: faded and won trophies, counter badges, switching the
// discipline with a tab, and its guided first visit.
#include <gtest/gtest.h>

#include "../riding/tournament/tournament_fixture.h"
#include "core/lumo_control.h"
#include "engine/renderers.h"
#include "support/game_harness.h"
#include "trophies/trophy_room_manager.h"
#include "guidance/tutorial.h"
#include "ui/tab.h"

using namespace eng;
using namespace tourneytest;

namespace {

struct Shown {
    std::string label;
    bool badge;
    float alpha;
};

class TrophyRoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness::initApp(); }
    TrophyRoomManager* mgr() { return manager<TrophyRoomManager>(); }
    // What the shelf shows for a difficulty and medal slot (0 bronze, 2 gold).
    Shown at(int difficulty, int medal) {
        const std::array<GameObject*, 3>* rows[] = {&mgr()->trophiesEasy, &mgr()->trophiesMedium, &mgr()->trophiesHard};
        GameObject* label = (*rows[difficulty])[medal];
        GameObject* badge = label->parent();
        auto* cup = badge->parent()->getComponent<SpriteRenderer>();
        return {text(label), shown(badge), cup->color().a};
    }
    void tapTab(int i) {
        const char* keys[] = {"race", "cross", "jumping"};
        press(object(std::string("Tab_") + keys[i]));
        harness::frames(1);
    }
};

TEST_F(TrophyRoomTest, AHorseWithoutTrophiesSeesNineFadedCups) {
    open("TrophyRoom", {});
    ASSERT_TRUE(mgr());
    for (int d = 0; d < 3; ++d)
        for (int m = 0; m < 3; ++m) {
            Shown s = at(d, m);
            EXPECT_EQ(s.label, "0x");
            EXPECT_FALSE(s.badge);
            EXPECT_FLOAT_EQ(s.alpha, TrophyRoomManager::kFadedAlpha);
        }
    EXPECT_EQ(text(mgr()->tournamentName), "Wettreiten");
}

TEST_F(TrophyRoomTest, WonCupsAreBrightAndASecondOneBringsTheBadge) {
    open("TrophyRoom", {.horse = [](HorseInfo& h) {
        h.trophies[0][0][2]->amount = 1;  // one gold, easy race
        h.trophies[0][2][1]->amount = 2;  // two silver, hard race
        h.trophies[2][2][0]->amount = 3;  // three bronze, hard show jumping
    }});
    Shown gold = at(0, 2);
    EXPECT_EQ(gold.label, "1x");
    EXPECT_FALSE(gold.badge);
    EXPECT_FLOAT_EQ(gold.alpha, 1.f);
    Shown silver = at(2, 1);
    EXPECT_EQ(silver.label, "2x");
    EXPECT_TRUE(silver.badge);
    EXPECT_FLOAT_EQ(silver.alpha, 1.f);
    EXPECT_FALSE(at(2, 0).badge);

    // The show-jumping tab replaces all nine cups and the title.
    tapTab(2);
    EXPECT_EQ(mgr()->getComponent<TabManager>()->selectedTabIndex, 2);
    EXPECT_EQ(text(mgr()->tournamentName), "Springreiten");
    Shown bronze = at(2, 0);
    EXPECT_EQ(bronze.label, "3x");
    EXPECT_TRUE(bronze.badge);
    EXPECT_FLOAT_EQ(at(0, 2).alpha, TrophyRoomManager::kFadedAlpha);
    EXPECT_FALSE(at(2, 1).badge);
    EXPECT_EQ(at(0, 2).label, "0x");
}

TEST_F(TrophyRoomTest, TheGuidedFirstVisitRunsOnce) {
    open("TrophyRoom", {.tutorialState = 5});
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 6);
    EXPECT_EQ(savedGame()->tutorialState, 6);
    ASSERT_TRUE(mgr()->tutorial);
    EXPECT_TRUE(mgr()->tutorial->running);

    open("TrophyRoom", {.tutorialState = 6});
    EXPECT_EQ(savedGame()->tutorialState, 6);
    EXPECT_FALSE(mgr()->tutorial->running);
}

}  // namespace
