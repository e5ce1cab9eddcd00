#include "core/game_setup.h"

#include "core/content_check.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/script_driver.h"
#include "engine/world.h"
#include "platform/save_json.h"

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace eng;

namespace {
// Script step "dump-save FILE.json": the live save graph, in the save tool's JSON form.
bool dumpSave(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 1) {
        error = "dump-save needs one file name";
        return false;
    }
    auto* c = LumoControl::control;
    if (!c || !c->saveData) {
        error = "there is no save yet";
        return false;
    }
    std::ofstream out(args[0]);
    out << SaveDataToJson(*c->saveData) << "\n";
    if (!out) {
        error = "cannot write " + args[0];
        return false;
    }
    return true;
}
}  // namespace

// Script step "audio-mark NAME": prints the moment on the sound device's clock, so a
// recording of what the game played can be cut at the script's steps.
static bool audioMark(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 1) {
        error = "audio-mark needs a name";
        return false;
    }
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", Audio::secondsSinceOpen());
    std::printf("[audio-mark] %s %s\n", args[0].c_str(), t);
    std::fflush(stdout);
    return true;
}

// Script step "expect-different A.png B.png": two screenshots of the run are not the same
// picture (the screen moved between them).
static bool expectDifferent(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 2) {
        error = "expect-different needs two screenshot files";
        return false;
    }
    auto read = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string a = read(args[0]), b = read(args[1]);
    if (a.empty() || b.empty()) {
        error = "a screenshot is missing";
        return false;
    }
    if (a == b) {
        error = args[0] + " and " + args[1] + " show the same picture: nothing moved";
        return false;
    }
    return true;
}

void lumoGameSetup(const std::string& firstScene) {
    sceneflow::registerStandInScenes();
    sceneflow::prepareLoadingScreen();
    ScriptDriver::registerCommand("dump-save", dumpSave);
    ScriptDriver::registerCommand("audio-mark", audioMark);
    ScriptDriver::registerCommand("expect-different", expectDifferent);
    if (firstScene != "Intro" && firstScene != "EngineDemo") {
        // Straight into a screen: the content is checked as the intro checks it.
        ContentCheck::start(PlatformServices::contentDir());
        if (ContentCheck::state() == ContentCheck::State::Damaged) {
            eng::log("The game's content is missing or damaged: " + ContentCheck::problem() +
                     ". Run \"make play\" to rebuild it.");
            PlatformServices::quit();
            return;
        }
    }
    if (firstScene != "Intro" && firstScene != "EngineDemo" && !LumoControl::control) {
        World::get().create("LumoControl")->addComponent<LumoControl>();
        // Started straight into a screen there is no dialog to tell it: say so and go.
        if (LumoControl::AlreadyOpen()) {
            eng::log("Lumo is already open on this data folder; this copy quits.");
            PlatformServices::quit();
            return;
        }
        World::get().instantiate("Prefabs/General/AdsManager");
        // As the intro does on every start after the first: the ads may start at once.
        auto* c = LumoControl::control;
        if (c && c->saveData && c->saveData->tutorialState != 0)
            if (GameObject* ads = World::get().findWithTag("AdsManager")) ads->sendMessage("Initialize", {}, false);
    }
}
