/*
 * Turns a button press into "ShowHelp" for the object tagged "SceneManager".
 */
#include "map/help_btn.h"

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/world.h"

using namespace eng;

HelpBtn::HelpBtn() {
    on("ButtonPressed", [this] { help(); });
}

void HelpBtn::help() {
    // With no controller or no save data, speech counts as off.
    const bool speech = LumoControl::control && LumoControl::control->saveData && LumoControl::control->saveData->speechActive;
    if (!speech && speechDependent) return;
    if (GameObject* mgr = world().findWithTag("SceneManager")) mgr->sendMessage("ShowHelp");
}
