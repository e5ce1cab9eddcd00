#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "horse/horse_accessory_attribute_table.h"

// Which accessories a horse may wear: the standard set every new horse gets, the bonus
// set of the starter horse after a damaged save, and the reward items of a tournament
// placing. Randomness comes from the engine's generator.
class ItemUnlockLogic {
public:
    // The categories the rewards draw from, with their item counts (ids 1 to count). The
    // first four are the categories whose weaker items carry an ability bonus.
    static inline const std::array<ItemTypeCountRelation, 7> horseBoxTabs = {
        ItemTypeCountRelation{HorseCreatorItemType::SaddlePad, 50},
        ItemTypeCountRelation{HorseCreatorItemType::Saddle, 33},
        ItemTypeCountRelation{HorseCreatorItemType::HeadCollar, 53},
        ItemTypeCountRelation{HorseCreatorItemType::Bandage, 46},
        ItemTypeCountRelation{HorseCreatorItemType::Decoration, 54},
        ItemTypeCountRelation{HorseCreatorItemType::Mane, 8},
        ItemTypeCountRelation{HorseCreatorItemType::Tail, 8},
    };
    static constexpr int kBonusCategoryCount = 4;
    // Items up to this id of the bonus categories are the ones with a bonus tier.
    static constexpr int kHighestBonusItemID = 15;

    // Manes and tails 1 to 8, ten plain and one weakest-tier item of each bonus category,
    // and five mane decorations with their matching tail decorations.
    static void GiveHorseStandardAccessories(HorseInfo& horseInfo);
    // Saddle, saddle pad, bandage and head collar of the `maxLevel` weakest bonus tiers.
    static void GiveHorseBonusAccessories(HorseInfo& horseInfo, int maxLevel);
    // One reward for a placing (`trophy`: 1 gold, 2 silver, 3 bronze), or none when the
    // horse owns everything it could get. Does not change the horse.
    static std::shared_ptr<HorseAccessory> ReturnItemForHorseInfo(const HorseInfo& horseInfo, int trophy);
    // The reward of a horse's very first tournament: one weakest-tier bonus item.
    static std::shared_ptr<HorseAccessory> ReturnPinkItemForHorseInfo(const HorseInfo& horseInfo);
    // Drops the keys the horse already owns from `possibleUnlocks` and picks one of the rest.
    static std::shared_ptr<HorseAccessory> WeedOutAlreadyUnlockedItemsAndPickRandomItem(
        const HorseInfo& horseInfo, std::vector<std::string>& possibleUnlocks);

    // ---- parts of the reward rule, open for the screens and tests that explain them ----
    // "Saddle_14"
    static std::string CandidateKey(HorseCreatorItemType type, int id);
    // Back from a candidate key; none when it does not name a category and an id.
    static std::shared_ptr<HorseAccessory> AccessoryFromKey(const std::string& key);
    static bool IsUnlocked(const HorseInfo& horseInfo, HorseCreatorItemType type, int id);
    // Items that suit the horse's ability levels (good) and everything else (plain), not
    // yet filtered by what the horse owns.
    static void BuildCandidateLists(const HorseInfo& horseInfo, std::vector<std::string>& good,
                                    std::vector<std::string>& plain);
    // Percent chance that a reward comes from the good list.
    static float GoodItemChance(int tournamentDifficulty, int trophy, int tournamentLength);
};
