/*
 * Computes the tournament's rules from the values and the horse passed in, keeping no state.
 * Trophy reads go through trophyAt, so a table that is too short counts as no trophies. A place
 * index from playerPlaceIndex, 0 for the winner, fits trophyForPlace, awardTrophy and
 * addLevelProgress unchanged. Only the last two alter the horse, and neither saves it.
 */
#include "riding/tournament/tournament_rules.h"

#include <algorithm>

namespace tournament {

// The result shares the horse's own record, so writing through it changes the horse despite the
// const; awardTrophy relies on this.
std::shared_ptr<Trophy> trophyAt(const HorseInfo& horse, int discipline, int difficulty, int slot) {
    if (discipline < 0 || difficulty < 0 || slot < 0) return nullptr;
    const auto& t = horse.trophies;
    if (static_cast<size_t>(discipline) >= t.size()) return nullptr;
    const auto& byDifficulty = t[discipline];
    if (static_cast<size_t>(difficulty) >= byDifficulty.size()) return nullptr;
    const auto& slots = byDifficulty[difficulty];
    if (static_cast<size_t>(slot) >= slots.size()) return nullptr;
    return slots[slot];
}

int trophyAmount(const HorseInfo& horse, int discipline, int difficulty, int slot) {
    auto t = trophyAt(horse, discipline, difficulty, slot);
    return t ? t->amount : 0;
}

bool difficultyUnlocked(const HorseInfo& horse, int discipline, int difficulty, bool allItems) {
    if (difficulty <= 0) return true;
    if (allItems) return true;
    return trophyAmount(horse, discipline, difficulty - 1, kGoldSlot) > 0;
}

int neededToPlay(int tournamentLength) { return tournamentLength * 30 + 30; }

PowerNeed powerNeed(const HorseInfo& horse, int needed) {
    if (horse.hunger < needed) return PowerNeed::Food;
    if (horse.horseshoeStatus < needed) return PowerNeed::Horseshoe;
    return PowerNeed::None;
}

std::vector<StandingEntry> freshStandings() {
    std::vector<StandingEntry> s;
    for (int id = -1; id <= 3; ++id) s.push_back(StandingEntry{id, 0});
    return s;
}

int playerPlaceIndex(const std::vector<StandingEntry>& standings) {
    for (size_t i = 0; i < standings.size(); ++i)
        if (standings[i].id == -1) return static_cast<int>(i);
    return -1;
}

TrophyType trophyForPlace(int placeIndex) {
    switch (placeIndex) {
        case 0: return TrophyType::Gold;
        case 1: return TrophyType::Silver;
        case 2: return TrophyType::Bronze;
        default: return TrophyType::Any;
    }
}

bool awardTrophy(HorseInfo& horse, int discipline, int difficulty, int placeIndex) {
    if (placeIndex < 0 || placeIndex > 2) return false;
    if (discipline < 0 || discipline >= kDisciplines || difficulty < 0 || difficulty >= kDifficulties) return false;
    // Slots run opposite to places: index 0 gives slot 2, index 2 gives slot 0.
    if (!trophyAt(horse, discipline, difficulty, 2 - placeIndex)) {
        // A record from an older or damaged save: keep what there is where the slot exists.
        TrophyTable fresh = NewTrophyTable();
        // The old amounts must be read before the table is replaced; a missing slot counts as 0.
        for (int d = 0; d < kDisciplines; ++d)
            for (int l = 0; l < kDifficulties; ++l)
                for (int m = 0; m < 3; ++m) fresh[d][l][m]->amount = trophyAmount(horse, d, l, m);
        horse.trophies = std::move(fresh);
    }
    trophyAt(horse, discipline, difficulty, 2 - placeIndex)->amount += 1;
    return true;
}

int levelProgressDivisor(int level, int difficulty, int placeIndex) {
    // The floor prevents a division by zero: level 1, difficulty 2 and place index 0 give 1 + 1 -
    // 2 + 0 = 0.
    return std::max(1, level + 1 - difficulty + placeIndex);
}

bool addLevelProgress(HorseInfo& horse, int difficulty, int placeIndex) {
    if (horse.level > kHighestLevel - 1) return false;
    // Whole-number division: at level 3 and difficulty 0 the winner gains 100 / 4 = 25, so 80
    // becomes 105, which is level 4 with 5 left. A call adds at most 100, so one level step is
    // enough.
    horse.levelProgress += 100 / levelProgressDivisor(horse.level, difficulty, placeIndex);
    if (horse.levelProgress < 100) return false;
    horse.level += 1;
    horse.levelProgress -= 100;
    return true;
}

}  // namespace tournament
