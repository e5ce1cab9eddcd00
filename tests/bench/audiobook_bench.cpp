// The task badges and the audiobook tent: testing all sixteen conditions against a large save
// (forty horses; the map tests the badges at each arrival), and one frame of the tent with its list, drawer
// and player, simulated and drawn at 1280 x 720. The median is the figure to quote.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "audiobook/audiobook_badges.h"
#include "core/lumo_control.h"
#include "engine/app.h"
#include "engine/world.h"
#include "platform/save_file.h"
#include "tests/engine/media_fixtures.h"
#include "tests/platform/save_test_util.h"

using namespace eng;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_AudiobookAllConditionsFortyHorses(benchmark::State& state) {
    std::string error;
    auto d = ParseSaveData(savetest::readBytes(savetest::fixturePath("forty-horses.dat")), error);
    if (!d) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Every condition over every horse, as for a save in which no badge holds yet.
    for (auto _ : state) {
        int holding = 0;
        for (int id = 0; id < 16; ++id) holding += audiobookbadges::conditionHolds(*d, id) ? 1 : 0;
        benchmark::DoNotOptimize(holding);
    }
}
BENCHMARK(BM_AudiobookAllConditionsFortyHorses)->Unit(benchmark::kMicrosecond);

void BM_AudiobookTentFrame1280x720(benchmark::State& state) {
    if (!World::hasScene("AudiobookRoom")) {
        state.SkipWithError("no AudiobookRoom scene");
        return;
    }
    enginetest::TempDir dir("bench-tent");
    AppOptions o;
    o.headless = true;
    o.dataDir = dir / "data";
    o.contentDir = std::string(LUMO_CONTENT_DIR);
    std::string err;
    App& app = App::get();
    if (!app.init(o, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl::control->saveData->tutorialState = 12;
    World::get().loadSceneNow("AudiobookRoom");
    for (int i = 0; i < 30; ++i) {  // the panel has arrived, every texture is made
        app.frame();
        app.render();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        app.frame();
        app.render();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = median(ms);
    World::reset();
    app.shutdown();
}
BENCHMARK(BM_AudiobookTentFrame1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
