/*
 * Runs the game without a window or sound for tests. initApp() starts the app once per process,
 * and reset() then gives a test an empty world, a clock at its start and a new data folder. Time
 * moves only when frames() is called, so taps and waits are counted in frames, and touches go
 * through the same router as real ones. Call reset() before creating a controller, as it clears
 * the old one.
 */
#include "support/game_harness.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "core/lumo_control.h"
#include "core/game_setup.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/time.h"
#include "engine/world.h"

namespace fs = std::filesystem;
using namespace eng;

namespace harness {

namespace {
int counter = 0;

// Every test process keeps its data folders under one folder of its own, removed when the
// process ends, so test runs do not fill the disk.
struct ProcessTempRoot {
    // The process id keeps test runs in parallel out of each other's folders.
    fs::path path = fs::temp_directory_path() / ("lumo-test-" + std::to_string(::getpid()));
    ~ProcessTempRoot() {
        std::error_code ec;
        // The error_code form doesn't throw on a file system error, which would end the process
        // from inside a destructor.
        fs::remove_all(path, ec);
    }
};

const fs::path& processTempRoot() {
    static ProcessTempRoot root;
    return root.path;
}
}  // namespace

std::string tempDir(const std::string& name) {
    fs::path p = processTempRoot() / (name + "-" + std::to_string(++counter));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

void initApp() {
    static bool done = false;
    if (done) return;
    done = true;
    AppOptions o;
    o.headless = true;
    o.audio = false;
    o.contentDir = LUMO_CONTENT_DIR;
    o.dataDir = tempDir("data");
    std::string err;
    if (!App::get().init(o, err)) throw std::runtime_error("headless app: " + err);
    lumoGameSetup("Intro");
}

std::string reset() {
    initApp();
    TouchRouter::get().cancelAll();
    World::reset();
    Time::get().reset();
    Input::get().reset();
    LumoControl::resetForTests();
    PlatformServices::clearQuit();
    std::string d = tempDir("data");
    PlatformServices::setDataDir(d);
    return d;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) App::get().frame();
}

// Sixty frames make a second; adding 0.5 rounds to the nearest frame, so 0.6 seconds are 36
// frames.
void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

void press(Vec2 w, int id) { TouchRouter::get().touchDown(id, App::get().worldToScreen(w)); }
void move(Vec2 w, int id) { TouchRouter::get().touchMove(id, App::get().worldToScreen(w)); }
void release(Vec2 w, int id) { TouchRouter::get().touchUp(id, App::get().worldToScreen(w)); }

void tap(Vec2 w) {
    press(w);
    frames(2);
    release(w);
    frames(1);
}

Vec2 centerOf(GameObject* o) {
    // Prefers the collider's centre, as an object's position may lie off its touch area.
    if (auto* c = o->getComponent<Collider2D>()) return c->bounds().center.xy();
    return o->transform().position().xy();
}

void loadScene(const std::string& name, bool withController) {
    if (withController && !LumoControl::control) World::get().create("LumoControl")->addComponent<LumoControl>();
    World::get().loadSceneNow(name);
}

}  // namespace harness
