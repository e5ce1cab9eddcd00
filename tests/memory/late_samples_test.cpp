// Lines are decoded when they are first asked for, not held ahead for their length only. A
// line whose samples are still being decoded when it is played does not hold up the frame:
// it plays on in game time and the sound joins at its place once the samples are there.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/workers.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

// Keeps a worker busy until released.
struct Blocker : workers::Job {
    std::atomic<bool>* release;
    std::atomic<int>* started;
    void run() override {
        ++*started;
        while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

class LateSamplesTest : public ::testing::Test {
protected:
    TempDir dir{"late-samples"};
    void SetUp() override {
        ASSERT_TRUE(writeWav(dir / "Audio/Speech/line.wav", 1.0));
        Resources::get().clear();
        Resources::get().setContentDir(dir.str());
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(Audio::open());
        World::reset();
        Time::get().reset();
    }
    void TearDown() override {
        World::reset();
        Resources::get().clear();
        Audio::close();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            Time::get().beginFrame(1.f / 60.f);
            World::get().runUpdate();
        }
    }
};

}  // namespace

TEST_F(LateSamplesTest, ALengthIsReadWithoutDecodingOrKeepingAnything) {
    auto& r = Resources::get();
    EXPECT_NEAR(r.clipLength("Audio/Speech/line"), 1.0f, 0.002f);
    EXPECT_EQ(r.cachedCount(), 0u) << "nothing decoded, nothing cached";
    EXPECT_LT(r.clipLength("Audio/Speech/missing"), 0.f);
    AudioClipPtr c = r.clip("Audio/Speech/line");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(r.clipLength("Audio/Speech/line"), c->length) << "the same length as the loaded clip";
}

TEST_F(LateSamplesTest, APlayedLineJoinsAtItsPlaceOnceDecoded) {
    // Every worker busy: the line's samples cannot be decoded yet.
    const unsigned hw = std::thread::hardware_concurrency();
    const int workers = static_cast<int>(std::clamp(hw > 1 ? hw - 1 : 1u, 1u, 6u));
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    for (int i = 0; i < workers; ++i) {
        auto b = std::make_shared<Blocker>();
        b->release = &release;
        b->started = &started;
        workers::submit(b);
    }
    while (started.load() < workers) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto* src = World::get().create("Host")->addComponent<AudioSource>();
    World::get().runStarts();
    src->setClip(Resources::get().clip("Audio/Speech/line"));
    src->play();
    EXPECT_TRUE(src->isPlaying()) << "the line has started in game time";
    EXPECT_EQ(Mix_Playing(-1), 0) << "no samples yet, and the frame did not wait for them";
    frames(12);
    EXPECT_NEAR(src->time(), 0.2f, 1e-3f);
    EXPECT_EQ(Mix_Playing(-1), 0);

    release = true;
    workers::waitAll();
    frames(1);
    EXPECT_EQ(Mix_Playing(-1), 1) << "the sound joins once decoded";
    EXPECT_TRUE(src->isPlaying());
    src->stop();
    EXPECT_EQ(Mix_Playing(-1), 0);

    // Stopped while waiting for its samples: the sound never starts afterwards.
    Resources::get().clear();
    release = false;
    started = 0;
    for (int i = 0; i < workers; ++i) {
        auto b = std::make_shared<Blocker>();
        b->release = &release;
        b->started = &started;
        workers::submit(b);
    }
    while (started.load() < workers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    src->setClip(Resources::get().clip("Audio/Speech/line"));
    src->play();
    src->stop();
    release = true;
    workers::waitAll();
    frames(2);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_FALSE(src->isPlaying());
}
