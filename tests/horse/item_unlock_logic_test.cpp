// Which accessories a horse gets: the standard set, the starter horse's bonus set and the
// tournament rewards.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "horse/horse_accessory_attribute_table.h"
#include "horse/item_unlock_logic.h"

using Type = HorseCreatorItemType;

namespace {

class ItemUnlockLogicTest : public ::testing::Test {
protected:
    // The attribute table is filled before each test because the reward rules are tested against
    // it. The fixed seed makes the random picks repeat from run to run.
    void SetUp() override {
        HorseAccessoryAttributeTable::Fill();
        eng::Random::get().seed(1234);
    }
    // Writes straight into the unlocked list, past the unlock rules, so a test can set up exactly
    // what the horse owns.
    static void own(HorseInfo& h, Type t, int id) { h.unlockedAccessories.push_back(std::make_shared<HorseAccessory>(t, id)); }
    static bool contains(const std::vector<std::string>& v, const std::string& k) {
        return std::find(v.begin(), v.end(), k) != v.end();
    }
};

TEST_F(ItemUnlockLogicTest, StandardSetHasItsShapeAndNoDuplicates) {
    // The set is partly random, so twenty rounds check ranges and shape rather than particular
    // items.
    for (int round = 0; round < 20; ++round) {
        HorseInfo h;
        ItemUnlockLogic::GiveHorseStandardAccessories(h);
        const auto& u = h.unlockedAccessories;
        // 70 in all: eight manes and eight tails, ten items plus one for each of four categories,
        // and five pairs of decorations.
        ASSERT_EQ(u.size(), 16u + 44u + 10u);
        // Manes and tails alternate: id 1 sits at 0 and 1, id 8 at 14 and 15.
        for (int id = 1; id <= 8; ++id) {
            EXPECT_TRUE(u[2 * (id - 1)]->itemType == Type::Mane && u[2 * (id - 1)]->itemID == id);
            EXPECT_TRUE(u[2 * id - 1]->itemType == Type::Tail && u[2 * id - 1]->itemID == id);
        }
        // Listed in the order the set is built in, because i walks on through the list from one
        // category to the next.
        const std::pair<Type, int> cats[] = {{Type::SaddlePad, 50}, {Type::Saddle, 33}, {Type::HeadCollar, 53}, {Type::Bandage, 46}};
        size_t i = 16;
        for (auto [type, count] : cats) {
            for (int k = 0; k < 10; ++k, ++i) {
                EXPECT_EQ(u[i]->itemType, type);
                EXPECT_GE(u[i]->itemID, 16);
                EXPECT_LE(u[i]->itemID, count);
            }
            // After ten items from 16 upwards comes a single one from 13 to 15, which makes eleven
            // per category and brings i to 60 after the fourth.
            EXPECT_EQ(u[i]->itemType, type);
            EXPECT_GE(u[i]->itemID, 13);
            EXPECT_LE(u[i]->itemID, 15);
            ++i;
        }
        // Decorations come in pairs, so i moves by two. Mane decoration 5, for example, must be
        // followed by tail decoration 32.
        for (int k = 0; k < 5; ++k, i += 2) {
            EXPECT_EQ(u[i]->itemType, Type::Decoration);
            EXPECT_GE(u[i]->itemID, 1);
            EXPECT_LE(u[i]->itemID, 27);
            EXPECT_EQ(u[i + 1]->itemType, Type::Decoration);
            EXPECT_EQ(u[i + 1]->itemID, u[i]->itemID + 27) << "the tail decoration matching the mane one";
        }
        std::set<std::pair<Type, int>> seen;
        // insert() reports false in second when the pair of type and id is already there.
        for (const auto& a : u) EXPECT_TRUE(seen.insert({a->itemType, a->itemID}).second) << "listed twice";
    }
}

TEST_F(ItemUnlockLogicTest, BonusSetWalksTheWeakestTiersDownwards) {
    HorseInfo h;
    ItemUnlockLogic::GiveHorseBonusAccessories(h, 1);
    std::vector<std::pair<Type, int>> got;
    for (const auto& a : h.unlockedAccessories) got.emplace_back(a->itemType, a->itemID);
    std::vector<std::pair<Type, int>> want;
    // The id is the outer loop: the four categories at 15 come first, then the four at 14, then at
    // 13. The order is compared too, not just the contents.
    for (int id = 15; id >= 13; --id)
        for (Type t : {Type::Saddle, Type::SaddlePad, Type::Bandage, Type::HeadCollar}) want.emplace_back(t, id);
    EXPECT_EQ(got, want);

    HorseInfo two;
    ItemUnlockLogic::GiveHorseBonusAccessories(two, 2);
    // A second step adds another three ids for the four categories, 2 * 3 * 4 = 24, and so runs
    // from 15 down to 10.
    EXPECT_EQ(two.unlockedAccessories.size(), 24u);
    EXPECT_EQ(two.unlockedAccessories.back()->itemID, 10);
}

TEST_F(ItemUnlockLogicTest, CandidateKeysRoundTrip) {
    EXPECT_EQ(ItemUnlockLogic::CandidateKey(Type::Saddle, 14), "Saddle_14");
    auto a = ItemUnlockLogic::AccessoryFromKey("HeadCollar_53");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->itemType, Type::HeadCollar);
    EXPECT_EQ(a->itemID, 53);
    // A missing underscore, an unknown type, a missing number and a number that starts with a
    // letter each give null rather than a half-read accessory.
    for (const char* bad : {"Saddle14", "Pony_3", "Saddle_", "Saddle_x1"}) EXPECT_FALSE(ItemUnlockLogic::AccessoryFromKey(bad)) << bad;
}

