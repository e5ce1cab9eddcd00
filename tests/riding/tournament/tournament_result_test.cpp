// The prize-giving, built for real: trophies, rewards, level progress and the level-up
// dialog's stat choice, fourth place, the highest level, a horse that owns everything, and
// a result screen opened without a tournament behind it.
#include <gtest/gtest.h>

#include "core/lumo_control.h"
#include "creator/horse_creator_item.h"
#include "guidance/explain_badge.h"
#include "horse/item_unlock_logic.h"
#include "horse/level_bar.h"
#include "riding/tournament/tournament_result.h"
#include "support/game_harness.h"
#include "tournament_fixture.h"

using namespace eng;
using namespace tourneytest;

namespace {

// Final standings with the player at place index p (0 the winner) of five riders.
std::vector<StandingEntry> playerAt(int p) {
    // The other riders score 16, 12, 8 and 4, and 18 - 4 * p puts the player between its
    // neighbours: p = 1 gives 14, between 16 and 12, and p = 4 gives 2, below them all. The list
    // so stays sorted by score, with id -1 for the player. p must be 0 to 4, or the insert
    // position lies outside the list.
    std::vector<StandingEntry> s = {{0, 16}, {1, 12}, {2, 8}, {3, 4}};
    s.insert(s.begin() + p, StandingEntry{-1, 18 - 4 * p});
    return s;
}

// The app starts once for the suite, but each open() resets the world and builds the scene and the
// save again. mgr() therefore looks the manager up on each call; don't keep its result across a
// second open().
class TournamentResultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness::initApp(); }
    TrournamentResultManager* mgr() { return manager<TrournamentResultManager>(); }
};

TEST_F(TournamentResultTest, ABrandNewHorseWinsItsFirstEasyTournament) {
    auto h = open("TournamentResult", {.discipline = 0, .difficulty = 0, .standings = playerAt(0)});
    ASSERT_TRUE(mgr());
    // Taken after open() has started the scene and run two frames, so the rewards are already in
    // this count.
    const size_t ownedBefore = h->unlockedAccessories.size();
    EXPECT_TRUE(shown(mgr()->gold));
    EXPECT_FALSE(shown(mgr()->silver));
    EXPECT_FALSE(shown(mgr()->bronze));
    EXPECT_TRUE(shown(mgr()->podium));
    EXPECT_FALSE(shown(mgr()->consolationMessage));
    // First and second place are expected with leading spaces in the label, fourth and fifth
    // without.
    EXPECT_EQ(text(mgr()->placeLabel), "       1. Platz");

    // Everything but the stat choice is on disk before anything is pressed.
    auto saved = savedHorse();
    ASSERT_TRUE(saved);
    // The indices are discipline, difficulty and trophy slot. The slots run from bronze at 0 to
    // gold at 2, so place index 0 lands in slot 2.
    EXPECT_EQ(saved->trophies[0][0][2]->amount, 1);
    EXPECT_EQ(saved->TrophyCount(TrophyType::Any, -1), 1);
    // The gain is 100 divided by level + 1 - difficulty + place index, here 0 + 1 - 0 + 0 = 1. One
    // win is worth 100 points, which is exactly one level with nothing left over.
    EXPECT_EQ(saved->level, 1);
    EXPECT_EQ(saved->levelProgress, 0);
    // Two rewards, both from the beginner's list (the weakest bonus items 13 to 15), both
    // shown on their stars.
    ASSERT_EQ(mgr()->wonItems.size(), 2u);
    EXPECT_EQ(saved->unlockedAccessories.size(), ownedBefore);  // the live horse already counts them
    for (auto& a : mgr()->wonItems) {
        EXPECT_GE(a->itemID, 13);
        EXPECT_LE(a->itemID, 15);
        // The two rewards must differ. The pointer comparison leaves out the first item being
        // compared with itself.
        EXPECT_FALSE(a->sameItem(*mgr()->wonItems[0]) && a != mgr()->wonItems[0]);
    }
    EXPECT_TRUE(shown(mgr()->winMessage));
    EXPECT_TRUE(shown(mgr()->star));
    EXPECT_TRUE(shown(mgr()->secondStar));
    EXPECT_EQ(mgr()->item->getComponent<HorseCreatorItem>()->itemID, mgr()->wonItems[0]->itemID);
    EXPECT_EQ(mgr()->secondItem->getComponent<HorseCreatorItem>()->itemID, mgr()->wonItems[1]->itemID);

    // A full level: the level-up dialog follows.
    press(object("PlaceContinueBtn"));
    EXPECT_FALSE(shown(mgr()->placeDialog));
    EXPECT_TRUE(shown(mgr()->levelUpDialog));
    EXPECT_EQ(text(mgr()->level), "1");
    // Continue stays hidden until an ability is chosen, so the dialog can't be left with the new
    // star unspent.
    EXPECT_FALSE(shown(mgr()->levelUpContinueBtn));
}

