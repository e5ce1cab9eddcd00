#pragma once
// The real "HorseCreator" scene, run headless, with helpers to find the horse's parts
// under the finger and to drag cards out of the drawer.
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "creator/horse_creator_container.h"
#include "creator/horse_creator_item.h"
#include "creator/horse_creator_manager.h"
#include "creator/horse_name_input.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/script_driver.h"
#include "engine/world.h"
#include "horse/horse.h"
#include "support/game_harness.h"

namespace creatortest {

struct Setup {
    int tutorialState = 12;
    bool fallback = false;
    std::vector<std::string> storedHorseNames = {};  // horses already in the save
    std::string previousScene = "Map";
    int screenWidth = 1280, screenHeight = 720;  // the window the creator opens in
};

// Builds the creator with a fresh save shaped by `s` and runs it until the first sound
// routine is through.
inline void openCreator(const Setup& s = {}) {
    harness::reset();
    eng::Screen::setSize(s.screenWidth, s.screenHeight);
    eng::World& w = eng::World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    LumoControl& c = *LumoControl::control;
    c.saveData->tutorialState = s.tutorialState;
    for (const std::string& n : s.storedHorseNames) {
        auto h = std::make_shared<HorseInfo>();
        h->name = n;
        StoreNewHorse(*c.saveData, h);
    }
    c.generateFallbackHorse = s.fallback;
    c.previousScene = s.previousScene;
    harness::loadScene("HorseCreator");
    harness::frames(4);
}

inline HorseCreatorManager& manager() {
    return *eng::World::get().findWithTag("SceneManager")->getComponent<HorseCreatorManager>();
}
inline HorseCreatorContainer& drawer() {
    return *eng::World::get().findWithTag("StickerMenuContainer")->getComponent<HorseCreatorContainer>();
}
inline HorseInfo& horse() { return *manager().horseInfo(); }
inline HorseCreatorItem* card(const std::string& name) {
    eng::GameObject* o = eng::World::get().find(name);
    return o ? o->getComponent<HorseCreatorItem>() : nullptr;
}
inline HorseNameInput& nameInput() { return *manager().horseNameInput->getComponent<HorseNameInput>(); }

inline bool hasTag(const std::vector<eng::Collider2D*>& hits, const char* tag) {
    for (auto* c : hits)
        if (c->gameObject()->compareTag(tag)) return true;
    return false;
}

// A world point on the horse that lies on a part tagged `want` and on none tagged `avoid`
// (searched on a grid over the horse, so it follows the artwork).
inline eng::Vec2 pointOnHorse(const char* want, const char* avoid) {
    eng::Bounds b{};
    bool first = true;
    for (auto* c : eng::Physics::get().colliders()) {
        if (!c->isActiveAndEnabled() || !(c->gameObject()->compareTag("Horse") || c->gameObject()->compareTag("HorseManeTail")))
            continue;
        if (first) b = c->bounds(), first = false;
        b.encapsulate(c->bounds().min());
        b.encapsulate(c->bounds().max());
    }
    for (float y = b.max().y; y > b.min().y; y -= 0.2f)
        for (float x = b.min().x; x < b.max().x; x += 0.2f) {
            auto hits = eng::Physics::get().overlapPointAll({x, y});
            if (hasTag(hits, want) && !(avoid && hasTag(hits, avoid))) return {x, y};
        }
    return {1000, 1000};
}
inline eng::Vec2 bodyPoint() { return pointOnHorse("Horse", "HorseManeTail"); }
inline eng::Vec2 manePoint() { return pointOnHorse("HorseManeTail", nullptr); }
// Beside the horse, above the drawer, where nothing but the tap area is.
inline eng::Vec2 besideHorse() { return {-7.5f, 0.5f}; }

// Moves a finger that is already down from `at` through `path` (world points) in small
// steps, one frame each, and lifts it at the end when asked.
inline void moveOn(eng::Vec2 at, const std::vector<eng::Vec2>& path, bool release = true) {
    for (eng::Vec2 to : path) {
        for (int i = 1; i <= 8; ++i) {
            harness::move(at + (to - at) * (i / 8.f));
            harness::frames(1);
        }
        at = to;
    }
    if (release) {
        harness::release(at);
        harness::frames(1);
    }
}
// Presses at `start`, then moves on through `path`.
inline void dragFrom(eng::Vec2 start, const std::vector<eng::Vec2>& path, bool release = true) {
    harness::press(start);
    harness::frames(1);
    moveOn(start, path, release);
}

// Keyboard input reaches the game the way the app feeds it, within a frame: through the
// script driver's steps ("text Müsli", "key backspace").
inline void keyboard(const std::string& steps) {
    std::string error;
    eng::ScriptDriver::get().loadText(steps, error);
    for (int i = 0; i < 20 && eng::ScriptDriver::get().active(); ++i) harness::frames(1);
}

// The name dialog's OK, pressed the way the button does it.
inline void pressNameOK() { manager().horseNameDialog->find("HorseNameOKBtn")->sendMessage("ButtonPressed"); }

}  // namespace creatortest
