// The horse box: the cost of putting an accessory on (the bonus totals, the horse redrawn,
// its touch outlines and the brushing stencil traced again) and of a frame while the child
// brushes (strands appearing, following and fading).
//   make bench   (or build/lumo_bench --benchmark_filter=HorseBox)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "tests/bench/bench_app.h"
#include "core/lumo_control.h"
#include "engine/app.h"
#include "engine/gestures.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "horsebox/horse_box_interactive_area.h"
#include "horsebox/horse_box_manager.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double medianMs(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The headless app with the box open on one horse; false when it cannot start.
bool openBox(std::string& err) {
    static bool appReady = false;
    const fs::path dir = fs::temp_directory_path() / "lumo-bench-horsebox";
    if (!appReady) {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        if (!benchapp::open((dir / "data").string(), err)) return false;
        appReady = true;
    }
    World::reset();
    LumoControl::resetForTests();
    PlatformServices::setDataDir((dir / "data").string());
    World::get().create("LumoControl")->addComponent<LumoControl>();
    auto h = std::make_shared<HorseInfo>();
    h->name = "Flocke";
    StoreNewHorse(*LumoControl::control->saveData, h);
    World::get().loadSceneNow("HorseBox");
    for (int i = 0; i < 3; ++i) App::get().frame();
    return World::get().findWithTag("SceneManager")->getComponent<HorseBoxManager>() != nullptr;
}

void BM_HorseBoxPutOnAccessory(benchmark::State& state) {
    std::string err;
    if (!openBox(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* box = World::get().findWithTag("SceneManager")->getComponent<HorseBoxManager>();
    std::vector<double> ms;
    int id = 1;
    for (auto _ : state) {
        auto t0 = Clock::now();
        box->addItemToHorse(HorseCreatorItemType::Saddle, id);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        id = id % 30 + 1;
    }
    state.counters["median_ms"] = medianMs(ms);
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_HorseBoxPutOnAccessory)->Unit(benchmark::kMillisecond)->Iterations(30);

// A frame while the brush moves to and fro over the horse (the strands live two seconds).
void BM_HorseBoxFrameWhileBrushing(benchmark::State& state) {
    std::string err;
    if (!openBox(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    App& app = App::get();
    GameObject* brush = World::get().find("brush_1");
    const Vec3 from = brush->transform().position();
    TouchRouter::get().touchDown(0, app.worldToScreen(from.xy()));
    app.frame();
    // First from the hook onto the horse, then to and fro along its back.
    for (int i = 1; i <= 20; ++i) {
        const Vec2 p = from.xy() + (Vec2{-3.f, 0.8f} - from.xy()) * (i / 20.f);
        TouchRouter::get().touchMove(0, app.worldToScreen(p));
        app.frame();
    }
    float x = -3.f, dir = 1;
    auto step = [&] {
        x += dir * 0.15f;
        if (x > 3.f || x < -3.f) dir = -dir;
        TouchRouter::get().touchMove(0, app.worldToScreen({x, 0.8f}));
        app.frame();
    };
    for (int i = 0; i < 120; ++i) step();  // strands pile up
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        step();
        app.render();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    TouchRouter::get().touchUp(0, app.worldToScreen({x, 0.8f}));
    app.frame();
    auto* area = World::get().findObjectOfType<HorseBoxInteractiveArea>();
    state.counters["strands"] = area && area->hairs ? static_cast<double>(area->hairs->children().size()) : 0;
    state.counters["median_ms"] = medianMs(ms);
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_HorseBoxFrameWhileBrushing)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
