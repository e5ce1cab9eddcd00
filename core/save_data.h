#pragma once
// The records of the save graph. Everything the game keeps between runs lives in one
// LumoSaveData tree owned by the controller; screens change the records in place and ask
// the controller to write the whole tree. Records are held by shared_ptr so that a screen
// may keep the horse it shows while the tree stays the single owner of the data.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class HorseCreatorItemType : int32_t {
    Color = 0,
    Mane = 1,
    Tail = 2,
    Blanket = 3,
    Saddle = 4,
    SaddlePad = 5,
    HeadCollar = 6,
    Bandage = 7,
    Decoration = 8,
};
inline constexpr int32_t kHorseCreatorItemTypeCount = 9;

enum class HorseCreatorItemBonusType : int32_t { Speed = 0, Jumping = 1, Stamina = 2 };

// Any only serves as a filter value; medal slots hold Bronze, Silver, Gold.
enum class TrophyType : int32_t { Any = 0, Gold = 1, Silver = 2, Bronze = 3 };

// Filter for riding-track objects that appear only at some difficulties.
enum class TournamentDifficulty : int32_t {
    All = 0,
    OnlyEasy = 1,
    OnlyMedium = 2,
    OnlyHard = 3,
    AtLeastMedium = 4,
    AtMostMedium = 5,
};

// Enumerator names as written ("SaddlePad"); accessory keys and sprite lookups are built
// from them. Unknown values give "".
std::string_view ItemTypeName(HorseCreatorItemType t);
std::optional<HorseCreatorItemType> ItemTypeFromName(std::string_view name);
std::string_view BonusTypeName(HorseCreatorItemBonusType t);

class Trophy {
public:
    int32_t amount = 0;  // medals of this kind won in one discipline and difficulty
    TrophyType type = TrophyType::Any;
};

class HorseAccessory {
public:
    HorseAccessory(HorseCreatorItemType type, int32_t id) : itemType(type), itemID(id) {}
    HorseCreatorItemType itemType;
    int32_t itemID;
    // Same item (both fields equal); removal from a list still goes by the object itself.
    bool sameItem(const HorseAccessory& o) const { return itemType == o.itemType && itemID == o.itemID; }
};

class AudiobookChapter {
public:
    std::string name;  // title as shown, may contain "\n"
    bool unlocked = false;
};

class AudiobookBadgeInfo {
public:
    int32_t id = 0;
    std::string summary;  // the task text shown in the badge dialog
    bool done = false;
};

class AudiobookBadgeProgress {
public:
    int32_t collectedApples = 0;
    int32_t collectedCarrots = 0;
    int32_t smithVisits = 0;
    bool jumpingWithoutCrash = false;
    bool finishedLongTournament = false;
    bool pickedUpAllPickups = false;
};

// trophies[discipline][difficulty][medal slot]; empty until the new-horse recipe builds it.
using TrophyTable = std::vector<std::vector<std::vector<std::shared_ptr<Trophy>>>>;
using AccessoryList = std::vector<std::shared_ptr<HorseAccessory>>;

class HorseInfo {
public:
    int32_t horseID = 0;
    std::string name;
    std::optional<std::string> furColor;  // RRGGBB, absent until set
    int32_t hunger = 100;
    int32_t horseshoeStatus = 100;
    int32_t level = 0;
    int32_t levelProgress = 0;
    int32_t jumpingLevel = 0;
    int32_t jumpingPlus = 0;
    int32_t speedLevel = 0;
    int32_t speedPlus = 0;
    int32_t staminaLevel = 0;
    int32_t staminaPlus = 0;
    int32_t maneID = 1;
    std::optional<std::string> maneColor;
    int32_t tailID = 1;
    std::optional<std::string> tailColor;
    int64_t creationDate = 0;  // FILETIME
    TrophyTable trophies;
    int32_t finishedRaces = 0;
    std::array<bool, 3> finishedCub{false, false, false};
    AccessoryList accessories;
    AccessoryList unlockedAccessories;

    // Sum of the medals of `type` (Any: all) in discipline `tournament` (-1: all).
    int32_t TrophyCount(TrophyType type, int32_t tournament) const;
};

// The appearance-only horse of the clipboard import; not part of the save graph.
class BasicHorseInfo {
public:
    std::string name;
    std::optional<std::string> furColor;
    int32_t maneID = 1;
    std::optional<std::string> maneColor;
    int32_t tailID = 1;
    std::optional<std::string> tailColor;
};

inline constexpr int kAudiobookChapterCount = 14;
inline constexpr int kAudiobookBadgeCount = 16;

// Our audiobook's chapter titles; chapter n plays Audio/Audiobook chapter n.
inline constexpr std::array<std::string_view, kAudiobookChapterCount> kAudiobookChapterTitles = {
    "Ein neues Pony\nim Stall",
    "Der erste Ausritt",
    "Ilvys großer Sprung",
    "Das verlorene Hufeisen",
    "Sturm über\nder Koppel",
    "Die geheime Waldlichtung",
    "Karotten für alle",
    "Das große Turnier",
    "Yola übt Geduld",
    "Ein Fohlen\nkommt zur Welt",
    "Nebel am Bach",
    "Die Schatzkarte\nim Heu",
    "Das Sommerfest",
    "Freundinnen\nfür immer",
};

