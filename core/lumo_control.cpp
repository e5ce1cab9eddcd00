#include "core/lumo_control.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_accessory_attribute_table.h"
#include "platform/save_file.h"

using namespace eng;

namespace {
std::string withReason(const char* format, const std::string& reason) {
    std::string s = format;
    auto p = s.find("{0}");
    if (p != std::string::npos) s.replace(p, 3, reason);
    return s;
}
}  // namespace

std::string LumoControl::saveFilePath() { return PlatformServices::dataDir() + "/saveData/save.dat"; }

void LumoControl::resetForTests() {
    control = nullptr;
    initialized_ = false;
    loadError_ = false;
}

void LumoControl::awake() {
    if (control && control != this) {
        // Only the first controller survives; later scene copies remove themselves.
        world().destroy(gameObject());
        return;
    }
    control = this;
    world().dontDestroyOnLoad(gameObject());
    HorseAccessoryAttributeTable::Fill();
    decorationThreshold = 27;
    playerState = AudiobookPlayerState{};

    const std::string path = saveFilePath();
    SaveFileReadResult r = ReadSaveFile(path);
    switch (r.status) {
        case SaveFileReadResult::Status::Loaded:
            saveData = r.data;
            break;
        case SaveFileReadResult::Status::OpenFailed:
            loadError_ = true;
            log(withReason(kOpenErrorMessage, r.error));
            break;
        case SaveFileReadResult::Status::ParseFailed:
            loadError_ = true;
            log(withReason(kParseErrorMessage, r.error));
            break;
        case SaveFileReadResult::Status::Missing:
            saveData = std::make_shared<LumoSaveData>();
            Save();
            break;
    }
    if (fakeLoadError) loadError_ = true;
    initialized_ = true;
}

void LumoControl::onDestroy() {
    if (control == this) control = nullptr;
}

bool LumoControl::Save() {
    if (loadError_ || !saveData) return false;
    saveData->lastSave = FileTimeNow();
    std::string error;
    if (!WriteSaveFile(saveFilePath(), *saveData, error)) {
        log("Could not write the save file (the previous one is kept): " + error);
        return false;
    }
    return true;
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
        if (h && h->name == "Vortem42") return true;
    return false;
}

void LumoControl::forceExplainBadgesToQuit(ExplainBadge* except, bool dontTellAudioBook, bool kill) {
    for (GameObject* o : world().findAllWithTag("ExplainBadge")) {
        auto* b = o->getComponent<ExplainBadge>();
        if (b && b != except) b->forceQuit(dontTellAudioBook, kill);
    }
}

bool LumoControl::MayShowAd() { return control && control->saveData && control->saveData->tutorialState > 10; }

bool LumoControl::MayShowInterstitial() { return World::get().activeSceneName() == "Map"; }
