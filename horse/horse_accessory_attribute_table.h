#pragma once
// Which accessory makes a horse better at which ability while it is worn, and by how much.
// Filled once by the controller at start; read by the horse box, the creator's item cards
// and the reward rules.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/save_data.h"

// An accessory category with the number of its items (ids 1 to count).
class ItemTypeCountRelation {
public:
    ItemTypeCountRelation(HorseCreatorItemType type, int32_t n) : itemType(type), count(n) {}
    HorseCreatorItemType itemType;
    int32_t count;
};

class HorseAccessoryAttributeTable {
public:
    // Bonus kinds of one item, walked in the enumeration's order Speed, Jumping, Stamina.
    using Bonuses = std::map<HorseCreatorItemBonusType, int32_t>;

    // Item key ("Saddle1") -> its bonus. An absent key gives no bonus.
    static inline std::map<std::string, Bonuses, std::less<>> table;

    // Rebuilds the table: Saddle, SaddlePad, HeadCollar and Bandage 1 to 15, each with one bonus.
    static void Fill();

    // Category name followed by the id in decimal: Key(Saddle, 1) == "Saddle1".
    static std::string Key(HorseCreatorItemType type, int32_t id);

    static bool Contains(std::string_view key);
    static bool HasBonus(std::string_view key, HorseCreatorItemBonusType bonus);
    // The amount of `bonus` for `key`, 0 when the key or the bonus is absent.
    static int32_t Amount(std::string_view key, HorseCreatorItemBonusType bonus);
    // The bonuses of `key` (empty when absent).
    static const Bonuses& BonusesOf(std::string_view key);
};
