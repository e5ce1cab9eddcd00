/*
 * Fills a horse's unlockedAccessories with starting items and draws reward items it does not own
 * yet. The giving functions push straight into that list, so later draws in the same call see what
 * earlier ones added. A reward travels as text: candidate keys are built from horseBoxTabs, owned
 * ones are erased, one is picked at random and parsed back into an accessory. IsUnlocked is the
 * ownership test behind both paths. A reward is handed back without being recorded, so two draws
 * in a row can give the same item unless the first is stored in between.
 */
#include "horse/item_unlock_logic.h"

#include <algorithm>
#include <charconv>

#include "core/lumo_control.h"
#include "engine/random.h"

using eng::Random;

namespace {

using Type = HorseCreatorItemType;

// Adds without looking for a duplicate; where an item must be new, its id comes from
// drawNotUnlocked first.
void append(HorseInfo& h, Type t, int id) { h.unlockedAccessories.push_back(std::make_shared<HorseAccessory>(t, id)); }

// Draws ids in [from, to] until one is not yet unlocked for `type`. A range with nothing
// left to give adds nothing rather than drawing for ever.
int drawNotUnlocked(const HorseInfo& h, Type type, int from, int to) {
    // The drawing loop ends only when it hits a free id, so one must exist before it starts. The 0
    // returned otherwise, also for an empty range, reads as false in the callers' conditions and
    // cannot clash with real ids, which start at 1.
    bool anyFree = false;
    for (int id = from; id <= to && !anyFree; ++id) anyFree = !ItemUnlockLogic::IsUnlocked(h, type, id);
    if (!anyFree) return 0;
    for (;;) {
        int id = Random::get().range(from, to + 1);
        if (!ItemUnlockLogic::IsUnlocked(h, type, id)) return id;
    }
}

bool isKeyUnlocked(const HorseInfo& h, const std::string& key) {
    auto a = ItemUnlockLogic::AccessoryFromKey(key);
    return a && ItemUnlockLogic::IsUnlocked(h, a->itemType, a->itemID);
}

int abilityLevel(const HorseInfo& h, HorseCreatorItemBonusType b) {
    switch (b) {
        case HorseCreatorItemBonusType::Stamina: return h.staminaLevel;
        case HorseCreatorItemBonusType::Speed: return h.speedLevel;
        case HorseCreatorItemBonusType::Jumping: return h.jumpingLevel;
    }
    return 0;
}

}  // namespace

std::string ItemUnlockLogic::CandidateKey(HorseCreatorItemType type, int id) {
    return std::string(ItemTypeName(type)) + "_" + std::to_string(id);
}

std::shared_ptr<HorseAccessory> ItemUnlockLogic::AccessoryFromKey(const std::string& key) {
    // Splits at the first underscore, so a type name containing one would not survive the trip
    // through CandidateKey.
    size_t us = key.find('_');
    if (us == std::string::npos) return nullptr;
    auto type = ItemTypeFromName(std::string_view(key).substr(0, us));
    if (!type) return nullptr;
    int id = 0;
    const char* first = key.data() + us + 1;
    const char* last = key.data() + key.size();
    auto [p, ec] = std::from_chars(first, last, id);
    // Rejects "Saddle_", "Saddle_14x" and numbers too large for an int. The id is not compared
    // with the item counts, so "Saddle_99" still yields an accessory.
    if (ec != std::errc() || p != last || first == last) return nullptr;
    return std::make_shared<HorseAccessory>(*type, id);
}

bool ItemUnlockLogic::IsUnlocked(const HorseInfo& h, HorseCreatorItemType type, int id) {
    return std::any_of(h.unlockedAccessories.begin(), h.unlockedAccessories.end(),
                       [&](const auto& a) { return a && a->itemType == type && a->itemID == id; });
}

void ItemUnlockLogic::GiveHorseStandardAccessories(HorseInfo& h) {
    for (int id = 1; id <= 8; ++id) {
        append(h, Type::Mane, id);
        append(h, Type::Tail, id);
    }
    for (int pos = 0; pos < kBonusCategoryCount; ++pos) {
        const ItemTypeCountRelation& tab = horseBoxTabs[pos];
        // Ten items without a bonus ...
        for (int i = 0; i < 10; ++i)
            if (int id = drawNotUnlocked(h, tab.itemType, kHighestBonusItemID + 1, tab.count)) append(h, tab.itemType, id);
        // ... and one of the weakest bonus tier.
        if (int id = drawNotUnlocked(h, tab.itemType, 13, 15)) append(h, tab.itemType, id);
    }
    // Mane decorations come with their matching tail decoration (27 ids further on).
    for (int i = 0; i < 5; ++i) {
        // Ownership is tested for the mane id alone. Drawing 5 adds 5 and 32; the highest draw,
        // 27, adds 54, the last decoration.
        if (int id = drawNotUnlocked(h, Type::Decoration, 1, 27)) {
            append(h, Type::Decoration, id);
            append(h, Type::Decoration, id + 27);
        }
    }
}

