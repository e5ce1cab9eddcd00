// The save records: a new save, a new horse, trophy counting and the id rule.
#include <gtest/gtest.h>

#include <chrono>

#include "core/save_data.h"
#include "platform/save_file.h"
#include "tests/platform/save_test_util.h"

// Badge summaries are compared with the parsed fixture, whereas chapter names are literals here,
// so a changed badge text has to match new-save.dat too.
TEST(SaveData, ANewSaveCarriesTheReferenceBadgesAndOurChapters) {
    LumoSaveData d;
    std::string error;
    auto reference = ParseSaveData(savetest::readBytes(savetest::fixturePath("new-save.dat")), error);
    ASSERT_TRUE(reference) << error;
    // ASSERT rather than EXPECT, because the loop below indexes all 16 entries and a shorter list
    // would be read past its end.
    ASSERT_EQ(d.audiobookBadgeInfos.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(d.audiobookBadgeInfos[i]->id, i);
        EXPECT_EQ(d.audiobookBadgeInfos[i]->summary, reference->audiobookBadgeInfos[i]->summary) << "badge " << i;
        EXPECT_FALSE(d.audiobookBadgeInfos[i]->done);
    }
    ASSERT_EQ(d.audiobookChapters.size(), 14u);
    EXPECT_EQ(d.audiobookChapters[0]->name, "Ein neues Pony\nim Stall");
    EXPECT_EQ(d.audiobookChapters[13]->name, "Freundinnen\nfür immer");
    for (int i = 0; i < 14; ++i) EXPECT_EQ(d.audiobookChapters[i]->unlocked, i == 0) << "chapter " << i;
    EXPECT_TRUE(d.horses.empty());
    EXPECT_TRUE(d.speechActive);
    EXPECT_EQ(d.tutorialState, 0);
    EXPECT_EQ(d.lastSave, 0);
}

TEST(SaveData, TrophyCountFiltersByMedalAndDiscipline) {
    HorseInfo h;
    // A horse without a trophy table has to count as zero, not fail on the missing slots.
    EXPECT_EQ(h.TrophyCount(TrophyType::Any, -1), 0) << "no table yet";
    h.trophies = NewTrophyTable();
    EXPECT_EQ(h.TrophyCount(TrophyType::Any, -1), 0);
    for (const auto& byDifficulty : h.trophies)
        for (const auto& slots : byDifficulty) {
            // The slot order bronze, silver, gold is what lets the lines below pick a medal by
            // index.
            ASSERT_EQ(slots.size(), 3u);
            EXPECT_EQ(slots[0]->type, TrophyType::Bronze);
            EXPECT_EQ(slots[1]->type, TrophyType::Silver);
            EXPECT_EQ(slots[2]->type, TrophyType::Gold);
        }
    // Indices run discipline, difficulty, medal slot.
    h.trophies[0][1][2]->amount = 1;  // gold in race, medium
    h.trophies[2][0][1]->amount = 2;  // two silver in show jumping, easy
    struct Case {
        TrophyType type;
        int tournament;
        int expected;
    };
    // Amounts are summed, not slots, and -1 takes in every discipline: Any with -1 gives 1 + 2 =
    // 3, while Any in discipline 2 gives only the two silver.
    for (const Case c : {Case{TrophyType::Gold, 0, 1}, Case{TrophyType::Gold, 1, 0}, Case{TrophyType::Bronze, -1, 0},
                         Case{TrophyType::Any, -1, 3}, Case{TrophyType::Any, 2, 2}, Case{TrophyType::Silver, -1, 2},
                         Case{TrophyType::Gold, -1, 1}})
        EXPECT_EQ(h.TrophyCount(c.type, c.tournament), c.expected)
            << static_cast<int>(c.type) << " in " << c.tournament;
}

TEST(SaveData, NewHorsesGetFreshIdsAndBecomeActive) {
    LumoSaveData d;
    const int64_t before = FileTimeNow();
    for (int i = 0; i < 3; ++i) StoreNewHorse(d, std::make_shared<HorseInfo>());
    ASSERT_EQ(d.horses.size(), 3u);
    // Ids start at 0 and lastHorseID holds the next one to hand out, so three horses get 0, 1 and
    // 2 and leave it at 3.
    EXPECT_EQ(d.horses[2]->horseID, 2);
    EXPECT_EQ(d.activeHorse, 2);
    EXPECT_EQ(d.lastHorseID, 3);
    EXPECT_EQ(d.ActiveHorseInfo(), d.horses[2]);
    EXPECT_GE(d.horses[0]->creationDate, before);
    EXPECT_EQ(d.horses[0]->trophies.size(), 3u);

    // Deleting the newest horse does not free its id.
    d.horses.pop_back();
    // The id comes from the counter, not the list: two horses remain, yet the new one gets 3
    // instead of reusing 2.
    StoreNewHorse(d, std::make_shared<HorseInfo>());
    EXPECT_EQ(d.horses.back()->horseID, 3);
}

TEST(SaveData, FileTimeCountsTenthsOfMicrosecondsSince1601) {
    const auto unixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t ft = FileTimeNow();
    // Dividing by 10000000 turns 100 ns ticks into seconds, and 11644473600 is the seconds from
    // 1601 to 1970. The tolerance of 2 covers the two separate clock reads and their rounding to
    // whole seconds.
    EXPECT_NEAR(static_cast<double>(ft / 10000000 - 11644473600LL), static_cast<double>(unixSeconds), 2.0);
}

TEST(SaveData, ItemTypeNamesAreTheEnumeratorNames) {
    EXPECT_EQ(ItemTypeName(HorseCreatorItemType::HeadCollar), "HeadCollar");
    EXPECT_EQ(ItemTypeFromName("SaddlePad"), HorseCreatorItemType::SaddlePad);
    // The lookup is case-sensitive, and an unknown name yields no value instead of a default type.
    EXPECT_FALSE(ItemTypeFromName("saddlepad").has_value());
    // A number without a named enumerator gives an empty name.
    EXPECT_EQ(ItemTypeName(static_cast<HorseCreatorItemType>(9)), "");
}
