#pragma once
// Runs real scenes headless inside a test: the app's own frame loop with fixed 1/60 s
// frames, touches injected at world points of the main camera, a fresh data folder.
#include <string>

#include "engine/math.h"

namespace eng { class GameObject; }

namespace harness {

// Opens the headless app once per test process (content from the build's content folder).
void initApp();
// Clears the world, time, input, touches and the controller; gives a new empty data folder.
// Returns that folder.
std::string reset();
// Runs n frames of the app.
void frames(int n);
// Runs frames for s seconds of game time.
void seconds(float s);
// Touch helpers, in world units of the main camera.
void press(eng::Vec2 world, int id = 0);
void move(eng::Vec2 world, int id = 0);
void release(eng::Vec2 world, int id = 0);
// press, two frames, release, one frame.
void tap(eng::Vec2 world);
// The centre of the object's collider (or its position), for tapping it.
eng::Vec2 centerOf(eng::GameObject* o);
// A fresh empty folder under the test temp dir.
std::string tempDir(const std::string& name);
// Builds a scene at once (the controller, when wanted, is created first, as the intro does).
void loadScene(const std::string& name, bool withController = true);

}  // namespace harness
