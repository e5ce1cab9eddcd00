// The task badges: their sixteen conditions over small saves, the order in which they are
// announced, and how the chapters they earn are opened, also from saves that disagree.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audiobook/audiobook_badges.h"
#include "core/save_data.h"

using namespace audiobookbadges;

namespace {

// Each call adds one more horse, so a case that writes horse(s) twice has two horses. The id comes
// from the count before the push, giving 1, 2, 3 in order. The trophy table has to be filled here
// because medals() indexes straight into it.
std::shared_ptr<HorseInfo> horse(LumoSaveData& s) {
    auto h = std::make_shared<HorseInfo>();
    h->trophies = NewTrophyTable();
    h->horseID = static_cast<int>(s.horses.size()) + 1;
    s.horses.push_back(h);
    return h;
}

// Slot order of a new trophy table: bronze, silver, gold.
void medals(HorseInfo& h, int discipline, TrophyType type, int amount, int difficulty = 0) {
    // Any type that is neither bronze nor silver lands in slot 2, so the slot order must stay in
    // step with NewTrophyTable().
    const int slot = type == TrophyType::Bronze ? 0 : type == TrophyType::Silver ? 1 : 2;
    // Amounts add up, so several calls on one horse build a mixed collection across disciplines
    // and difficulties.
    h.trophies[discipline][difficulty][slot]->amount += amount;
}

using Setup = std::function<void(LumoSaveData&)>;

// A badge of -1 marks a row about the whole save: nextFulfilledBadge() must find nothing, and
// holds is not read.
struct Case {
    const char* what;
    int badge;
    Setup setup;
    bool holds;
};

}  // namespace

