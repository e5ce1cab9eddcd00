// Audio positions follow game time, with a sound device and without one.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

// Plays short generated sounds and compares the source's position with the number of 1/60 s frames
// that have passed. Each test runs once with an open mixer and once with no device, and the timing
// must come out the same. The frames() helper moves the clock first and then updates the world,
// which carries the position forward.
constexpr float kFrame = 1.f / 60.f;

// true: the mixer is open (on SDL's dummy driver); false: no device at all.
class AudioTest : public ::testing::TestWithParam<bool> {
protected:
    TempDir dir{"audio"};
    AudioSource* src = nullptr;
    void SetUp() override {
        ASSERT_TRUE(writeWav(dir / "Audio/SFX/beep.wav", 0.5));
        ASSERT_TRUE(writeWav(dir / "Audio/Audiobook/chapter_01.wav", 0.75));
        Resources::get().setContentDir(dir.str());
        if (GetParam()) {
            // SDL reads this variable when audio starts, so it has to be set before the open.
            SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
            ASSERT_TRUE(Audio::open());
        } else {
            Audio::close();
        }
        World::reset();
        Time::get().reset();
        src = World::get().create("Speaker")->addComponent<AudioSource>();
        // The clip is fetched after the mixer is opened or closed, because that decides whether it
        // gets samples.
        src->setClip(Resources::get().clip("Audio/SFX/beep"));
        World::get().runStarts();
    }
    void TearDown() override {
        // Goes from user to owner: the sources first, then the clips they play, then the mixer.
        World::reset();
        Resources::get().clear();
        Audio::close();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            Time::get().beginFrame(kFrame);
            World::get().runUpdate();
        }
    }
};

}  // namespace

TEST_P(AudioTest, ClipsKnowTheirLength) {
    ASSERT_NE(src->clip(), nullptr);
    EXPECT_NEAR(src->clipLength(), 0.5f, 0.002f);
    EXPECT_EQ(src->clip()->name, "beep");
    // Samples exist only with a mixer, but the length is known either way, which lets playback end
    // on time without a device.
    EXPECT_EQ(src->clip()->samples() != nullptr, GetParam());
    auto book = Resources::get().clip("Audio/Audiobook/chapter_01");
    ASSERT_NE(book, nullptr);
    // The audiobook chapter is streamed and has a music handle in place of loaded samples.
    EXPECT_TRUE(book->streamed);
    EXPECT_EQ(book->music != nullptr, GetParam());
    EXPECT_NEAR(book->length, 0.75f, 0.002f);
    EXPECT_EQ(Resources::get().clip("Audio/SFX/missing"), nullptr);
}

TEST_P(AudioTest, PositionAdvancesWithFramesAndPlaybackEndsAtTheLength) {
    EXPECT_FALSE(src->isPlaying());
    src->play();
    frames(15);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.25f, 1e-4f);
    // 29 frames are 0.483 s, still inside the clip; the 30th reaches 0.5 s, which stops the source
    // and rewinds it.
    frames(14);
    EXPECT_TRUE(src->isPlaying());
    frames(1);
    EXPECT_FALSE(src->isPlaying()) << "0.5 s have passed";
    EXPECT_EQ(src->time(), 0.f);
    // Game time, not the wall clock: a stopped clock holds the sound where it is.
    src->play();
    Time::get().setTimeScale(0);
    frames(30);
    EXPECT_EQ(src->time(), 0.f);
    EXPECT_TRUE(src->isPlaying());
    Time::get().setTimeScale(1);
}

TEST_P(AudioTest, LoopingWrapsAround) {
    src->loop = true;
    src->play();
    // 0.7 s is one full pass of 0.5 s plus 0.2 s. The next 30 frames are exactly one more pass, so
    // the position comes out the same.
    frames(42);  // 0.7 s
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.2f, 1e-3f);
    frames(30);
    EXPECT_NEAR(src->time(), 0.2f, 1e-3f);
}

TEST_P(AudioTest, PauseKeepsThePositionAndSetTimeMovesIt) {
    src->play();
    frames(12);
    src->pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    // A full second is longer than the clip, so a source still running would have ended.
    frames(60);
    EXPECT_NEAR(src->time(), 0.2f, 1e-4f);
    src->unPause();
    frames(6);
    EXPECT_NEAR(src->time(), 0.3f, 1e-4f);
    // Play on a paused source resumes rather than restarts.
    src->pause();
    src->play();
    EXPECT_NEAR(src->time(), 0.3f, 1e-4f);

    src->setTime(0.45f);
    // 0.45 s plus two frames is 0.483 s, just short of the end.
    frames(2);
    EXPECT_NEAR(src->time(), 0.45f + 2 * kFrame, 1e-4f);
    src->setTime(9.f);
    EXPECT_FLOAT_EQ(src->time(), src->clipLength()) << "clamped to the clip";
    src->setTime(-1.f);
    EXPECT_EQ(src->time(), 0.f);

    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.f);
    // A position set while stopped is where the next play starts.
    src->setTime(0.4f);
    src->play();
    frames(5);
    EXPECT_NEAR(src->time(), 0.4f + 5 * kFrame, 1e-4f);
    // Five frames had brought it to 0.483 s; seven make 0.517 s, past the 0.5 s length.
    frames(2);
    EXPECT_FALSE(src->isPlaying()) << "0.4 + 7 frames is past the end";
}

TEST_P(AudioTest, DisablingStopsAndOneShotsLeaveTheSourceAlone) {
    src->play();
    frames(6);
    src->playOneShot(Resources::get().clip("Audio/SFX/beep"));
    // Six frames are 0.1 s: the one-shot neither restarts nor moves the main sound.
    EXPECT_NEAR(src->time(), 0.1f, 1e-4f);
    EXPECT_TRUE(src->isPlaying());
    // Unlike a pause, deactivating the object loses the position.
    src->gameObject()->setActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.f);
}

// The function turns the parameter into a readable test name.
INSTANTIATE_TEST_SUITE_P(Device, AudioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithMixer" : "WithoutDevice"; });