void ItemUnlockLogic::GiveHorseBonusAccessories(HorseInfo& h, int maxLevel) {
    // A maxLevel of 1 gives ids 15 to 13, 5 gives 15 to 1, and 0 gives nothing. Above 5 the ids
    // would drop below 1.
    for (int id = kHighestBonusItemID; id >= 16 - 3 * maxLevel; --id) {
        append(h, Type::Saddle, id);
        append(h, Type::SaddlePad, id);
        append(h, Type::Bandage, id);
        append(h, Type::HeadCollar, id);
    }
}

void ItemUnlockLogic::BuildCandidateLists(const HorseInfo& h, std::vector<std::string>& good,
                                          std::vector<std::string>& plain) {
    for (int pos = 0; pos < static_cast<int>(horseBoxTabs.size()); ++pos) {
        const ItemTypeCountRelation& tab = horseBoxTabs[pos];
        for (int id = 1; id <= tab.count; ++id) {
            std::string key = CandidateKey(tab.itemType, id);
            if (pos >= kBonusCategoryCount || id > kHighestBonusItemID) {
                plain.push_back(std::move(key));
                continue;
            }
            // A bonus item only suits a horse that is already that good at the ability.
            bool suits = true;
            // The horse must reach the amount of every bonus the item has. An item that fails
            // lands in neither list, and one without listed bonuses counts as good.
            for (auto [bonus, amount] : HorseAccessoryAttributeTable::BonusesOf(HorseAccessoryAttributeTable::Key(tab.itemType, id)))
                if (abilityLevel(h, bonus) < amount) suits = false;
            if (suits) good.push_back(std::move(key));
        }
    }
}

float ItemUnlockLogic::GoodItemChance(int tournamentDifficulty, int trophy, int tournamentLength) {
    // Any trophy other than 1 or 2 counts as bronze. Difficulty 2, gold and length 3 give 50 + 2 *
    // (2 + 5 + 3) = 70; a sum of 25 or more reaches 100 percent.
    int medal = trophy == 1 ? 5 : trophy == 2 ? 4 : 3;
    return 50.f + 2.f * static_cast<float>(tournamentDifficulty + medal + tournamentLength);
}

std::shared_ptr<HorseAccessory> ItemUnlockLogic::ReturnItemForHorseInfo(const HorseInfo& h, int trophy) {
    std::vector<std::string> good, plain;
    BuildCandidateLists(h, good, plain);
    // Owned items go before the draw, so that a good list with nothing new left counts as empty
    // and the plain list is used.
    std::erase_if(good, [&](const std::string& k) { return isKeyUnlocked(h, k); });
    std::erase_if(plain, [&](const std::string& k) { return isKeyUnlocked(h, k); });
    int difficulty = 0, length = 0;
    if (LumoControl::control) {
        difficulty = LumoControl::control->tournamentDifficulty;
        length = LumoControl::control->tournamentLength;
    }
    float chance = GoodItemChance(difficulty, trophy, length);
    bool fromGood = !good.empty() && Random::get().range(0.f, 100.f) < chance;
    return WeedOutAlreadyUnlockedItemsAndPickRandomItem(h, fromGood ? good : plain);
}

std::shared_ptr<HorseAccessory> ItemUnlockLogic::ReturnPinkItemForHorseInfo(const HorseInfo& h) {
    std::vector<std::string> candidates;
    for (int pos = 0; pos < kBonusCategoryCount; ++pos)
        for (int id = 13; id <= 15; ++id) candidates.push_back(CandidateKey(horseBoxTabs[pos].itemType, id));
    return WeedOutAlreadyUnlockedItemsAndPickRandomItem(h, candidates);
}

std::shared_ptr<HorseAccessory> ItemUnlockLogic::WeedOutAlreadyUnlockedItemsAndPickRandomItem(
    const HorseInfo& h, std::vector<std::string>& possibleUnlocks) {
    std::erase_if(possibleUnlocks, [&](const std::string& k) { return isKeyUnlocked(h, k); });
    if (possibleUnlocks.empty()) return nullptr;
    int pick = Random::get().range(0, static_cast<int>(possibleUnlocks.size()));
    return AccessoryFromKey(possibleUnlocks[pick]);
}