TEST_F(ItemUnlockLogicTest, HorseWithoutAbilityLevelsOnlyGetsPlainItems) {
    HorseInfo h;
    std::vector<std::string> good, plain;
    ItemUnlockLogic::BuildCandidateLists(h, good, plain);
    EXPECT_TRUE(good.empty());
    // 35 + 18 + 38 + 31 plain saddle-type items, 54 decorations, 8 manes, 8 tails.
    EXPECT_EQ(plain.size(), 35u + 18u + 38u + 31u + 54u + 8u + 8u);
    for (int i = 0; i < 200; ++i) {
        auto a = ItemUnlockLogic::ReturnItemForHorseInfo(h, 1);
        ASSERT_TRUE(a);
        // A low id means a bonus item in the four categories alone; for decorations, manes and
        // tails it is ordinary, so they are taken out of the test.
        bool bonusTier = a->itemID <= 15 && a->itemType != Type::Decoration && a->itemType != Type::Mane && a->itemType != Type::Tail;
        EXPECT_FALSE(bonusTier) << ItemUnlockLogic::CandidateKey(a->itemType, a->itemID);
    }
}

TEST_F(ItemUnlockLogicTest, GoodCandidatesSuitTheAbilityLevels) {
    HorseInfo h;
    // The other abilities stay at their defaults, so what counts as good here comes from stamina.
    h.staminaLevel = 2;
    std::vector<std::string> good, plain;
    ItemUnlockLogic::BuildCandidateLists(h, good, plain);
    EXPECT_TRUE(contains(good, "Saddle_10")) << "Stamina 2";
    EXPECT_TRUE(contains(good, "Saddle_13")) << "Stamina 1";
    EXPECT_FALSE(contains(good, "Saddle_7")) << "Stamina 3 is more than the horse can use";
    EXPECT_FALSE(contains(plain, "Saddle_7")) << "left out altogether, not demoted";
    EXPECT_FALSE(contains(good, "Saddle_11")) << "Jumping 2 with jumping level 0";
    EXPECT_TRUE(contains(plain, "Saddle_16"));
    // Stamina 1 and 2 of each of the four categories.
    EXPECT_EQ(good.size(), 8u);
}

