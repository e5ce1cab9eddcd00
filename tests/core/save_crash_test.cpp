// A save interrupted at any moment: a child process saves in a loop and is killed at
// random moments; whatever is on disk afterwards must load as one of the two graphs it
// was writing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "platform/save_file.h"
#include "platform/save_json.h"
#include "tests/platform/save_test_util.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
std::string withoutTime(LumoSaveData d) {
    d.lastSave = 0;
    return SaveDataToJson(d);
}

// The temporary files of writes under way beside the save.
std::vector<fs::path> temporaries(const std::string& path) {
    std::vector<fs::path> out;
    const std::string prefix = fs::path(path).filename().string() + std::string(kTemporarySuffix);
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
}
}  // namespace

TEST(SaveCrash, EveryFileThatSurvivesAKillLoads) {
    World::reset();
    LumoControl::resetForTests();
    const fs::path dir = fs::temp_directory_path() / ("lumo-save-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    PlatformServices::setDataDir(dir.string());
    setLogSink([](const std::string&) {});

    std::string error;
    auto small = ParseSaveData(savetest::readBytes(savetest::fixturePath("three-horses.dat")), error);
    auto large = ParseSaveData(savetest::readBytes(savetest::fixturePath("forty-horses.dat")), error);
    ASSERT_TRUE(small && large) << error;
    const std::string smallJson = withoutTime(*small), largeJson = withoutTime(*large);

    World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl* c = LumoControl::control;
    ASSERT_TRUE(c);
    c->saveData = small;
    c->Save();
    LumoControl::FlushSaves();
    const std::string path = LumoControl::saveFilePath();

    // Completed saves of the current child, seen by both processes.
    auto* saves = static_cast<std::atomic<int>*>(
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(saves, MAP_FAILED);

    // Kill within about two saves' time, however fast this disk syncs.
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) {
        c->saveData = (k % 2) ? large : small;
        c->Save();
        LumoControl::FlushSaves();
    }
    const auto perSaveUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 4;
    std::mt19937 rng(20240611);
    // The kill comes within a window of about two saves. A kill that found neither a
    // finished save nor a write under way came too early: the window then grows, so the
    // test adapts to a slow or busy machine instead of measuring nothing.
    double windowUs = static_cast<double>(std::max<int64_t>(300, 2 * perSaveUs));
    constexpr int kKills = 220;
    constexpr int kMaxKills = 2000;
    int seenSmall = 0, seenLarge = 0, cutMidWrite = 0, killsAfterASave = 0;
    int i = 0;
    for (; i < kKills || ((cutMidWrite <= kKills / 10 || killsAfterASave <= kKills / 10) && i < kMaxKills); ++i) {
        saves->store(0);
        for (const auto& t : temporaries(path)) fs::remove(t);  // the last killed child's, not this one's
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::alarm(10);  // never outlive a parent that failed to kill us
            // Children take turns in which graph they write first, so both graphs get
            // completed writes whatever this disk's speed.
            for (int k = i % 2;; ++k) {
                c->saveData = (k % 2) ? large : small;
                c->Save();  // handed to the background writer ...
                LumoControl::FlushSaves();  // ... and on the disk
                saves->fetch_add(1);
            }
        }
        std::uniform_int_distribution<int> delayUs(0, static_cast<int>(windowUs));
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was killed, not ended";
        const bool afterASave = saves->load() > 0;
        const bool midWrite = !temporaries(path).empty();
        if (afterASave) ++killsAfterASave;
        if (midWrite) ++cutMidWrite;
        if (!afterASave && !midWrite) windowUs = std::min(windowUs * 1.25, 2e6);

        const SaveFileReadResult r = ReadSaveFile(path);
        ASSERT_EQ(r.status, SaveFileReadResult::Status::Loaded) << "after kill " << i << ": " << r.error;
        const std::string json = withoutTime(*r.data);
        if (json == smallJson) ++seenSmall;
        else if (json == largeJson) ++seenLarge;
        else ADD_FAILURE() << "after kill " << i << " the file holds neither graph";
    }
    ::munmap(saves, sizeof(std::atomic<int>));
    setLogSink(nullptr);
    World::reset();
    LumoControl::resetForTests();

    EXPECT_GT(seenSmall, 0);
    EXPECT_GT(seenLarge, 0);
    EXPECT_GT(cutMidWrite, kKills / 10) << "kills must land in the middle of writes for this to mean anything";
    EXPECT_GT(killsAfterASave, kKills / 10);
    fs::remove_all(dir);
}
