#pragma once
// The headless game every screen benchmark runs in: software rendering, no sound device, the
// build's content, a data folder of the benchmark's own, and the game's start-up set-up.
#include <string>

#include "core/game_setup.h"
#include "engine/app.h"

namespace benchapp {

inline bool open(const std::string& dataDir, std::string& err) {
    eng::AppOptions o;
    o.headless = true;
    o.audio = false;
    o.contentDir = LUMO_CONTENT_DIR;
    o.dataDir = dataDir;
    if (!eng::App::get().init(o, err)) return false;
    lumoGameSetup("Intro");
    return true;
}

}  // namespace benchapp
