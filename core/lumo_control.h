#pragma once
// The one object that lives for the whole run: it owns the live save data, writes the save
// file, and carries what one screen hands to the next.
#include <memory>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng { class GameObject; }
class ExplainBadge;

// The audiobook playback kept across screens (not saved).
class AudiobookPlayerState {
public:
    int32_t currentChapter = 0;
    float currentTime = 0;
    bool paused = true;
};

// One line of the running tournament standings: id -1 is the player, 0 to 3 the opponents.
class StandingEntry {
public:
    StandingEntry(int32_t i = 0, int32_t s = 0) : id(i), score(s) {}
    int32_t id;
    int32_t score;
};

class LumoControl : public eng::Component {
public:
    // The one live controller; null until the first one is created.
    static inline LumoControl* control = nullptr;
    static bool Initialized() { return initialized_; }
    static bool LoadError() { return loadError_; }
    // Ads may show once the tour has reached its last steps.
    static bool MayShowAd();
    // Interstitials only ever show on the map.
    static bool MayShowInterstitial();

    // The two log messages of a damaged save ({0} is the reason).
    static constexpr const char* kOpenErrorMessage = "An error occured trying to open the save file:\n{0}";
    static constexpr const char* kParseErrorMessage = "An error occured trying to parse the save file:\n{0}";

    bool fakeLoadError = false;
    std::shared_ptr<LumoSaveData> saveData;
    int32_t decorationThreshold = 27;
    AudiobookPlayerState playerState;
    std::string sceneToLoad;
    bool firstStart = true;
    std::string previousScene;
    int32_t horseBoxSetup = 0;
    int32_t horseshoeNeededToPlay = 30;
    int32_t hungerNeededToPlay = 30;
    int32_t tournament = 0;
    int32_t tournamentDifficulty = 0;
    int32_t tournamentLength = 0;
    int32_t tournamentCurrentTrack = 0;
    std::vector<StandingEntry> tournamentStandings;
    bool generateFallbackHorse = false;
    bool adInfoSeen = false;

    // Writes the whole save graph (nothing while a load error is pending). A failed write is
    // logged and leaves the previous file as it was; the game plays on. Returns whether the
    // file was written.
    bool Save();
    void CreateFallbackSaveState();
    // The all-items mode: some stored horse is named exactly "Vortem42".
    bool CM() const;
    // Stops every talking host badge of the scene except `except`.
    void forceExplainBadgesToQuit(ExplainBadge* except, bool dontTellAudioBook, bool kill);

    // "<data dir>/saveData/save.dat".
    static std::string saveFilePath();
    // Forgets the live controller (tests start each case with none).
    static void resetForTests();

    void awake() override;
    void onDestroy() override;

private:
    static inline bool initialized_ = false;
    static inline bool loadError_ = false;
};
