/*
 * Leaves for the map on a tap or the back key; both end in goHome, which acts once per component.
 */
#include "map/home_btn.h"

#include "audiobook/audiobook_player.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "map/default_buttons.h"

using namespace eng;

HomeBtn::HomeBtn() {
    on("ButtonPressed", [this] { goHome(); });
}

void HomeBtn::lateUpdate() {
    if (Input::get().backPressed()) goHome();
}

void HomeBtn::goHome() {
    if (leaving_) return;
    leaving_ = true;
    if (auto* c = LumoControl::control) c->horseBoxSetup = 0;
    // The player is reached through the parent bar; without either, nothing is recorded and the
    // scene still changes.
    if (GameObject* p = gameObject()->parent())
        if (auto* bar = p->getComponent<DefaultButtons>(); bar && bar->audiobookPlayer) bar->audiobookPlayer->updatePlayerState();
    sceneflow::changeScene("Map", true);
}
