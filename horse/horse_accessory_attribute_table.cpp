/*
 * Keeps one static map from item key to bonuses and answers lookups on it. Fill builds the keys
 * with Key, so a caller has to form its key the same way to find an item. Until Fill has run the
 * map is empty, and lookups then report no bonus instead of failing.
 */
#include "horse/horse_accessory_attribute_table.h"

void HorseAccessoryAttributeTable::Fill() {
    static constexpr HorseCreatorItemType kCategories[] = {
        HorseCreatorItemType::Saddle, HorseCreatorItemType::SaddlePad, HorseCreatorItemType::HeadCollar,
        HorseCreatorItemType::Bandage};
    std::map<std::string, Bonuses, std::less<>> fresh;
    for (HorseCreatorItemType category : kCategories)
        for (int32_t id = 1; id <= 15; ++id) {
            // Stamina, Jumping, Speed in turn; three items per tier, 5 down to 1.
            HorseCreatorItemBonusType bonus = id % 3 == 1   ? HorseCreatorItemBonusType::Stamina
                                              : id % 3 == 2 ? HorseCreatorItemBonusType::Jumping
                                                            : HorseCreatorItemBonusType::Speed;
            // Integer division groups the ids in threes: 1 to 3 give 5, id 4 gives 5 - 3 / 3 = 4
            // and id 15 gives 5 - 14 / 3 = 1.
            fresh[Key(category, id)][bonus] = 5 - (id - 1) / 3;
        }
    // Replaces the old contents in one step; references BonusesOf returned into the old table end
    // here.
    table = std::move(fresh);
}

std::string HorseAccessoryAttributeTable::Key(HorseCreatorItemType type, int32_t id) {
    return std::string(ItemTypeName(type)) + std::to_string(id);
}

bool HorseAccessoryAttributeTable::Contains(std::string_view key) { return table.find(key) != table.end(); }

bool HorseAccessoryAttributeTable::HasBonus(std::string_view key, HorseCreatorItemBonusType bonus) {
    auto it = table.find(key);
    return it != table.end() && it->second.count(bonus) != 0;
}

int32_t HorseAccessoryAttributeTable::Amount(std::string_view key, HorseCreatorItemBonusType bonus) {
    auto it = table.find(key);
    if (it == table.end()) return 0;
    auto b = it->second.find(bonus);
    return b == it->second.end() ? 0 : b->second;
}

const HorseAccessoryAttributeTable::Bonuses& HorseAccessoryAttributeTable::BonusesOf(std::string_view key) {
    // Static, so the reference returned for an absent key outlives the call.
    static const Bonuses kNone;
    auto it = table.find(key);
    return it == table.end() ? kNone : it->second;
}
