#include "core/lumo_control.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_accessory_attribute_table.h"
#include "platform/save_file.h"

namespace {
constexpr const char* kAllItemsName = "Vortem42";
}

// The first controller claims its place and loads the save as soon as it exists, so that
// whoever creates it (a scene builder, a test) can use LumoControl::control right away,
// even while the engine still holds back awake() for the rest of the scene.
LumoControl::LumoControl() {
    if (control) return;  // a later one: it removes itself once it is awake
    control = this;
    initialized_ = false;
    loadError_ = false;
    HorseAccessoryAttributeTable::Fill();
    decorationThreshold = 27;
    playerState = AudiobookPlayerState{};
    playerState.paused = true;

    const SaveFileReadResult r = ReadSaveFile(saveFilePath());
    switch (r.status) {
    case SaveFileReadResult::Status::Loaded: saveData = r.data; break;
    case SaveFileReadResult::Status::OpenFailed:
        loadError_ = true;
        eng::log("An error occured trying to open the save file:\n" + r.error);
        break;
    case SaveFileReadResult::Status::ParseFailed:
        loadError_ = true;
        eng::log("An error occured trying to parse the save file:\n" + r.error);
        break;
    case SaveFileReadResult::Status::Missing:
        saveData = std::make_shared<LumoSaveData>();
        saveData->speechActive = true;
        Save();
        break;
    }
    initialized_ = true;
}

std::string LumoControl::saveFilePath() { return eng::PlatformServices::dataDir() + "/saveData/save.dat"; }

void LumoControl::awake() {
    if (control != this) {
        // Scenes may carry a controller for convenience; only the first one lives.
        world().destroy(gameObject());
        return;
    }
    world().dontDestroyOnLoad(gameObject());
    // Set on the scene object after construction: a good save then counts as damaged.
    if (fakeLoadError) loadError_ = true;
}

void LumoControl::onDestroy() {
    if (control == this) control = nullptr;
}

void LumoControl::Save() {
    if (loadError_ || !saveData) return;
    saveData->lastSave = FileTimeNow();
    std::string error;
    if (!WriteSaveFile(saveFilePath(), *saveData, error))
        eng::log("Could not write the save file, the previous one is kept:\n" + error);
}

void LumoControl::CreateFallbackSaveState() {
    auto fresh = std::make_shared<LumoSaveData>();
    fresh->tutorialState = 11;
    fresh->speechActive = true;
    saveData = fresh;
    generateFallbackHorse = true;
    loadError_ = false;
    Save();
}

bool LumoControl::CM() const {
    if (!saveData) return false;
    for (const auto& h : saveData->horses)
        if (h && h->name == kAllItemsName) return true;
    return false;
}

void LumoControl::forceExplainBadgesToQuit(ExplainBadge* except, bool dontTellAudioBook, bool kill) {
    for (eng::GameObject* o : world().findAllWithTag("ExplainBadge"))
        for (ExplainBadge* badge : o->getComponents<ExplainBadge>())
            if (badge != except) badge->forceQuit(dontTellAudioBook, kill);
}

void LumoControl::resetForTests() {
    control = nullptr;
    initialized_ = false;
    loadError_ = false;
}

bool LumoControl::MayShowAd() { return control && control->saveData && control->saveData->tutorialState > 10; }

bool LumoControl::MayShowInterstitial() { return eng::World::get().activeSceneName() == "Map"; }
