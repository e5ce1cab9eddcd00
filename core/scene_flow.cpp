/*
 * Sends screen changes through the loading scene and gives listed scenes that have no builder yet
 * a plain page. changeScene leaves the target in the controller, where the loading scene picks it
 * up, so the name is stored before the load is requested. registerStandInScenes walks the scene
 * table, picks a title for each free name and registers buildStandIn under it.
 */
#include "core/scene_flow.h"

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace sceneflow {

void showLoadingOverlay() { World::get().instantiate("Prefabs/General/LoadingScreen"); }

void prepareLoadingScreen() {
    // Decoded once, on a worker while the game starts, and kept: the loading screen then
    // shows at once on every change of screen.
    for (const char* path : {"Sprites/Backgrounds/bg_loading-half", "Sprites/UI/loading_horse-half",
                             "Sprites/UI/pod_square-half"})
        Resources::get().keep(path);
}

void changeScene(const std::string& target, bool showOverlay, const std::string& detourFrom) {
    // Without a controller the target is not kept, and the loading scene opens the map instead.
    if (auto* c = LumoControl::control) {
        c->sceneToLoad = target;
        // An empty detourFrom leaves the earlier previousScene in place rather than clearing it.
        if (!detourFrom.empty()) c->previousScene = detourFrom;
    }
    // The overlay goes into the scene still showing, so it has to come before the load request.
    if (showOverlay) showLoadingOverlay();
    World::get().loadScene("LoadingScreen");
}

namespace {
// The closing nullptr ends the table: callers get a bare pointer without a length and stop there,
// so new names go before it.
const char* const kScenes[] = {"Intro",
                               "LoadingScreen",
                               "Welcome",
                               "Map",
                               "HorseCreator",
                               "HorseBox",
                               "Tournament",
                               "PreGameScreen",
                               "Yola_Ilvy_Wiese_01",
                               "Yola_Ilvy_Wiese_02",
                               "Yola_Ilvy_Wiese_03",
                               "Yola_Ilvy_Wald_01",
                               "Yola_Ilvy_Wald_02",
                               "Yola_Ilvy_Wald_03",
                               "Yola_Ilvy_Springreiten_01",
                               "Yola_Ilvy_Springreiten_02",
                               "Yola_Ilvy_Springreiten_03",
                               "TournamentResult",
                               "FoodStation",
                               "Horseshoegame",
                               "AudiobookRoom",
                               "TrophyRoom",
                               nullptr};

struct StandIn {
    const char* scene;
    const char* title;
};
// A scene without an entry here shows its own scene name, such as "Intro"; the riding tracks get
// their title in registerStandInScenes.
const StandIn kTitles[] = {{"Map", "Die Karte"},
                           {"HorseCreator", "Pferd erstellen"},
                           {"HorseBox", "Die Pferdebox"},
                           {"Tournament", "Turnier"},
                           {"PreGameScreen", "Gleich geht's los"},
                           {"TournamentResult", "Siegerehrung"},
                           {"FoodStation", "Futterplatz"},
                           {"Horseshoegame", "Hufschmied"},
                           {"AudiobookRoom", "Hörspielzelt"},
                           {"TrophyRoom", "Pokalzimmer"}};

void buildStandIn(World& w, const std::string& title) {
    scenekit::camera(w);
    scenekit::sceneManager(w);
    scenekit::background(w, "Sprites/Backgrounds/bg_plain");
    scenekit::text(w, nullptr, "Title", title, {0, 1.5f, 0}, 1.4f);
    // The bar every screen carries: home (not on the map), audiobook and help.
    w.instantiate("Prefabs/General/DefaultButtons");
}
}  // namespace

const char* const* allSceneNames() { return kScenes; }

void registerStandInScenes() {
    for (const char* const* s = kScenes; *s; ++s) {
        std::string name = *s;
        // A scene that already has a builder keeps it, so screens must be registered before this
        // loop runs.
        if (World::hasScene(name)) continue;
        std::string title = name;
        for (auto& t : kTitles)
            if (name == t.scene) title = t.title;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test: "Yola_Ilvy_Wald_02" is titled "Reiten".
        if (name.rfind("Yola_Ilvy_", 0) == 0) title = "Reiten";
        // The title is captured by value because the builder runs after this loop's local string
        // is gone.
        World::registerScene(name, [title](World& w) { buildStandIn(w, title); });
    }
}

}  // namespace sceneflow
