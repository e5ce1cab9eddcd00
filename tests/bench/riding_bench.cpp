// The real meadow track "Yola_Ilvy_Wiese_01" with four opponents, the horse galloping with
// the stick pushed right: one simulated frame (logic, physics, animation; no drawing), one
// software-rendered 1280 x 720 frame, and building the scene.
//   make bench   (or build/tests/lumo_bench --benchmark_filter=Riding)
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

void openApp() {
    static bool done = false;
    if (done) return;
    done = true;
    const fs::path data = fs::temp_directory_path() / ("lumo-bench-riding-" + std::to_string(::getpid()));
    fs::create_directories(data);
    std::string err;
    if (!benchapp::open(data.string(), err)) throw std::runtime_error("headless app: " + err);
}

// A fresh save with one horse, a medium tournament of three rounds, and the track built.
void buildTrack() {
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
    c.tournamentDifficulty = 1;
    c.tournamentLength = 2;
    w.loadSceneNow("Yola_Ilvy_Wiese_01");
}

// Rounds without end, so however many frames the benchmark takes the ride goes on.
void endlessStage() {
    if (GameObject* sm = World::get().findWithTag("SceneManager"))
        if (auto* m = sm->getComponent<RidingGameManager>()) m->roundCount = 1 << 30;
}

void ride(int frames) {
    Input::get().setKey(Key::Right, true);
    for (int i = 0; i < frames; ++i) App::get().frame();
}

void BM_RidingSimulatedFrame(benchmark::State& state) {
    buildTrack();
    ride(2);
    endlessStage();
    ride(118);
    for (auto _ : state) {
        App::get().frame();
        if (RidingGameManager::paused) state.SkipWithError("the ride stopped");
    }
    Input::get().reset();
}
BENCHMARK(BM_RidingSimulatedFrame)->Unit(benchmark::kMicrosecond);

void BM_RidingSoftwareFrame1280x720(benchmark::State& state) {
    buildTrack();
    ride(2);
    endlessStage();
    ride(118);
    enginetest::Canvas canvas(1280, 720);
    renderWorld(canvas.renderer, 1280, 720);  // textures made once, as in play
    SDL_RenderFlush(canvas.renderer);
    for (auto _ : state) {
        App::get().frame();
        renderWorld(canvas.renderer, 1280, 720);
        SDL_RenderFlush(canvas.renderer);
    }
    Input::get().reset();
}
BENCHMARK(BM_RidingSoftwareFrame1280x720)->Unit(benchmark::kMillisecond);

void BM_RidingSceneLoad(benchmark::State& state) {
    buildTrack();  // the first build loads the pictures; later builds find them cached, as in play
    for (auto _ : state) {
        World::get().loadSceneNow("Yola_Ilvy_Wiese_01");
        App::get().frame();  // the starts: the set-up runs in the first frame
    }
}
BENCHMARK(BM_RidingSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
