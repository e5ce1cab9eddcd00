#pragma once
// The tournament's rules that do not depend on a screen: which difficulties a horse may
// ride, what a tournament of a given length needs of the horse, the fresh standings, the
// final place, the trophy of a place and the level progress a tournament brings.
#include <memory>
#include <vector>

#include "core/save_data.h"
#include "core/standing_entry.h"

namespace tournament {

inline constexpr int kDisciplines = 3;
inline constexpr int kDifficulties = 3;
inline constexpr int kStages = 3;
inline constexpr int kHighestLevel = 15;

// The medal slot of a gold trophy in HorseInfo::trophies[discipline][difficulty].
inline constexpr int kGoldSlot = 2;

// The trophy record, or null when the horse's table does not have that slot.
std::shared_ptr<Trophy> trophyAt(const HorseInfo& horse, int discipline, int difficulty, int slot);
int trophyAmount(const HorseInfo& horse, int discipline, int difficulty, int slot);

// Easy is always open; the next difficulty opens with a gold trophy at the one before, in
// the same discipline, or for every horse in the all-items mode.
bool difficultyUnlocked(const HorseInfo& horse, int discipline, int difficulty, bool allItems);

// Hunger and horseshoe status a tournament of this length uses up: 30, 60 or 90.
int neededToPlay(int tournamentLength);

// Where the horse has to go before it may start: hunger is looked at first.
enum class PowerNeed { None, Food, Horseshoe };
PowerNeed powerNeed(const HorseInfo& horse, int needed);

// Five riders at zero points: the player (-1), then the opponents 0 to 3.
std::vector<StandingEntry> freshStandings();

// Index of the player's entry in the sorted standings (the final place minus one), or -1
// when the player is not in them.
int playerPlaceIndex(const std::vector<StandingEntry>& standings);

// Gold, silver or bronze for place indices 0, 1, 2; Any for the rest.
TrophyType trophyForPlace(int placeIndex);

// Adds the trophy of a place to the horse (places 1 to 3). Returns false, changing nothing,
// for later places. A horse without a trophy table gets a fresh one first.
bool awardTrophy(HorseInfo& horse, int discipline, int difficulty, int placeIndex);

// The divisor of the level progress: level + 1 - difficulty + place index, at least 1.
int levelProgressDivisor(int level, int difficulty, int placeIndex);

// Adds 100 / divisor to the progress of a horse below the highest level; at 100 or more
// the level rises and 100 is taken off. Returns whether a new level was reached.
bool addLevelProgress(HorseInfo& horse, int difficulty, int placeIndex);

}  // namespace tournament
