#pragma once
// The game controller: the one object that lives for the whole run. It owns the live save
// graph, writes the save file, carries what one screen hands to the next and answers the
// questions many screens ask. Everything reaches it through LumoControl::control.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "core/standing_entry.h"
#include "engine/component.h"

class ExplainBadge;

// The audiobook playback kept across scenes.
class AudiobookPlayerState {
public:
    int32_t currentChapter = 0;
    float currentTime = 0;  // seconds
    bool paused = false;
};

class LumoControl : public eng::Component {
public:
    // The one live controller; unset until the first one is created.
    static inline LumoControl* control = nullptr;
    // True once the first controller has loaded or created the save.
    static bool Initialized() { return initialized_; }
    // The save file existed but could not be opened or parsed (or fakeLoadError is on),
    // and the player has not yet accepted the fallback. Nothing is written meanwhile.
    static bool LoadError() { return loadError_; }
    // Another copy of the game holds the data folder: this one reads and writes nothing
    // and only tells the player, then quits.
    static bool AlreadyOpen() { return alreadyOpen_; }
    // The last save could not be written (full or read-only disk, a save too large): the
    // grown-ups see a warning until the next save succeeds. Play goes on.
    static bool SaveFailing();
    // Waits until every save handed over so far is on the disk (at quit, in tests).
    static void FlushSaves();
    // Ads only once the first-run tour has reached its last steps.
    static bool MayShowAd();
    // Interstitials only on the map.
    static bool MayShowInterstitial();

    // Set on the scene object: after a good load, behave as if loading had failed.
    bool fakeLoadError = false;
    std::shared_ptr<LumoSaveData> saveData;
    // Decoration items above this id are tail decorations, the others mane decorations.
    int32_t decorationThreshold = 27;
    AudiobookPlayerState playerState{0, 0, true};
    std::string sceneToLoad;
    bool firstStart = true;  // until the map has been shown once in this run
    std::string previousScene;
    // 1: the horse box prepares a tournament stage; 0: it is opened for care.
    int32_t horseBoxSetup = 0;
    int32_t horseshoeNeededToPlay = 30;
    int32_t hungerNeededToPlay = 30;
    int32_t tournament = 0;            // discipline: 0 race, 1 cross-country, 2 show jumping
    int32_t tournamentDifficulty = 0;  // 0 easy, 1 medium, 2 hard
    int32_t tournamentLength = 0;      // each stage is tournamentLength + 1 laps
    int32_t tournamentCurrentTrack = 0;
    std::vector<StandingEntry> tournamentStandings;
    bool generateFallbackHorse = false;  // the next creator run makes a strong starter horse
    bool adInfoSeen = false;

    // Creation: the first controller wins and survives scene changes; it fills the
    // accessory table and loads the save file or creates a fresh save (at construction,
    // so it is ready at once). Later controllers destroy their object when they wake.
    LumoControl();
    void awake() override;
    void update() override;
    void onDestroy() override;

    // Writes the whole save graph (not while LoadError is set): the graph is turned into
    // bytes here and written to disk by the background writer. A failed write is logged
    // and leaves the previous file in place; the game plays on.
    void Save();
    // Replaces a damaged save with a fresh one (tour counted as done) and writes it at once.
    // Whatever was at the save path is first kept as a copy beside it; if that cannot be
    // done, the old file is left alone and the fresh save stays unwritten.
    void CreateFallbackSaveState();
    // Where the last fallback kept the old file ("" when there was none).
    const std::string& keptDamagedCopy() const { return keptCopy_; }
    // All-items mode: some stored horse is called exactly "Vortem42".
    bool CM() const;
    // Makes every talking host badge of the scene but `except` stop at once.
    void forceExplainBadgesToQuit(ExplainBadge* except, bool dontTellAudioBook, bool kill);

    // <data directory>/saveData/save.dat
    static std::string saveFilePath();

    // Forgets the class-wide state (controller, Initialized, LoadError) between tests.
    static void resetForTests();

private:
    static void logFinishedWrites();

    static inline bool initialized_ = false;
    static inline bool loadError_ = false;
    static inline bool alreadyOpen_ = false;
    // Set when a save was refused before it reached the writer; cleared by a good write.
    static inline bool refused_ = false;
    // The last write the background writer finished failed (told on the main thread).
    static inline bool writeFailed_ = false;
    // The old file could not be kept: nothing may replace it.
    static inline bool fileProtected_ = false;
    std::string keptCopy_;
};
