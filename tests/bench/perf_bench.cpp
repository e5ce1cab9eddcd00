// The real screens, as a child meets them: the game binary runs headless on the 1280 x 720
// software renderer with --frame-stats, and the figures come from its per-frame timings.
//   build/tests/lumo_bench --benchmark_filter=Screens
// Each benchmark starts the game a few times and reports medians over the runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct FrameLine {
    long frame = 0;
    std::string scene;
    double update = 0, physics = 0, draw = 0, total = 0;
    double waitAfter = 0;  // a headless run's wait for decodes between this frame and the next
};

std::vector<FrameLine> readFrameStats(const std::string& file) {
    std::vector<FrameLine> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# wait ", 0) == 0) {
            std::istringstream ss(line.substr(7));
            long frame = 0;
            double ms = 0;
            if (ss >> frame >> ms && !out.empty() && out.back().frame == frame) out.back().waitAfter += ms;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        FrameLine f;
        if (ss >> f.frame >> f.scene >> f.update >> f.physics >> f.draw >> f.total) out.push_back(f);
    }
    return out;
}

struct Run {
    bool ok = false;
    double firstFrameMs = -1;  // process start until the first frame's line is written
    long peakKiB = 0;
    std::vector<FrameLine> frames;
};

// Starts build/lumo headless in a fresh folder with the given save, script and frame timings.
Run runGame(const std::string& tag, const std::string& scene, const std::string& save, const std::string& script,
            const std::string& seed, bool watchFirstFrame) {
    Run r;
    // LUMO_BENCH_GAME may name another build of the game (to compare before and after).
    const char* other = std::getenv("LUMO_BENCH_GAME");
    const std::string exe = other && *other ? other : std::string(LUMO_BINARY_DIR) + "/lumo";
    fs::path dir = fs::temp_directory_path() / ("lumo-bench-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data/saveData");
    if (!save.empty()) fs::copy_file(std::string(LUMO_TEST_DATA) + "/" + save, dir / "data/saveData/save.dat");
    const std::string stats = (dir / "frames.txt").string();
    std::vector<std::string> args = {exe, "--headless", "--data-dir", (dir / "data").string(), "--frame-stats", stats,
                                     "--script", script, "--content", LUMO_CONTENT_DIR};
    if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
    if (!seed.empty()) args.insert(args.end(), {"--seed", seed});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&quiet, dir.c_str());
    auto t0 = Clock::now();
    pid_t pid = 0;
    int status = 0;
    struct rusage use {};
    if (posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), environ) == 0) {
        bool exited = false;
        while (!exited) {
            if (watchFirstFrame && r.firstFrameMs < 0) {
                std::ifstream in(stats);
                std::string line;
                while (std::getline(in, line))
                    if (!line.empty() && line[0] != '#') {
                        r.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                        break;
                    }
            }
            exited = wait4(pid, &status, WNOHANG, &use) == pid;
            if (!exited) usleep(watchFirstFrame && r.firstFrameMs < 0 ? 200 : 5000);
        }
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        r.peakKiB = use.ru_maxrss;
        r.frames = readFrameStats(stats);
    }
    posix_spawn_file_actions_destroy(&quiet);
    fs::remove_all(dir);
    return r;
}

std::string writeScript(const std::string& name, const std::string& text) {
    fs::path p = fs::temp_directory_path() / ("lumo-bench-" + name + "-" + std::to_string(getpid()) + ".lumo");
    std::ofstream(p) << text;
    return p.string();
}

// Map start: process start until the first drawn frame of the map (a save with two horses
// at the end of the tour), and that first frame on its own.
void BM_ScreensMapStartToFirstFrame(benchmark::State& state) {
    const std::string script = writeScript("map-start", "frames 2\nquit\n");
    std::vector<double> first, firstFrame, peak;
    for (auto _ : state) {
        Run r = runGame("map-start", "Map", "map/state12-two-horses.dat", script, "3", true);
        if (!r.ok || r.frames.empty() || r.firstFrameMs < 0) {
            state.SkipWithError("the map run failed");
            break;
        }
        first.push_back(r.firstFrameMs);
        firstFrame.push_back(r.frames.front().total);
        peak.push_back(r.peakKiB / 1024.0);
    }
    fs::remove(script);
    state.counters["median_ms"] = median(first);
    state.counters["first_frame_ms"] = median(firstFrame);
    state.counters["peak_MiB"] = median(peak);
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_ScreensMapStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7);

// One change of screen in the frame timings: the last frame of `from` (its end builds the
// loading scene), every loading frame, and the first frame of `to` (its starts and first
// drawing); the total also holds the waits for decodes between those frames. Returns false
// when the change is not in the timings.
bool sceneChange(const std::vector<FrameLine>& frames, size_t& at, const std::string& from, const std::string& to,
                 double& total, double& worst) {
    total = worst = 0;
    for (size_t i = at; i + 1 < frames.size(); ++i) {
        if (frames[i].scene != from || frames[i + 1].scene != "LoadingScreen") continue;
        size_t j = i + 1;
        while (j < frames.size() && frames[j].scene == "LoadingScreen") ++j;
        if (j >= frames.size() || frames[j].scene != to) return false;
        for (size_t k = i; k <= j; ++k) {
            total += frames[k].total + (k < j ? frames[k].waitAfter : 0);
            worst = std::max(worst, frames[k].total);
        }
        at = j;
        return true;
    }
    return false;
}

