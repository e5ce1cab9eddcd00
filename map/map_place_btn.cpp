#include "map/map_place_btn.h"

#include "core/lumo_control.h"
#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "map/map_manager.h"

using namespace eng;

MapPlaceBtn::MapPlaceBtn() {
    on("ButtonPressed", [this] { pressed(); });
}

bool MapPlaceBtn::visibleFor(int tutorialState, bool hasHorse, int minProgress, bool horseNeeded) {
    return tutorialState >= minProgress && (!horseNeeded || hasHorse);
}

void MapPlaceBtn::start() {
    animator_ = getComponent<Animator>();
    animating_ = animator_ && animator_->enabled();
    auto* c = LumoControl::control;
    const int state = c && c->saveData ? c->saveData->tutorialState : 0;
    const bool hasHorse = c && c->saveData && !c->saveData->horses.empty();
    if (!visibleFor(state, hasHorse, minTutorialProgress, needsHorse)) gameObject()->setActive(false);
}

void MapPlaceBtn::pressed() {
    GameObject* mgrObj = world().findWithTag("SceneManager");
    MapManager* mgr = mgrObj ? mgrObj->getComponent<MapManager>() : nullptr;
    // A second place tapped while the first one's announcement plays must not change where
    // the map goes, so the place is named only when the map takes the tap.
    if (!mgr || !mgr->acceptsPlaceTaps()) return;
    if (auto* c = LumoControl::control) {
        c->tournament = tournament;
        c->sceneToLoad = scene;
    }
    // The place answers at once: a hop, a flash of its halo and a chime.
    bounce_ = kBounceTime;
    if (mgrObj)
        if (auto* src = mgrObj->getComponent<AudioSource>()) src->playOneShot(Resources::get().clip("Audio/SFX/place_tap"));
    mgr->openMapPlace();
}

void MapPlaceBtn::update() {
    if (bounce_ <= 0) return;
    bounce_ -= Time::get().deltaTime();
    const float t = 1.f - std::max(bounce_, 0.f) / kBounceTime;  // 0 .. 1
    // Squash, stretch up, settle: one damped wave over the bounce.
    const float wave = std::sin(t * 3.14159f * 2.f) * (1.f - t);
    const float sx = 1.f - 0.12f * wave, sy = 1.f + 0.16f * wave;
    transform().setLocalScale({sx, sy, 1});
    if (glow) {
        Color g = glow->color();
        g.a = std::max(g.a, 1.f - t);
        glow->setColor(g);
    }
    if (bounce_ <= 0 && !(animator_ && animator_->enabled())) rest();
}

void MapPlaceBtn::rest() {
    transform().setLocalScale({1, 1, 1});
    if (glow) {
        Color g = glow->color();
        g.a = 0;
        glow->setColor(g);
    }
}

void MapPlaceBtn::lateUpdate() {
    const bool on = animator_ && animator_->enabled();
    // When a tutorial switches the highlight off, the place settles back at once.
    if (animating_ && !on) rest();
    animating_ = on;
}
