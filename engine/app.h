#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace eng {

struct AppOptions {
    bool headless = false;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::string script;     // --script FILE
    std::string dataDir;    // --data-dir DIR
    std::string contentDir; // --content DIR
    std::string scene;      // --scene NAME: start here instead of the first scene
    bool hasSeed = false;
    uint64_t seed = 0;      // --seed N
    bool audio = true;      // --mute turns the device off
    std::string frameStats; // --frame-stats FILE: one line of timings per frame
    // Parses the command line; returns false (with a message in `error`) on bad flags.
    static bool parse(int argc, char** argv, AppOptions& out, std::string& error);
    static std::string usage();
};

// The main loop. One frame: events (or scripted input) -> touches -> starts -> fixed steps
// (fixedUpdate + physics, 0.02 s each as due) -> update -> routines -> lateUpdate
// (animators) -> render -> end of frame (destroys, scene switch).
class App {
public:
    static App& get();
    // Opens the window (or the headless renderer), the sound device and the content.
    bool init(const AppOptions& opts, std::string& error);
    // Runs until quit; returns the process exit status (a failed script step gives 1).
    int run(const std::string& firstScene);
    // One frame with the given frame time (headless: 1/60 s).
    void frame();
    void shutdown();

    bool headless() const { return opts_.headless; }
    const AppOptions& options() const { return opts_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Renders the current frame and writes it as PNG.
    bool screenshot(const std::string& file);
    // Renders a frame into the headless target (no window needed).
    void render();
    // Exit status set by the script driver (non-zero: a failed step).
    void setExitStatus(int s) { exitStatus_ = s; }
    int exitStatus() const { return exitStatus_; }

    // Touch helpers in world units of the main camera (tests and the script driver).
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 screen) const;

private:
    void pumpEvents();
    void writeFrameStats(const std::string& scene, double updateMs, double physicsMs, double drawMs, double totalMs);
    AppOptions opts_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* target_ = nullptr;  // headless render target
    int exitStatus_ = 0;
    bool initialised_ = false;
    std::FILE* frameStats_ = nullptr;
    uint64_t statsFrame_ = 0;
    bool prepareUnfinished_ = false;  // the last hidden frame ran out of time preparing
    int hiddenInARow_ = 0;
};

// Draws every camera's view of the world with `renderer` (shared by window and headless).
void renderWorld(SDL_Renderer* renderer, int width, int height);

}  // namespace eng
