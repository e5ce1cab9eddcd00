#pragma once
#include <string>

// What the game adds to the engine before the first scene: stand-ins for the screens that
// are not built yet, its own script steps, and — when a run starts on another scene than
// the intro (--scene) — the controller that the intro would otherwise create.
void lumoGameSetup(const std::string& firstScene);
