#include "map/map_place_btn.h"

#include "core/lumo_control.h"
#include "engine/animator.h"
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
    mgr->openMapPlace();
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
