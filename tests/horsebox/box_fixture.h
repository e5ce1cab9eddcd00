#pragma once
// The real "HorseBox" scene, run headless, with a save holding one horse, and helpers to
// find the horse's parts under the finger and to drag.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "horse/horse_accessory_behaviour.h"
#include "horsebox/horse_box_interactive_area.h"
#include "horsebox/horse_box_manager.h"
#include "support/game_harness.h"

namespace boxtest {

using T = HorseCreatorItemType;

struct Setup {
    int tutorialState = 12;
    int horseBoxSetup = 0;
    std::string previousScene = "Map";
    std::vector<std::pair<T, int>> worn = {};
    bool withHorse = true;
};

inline void openBox(const Setup& s = {}) {
    harness::reset();
    eng::World& w = eng::World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    LumoControl& c = *LumoControl::control;
    c.saveData->tutorialState = s.tutorialState;
    if (s.withHorse) {
        auto h = std::make_shared<HorseInfo>();
        h->name = "Flocke";
        StoreNewHorse(*c.saveData, h);
        h->accessories.clear();
        for (auto [t, id] : s.worn) h->accessories.push_back(std::make_shared<HorseAccessory>(t, id));
    }
    c.horseBoxSetup = s.horseBoxSetup;
    c.previousScene = s.previousScene;
    harness::loadScene("HorseBox");
    harness::frames(3);
}

inline HorseBoxManager& box() {
    return *eng::World::get().findWithTag("SceneManager")->getComponent<HorseBoxManager>();
}
inline HorseInfo& horse() { return *box().horseInfo; }
inline HorseBoxInteractiveArea& area() { return *box().interactiveArea->getComponent<HorseBoxInteractiveArea>(); }

// The worn accessories as (category, id), in list order.
inline std::vector<std::pair<T, int>> worn() {
    std::vector<std::pair<T, int>> out;
    for (const auto& a : horse().accessories) out.emplace_back(a->itemType, a->itemID);
    return out;
}

// A world point on the horse where `ok` holds for the colliders under it, and also 0.3
// units to the right (a pan starts after a short movement); searched on a grid.
inline eng::Vec2 pointWhere(const std::function<bool(const std::vector<eng::Collider2D*>&)>& ok) {
    for (float y = 6.f; y > -5.f; y -= 0.15f)
        for (float x = -6.f; x < 6.f; x += 0.15f) {
            if (ok(eng::Physics::get().overlapPointAll({x, y})) && ok(eng::Physics::get().overlapPointAll({x + 0.3f, y})))
                return {x, y};
        }
    return {99, 99};
}

inline bool hasTag(const std::vector<eng::Collider2D*>& hits, const char* tag) {
    for (auto* c : hits)
        if (c->gameObject()->compareTag(tag)) return true;
    return false;
}

// On the slot that shows a worn accessory of this category.
inline eng::Vec2 pointOnAccessory(T type) {
    return pointWhere([type](const std::vector<eng::Collider2D*>& hits) {
        for (auto* c : hits)
            if (c->gameObject()->compareTag("HorseManeTail")) {
                auto* b = c->gameObject()->getComponent<HorseAccessoryBehaviour>();
                return b && b->accessory && b->accessory->itemType == type;
            }
        return false;
    });
}

// On the bare body: tagged "Horse", nothing of "HorseManeTail".
inline eng::Vec2 bodyPoint() {
    return pointWhere([](const std::vector<eng::Collider2D*>& hits) {
        return hasTag(hits, "Horse") && !hasTag(hits, "HorseManeTail");
    });
}

// Beside the horse, above the drawer, where nothing but the touch area is.
inline eng::Vec2 besideHorse() { return {-6.5f, -1.2f}; }

// Presses at `start`, then moves through `path` in small steps, one frame each.
inline void drag(eng::Vec2 start, const std::vector<eng::Vec2>& path, bool release = true) {
    harness::press(start);
    harness::frames(1);
    eng::Vec2 at = start;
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

}  // namespace boxtest
