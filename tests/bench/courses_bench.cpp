// The busiest course, the forest's third stage "Yola_Ilvy_Wald_03" at hard (the most obstacles,
// Jokers, trees and separators of the nine), ridden with the right key held and a jump each
// time the horse lands: one simulated frame (logic, physics, animation; no drawing) and one
// software-rendered 1280 x 720 frame.
//   make bench   (or build/tests/lumo_bench --benchmark_filter=Courses)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "core/game_setup.h"
#include "tests/bench/bench_app.h"
#include "core/lumo_control.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/platform_services.h"
#include "engine/render_internal.h"
#include "engine/time.h"
#include "engine/world.h"
#include "riding/riding_game_manager.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr const char* kBusiest = "Yola_Ilvy_Wald_03";

void openApp() {
    static bool done = false;
    if (done) return;
    done = true;
    const fs::path data = fs::temp_directory_path() / ("lumo-bench-courses-" + std::to_string(::getpid()));
    fs::create_directories(data);
    std::string err;
    if (!benchapp::open(data.string(), err)) throw std::runtime_error("headless app: " + err);
}

RidingGameManager* manager() {
    if (GameObject* sm = World::get().findWithTag("SceneManager")) return sm->getComponent<RidingGameManager>();
    return nullptr;
}

// A fresh save with one horse, the cross-country tournament at hard, the track built, and
// rounds without end so the ride lasts however many frames the benchmark takes.
RidingGameManager* buildBusiestTrack() {
    openApp();
    World::reset();
    Time::get().reset();
    Input::get().reset();
    LumoControl::resetForTests();
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    LumoControl& c = *LumoControl::control;
    c.saveData->tutorialState = 12;
    auto h = std::make_shared<HorseInfo>();
    h->name = "Flocke";
    StoreNewHorse(*c.saveData, h);
    c.tournament = 1;
    c.tournamentDifficulty = 2;
    c.tournamentLength = 2;
    w.loadSceneNow(kBusiest);
    Input::get().setKey(Key::Right, true);
    App::get().frame();
    App::get().frame();
    RidingGameManager* m = manager();
    if (m) m->roundCount = 1 << 30;
    return m;
}

void rideFrame(RidingGameManager* m) {
    if (m) m->Jump();  // does nothing while the horse is in the air
    App::get().frame();
}

void BM_CoursesBusiestSimulatedFrame(benchmark::State& state) {
    RidingGameManager* m = buildBusiestTrack();
    if (!m) {
        state.SkipWithError("the track did not build");
        return;
    }
    for (int i = 0; i < 120; ++i) rideFrame(m);
    for (auto _ : state) {
        rideFrame(m);
        if (RidingGameManager::paused || m->finished) state.SkipWithError("the ride stopped");
    }
    Input::get().reset();
}
BENCHMARK(BM_CoursesBusiestSimulatedFrame)->Unit(benchmark::kMicrosecond);

void BM_CoursesBusiestSoftwareFrame1280x720(benchmark::State& state) {
    RidingGameManager* m = buildBusiestTrack();
    if (!m) {
        state.SkipWithError("the track did not build");
        return;
    }
    for (int i = 0; i < 120; ++i) rideFrame(m);
    enginetest::Canvas canvas(1280, 720);
    renderWorld(canvas.renderer, 1280, 720);  // textures made once, as in play
    SDL_RenderFlush(canvas.renderer);
    for (auto _ : state) {
        rideFrame(m);
        renderWorld(canvas.renderer, 1280, 720);
        SDL_RenderFlush(canvas.renderer);
    }
    Input::get().reset();
}
BENCHMARK(BM_CoursesBusiestSoftwareFrame1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
