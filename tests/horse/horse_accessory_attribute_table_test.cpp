// Which accessory gives which bonus.
#include <gtest/gtest.h>

#include "horse/horse_accessory_attribute_table.h"

using Bonus = HorseCreatorItemBonusType;
using T = HorseAccessoryAttributeTable;

// Sixty entries are four item types with fifteen ids each. The samples below fit an amount of 5 -
// (id - 1) / 3 in whole numbers: id 1 gives 5, id 8 gives 5 - 2 = 3, id 15 gives 5 - 4 = 1.
TEST(HorseAccessoryAttributeTable, HoldsOneBonusForEachOfTheFirstFifteenBonusItems) {
    T::Fill();
    T::Fill();  // filling again rebuilds the same table
    EXPECT_EQ(T::table.size(), 60u);
    for (const auto& [key, bonuses] : T::table) EXPECT_EQ(bonuses.size(), 1u) << key;

    struct Case {
        HorseCreatorItemType type;
        int id;
        Bonus bonus;
        int amount;
    };
    for (const Case c : {Case{HorseCreatorItemType::Saddle, 1, Bonus::Stamina, 5},
                         Case{HorseCreatorItemType::Bandage, 15, Bonus::Speed, 1},
                         Case{HorseCreatorItemType::HeadCollar, 8, Bonus::Jumping, 3},
                         Case{HorseCreatorItemType::SaddlePad, 12, Bonus::Speed, 2},
                         Case{HorseCreatorItemType::SaddlePad, 4, Bonus::Stamina, 4}}) {
        const std::string key = T::Key(c.type, c.id);
        EXPECT_TRUE(T::Contains(key)) << key;
        EXPECT_TRUE(T::HasBonus(key, c.bonus)) << key;
        EXPECT_EQ(T::Amount(key, c.bonus), c.amount) << key;
        for (Bonus other : {Bonus::Speed, Bonus::Jumping, Bonus::Stamina}) {
            if (other != c.bonus) {
                EXPECT_FALSE(T::HasBonus(key, other)) << key;
            }
        }
    }
    EXPECT_EQ(T::Key(HorseCreatorItemType::SaddlePad, 12), "SaddlePad12");
    // Ids outside 1 to 15, types without bonuses and a key in the wrong case are unknown to the
    // table. Asking for them gives 0 or an empty list instead of failing, so a caller can add up
    // bonuses without a Contains check first.
    for (const char* absent : {"Saddle16", "Saddle0", "Blanket1", "Decoration3", "Mane1", "saddle1"}) {
        EXPECT_FALSE(T::Contains(absent)) << absent;
        EXPECT_EQ(T::Amount(absent, Bonus::Stamina), 0) << absent;
        EXPECT_TRUE(T::BonusesOf(absent).empty()) << absent;
    }
}

TEST(HorseAccessoryAttributeTable, WornItemsAddUpPerAbility) {
    // Saddle 1, saddle pad 4 and head collar 2, as the horse box adds them up.
    T::Fill();
    // Indexed by the enum's number, so the three abilities must keep the values 0 to 2. Saddle 1
    // and saddle pad 4 both add stamina, 5 + 4 = 9, and head collar 2 adds 5 to jumping.
    int sums[3] = {0, 0, 0};
    for (const auto& key : {T::Key(HorseCreatorItemType::Saddle, 1), T::Key(HorseCreatorItemType::SaddlePad, 4),
                            T::Key(HorseCreatorItemType::HeadCollar, 2)})
        for (const auto& [bonus, amount] : T::BonusesOf(key)) sums[static_cast<int>(bonus)] += amount;
    EXPECT_EQ(sums[static_cast<int>(Bonus::Stamina)], 9);
    EXPECT_EQ(sums[static_cast<int>(Bonus::Jumping)], 5);
    EXPECT_EQ(sums[static_cast<int>(Bonus::Speed)], 0);
}