TEST_F(TournamentResultTest, ALevelThreeHorseSecondAtMediumGainsAQuarter) {
    auto h = open("TournamentResult", {.discipline = 1, .difficulty = 1, .standings = playerAt(1)},
                  [](LumoSaveData& s) {
                      // open() stores its own horse before it calls this hook, so front() is the
                      // horse that takes part.
                      auto& horse = *s.horses.front();
                      horse.level = 3;
                      horse.levelProgress = 10;
                  });
    EXPECT_TRUE(shown(mgr()->silver));
    EXPECT_EQ(text(mgr()->placeLabel), "       2. Platz");
    EXPECT_EQ(h->trophies[1][1][1]->amount, 1);
    // The divisor is 3 + 1 - 1 + 1 = 4, so 100 / 4 = 25 points are added to the 10 the horse had.
    EXPECT_EQ(h->levelProgress, 35);
    EXPECT_EQ(h->level, 3);
    EXPECT_FALSE(mgr()->newLevel);
    // No new level: continue leads straight back to the map.
    press(object("PlaceContinueBtn"));
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
    EXPECT_TRUE(runUntilScene("Map"));
}

TEST_F(TournamentResultTest, FourthAndFifthPlaceGetAWarmWordAndNoTrophy) {
    for (int p : {3, 4}) {
        SCOPED_TRACE("place index " + std::to_string(p));
        auto h = open("TournamentResult", {.discipline = 2, .standings = playerAt(p)}, [](LumoSaveData& s) {
            s.horses.front()->level = 2;
        });
        const size_t owned = h->unlockedAccessories.size();
        for (GameObject* o : {mgr()->gold, mgr()->silver, mgr()->bronze, mgr()->winMessage, mgr()->star,
                              mgr()->secondStar})
            EXPECT_FALSE(shown(o));
        EXPECT_TRUE(shown(mgr()->consolationMessage));
        EXPECT_FALSE(shown(mgr()->podium));
        EXPECT_EQ(text(mgr()->placeLabel), std::to_string(p + 1) + ". Platz");
        EXPECT_EQ(h->TrophyCount(TrophyType::Any, -1), 0);
        EXPECT_EQ(h->unlockedAccessories.size(), owned);
        // Still some progress: b = 2 + 1 + p.
        EXPECT_EQ(h->levelProgress, 100 / (3 + p));
        harness::frames(3);
        ASSERT_TRUE(mgr()->placeBadge);
        // The sounds are numbered, so the check compares just the part of the name they share.
        EXPECT_NE(mgr()->placeBadge->currentSoundFile.find("misc_motivation_nr"), std::string::npos);
    }
}

// Below the limit the divisor 15 + 1 - 2 + 0 = 14 would add 7 points and make 47 of the 40. At
// level 15 the progress must stay as it is, while the gold trophy is still shown. With newLevel
// false, continue skips the level-up dialog.
TEST_F(TournamentResultTest, AHorseAtTheHighestLevelGainsNothingAndGoesToTheMap) {
    auto h = open("TournamentResult", {.difficulty = 2, .standings = playerAt(0)}, [](LumoSaveData& s) {
        s.horses.front()->level = 15;
        s.horses.front()->levelProgress = 40;
    });
    EXPECT_EQ(h->level, 15);
    EXPECT_EQ(h->levelProgress, 40);
    EXPECT_TRUE(shown(mgr()->gold));
    EXPECT_FALSE(mgr()->newLevel);
    press(object("PlaceContinueBtn"));
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
    EXPECT_TRUE(runUntilScene("Map"));
}

