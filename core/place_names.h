#pragma once
// One German name for each place of the farm. The map's name plates, the screens' titles,
// the parents' help and the hosts' lines all say the same words, so a child hears the name
// that stands under the picture. (assets/map/places.json carries the same labels; a test
// keeps the two and every text of the game in step.)
namespace placenames {

inline constexpr const char* kRace = "Wettreiten";
inline constexpr const char* kCrossCountry = "Geländereiten";
inline constexpr const char* kShowJumping = "Springreiten";
inline constexpr const char* kFoodStation = "Futterplatz";
inline constexpr const char* kFarrier = "Hufschmied";
inline constexpr const char* kAudiobookTent = "Hörspielzelt";
inline constexpr const char* kTrophyRoom = "Pokalzimmer";
inline constexpr const char* kStable = "Pferdestall";

// The name of a tournament discipline (0 race, 1 cross-country, 2 show jumping).
inline const char* discipline(int d) { return d == 1 ? kCrossCountry : d == 2 ? kShowJumping : kRace; }

}  // namespace placenames
