#include "core/game_setup.h"

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/game_object.h"
#include "engine/world.h"

using namespace eng;

void lumoGameSetup(const std::string& firstScene) {
    sceneflow::registerStandInScenes();
    if (firstScene != "Intro" && firstScene != "EngineDemo" && !LumoControl::control) {
        World::get().create("LumoControl")->addComponent<LumoControl>();
    }
}
