#pragma once
// Opens the real tournament screens (and the trophy hall) headless: a fresh data folder, a
// controller whose save holds the horses a test asks for, the hand-over values the map or
// the riding stages would leave, then the scene, started.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "core/save_data.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "platform/save_file.h"
#include "support/game_harness.h"

// Tests name only the hand-over values they care about ({.discipline = 2}); the others keep
// their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tourneytest {

// A stored horse as the creator makes it: trophy table, standard accessories, id.
inline std::shared_ptr<HorseInfo> storeHorse(const std::string& name) {
    auto h = std::make_shared<HorseInfo>();
    h->name = name;
    h->furColor = "C98B4E";
    h->maneColor = "F4E3C1";
    h->tailColor = "F4E3C1";
    StoreNewHorse(*LumoControl::control->saveData, h);
    return h;
}

struct Setup {
    int tutorialState = 12;
    int discipline = 0;
    int difficulty = 0;
    int length = 0;
    int stage = 0;
    std::vector<StandingEntry> standings;
    // Changes the save's horses before the scene opens (the first horse is the active one).
    std::function<void(HorseInfo&)> horse;
};

// Starts a fresh game with one horse and opens `scene`. Returns the active horse.
inline std::shared_ptr<HorseInfo> open(const std::string& scene, const Setup& s,
                                       const std::function<void(LumoSaveData&)>& more = {}) {
    harness::reset();
    eng::Screen::setSize(1280, 720);
    eng::World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl* c = LumoControl::control;
    c->saveData->tutorialState = s.tutorialState;
    auto h = storeHorse("Sternchen");
    if (s.horse) s.horse(*h);
    if (more) more(*c->saveData);
    c->saveData->activeHorse = h->horseID;
    c->tournament = s.discipline;
    c->tournamentDifficulty = s.difficulty;
    c->tournamentLength = s.length;
    c->tournamentCurrentTrack = s.stage;
    c->tournamentStandings = s.standings;
    c->Save();
    harness::loadScene(scene, false);
    harness::frames(2);
    return h;
}

template <class T>
T* manager() {
    eng::GameObject* o = eng::World::get().findWithTag("SceneManager");
    return o ? o->getComponent<T>() : nullptr;
}

// Any object of the scene by name, active or not.
inline eng::GameObject* object(const std::string& name) {
    eng::GameObject* found = nullptr;
    eng::World::get().forEachObject([&](eng::GameObject* g) {
        if (!found && g->name() == name) found = g;
    });
    return found;
}

inline bool shown(eng::GameObject* o) { return o && o->activeInHierarchy(); }

inline std::string text(eng::GameObject* o) {
    auto* t = o ? o->getComponent<eng::TextRenderer>() : nullptr;
    return t ? t->text() : "";
}

// Taps a button once it has armed (buttons ignore touches for their first half second).
inline void press(eng::GameObject* o) {
    harness::seconds(0.6f);
    harness::tap(harness::centerOf(o));
    harness::frames(1);
}

// The active horse as the save file on disk has it.
inline std::shared_ptr<HorseInfo> savedHorse() {
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    return r.data ? r.data->ActiveHorseInfo() : nullptr;
}

inline std::shared_ptr<LumoSaveData> savedGame() {
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    return r.data;
}

// Runs frames until the active scene is `name` or the time is up.
inline bool runUntilScene(const std::string& name, float maxSeconds = 4) {
    for (int i = 0; i < maxSeconds * 60; ++i) {
        if (eng::World::get().activeSceneName() == name) return true;
        harness::frames(1);
    }
    return eng::World::get().activeSceneName() == name;
}

// Collects the log lines written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        eng::setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() { eng::setLogSink(nullptr); }
    bool contains(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace tourneytest
