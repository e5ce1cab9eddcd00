#include "core/lumo_control.h"

#include "core/content_check.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_accessory_attribute_table.h"
#include "platform/save_file.h"
#include "platform/save_writer.h"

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

    alreadyOpen_ = false;
    refused_ = false;
    writeFailed_ = false;
    fileProtected_ = false;
    std::string lockError;
    switch (LockDataFolder(eng::PlatformServices::dataDir(), lockError)) {
    case DataFolderLock::Held: RemoveStaleTemporaryFiles(saveFilePath()); break;
    case DataFolderLock::AlreadyOpen:
        // Touch nothing: the other copy owns the save.
        alreadyOpen_ = true;
        eng::log("The game is already open on this data folder: " + lockError);
        initialized_ = true;
        return;
    case DataFolderLock::Unavailable: eng::log("Playing without the data folder lock: " + lockError); break;
    }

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
    if (control != this) return;
    // Whatever was saved last reaches the disk before the game goes.
    FlushSaves();
    control = nullptr;
}

namespace {
// The one background writer, for the save path in use (tests switch data folders).
std::unique_ptr<SaveWriter>& writerSlot() {
    static std::unique_ptr<SaveWriter> w;
    return w;
}
SaveWriter& writerFor(const std::string& path) {
    auto& w = writerSlot();
    if (!w || w->path() != path) w = std::make_unique<SaveWriter>(path);
    return *w;
}
constexpr const char* kWriteFailed = "Could not write the save file, the previous one is kept:\n";
}  // namespace

void LumoControl::Save() {
    if (loadError_ || alreadyOpen_ || !saveData) return;
    if (fileProtected_) {
        refused_ = true;
        return;
    }
    saveData->lastSave = FileTimeNow();
    std::vector<uint8_t> bytes = SerializeSaveData(*saveData);
    // Never write what the reader would refuse at the next start.
    if (bytes.size() > kMaxSaveFileSize) {
        refused_ = true;
        eng::log(std::string(kWriteFailed) + "the save would be " + std::to_string(bytes.size()) +
                 " bytes, more than a save may hold");
        return;
    }
    refused_ = false;
    writerFor(saveFilePath()).submit(std::move(bytes));
}

bool LumoControl::SaveFailing() { return refused_ || writeFailed_; }

void LumoControl::FlushSaves() {
    if (auto& w = writerSlot()) w->flush();
    logFinishedWrites();
}

void LumoControl::logFinishedWrites() {
    auto& w = writerSlot();
    if (!w) return;
    for (const auto& o : w->takeFinished()) {
        writeFailed_ = !o.ok;
        if (!o.ok) eng::log(kWriteFailed + o.error);
    }
}

void LumoControl::update() {
    if (control != this) return;
    logFinishedWrites();
    // Damage the content check finds in the background, wherever the game is by then.
    const std::string damaged = ContentCheck::takeNewProblem();
    if (!damaged.empty()) eng::log("The game's content is damaged: " + damaged + ". Run \"make play\" to rebuild it.");
}

void LumoControl::CreateFallbackSaveState() {
    if (alreadyOpen_) return;  // the save belongs to the other copy
    auto fresh = std::make_shared<LumoSaveData>();
    fresh->tutorialState = 11;
    fresh->speechActive = true;
    saveData = fresh;
    generateFallbackHorse = true;
    loadError_ = false;
    // The old file may still hold the child's horses (a file we could only not open, a
    // newer format): it is kept beside the save, never overwritten.
    std::string error;
    if (MoveDamagedSaveAside(saveFilePath(), keptCopy_, error)) {
        if (!keptCopy_.empty()) eng::log("The old save file is kept as " + keptCopy_);
    } else {
        fileProtected_ = true;
        eng::log("The old save file could not be kept, so it is left as it is and nothing is saved:\n" + error);
    }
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
    FlushSaves();
    control = nullptr;
    initialized_ = false;
    loadError_ = false;
    alreadyOpen_ = false;
    refused_ = false;
    writeFailed_ = false;
    fileProtected_ = false;
}

bool LumoControl::MayShowAd() { return control && control->saveData && control->saveData->tutorialState > 10; }

bool LumoControl::MayShowInterstitial() { return eng::World::get().activeSceneName() == "Map"; }
