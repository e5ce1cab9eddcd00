#pragma once
#include <string>

// Every change of screen goes the same way: name the target in the controller, optionally
// put up the loading overlay, then open "LoadingScreen", which loads the target.
namespace sceneflow {

// Sets sceneToLoad (and previousScene when `detourFrom` is not empty), shows the loading
// overlay when asked, and opens the loading scene.
void changeScene(const std::string& target, bool showOverlay, const std::string& detourFrom = "");

// Puts the loading overlay ("Prefabs/General/LoadingScreen") into the current scene.
void showLoadingOverlay();

// Starts decoding the loading screen's images and keeps them for the whole run.
void prepareLoadingScreen();

// Every scene of the game, in the order of the scene table.
const char* const* allSceneNames();

// Registers a plain stand-in for each scene of the table that no screen has registered yet,
// so every move between screens works from the start. Called once at program start.
void registerStandInScenes();

}  // namespace sceneflow