// Most thresholds are tested from both sides, such as 9 and 10 visits or 29 and 30 apples. Rows
// with several horses settle whether a condition counts per horse or over the whole stable.
TEST(AudiobookBadges, EachConditionOverSmallSaves) {
    const std::vector<Case> cases = {
        {"new save: no badge", -1, [](LumoSaveData&) {}, false},
        {"a bronze cup", 0, [](LumoSaveData& s) { medals(*horse(s), 2, TrophyType::Bronze, 1); }, true},
        {"silver is not bronze", 0, [](LumoSaveData& s) { medals(*horse(s), 2, TrophyType::Silver, 1); }, false},
        {"nine farrier visits", 1, [](LumoSaveData& s) { s.audiobookBadgeProgress->smithVisits = 9; }, false},
        {"ten farrier visits", 1, [](LumoSaveData& s) { s.audiobookBadgeProgress->smithVisits = 10; }, true},
        {"a silver cup on the second horse", 2,
         [](LumoSaveData& s) {
             // The first horse has no cup at all, so a check that stops at the first horse would
             // fail here.
             horse(s);
             medals(*horse(s), 1, TrophyType::Silver, 1, 2);
         },
         true},
        {"29 apples", 3, [](LumoSaveData& s) { s.audiobookBadgeProgress->collectedApples = 29; }, false},
        {"30 apples", 3, [](LumoSaveData& s) { s.audiobookBadgeProgress->collectedApples = 30; }, true},
        {"a gold cup", 4, [](LumoSaveData& s) { medals(*horse(s), 0, TrophyType::Gold, 1, 1); }, true},
        {"19 stages", 5, [](LumoSaveData& s) { horse(s)->finishedRaces = 19; }, false},
        {"20 stages on one horse", 5, [](LumoSaveData& s) { horse(s)->finishedRaces = 20; }, true},
        {"10 + 10 stages on two horses", 5,
         [](LumoSaveData& s) {
             // The stable has 20 stages together, but no single horse reaches 20, so the sum must
             // not count.
             horse(s)->finishedRaces = 10;
             horse(s)->finishedRaces = 10;
         },
         false},
        {"a clean jumping stage", 6, [](LumoSaveData& s) { s.audiobookBadgeProgress->jumpingWithoutCrash = true; }, true},
        {"a long cross-country ride", 7, [](LumoSaveData& s) { s.audiobookBadgeProgress->finishedLongTournament = true; },
         true},
        {"three horses raced", 8,
         [](LumoSaveData& s) {
             for (int i = 0; i < 3; ++i) horse(s)->finishedCub[0] = true;
         },
         true},
        {"two horses raced, a third jumped", 8,
         [](LumoSaveData& s) {
             // Three horses have finished something, but only two have index 0 set, and that is
             // the index this badge counts.
             horse(s)->finishedCub[0] = true;
             horse(s)->finishedCub[0] = true;
             horse(s)->finishedCub[2] = true;
         },
         false},
        {"one horse raced many times", 8,
         [](LumoSaveData& s) {
             // There are three horses and 30 stages, yet only one horse has the flag. Neither the
             // number of horses nor the number of stages may stand in for it.
             auto h = horse(s);
             h->finishedCub[0] = true;
             h->finishedRaces = 30;
             horse(s);
             horse(s);
         },
         false},
        {"50 carrots", 9, [](LumoSaveData& s) { s.audiobookBadgeProgress->collectedCarrots = 50; }, true},
        {"three horses", 10,
         [](LumoSaveData& s) {
             for (int i = 0; i < 3; ++i) horse(s);
         },
         false},
        {"four horses", 10,
         [](LumoSaveData& s) {
             for (int i = 0; i < 4; ++i) horse(s);
         },
         true},
        {"2 gold race + 1 gold jumping on one horse", 11,
         [](LumoSaveData& s) {
             // 2 + 1 = 3 gold cups: disciplines are added together as long as the horse is the
             // same.
             auto h = horse(s);
             medals(*h, 0, TrophyType::Gold, 2);
             medals(*h, 2, TrophyType::Gold, 1);
         },
         true},
        {"3 gold spread over horses", 11,
         [](LumoSaveData& s) {
             // Also 2 + 1 = 3, but the best single horse has only 2.
             medals(*horse(s), 0, TrophyType::Gold, 2);
             medals(*horse(s), 0, TrophyType::Gold, 1);
         },
         false},
        {"three cups of any kind in every discipline", 12,
         [](LumoSaveData& s) {
             // Discipline 1 reaches three only as 2 silver + 1 gold, with the gold at another
             // difficulty. Both kinds and difficulties must therefore be summed within a
             // discipline.
             auto h = horse(s);
             medals(*h, 0, TrophyType::Bronze, 3);
             medals(*h, 1, TrophyType::Silver, 2);
             medals(*h, 1, TrophyType::Gold, 1, 2);
             medals(*h, 2, TrophyType::Gold, 3);
         },
         true},
        {"one discipline short of three", 12,
         [](LumoSaveData& s) {
             // Twelve cups in total do not help, because discipline 2 holds only two.
             auto h = horse(s);
             medals(*h, 0, TrophyType::Bronze, 5);
             medals(*h, 1, TrophyType::Bronze, 5);
             medals(*h, 2, TrophyType::Bronze, 2);
         },
         false},
        {"all disciplines ridden by one horse", 13,
         [](LumoSaveData& s) {
             auto h = horse(s);
             h->finishedCub = {true, true, true};
         },
         true},
        {"all disciplines ridden by different horses", 13,
         [](LumoSaveData& s) {
             // Together the two horses cover all three disciplines, but neither does so alone.
             horse(s)->finishedCub = {true, true, false};
             horse(s)->finishedCub = {false, false, true};
         },
         false},
        {"ten gold cups over all horses", 14,
         [](LumoSaveData& s) {
             // 4 + 3 + 3 = 10. Unlike badge 11, this one adds up all horses, here also over
             // different disciplines and difficulties.
             medals(*horse(s), 0, TrophyType::Gold, 4);
             medals(*horse(s), 1, TrophyType::Gold, 3, 1);
             medals(*horse(s), 2, TrophyType::Gold, 3, 2);
         },
         true},
        {"nine gold cups", 14, [](LumoSaveData& s) { medals(*horse(s), 0, TrophyType::Gold, 9); }, false},
        {"every joker picked up", 15, [](LumoSaveData& s) { s.audiobookBadgeProgress->pickedUpAllPickups = true; }, true},
    };
    for (const Case& c : cases) {
        // A fresh save per row keeps horses and progress of one case out of the next.
        LumoSaveData s;
        c.setup(s);
        if (c.badge >= 0)
            EXPECT_EQ(conditionHolds(s, c.badge), c.holds) << c.what;
        else
            EXPECT_EQ(nextFulfilledBadge(s), -1) << c.what;
    }
}

TEST(AudiobookBadges, IdsOutsideTheTableNeverQualify) {
    LumoSaveData s;
    s.audiobookBadgeProgress->pickedUpAllPickups = true;
    // 99 visits fulfil badge 1, so slot 1 would be the answer below if its id were not replaced.
    s.audiobookBadgeProgress->smithVisits = 99;
    for (int id : {-1, 16, 100}) EXPECT_FALSE(conditionHolds(s, id)) << id;
    // A stored badge with a foreign id is skipped; the next real one is found.
    s.audiobookBadgeInfos[1]->id = 42;
    // The result is a slot in the stored array. Only slot 15 was left in place here, so slot and
    // id are the same number.
    EXPECT_EQ(nextFulfilledBadge(s), 15);
}

