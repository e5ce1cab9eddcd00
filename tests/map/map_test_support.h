#pragma once
// Opens the real map scene headless for a save at a given tour state.
#include <memory>
#include <string>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "map/map_manager.h"
#include "platform/save_file.h"
#include "support/game_harness.h"

namespace maptest {

struct MapOptions {
    int tutorialState = 12;
    int horses = 1;
    bool speech = true;
    bool firstStart = false;
    bool firstMapLoad = false;
    int screenWidth = 1280, screenHeight = 720;  // the window the map opens in
};

inline MapManager* manager() {
    eng::GameObject* o = eng::World::get().findWithTag("SceneManager");
    return o ? o->getComponent<MapManager>() : nullptr;
}

inline ExplainBadge* badge() { return manager() ? manager()->helpBadge : nullptr; }

// A fresh data folder, a controller with the save as asked, then the map, started.
inline MapManager* openMap(const MapOptions& o) {
    harness::reset();
    eng::Screen::setSize(o.screenWidth, o.screenHeight);
    eng::World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl* c = LumoControl::control;
    c->saveData->tutorialState = o.tutorialState;
    c->saveData->speechActive = o.speech;
    for (int i = 0; i < o.horses; ++i) {
        auto h = std::make_shared<HorseInfo>();
        h->horseID = i + 1;
        h->name = "Pony" + std::to_string(i + 1);
        h->furColor = "C98B4E";
        c->saveData->horses.push_back(h);
    }
    c->saveData->activeHorse = 1;
    c->firstStart = o.firstStart;
    MapManager::FirstMapLoad = o.firstMapLoad;
    c->Save();  // the save on disk is the one the map starts with
    harness::loadScene("Map");
    harness::frames(1);
    return manager();
}

inline eng::GameObject* place(const std::string& key) {
    eng::GameObject* found = nullptr;
    eng::World::get().forEachObject([&](eng::GameObject* g) {
        if (g->name() == "Place_" + key) found = g;
    });
    return found;
}

// Taps an object once the buttons have armed.
inline void tapObject(eng::GameObject* o) {
    harness::tap(harness::centerOf(o));
}

// The tour state in the save file on disk (-1 when there is none).
inline int savedTutorialState() {
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    return r.data ? r.data->tutorialState : -1;
}

// Runs frames until the active scene is `name` or the time is up.
inline bool runUntilScene(const std::string& name, float maxSeconds) {
    for (int i = 0; i < maxSeconds * 60; ++i) {
        if (eng::World::get().activeSceneName() == name) return true;
        harness::frames(1);
    }
    return eng::World::get().activeSceneName() == name;
}

}  // namespace maptest
