#pragma once
// A real track scene, run headless, on a fresh save with one horse.
#include <functional>
#include <memory>
#include <string>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "riding/riding_actors.h"
#include "riding/riding_game_manager.h"
#include "support/game_harness.h"

namespace ridingtest {

struct Setup {
    std::string scene = "Yola_Ilvy_Wiese_01";
    int tutorialState = 12;
    int discipline = 0;
    int difficulty = 0;
    int length = 0;
    int track = 0;
    bool speech = true;
    bool withHorse = true;
    std::function<void(HorseInfo&)> horse = {};  // shapes the stored horse
    std::function<void()> beforeLoad = {};         // e.g. registers a test track
};

inline void open(const Setup& s = {}) {
    harness::reset();
    eng::World& w = eng::World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    LumoControl& c = *LumoControl::control;
    c.saveData->tutorialState = s.tutorialState;
    c.saveData->speechActive = s.speech;
    if (s.withHorse) {
        auto h = std::make_shared<HorseInfo>();
        h->name = "Flocke";
        h->furColor = "8B5A2B";
        StoreNewHorse(*c.saveData, h, [&](HorseInfo& info) {
            if (s.horse) s.horse(info);
        });
    } else {
        c.saveData->activeHorse = 99;  // names a horse that is not there
    }
    c.tournament = s.discipline;
    c.tournamentDifficulty = s.difficulty;
    c.tournamentLength = s.length;
    c.tournamentCurrentTrack = s.track;
    c.tournamentStandings.clear();
    for (int id = -1; id < 4; ++id) c.tournamentStandings.push_back(StandingEntry{id, 0});
    if (s.beforeLoad) s.beforeLoad();
    harness::loadScene(s.scene);
    harness::frames(3);
}

inline RidingGameManager& mgr() {
    return *eng::World::get().findWithTag("SceneManager")->getComponent<RidingGameManager>();
}
inline LumoSaveData& save() { return *LumoControl::control->saveData; }

inline void setX(eng::GameObject* o, float x) {
    eng::Vec3 p = o->transform().position();
    p.x = x;
    o->transform().setPosition(p);
}
inline float xOf(eng::GameObject* o) { return o->transform().position().x; }

// Puts the horse on loopEnd and lets one frame see it.
inline void crossLoopEnd(float overshoot = 0.f) {
    setX(mgr().horse, xOf(mgr().loopEnd) + overshoot);
    mgr().frameStep(1.f / 60.f);
}

// A course object of the given tag in lane `lane`, made the way course kinds make them.
inline eng::GameObject* courseObject(const char* tag, int lane, eng::Vec3 at = {}) {
    eng::World& w = eng::World::get();
    eng::GameObject* o = w.create(std::string("Test") + tag);
    o->setTag(tag);
    o->transform().setPosition(at);
    auto* a = o->addComponent<SortedInteractiveGameAsset>();
    a->levelZIndex = lane;
    return o;
}

}  // namespace ridingtest