TEST(AudiobookBadges, NextBadgeGoesInArrayOrderAndSkipsDoneOnes) {
    LumoSaveData s;
    medals(*horse(s), 0, TrophyType::Bronze, 1);          // badge 0
    s.audiobookBadgeProgress->collectedApples = 30;       // badge 3
    s.audiobookBadgeProgress->pickedUpAllPickups = true;  // badge 15
    EXPECT_EQ(nextFulfilledBadge(s), 0);
    // The search does not mark what it finds. The caller sets done, and until then the same badge
    // would be returned again.
    s.audiobookBadgeInfos[0]->done = true;
    EXPECT_EQ(nextFulfilledBadge(s), 3);
    s.audiobookBadgeInfos[3]->done = true;
    EXPECT_EQ(nextFulfilledBadge(s), 15);
    s.audiobookBadgeInfos[15]->done = true;
    // All three conditions still hold, but finished badges no longer count, so the answer is -1.
    EXPECT_EQ(nextFulfilledBadge(s), -1);
    // Order is the stored order, not the id: a save that keeps badge 15 first tests it first.
    LumoSaveData t;
    medals(*horse(t), 0, TrophyType::Bronze, 1);
    t.audiobookBadgeProgress->pickedUpAllPickups = true;
    std::swap(t.audiobookBadgeInfos[0], t.audiobookBadgeInfos[15]);
    // Slot 0 now holds id 15 and is reached first, although badge 0 is fulfilled too. The id has
    // to be read through the returned slot.
    EXPECT_EQ(t.audiobookBadgeInfos[nextFulfilledBadge(t)]->id, 15);
}

TEST(AudiobookBadges, UnlockOpensTheFirstLockedChapterAndNeverClosesOne) {
    struct Case {
        const char* what;
        std::vector<bool> before;
        // Zero-based index of the chapter that should open, or -1 when none is left to open.
        int opened;
    };
    const std::vector<Case> cases = {
        {"new save", {true, false, false, false, false, false, false, false, false, false, false, false, false, false}, 1},
        {"a gap is filled first", {true, true, false, true, true, false, false, false, false, false, false, false, false, false}, 2},
        {"the first chapter locked", {false, true, true, false, false, false, false, false, false, false, false, false, false, false}, 0},
        {"everything open", std::vector<bool>(14, true), -1},
    };
    for (const Case& c : cases) {
        LumoSaveData s;
        // All fourteen flags are overwritten, so the row does not depend on what a new save has
        // open.
        for (size_t i = 0; i < 14; ++i) s.audiobookChapters[i]->unlocked = c.before[i];
        EXPECT_EQ(unlockNextChapter(s), c.opened) << c.what;
        for (size_t i = 0; i < 14; ++i) {
            // Exactly one flag may change. In the gap row chapters 3 and 4 stay open and only
            // chapter 2 turns; with -1 no index matches, so every flag must be as before.
            const bool expected = c.before[i] || static_cast<int>(i) == c.opened;
            EXPECT_EQ(s.audiobookChapters[i]->unlocked, expected) << c.what << " chapter " << i;
        }
    }
    // A damaged entry is passed over, not touched.
    LumoSaveData s;
    // A new save has only chapter 0 open, so chapter 1 would be next. With a null entry there, the
    // search must go on to 2.
    s.audiobookChapters[1] = nullptr;
    EXPECT_EQ(unlockNextChapter(s), 2);
}

// The pictures, hint lines and chime the badges ask for are all among the generated content.
TEST(AudiobookBadges, EveryPictureAndSoundTheBadgesUseIsGenerated) {
    namespace fs = std::filesystem;
    const std::string content = LUMO_CONTENT_DIR;
    auto has = [&](const std::string& path) { return fs::exists(content + "/" + path); };
    // Each badge has a locked and an earned picture. The path functions leave out the ending, so
    // it is added here.
    for (int id = 0; id < kAudiobookBadgeCount; ++id)
        for (bool locked : {false, true}) EXPECT_TRUE(has(badgeIconPath(id, locked) + "-half.png")) << id << locked;
    for (int c = 0; c < kAudiobookChapterCount; ++c) EXPECT_TRUE(has(chapterPicturePath(c) + "-half.png")) << c;
    // The fixed count keeps the loop below from passing on an empty or shortened list.
    ASSERT_EQ(hintLines().size(), 10u);
    for (const auto& clip : hintLines()) EXPECT_TRUE(has("Audio/Speech/" + clip + ".wav")) << clip;
    EXPECT_TRUE(has("Audio/SFX/badge_earned.wav"));
}