TEST_F(TournamentResultTest, AHorseThatOwnsEverythingSeesNoEmptyRewards) {
    auto ownAll = [](HorseInfo& h) {
        h.level = 4;  // not its first tournament
        for (const auto& tab : ItemUnlockLogic::horseBoxTabs)
            for (int id = 1; id <= tab.count; ++id)
                if (!ItemUnlockLogic::IsUnlocked(h, tab.itemType, id))
                    h.unlockedAccessories.push_back(std::make_shared<HorseAccessory>(tab.itemType, id));
    };
    // The hook fills the list before the scene loads, so the prize-giving finds nothing left to
    // give and shows its own message instead of the stars.
    auto h = open("TournamentResult", {.standings = playerAt(2)}, [&](LumoSaveData& s) { ownAll(*s.horses.front()); });
    EXPECT_TRUE(shown(mgr()->bronze));
    EXPECT_TRUE(mgr()->wonItems.empty());
    EXPECT_FALSE(shown(mgr()->star));
    EXPECT_FALSE(shown(mgr()->secondStar));
    EXPECT_FALSE(shown(mgr()->winMessage));
    EXPECT_TRUE(shown(mgr()->noRewardsMessage));
    // Third place goes to slot 0, and the trophy is counted even when there is no item to win.
    EXPECT_EQ(h->trophies[0][0][0]->amount, 1);
}

// The divisor is 6 + 1 - 2 + 0 = 5, so 20 points take the horse from 90 to 110, which is level 7
// with 10 left over. The three abilities start at 5, 1 and 0 to cover a full bar, a bar with some
// stars and an empty one.
TEST_F(TournamentResultTest, TheStarGoesToTheChosenAbilityOnly) {
    open("TournamentResult", {.difficulty = 2, .standings = playerAt(0)}, [](LumoSaveData& s) {
        auto& h = *s.horses.front();
        h.level = 6;
        h.levelProgress = 90;
        h.staminaLevel = 5;
        h.jumpingLevel = 1;
        h.speedLevel = 0;
    });
    ASSERT_TRUE(mgr()->newLevel);
    press(object("PlaceContinueBtn"));
    ASSERT_TRUE(shown(mgr()->levelUpDialog));
    // A full bar cannot be chosen.
    press(mgr()->staminaLevelBar->gameObject());
    EXPECT_FALSE(shown(mgr()->levelUpContinueBtn));
    EXPECT_EQ(mgr()->staminaLevelBar->level, 5);
    // Jumping first, then speed: only speed keeps the new star.
    press(mgr()->jumpingLevelBar->gameObject());
    EXPECT_TRUE(shown(mgr()->levelUpContinueBtn));
    EXPECT_EQ(mgr()->jumpingLevelBar->level, 2);
    press(mgr()->speedLevelBar->gameObject());
    EXPECT_EQ(mgr()->jumpingLevelBar->level, 1);
    EXPECT_EQ(mgr()->speedLevelBar->level, 1);
    // The choice can still change until this press, so the save file is read after it.
    press(mgr()->levelUpContinueBtn);
    auto saved = savedHorse();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->staminaLevel, 5);
    EXPECT_EQ(saved->jumpingLevel, 1);
    EXPECT_EQ(saved->speedLevel, 1);
    EXPECT_EQ(saved->level, 7);
    EXPECT_TRUE(runUntilScene("Map"));
}

TEST_F(TournamentResultTest, WithoutStandingsThereIsNoTrophyAndTheMapOpens) {
    // The capture has to exist before open(), because the message is written while the scene
    // starts.
    LogCapture log;
    auto h = open("TournamentResult", {.standings = {}});
    EXPECT_TRUE(log.contains("no standings"));
    EXPECT_EQ(h->TrophyCount(TrophyType::Any, -1), 0);
    EXPECT_EQ(h->level, 0);
    EXPECT_EQ(h->levelProgress, 0);
    // Nothing is pressed here: the result screen has to leave for the map by itself.
    EXPECT_TRUE(runUntilScene("Map"));
    EXPECT_EQ(savedHorse()->TrophyCount(TrophyType::Any, -1), 0);
}

}  // namespace