TEST_F(ItemUnlockLogicTest, RewardsSkipWhatTheHorseOwns) {
    HorseInfo h;
    for (const auto& tab : ItemUnlockLogic::horseBoxTabs)
        for (int id = 1; id <= tab.count; ++id) own(h, tab.itemType, id);
    // Nothing is left to give, so the result is null and callers have to expect that.
    EXPECT_FALSE(ItemUnlockLogic::ReturnItemForHorseInfo(h, 1));
    // Owning everything but one plain item makes that item the only possible reward.
    h.unlockedAccessories.erase(std::remove_if(h.unlockedAccessories.begin(), h.unlockedAccessories.end(),
                                               [](const auto& a) { return a->itemType == Type::Tail && a->itemID == 6; }),
                                h.unlockedAccessories.end());
    // With no ability levels there are no good candidates, so the pick must come from the plain
    // list whatever the draw says. Five calls in a row succeed because the call does not add the
    // item to the horse; the caller has to do that.
    for (int i = 0; i < 5; ++i) {
        auto a = ItemUnlockLogic::ReturnItemForHorseInfo(h, 3);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->itemType, Type::Tail);
        EXPECT_EQ(a->itemID, 6);
    }
}

TEST_F(ItemUnlockLogicTest, FirstTournamentRewardIsAWeakestTierItem) {
    HorseInfo h;
    // Fifty draws, because one could hit the range by chance.
    for (int i = 0; i < 50; ++i) {
        auto a = ItemUnlockLogic::ReturnPinkItemForHorseInfo(h);
        ASSERT_TRUE(a);
        EXPECT_GE(a->itemID, 13);
        EXPECT_LE(a->itemID, 15);
        EXPECT_TRUE(a->itemType == Type::SaddlePad || a->itemType == Type::Saddle || a->itemType == Type::HeadCollar ||
                    a->itemType == Type::Bandage);
    }
    for (Type t : {Type::SaddlePad, Type::Saddle, Type::HeadCollar, Type::Bandage})
        for (int id = 13; id <= 15; ++id) own(h, t, id);
    // Three ids in four categories make the twelve. When they are used up the result is null, with
    // no fallback to other items.
    EXPECT_FALSE(ItemUnlockLogic::ReturnPinkItemForHorseInfo(h)) << "all twelve are owned";
}

TEST_F(ItemUnlockLogicTest, WeedOutChangesTheListInPlace) {
    HorseInfo h;
    own(h, Type::Saddle, 14);
    // The owned key is in the list twice, and both copies have to go.
    std::vector<std::string> keys = {"Saddle_14", "Mane_2", "Saddle_14"};
    auto a = ItemUnlockLogic::WeedOutAlreadyUnlockedItemsAndPickRandomItem(h, keys);
    // The picked key stays in the caller's list; only the owned ones are removed.
    EXPECT_EQ(keys, std::vector<std::string>{"Mane_2"});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->itemType, Type::Mane);
    std::vector<std::string> none = {"Saddle_14"};
    EXPECT_FALSE(ItemUnlockLogic::WeedOutAlreadyUnlockedItemsAndPickRandomItem(h, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(ItemUnlockLogicTest, GoodItemChanceByDifficultyMedalAndLength) {
    struct Case {
        int difficulty, trophy, length;
        float chance;
    };
    // The trophy number runs the other way, with 1 the best and 3 the lowest medal. One step up in
    // all three values adds 6, from 56 to 62, and a second step gives 68.
    const Case cases[] = {
        {0, 3, 0, 56.f},  // easy, bronze, short
        {2, 1, 2, 68.f},  // hard, gold, long
        {1, 2, 1, 62.f},
        {0, 0, 0, 56.f},  // no medal counts like bronze
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ItemUnlockLogic::GoodItemChance(c.difficulty, c.trophy, c.length), c.chance)
            << c.difficulty << " " << c.trophy << " " << c.length;
}

}  // namespace
