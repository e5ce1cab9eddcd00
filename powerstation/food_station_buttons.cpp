/*
 * Ties the end dialog's two buttons to their press events, one to the manager's Reload() and one
 * to a scene change, each giving way to an advertisement when one shows.
 */
#include "powerstation/food_station_buttons.h"

#include "ads/ad_placements.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "powerstation/food_station_manager.h"

using namespace eng;

FoodStationAgainButton::FoodStationAgainButton() {
    on("ButtonPressed", [this] {
        if (GameObject* mgr = world().findWithTag("SceneManager"))
            if (auto* m = mgr->getComponent<FoodStationManager>()) {
                // An advertisement, when one may show here, comes instead of the new game.
                if (adplacements::ShowInterstitialIfAllowed()) return;
                m->Reload();
            }
    });
}

std::string FoodStationContinueButton::Target() {
    auto* c = LumoControl::control;
    // The checks run left to right, so a null control or save is caught before anything reads
    // through it.
    if (!c || !c->saveData || !c->saveData->ActiveHorseInfo() || c->previousScene.empty()) return "Map";
    return c->previousScene;
}

FoodStationContinueButton::FoodStationContinueButton() {
    on("ButtonPressed", [] {
        auto* c = LumoControl::control;
        // When the child came from the map, && stops early and no advertisement is asked for.
        if (c && c->previousScene != "Map" && adplacements::ShowInterstitialIfAllowed()) return;
        sceneflow::changeScene(Target(), true);
    });
}
