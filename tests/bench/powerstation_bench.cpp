// One frame of the feeding station in full swing: the rain of items, the cart being pushed
// with a load, the physics world, and its drawing in software at 1280 x 720.
//   make bench   (or build/lumo_bench --benchmark_filter=PowerStation)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/lumo_control.h"
#include "engine/app.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/time.h"
#include "engine/world.h"
#include "powerstation/catch_objects.h"
#include "powerstation/food_station_manager.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;

namespace {

using Clock = std::chrono::steady_clock;

double medianMs(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The headless app with the feeding station open and raining, a horse in the save.
struct Station {
    enginetest::TempDir dir{"bench-station"};
    bool ok = false;
    std::string error;
    FoodStationManager* m = nullptr;

    Station() {
        AppOptions o;
        o.headless = true;
        o.dataDir = dir / "data";
        o.contentDir = std::string(LUMO_CONTENT_DIR);
        if (!App::get().init(o, error)) return;
        Screen::setSize(1280, 720);
        World::get().create("LumoControl")->addComponent<LumoControl>();
        auto h = std::make_shared<HorseInfo>();
        h->horseID = 1;
        h->name = "Pony";
        LumoControl::control->saveData->horses.push_back(h);
        LumoControl::control->saveData->activeHorse = 1;
        World::get().loadSceneNow("FoodStation");
        GameObject* mgr = World::get().findWithTag("SceneManager");
        m = mgr ? mgr->getComponent<FoodStationManager>() : nullptr;
        if (!m) {
            error = "no feeding station";
            return;
        }
        // Steady play: the sky full of items, the cart going to and fro.
        for (int i = 0; i < 180; ++i) simulate(i);
        ok = true;
    }
    ~Station() {
        World::reset();
        App::get().shutdown();
    }
    // One frame as the app runs it, without events and drawing; the clock never runs out.
    void simulate(int frame) {
        m->time = 1000;
        if (auto* p = World::get().findObjectOfType<Puller>()) p->xpos = (frame / 90) % 2 ? -8.f : 8.f;
        Time& t = Time::get();
        World& w = World::get();
        t.beginFrame(1.f / 60.f);
        w.runStarts();
        for (int n = t.fixedStepsDue(); n > 0; --n) {
            t.setInFixed(true);
            w.runFixedUpdate();
            Physics::get().step(t.fixedDeltaTime());
            t.setInFixed(false);
        }
        w.runUpdate();
        w.runRoutines();
        w.runLateUpdate();
        w.endFrame();
    }
};

void BM_PowerStationSimulatedFrame(benchmark::State& state) {
    Station s;
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<double> ms;
    int frame = 0;
    size_t items = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.simulate(frame++);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        items += World::get().findAllWithTag("FallingObject").size();
    }
    state.counters["median_ms"] = medianMs(ms);
    state.counters["target_ms"] = 0.3;
    state.counters["items"] = ms.empty() ? 0 : static_cast<double>(items) / ms.size();
}
BENCHMARK(BM_PowerStationSimulatedFrame)->Unit(benchmark::kMicrosecond);

void BM_PowerStationSoftwareFrame1280x720(benchmark::State& state) {
    Station s;
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    enginetest::Canvas canvas(1280, 720);
    renderWorld(canvas.renderer, 1280, 720);  // textures made once, as in play
    SDL_RenderFlush(canvas.renderer);
    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.simulate(frame++);
        state.ResumeTiming();
        auto t0 = Clock::now();
        renderWorld(canvas.renderer, 1280, 720);
        SDL_RenderFlush(canvas.renderer);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = medianMs(ms);
    state.counters["target_ms"] = 8;
    if (const char* out = std::getenv("LUMO_BENCH_STATION_PNG")) canvas.save(out);
}
BENCHMARK(BM_PowerStationSoftwareFrame1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
