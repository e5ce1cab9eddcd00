/*
 * Turns the record enums into names and back, sums a horse's medals, finds the active horse and
 * carries out the new-horse recipe. StoreNewHorse ties the pieces together: it fills the horse
 * with a table from NewTrophyTable and a date from FileTimeNow, appends it to the save and has the
 * live controller write the file. ActiveHorseInfo later finds that horse again by the id stored
 * there.
 */
#include "core/save_data.h"

#include <chrono>

#include "core/lumo_control.h"
#include "horse/item_unlock_logic.h"

namespace {
// Indexed by the enum's value, so the order must follow HorseCreatorItemType: SaddlePad is 5 and
// its name is entry 5.
constexpr std::array<std::string_view, kHorseCreatorItemTypeCount> kItemTypeNames = {
    "Color", "Mane", "Tail", "Blanket", "Saddle", "SaddlePad", "HeadCollar", "Bandage", "Decoration",
};
constexpr std::array<std::string_view, 3> kBonusTypeNames = {"Speed", "Jumping", "Stamina"};

// FILETIME of 1970-01-01 00:00 UTC.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;
}  // namespace

std::string_view ItemTypeName(HorseCreatorItemType t) {
    auto i = static_cast<int32_t>(t);
    return i >= 0 && i < kHorseCreatorItemTypeCount ? kItemTypeNames[i] : std::string_view{};
}

// The match is exact and case-sensitive: "SaddlePad" gives value 5, "saddlepad" gives nullopt.
std::optional<HorseCreatorItemType> ItemTypeFromName(std::string_view name) {
    for (int32_t i = 0; i < kHorseCreatorItemTypeCount; ++i)
        if (kItemTypeNames[i] == name) return static_cast<HorseCreatorItemType>(i);
    return std::nullopt;
}

std::string_view BonusTypeName(HorseCreatorItemBonusType t) {
    auto i = static_cast<int32_t>(t);
    return i >= 0 && i < 3 ? kBonusTypeNames[i] : std::string_view{};
}

int32_t HorseInfo::TrophyCount(TrophyType type, int32_t tournament) const {
    int32_t sum = 0;
    for (size_t i = 0; i < trophies.size(); ++i) {
        // Discipline 1 skips tables 0 and 2; a number without a table skips them all, leaving the
        // sum at 0.
        if (tournament != -1 && static_cast<int32_t>(i) != tournament) continue;
        for (const auto& byDifficulty : trophies[i])
            for (const auto& t : byDifficulty)
                if (t && (type == TrophyType::Any || t->type == type)) sum += t->amount;
    }
    return sum;
}

std::shared_ptr<HorseInfo> LumoSaveData::ActiveHorseInfo() const {
    for (const auto& h : horses)
        if (h && h->horseID == activeHorse) return h;
    return nullptr;
}

int64_t FileTimeNow() {
    // system_clock counts UTC, which is what "local time converted to UTC" comes to.
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochAsFileTime +
           std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(since).count();
}

TrophyTable NewTrophyTable() {
    // Slot order runs against the enum values: Bronze (3) sits in slot 0 and Gold (1) in slot 2,
    // so a slot index must not be cast to a TrophyType.
    static constexpr TrophyType kSlots[3] = {TrophyType::Bronze, TrophyType::Silver, TrophyType::Gold};
    TrophyTable table(3);
    for (auto& byDifficulty : table) {
        byDifficulty.resize(3);
        for (auto& slots : byDifficulty)
            for (TrophyType type : kSlots) {
                auto t = std::make_shared<Trophy>();
                t->type = type;
                slots.push_back(std::move(t));
            }
    }
    return table;
}

void StoreNewHorse(LumoSaveData& saveData, const std::shared_ptr<HorseInfo>& horse,
                   const std::function<void(HorseInfo&)>& beforeAppend) {
    horse->trophies = NewTrophyTable();
    ItemUnlockLogic::GiveHorseStandardAccessories(*horse);
    horse->creationDate = FileTimeNow();
    // With lastHorseID 4 this horse gets id 4 and the counter moves to 5 for the next one.
    horse->horseID = saveData.lastHorseID;
    saveData.lastHorseID++;
    // Runs before the save below, so its changes to the horse are part of what gets written.
    if (beforeAppend) beforeAppend(*horse);
    saveData.horses.push_back(horse);
    saveData.activeHorse = horse->horseID;
    // Compared by address: a save graph other than the controller's own still gets the horse, but
    // no file is written.
    if (LumoControl::control && LumoControl::control->saveData.get() == &saveData) LumoControl::control->Save();
}
