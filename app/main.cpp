/*
 * Takes the program from its command line to its exit status: options, engine start, game setup,
 * main loop and an orderly end.
 */
#include <cstdio>
#include <string>

#include "app/version.h"
#include "core/game_setup.h"
#include "core/lumo_control.h"
#include "engine/app.h"
#include "engine/world.h"

int main(int argc, char** argv) {
    eng::AppOptions opts;
    std::string error;
    // A false result has two meanings: an empty error sends usage to stdout with status 0, a
    // filled one goes to stderr with status 2.
    if (!eng::AppOptions::parse(argc, argv, opts, error)) {
        if (error.empty()) {  // --help
            std::printf("Lumo %s\n%s", lumoVersionText(), eng::AppOptions::usage().c_str());
            return 0;
        }
        std::fprintf(stderr, "lumo: %s\n%s", error.c_str(), eng::AppOptions::usage().c_str());
        return 2;
    }
    auto& app = eng::App::get();
    if (!app.init(opts, error)) {
        std::fprintf(stderr, "lumo: %s\n", error.c_str());
        app.shutdown();
        return 1;
    }
    const std::string first = !opts.scene.empty() ? opts.scene : "Intro";
    lumoGameSetup(first);
    int status = app.run(first);
    // The last save reaches the disk before the game ends.
    LumoControl::FlushSaves();
    app.shutdown();
    return status;
}
