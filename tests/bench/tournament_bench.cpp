// The prize-giving: building the scene with its first frame (the hand-over a child waits
// for after the last stage), and one frame while the confetti and stars fall.
//   make bench   (or build/tests/lumo_bench --benchmark_filter=Tournament)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/game_setup.h"
#include "tests/bench/bench_app.h"
#include "core/lumo_control.h"
#include "engine/app.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;

namespace {

using Clock = std::chrono::steady_clock;

bool openApp(const std::filesystem::path& data, std::string& err) { return benchapp::open(data.string(), err); }

// A fresh game with one horse that has just won a medium show-jumping tournament.
void prepareWin() {
    World::reset();
    LumoControl::resetForTests();
    World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl* c = LumoControl::control;
    c->saveData->tutorialState = 12;
    auto h = std::make_shared<HorseInfo>();
    h->name = "Sternchen";
    h->furColor = "C98B4E";
    StoreNewHorse(*c->saveData, h);
    c->tournament = 2;
    c->tournamentDifficulty = 1;
    c->tournamentStandings = {{-1, 18}, {0, 12}, {2, 8}, {1, 6}, {3, 2}};
}

void BM_TournamentResultOpens(benchmark::State& state) {
    enginetest::TempDir dir("bench-tournament");
    std::string err;
    if (!openApp(dir / "data", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        prepareWin();
        state.ResumeTiming();
        auto t0 = Clock::now();
        World::get().loadSceneNow("TournamentResult");
        App::get().frame();
        App::get().render();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    World::reset();
    App::get().shutdown();
}
BENCHMARK(BM_TournamentResultOpens)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TournamentCelebrationFrame(benchmark::State& state) {
    enginetest::TempDir dir("bench-celebration");
    std::string err;
    if (!openApp(dir / "data", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    prepareWin();
    World::get().loadSceneNow("TournamentResult");
    // Let the confetti fill the screen first.
    for (int i = 0; i < 120; ++i) App::get().frame();
    for (auto _ : state) {
        App::get().frame();
        App::get().render();
    }
    World::reset();
    App::get().shutdown();
}
BENCHMARK(BM_TournamentCelebrationFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
