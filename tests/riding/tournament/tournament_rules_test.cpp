// The tournament's rules on their own: locks, what a length needs, fresh standings, the
// final place, trophies and level progress.
#include <gtest/gtest.h>

#include "core/save_data.h"
#include "riding/tournament/tournament_rules.h"

using namespace tournament;

namespace {

HorseInfo horseWithTable() {
    HorseInfo h;
    h.trophies = NewTrophyTable();
    return h;
}

TEST(TournamentRules, LocksOpenPerDisciplineWithAGoldAtTheDifficultyBefore) {
    HorseInfo h = horseWithTable();
    for (int d = 0; d < 3; ++d) {
        EXPECT_TRUE(difficultyUnlocked(h, d, 0, false));
        EXPECT_FALSE(difficultyUnlocked(h, d, 1, false));
        EXPECT_FALSE(difficultyUnlocked(h, d, 2, false));
    }
    // Silver and bronze open nothing.
    h.trophies[2][0][0]->amount = 3;
    h.trophies[2][0][1]->amount = 2;
    EXPECT_FALSE(difficultyUnlocked(h, 2, 1, false));
    // The first gold at easy in show jumping opens medium there, and only there.
    h.trophies[2][0][2]->amount = 1;
    EXPECT_TRUE(difficultyUnlocked(h, 2, 1, false));
    EXPECT_FALSE(difficultyUnlocked(h, 2, 2, false));
    EXPECT_FALSE(difficultyUnlocked(h, 0, 1, false));
    EXPECT_FALSE(difficultyUnlocked(h, 1, 1, false));
    h.trophies[2][1][2]->amount = 1;
    EXPECT_TRUE(difficultyUnlocked(h, 2, 2, false));
    // The all-items mode opens everything, even for a horse without a trophy table.
    HorseInfo bare;
    for (int d = 0; d < 3; ++d)
        for (int l = 0; l < 3; ++l) EXPECT_TRUE(difficultyUnlocked(bare, d, l, true));
    EXPECT_FALSE(difficultyUnlocked(bare, 0, 1, false));
}

TEST(TournamentRules, PowerNeedLooksAtHungerFirst) {
    struct Case {
        int length, hunger, shoes;
        PowerNeed need;
    } cases[] = {
        {2, 89, 100, PowerNeed::Food},      {2, 90, 90, PowerNeed::None},      {2, 100, 89, PowerNeed::Horseshoe},
        {0, 10, 10, PowerNeed::Food},       {0, 30, 30, PowerNeed::None},      {0, 30, 29, PowerNeed::Horseshoe},
        {1, 59, 100, PowerNeed::Food},      {1, 60, 59, PowerNeed::Horseshoe}, {1, 0, 0, PowerNeed::Food},
    };
    for (const Case& c : cases) {
        HorseInfo h;
        h.hunger = c.hunger;
        h.horseshoeStatus = c.shoes;
        EXPECT_EQ(powerNeed(h, neededToPlay(c.length)), c.need)
            << "length " << c.length << ", hunger " << c.hunger << ", shoes " << c.shoes;
    }
    EXPECT_EQ(neededToPlay(0), 30);
    EXPECT_EQ(neededToPlay(1), 60);
    EXPECT_EQ(neededToPlay(2), 90);
}

TEST(TournamentRules, StandingsStartFreshAndThePlayersPlaceIsItsIndex) {
    auto s = freshStandings();
    ASSERT_EQ(s.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s[i].id, i - 1);
        EXPECT_EQ(s[i].score, 0);
    }
    EXPECT_EQ(playerPlaceIndex(s), 0);
    EXPECT_EQ(playerPlaceIndex({{2, 18}, {0, 12}, {1, 8}, {-1, 6}, {3, 2}}), 3);
    EXPECT_EQ(playerPlaceIndex({{2, 18}, {0, 12}}), -1);
    EXPECT_EQ(playerPlaceIndex({}), -1);
}

TEST(TournamentRules, TrophiesGoToTheirSlotAndOnlyForTheFirstThreePlaces) {
    HorseInfo h = horseWithTable();
    EXPECT_TRUE(awardTrophy(h, 1, 2, 0));
    EXPECT_TRUE(awardTrophy(h, 1, 2, 0));
    EXPECT_TRUE(awardTrophy(h, 1, 2, 1));
    EXPECT_TRUE(awardTrophy(h, 0, 0, 2));
    EXPECT_FALSE(awardTrophy(h, 0, 0, 3));
    EXPECT_FALSE(awardTrophy(h, 0, 0, 4));
    EXPECT_EQ(h.trophies[1][2][2]->amount, 2);
    EXPECT_EQ(h.trophies[1][2][1]->amount, 1);
    EXPECT_EQ(h.trophies[0][0][0]->amount, 1);
    EXPECT_EQ(h.TrophyCount(TrophyType::Any, -1), 4);
    EXPECT_EQ(h.TrophyCount(TrophyType::Gold, 1), 2);

    // A record without a table (a damaged or very old save) gets one instead of a crash.
    HorseInfo bare;
    EXPECT_TRUE(awardTrophy(bare, 2, 1, 0));
    EXPECT_EQ(trophyAmount(bare, 2, 1, kGoldSlot), 1);
    EXPECT_EQ(bare.TrophyCount(TrophyType::Any, -1), 1);
}

TEST(TournamentRules, LevelProgressByLevelDifficultyAndPlace) {
    struct Case {
        int level, progress, difficulty, place;
        int wantLevel, wantProgress;
        bool newLevel;
    } cases[] = {
        {0, 0, 0, 0, 1, 0, true},      // a brand-new horse wins easy: b = 1, a full level
        {3, 10, 1, 1, 3, 35, false},   // level 3, second at medium: b = 4, +25
        {0, 0, 2, 0, 1, 0, true},      // b would be -1: at least 1
        {1, 50, 2, 0, 2, 50, true},    // b = 1 again: +100
        {5, 0, 0, 4, 5, 10, false},    // b = 10
        {9, 95, 0, 4, 10, 2, true},    // b = 14: +7 passes 100, the rest is kept
        {14, 94, 0, 0, 15, 0, true},   // b = 15: +6 reaches the highest level
        {14, 90, 0, 0, 14, 96, false}, // +6 is not yet enough
        {15, 40, 2, 0, 15, 40, false}, // the highest level gains nothing
    };
    for (const Case& c : cases) {
        HorseInfo h;
        h.level = c.level;
        h.levelProgress = c.progress;
        const bool up = addLevelProgress(h, c.difficulty, c.place);
        EXPECT_EQ(h.level, c.wantLevel) << "level " << c.level << " place " << c.place;
        EXPECT_EQ(h.levelProgress, c.wantProgress) << "level " << c.level << " place " << c.place;
        EXPECT_EQ(up, c.newLevel) << "level " << c.level << " place " << c.place;
    }
    EXPECT_EQ(levelProgressDivisor(3, 1, 1), 4);
    EXPECT_EQ(levelProgressDivisor(0, 2, 0), 1);
}

}  // namespace
