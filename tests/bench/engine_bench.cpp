// Frame cost of a busy scene (500 sprites, 50 bodies) and start-up time of the game.
//   make bench   (or build/lumo_bench --benchmark_filter=Engine)
// Each benchmark reports the median of its iterations as "median_ms" besides the mean.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/render_internal.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

// Times a simulated frame of a crowded scene, its software drawing, and the road from start-up to
// a first frame, taken once in a child process and once inside this one. The first two build a
// BusyScene, which fills the World, Time, Physics and Resources singletons, so two of them must
// not be alive together. Building it lies outside the timed loops. Each loop collects its own
// milliseconds, which medianMs condenses into a counter shown beside a fixed target. POSIX leaves
// the declaration of environ to the program; posix_spawn passes it on to the child.
extern char** environ;

using namespace eng;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Reorders the caller's vector, since nth_element sorts only as far as needed to place the middle
// value. An even count gives the upper of the two middle values: {4, 1, 3, 2} yields index 2,
// which is 3. An empty vector, left by a loop that broke off early, gives 0.
double medianMs(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Game logic of a typical kind: sways its object a little every frame.
struct Sway : Component {
    // Seconds since the start; sin(phase * 2) makes one full sway in about 3.14 of them.
    float phase = 0;
    // The resting place, taken once in start(). Every offset is measured from it, so the sway
    // cannot drift, but runStarts must come before the first runUpdate.
    Vec3 base;
    void start() override { base = transform().localPosition(); }
    void update() override {
        phase += Time::get().deltaTime();
        transform().setLocalPosition({base.x + 0.2f * std::sin(phase * 2), base.y, base.z});
    }
};

// Keeps a box busy: once it comes to rest it is thrown up again, so the physics never sleeps.
struct Hopper : Component {
    // Each box owns a generator with the same seed, so runs repeat and all boxes draw the same
    // series of throws.
    std::mt19937 rng{7};
    void fixedUpdate() override {
        auto* rb = getComponent<Rigidbody2D>();
        if (rb && rb->velocity().length() < 0.05f) {
            std::uniform_real_distribution<float> d(-3, 3);
            // Sideways speed lies between -3 and 3, upward speed between 3 and 9, so a throw
            // always goes up.
            rb->setVelocity({d(rng), 6 + d(rng)});
        }
    }
};

// The benchmark scene: a full-screen background, 450 loose sprites (a fifth turned, some
// translucent, over four layers), 50 boxes with bodies falling into a walled floor.
struct BusyScene {
    // As a member it is made before the constructor body and removed after the destructor body, so
    // the image files outlast every use of them.
    enginetest::TempDir dir{"bench"};
    BusyScene() {
        using enginetest::writePng;
        // The colour ramps wrap every 256 pixels: x = 300, y = 10 gives 300 & 255 = 44 and the
        // value 0xFF2C0A80.
        writePng(dir / "Sprites/bg.png", 1366, 768, [](int x, int y) { return 0xFF000000u | ((x & 255) << 16) | ((y & 255) << 8) | 0x80; });
        const uint32_t colours[4] = {0xFFE8504Au, 0xFF4AA8E8u, 0xFFF2C14Eu, 0xFF7BC67Bu};
        for (int i = 0; i < 4; ++i)
            writePng(dir / ("Sprites/thing" + std::to_string(i) + ".png"), 64, 64, [c = colours[i]](int x, int y) {
                int dx = x - 32, dy = y - 32;
                // A disc of radius 30 (30 * 30 = 900) about the centre; the rest stays fully
                // transparent.
                return dx * dx + dy * dy < 900 ? c : 0u;
            });
        // Has to come after the images are written and before the first sprite() call, which names
        // them relative to this folder.
        Resources::get().setContentDir(dir.str());
        World::reset();
        Time::get().reset();
        Physics::get().reset();
        Screen::setSize(1280, 720);
        World& w = World::get();
        auto* cam = w.create("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setLocalPosition({0, 0, -10});
        cam->addComponent<Camera>();

        auto bg = Resources::get().sprite("Sprites/bg");
        bg->pixelsPerUnit = 50;  // 27.3 x 15.4 units: the whole view
        auto* bgo = w.create("Background");
        auto* bgr = bgo->addComponent<SpriteRenderer>();
        bgr->setSprite(bg);
        bgr->setSortingLayer("BG");

        // The fixed seed gives the same layout on each run, so timings can be compared.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> ux(-13, 13), uy(-7.4f, 7.4f), u01(0, 1);
        const char* layers[] = {"Default", "Interactive", "POD", "UI"};
        for (int i = 0; i < 450; ++i) {
            auto* o = w.create("Thing" + std::to_string(i));
            o->transform().setLocalPosition({ux(rng), uy(rng), 0});
            // Only turned sprites draw a number here, so changing this condition also moves every
            // later sprite.
            if (i % 5 == 0) o->transform().setLocalRotation(u01(rng) * 360);
            auto* r = o->addComponent<SpriteRenderer>();
            r->setSprite(Resources::get().sprite("Sprites/thing" + std::to_string(i % 4)));
            // Picture and layer both follow i % 4, as does Sway below: the swaying sprites are
            // exactly those showing thing0 on "Default".
            r->setSortingLayer(layers[i % 4]);
            r->setSortingOrder(i % 7);
            if (i % 9 == 0) r->setColor({1, 1, 1, 0.6f});
            if (i % 4 == 0) o->addComponent<Sway>();
        }

        auto wall = [&](Vec3 pos, Vec2 size) {
            auto* o = w.create("Wall");
            o->transform().setLocalPosition(pos);
            o->addComponent<BoxCollider2D>()->setSize(size);
        };
        wall({0, -7.5f, 0}, {28, 1});
        wall({-13.5f, 0, 0}, {1, 16});
        wall({13.5f, 0, 0}, {1, 16});
        for (int i = 0; i < 50; ++i) {
            auto* o = w.create("Box" + std::to_string(i));
            // Ten columns by five rows. Box 37 is in column 7, row 3: x = -10 + 7 * 2.2 = 5.4, y =
            // -2 + 3 * 1.5 = 2.5.
            o->transform().setLocalPosition({-10 + (i % 10) * 2.2f, -2 + (i / 10) * 1.5f, 0});
            auto* r = o->addComponent<SpriteRenderer>();
            r->setSprite(Resources::get().sprite("Sprites/thing" + std::to_string(i % 4)));
            o->addComponent<Rigidbody2D>();
            o->addComponent<BoxCollider2D>()->setSize({0.6f, 0.6f});
            o->addComponent<Hopper>();
        }
        // Settle into steady play.
        for (int i = 0; i < 60; ++i) simulate();
    }
    // The objects go first, while the physics and the sprites they use still exist.
    ~BusyScene() {
        World::reset();
        Physics::get().reset();
        Resources::get().clear();
    }
    // One frame as the app runs it, without events and drawing.
    static void simulate() {
        Time& t = Time::get();
        World& w = World::get();
        // A constant step instead of the real time passed, so a slow machine simulates the same
        // work per frame as a fast one.
        t.beginFrame(1.f / 60.f);
        w.runStarts();
        // The number of steps due is read once, before the loop; it may be zero, and then this
        // frame has no physics.
        for (int n = t.fixedStepsDue(); n > 0; --n) {
            t.setInFixed(true);
            w.runFixedUpdate();
            // Runs after fixedUpdate, so a box thrown by Hopper already moves in the same step.
            Physics::get().step(t.fixedDeltaTime());
            t.setInFixed(false);
        }
        w.runUpdate();
        w.runRoutines();
        w.runLateUpdate();
        w.endFrame();
    }
};

void BM_EngineSimulatedFrame(benchmark::State& state) {
    BusyScene scene;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        BusyScene::simulate();
        // The elapsed time is worked out before push_back runs, so growth of the vector is not in
        // the sample.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = medianMs(ms);
    state.counters["target_ms"] = 0.3;
}
BENCHMARK(BM_EngineSimulatedFrame)->Unit(benchmark::kMicrosecond);

// The scene is not stepped inside the loop: every iteration draws the same still picture, and the
// figure holds drawing alone.
void BM_EngineSoftwareFrame1280x720(benchmark::State& state) {
    BusyScene scene;
    enginetest::Canvas canvas(1280, 720);
    renderWorld(canvas.renderer, 1280, 720);  // textures made once, as in play
    SDL_RenderFlush(canvas.renderer);
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        renderWorld(canvas.renderer, 1280, 720);
        // SDL may only queue draw calls; without the flush the clock could stop before the pixels
        // are drawn.
        SDL_RenderFlush(canvas.renderer);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = medianMs(ms);
    state.counters["target_ms"] = 8;
    // Saves the last picture after the timing, so the file writing does not count.
    if (const char* out = std::getenv("LUMO_BENCH_FRAME_PNG")) canvas.save(out);
}
BENCHMARK(BM_EngineSoftwareFrame1280x720)->Unit(benchmark::kMillisecond);

// From process start to the first rendered frame: the game binary, headless, takes one
// screenshot of the demo scene and exits.
void BM_EngineStartUpToFirstFrame(benchmark::State& state) {
    std::string exe = std::string(LUMO_BINARY_DIR) + "/lumo";
    if (!fs::exists(exe)) {
        state.SkipWithError("build/lumo is missing");
        return;
    }
    enginetest::TempDir dir("bench-start");
    std::string script = dir / "shot.lumo";
    std::string shot = dir / "shot.png";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << "screenshot " << shot << "\n";
    std::string data = dir / "data";
    std::vector<std::string> args = {exe, "--headless", "--scene", "EngineDemo", "--script", script, "--data-dir", data};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the last spawn.
    // The null added below marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    std::vector<double> ms, totalMs;
    for (auto _ : state) {
        // A picture left from the previous round would be taken at once for this round's first
        // frame.
        fs::remove(shot);
        auto t0 = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("could not start build/lumo");
            break;
        }
        // The first frame is drawn when its screenshot file appears; the run then writes
        // the image, shuts down and exits.
        int status = 0;
        bool exited = false;
        // Negative means that the screenshot has not been seen yet.
        double first = -1;
        while (!exited) {
            if (first < 0 && fs::exists(shot)) first = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            // WNOHANG returns 0 while the child runs, so the loop goes on looking for the file.
            // The 200 microsecond sleep limits how finely the first frame is timed.
            exited = waitpid(pid, &status, WNOHANG) == pid;
            if (!exited) usleep(200);
        }
        double total = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(shot)) {
            state.SkipWithError("the scripted run failed or wrote no screenshot");
            break;
        }
        // The child can write the file and exit between the look for it and waitpid; the total
        // then stands in as an upper bound.
        ms.push_back(first < 0 ? total : first);
        totalMs.push_back(total);
    }
    posix_spawn_file_actions_destroy(&quiet);
    state.counters["median_ms"] = medianMs(ms);
    state.counters["median_until_exit_ms"] = medianMs(totalMs);
    state.counters["target_ms"] = 300;
}
// With seven runs medianMs picks index 3, the true middle.
BENCHMARK(BM_EngineStartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7);

// The same path inside this process, without process creation, PNG writing and exit:
// opening the headless app, building the demo scene, one frame and its drawing.
void BM_EngineInitToFirstFrameInProcess(benchmark::State& state) {
    if (!World::hasScene("EngineDemo")) {
        state.SkipWithError("no EngineDemo scene");
        return;
    }
    enginetest::TempDir dir("bench-init");
    std::vector<double> ms;
    for (auto _ : state) {
        AppOptions o;
        o.headless = true;
        o.dataDir = dir / "data";
        o.contentDir = std::string(LUMO_CONTENT_DIR);
        std::string err;
        auto t0 = Clock::now();
        App& app = App::get();
        if (!app.init(o, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        World::get().loadSceneNow("EngineDemo");
        app.frame();
        app.render();
        // The sample ends here, so clearing the world and shutting down count in the library's
        // mean but not in the median.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Empties the world while the app is still up; the shutdown then lets the next round start
        // with init again.
        World::reset();
        app.shutdown();
    }
    state.counters["median_ms"] = medianMs(ms);
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_EngineInitToFirstFrameInProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