// The task badges of every new save, entry i has id i. Shown to the child as they stand.
inline constexpr std::array<std::string_view, kAudiobookBadgeCount> kAudiobookBadgeSummaries = {
    "Gewinne deinen ersten Pokal in Bronze.\nAuf was hast du Lust?\nSpring-, Wett- oder Geländereiten? ",
    "Der Hufschmied freut sich\nüber deinen Besuch –\nlass dein Pferd zehnmal neu beschlagen!",
    "Gewinne deinen ersten Pokal in Silber.\nAuf welche Turnierdisziplin hast du Lust?",
    "Sammle für dein Pferd 30 Äpfel\nam Futterplatz! Los geht’s!",
    "Tritt in deiner Lieblingsdisziplin an\nund gewinne deinen ersten Pokal in Gold.",
    "Reite mit einem deiner Pferde\nzwanzig Etappen deiner Wahl.",
    "Beweise dich beim Springreiten\nund reite eine Etappe ohne gegen\nein einziges Hindernis zu galoppieren!",
    "Mach einem deiner Pferde eine Freude\nund reite bei einem langen Geländeritt\negal welcher Schwierigkeitsstufe mit.",
    "Wähle drei unterschiedliche Pferde\nund tritt mit jedem in\nder Disziplin Wettreiten an!",
    "Gehe auf den Futterplatz und sammle dort\n50 Karotten für dein Pferd.",
    "Erstelle dir mindestens vier Pferde.",
    "Gewinne mit einem deiner Pferde\ndrei Pokale in Gold in einer\nder drei Disziplinen.",
    "Gewinne jeweils drei Pokale mit\neinem deiner Pferde in allen Disziplinen.",
    "Nimm mit einem deiner Pferde an\nallen Turnierdisziplinen teil!",
    "Du bist ein toller Reiter!\nZeig, was du kannst und\ngewinne zehn Pokale in Gold!",
    "Sammle alle Joker ein,\ndie deinem Pferd auf einer beliebigen\nEtappe vor die Hufe fallen.",
};

class LumoSaveData {
public:
    // A new save: no horses, tour at step 0, speech on, chapter 0 unlocked, 16 open badges.
    // Kept in the header so the save-file reader needs nothing beyond these records.
    LumoSaveData() {
        audiobookChapters.reserve(kAudiobookChapterCount);
        for (int i = 0; i < kAudiobookChapterCount; ++i) {
            auto c = std::make_shared<AudiobookChapter>();
            c->name = std::string(kAudiobookChapterTitles[i]);
            c->unlocked = i == 0;
            audiobookChapters.push_back(std::move(c));
        }
        audiobookBadgeInfos.reserve(kAudiobookBadgeCount);
        for (int i = 0; i < kAudiobookBadgeCount; ++i) {
            auto b = std::make_shared<AudiobookBadgeInfo>();
            b->id = i;
            b->summary = std::string(kAudiobookBadgeSummaries[i]);
            audiobookBadgeInfos.push_back(std::move(b));
        }
    }

    std::vector<std::shared_ptr<HorseInfo>> horses;
    int32_t activeHorse = 0;    // horseID of the selected horse
    int32_t tutorialState = 0;  // step of the first-run tour, 0 to 12
    int32_t lastHorseID = 0;    // the next id to hand out; only grows
    int64_t lastSave = 0;       // FILETIME of the last write
    bool speechActive = true;
    std::vector<std::shared_ptr<AudiobookChapter>> audiobookChapters;
    std::vector<std::shared_ptr<AudiobookBadgeInfo>> audiobookBadgeInfos;
    std::shared_ptr<AudiobookBadgeProgress> audiobookBadgeProgress = std::make_shared<AudiobookBadgeProgress>();

    // The stored horse whose horseID equals activeHorse, or null.
    std::shared_ptr<HorseInfo> ActiveHorseInfo() const;
};

// Current local time converted to UTC as a FILETIME: 100 ns steps since 1601-01-01 UTC.
int64_t FileTimeNow();

// 3 x 3 tables of bronze, silver and gold slots, all at zero.
TrophyTable NewTrophyTable();

// The new-horse recipe, for the horse creator and the clipboard import, once they have
// filled the appearance: builds the trophy table, gives the standard accessories, stamps
// the creation date, hands out the next id, appends the horse, makes it the active horse
// and writes the save file (when `saveData` is the controller's live save).
// `beforeAppend`, when given, runs once the horse has its id and before it joins the save
// (the creator's starter horse after a damaged save gets its levels and bonus items there).
void StoreNewHorse(LumoSaveData& saveData, const std::shared_ptr<HorseInfo>& horse,
                   const std::function<void(HorseInfo&)>& beforeAppend = {});