// Map -> Creator (through the stable's archive and its new-horse slot) -> Map (back key),
// both through the loading screen.
void BM_ScreensMapCreatorMap(benchmark::State& state) {
    const std::string script = writeScript("map-creator",
                                           "wait 2\ntap-object Stable\nwait 2\ntap-object HorseArchiveNewSlot\nwait 3\n"
                                           "expect-scene HorseCreator\nkey escape\nwait 3\nexpect-scene Map\nquit\n");
    std::vector<double> toTotal, toWorst, backTotal, backWorst;
    for (auto _ : state) {
        Run r = runGame("map-creator", "Map", "map/state12-two-horses.dat", script, "3", false);
        size_t at = 0;
        double t1, w1, t2, w2;
        if (!r.ok || !sceneChange(r.frames, at, "Map", "HorseCreator", t1, w1) ||
            !sceneChange(r.frames, at, "HorseCreator", "Map", t2, w2)) {
            state.SkipWithError("the map-creator-map run failed");
            break;
        }
        toTotal.push_back(t1);
        toWorst.push_back(w1);
        backTotal.push_back(t2);
        backWorst.push_back(w2);
    }
    fs::remove(script);
    state.counters["to_creator_ms"] = median(toTotal);
    state.counters["to_creator_worst_frame_ms"] = median(toWorst);
    state.counters["back_to_map_ms"] = median(backTotal);
    state.counters["back_to_map_worst_frame_ms"] = median(backWorst);
    state.counters["target_ms"] = 150;
    state.counters["target_worst_frame_ms"] = 50;
}
BENCHMARK(BM_ScreensMapCreatorMap)->Unit(benchmark::kMillisecond)->Iterations(5);

// A long playthrough with many screen changes: frame times (median, 99th percentile, worst,
// worst after the first frame) and the peak memory of the process.
void BM_ScreensPlaythrough(benchmark::State& state) {
    const std::string script = std::string(LUMO_TEST_DATA) + "/../scripts/scene_round_trips.lumo";
    std::vector<double> med, p99, worst, worstLater, peak, frames;
    for (auto _ : state) {
        Run r = runGame("playthrough", "", "map/state12-two-horses.dat", script, "11", false);
        if (!r.ok || r.frames.size() < 2) {
            state.SkipWithError("the playthrough script failed");
            break;
        }
        std::vector<double> t;
        for (auto& f : r.frames) t.push_back(f.total);
        med.push_back(median(t));
        p99.push_back(percentile(t, 0.99));
        worst.push_back(*std::max_element(t.begin(), t.end()));
        worstLater.push_back(*std::max_element(t.begin() + 1, t.end()));
        peak.push_back(r.peakKiB / 1024.0);
        frames.push_back(static_cast<double>(t.size()));
    }
    state.counters["frame_median_ms"] = median(med);
    state.counters["frame_p99_ms"] = median(p99);
    state.counters["frame_worst_ms"] = median(worst);
    state.counters["frame_worst_after_first_ms"] = median(worstLater);
    state.counters["peak_MiB"] = median(peak);
    state.counters["frames"] = median(frames);
    state.counters["target_peak_MiB"] = 200;
}
BENCHMARK(BM_ScreensPlaythrough)->Unit(benchmark::kMillisecond)->Iterations(3);

// The map's horse list open with five horses (the host talks, the horses idle): the drawing
// of its settled frames (the last 200 of four seconds), and of the frames in which the list
// follows a finger for two seconds.
void BM_ScreensHorseGallery(benchmark::State& state) {
    const std::string open = "wait 2\ntap-object HorseArchiveBtn\nwait ";
    const std::string settled = writeScript("gallery", open + "4\nquit\n");
    const std::string scrolled = writeScript("gallery-scroll", open + "2\ndrag-object HorseList 0 9 2\nquit\n");
    auto draws = [](const Run& r, size_t last) {
        std::vector<double> d;
        for (size_t i = r.frames.size() > last ? r.frames.size() - last : 0; i < r.frames.size(); ++i)
            d.push_back(r.frames[i].draw);
        return d;
    };
    std::vector<double> med, p99, worst, scrollMed, scrollWorst;
    for (auto _ : state) {
        const Run a = runGame("gallery", "Map", "archive/five-horses.dat", settled, "3", false);
        const Run b = runGame("gallery-scroll", "Map", "archive/five-horses.dat", scrolled, "3", false);
        if (!a.ok || !b.ok || a.frames.size() < 300 || b.frames.size() < 300) {
            state.SkipWithError("the horse list run failed");
            break;
        }
        const std::vector<double> d = draws(a, 200), s = draws(b, 110);
        med.push_back(median(d));
        p99.push_back(percentile(d, 0.99));
        worst.push_back(*std::max_element(d.begin(), d.end()));
        scrollMed.push_back(median(s));
        scrollWorst.push_back(*std::max_element(s.begin(), s.end()));
    }
    fs::remove(settled);
    fs::remove(scrolled);
    state.counters["draw_median_ms"] = median(med);
    state.counters["draw_p99_ms"] = median(p99);
    state.counters["draw_worst_ms"] = median(worst);
    state.counters["scrolling_draw_median_ms"] = median(scrollMed);
    state.counters["scrolling_draw_worst_ms"] = median(scrollWorst);
    state.counters["target_ms"] = 8;
}
BENCHMARK(BM_ScreensHorseGallery)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
