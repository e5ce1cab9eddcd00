// The voice lines a screen spoke are loaded ahead on its next visit; a clip knows its
// length from the file's header at once; a line never makes a frame wait for its decode.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/workers.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"
#include "tests/support/worker_gate.h"

using namespace eng;
using namespace enginetest;

TEST(VoiceLinesTest, AScreensLinesAreLoadedAheadOnItsNextVisit) {
    TempDir dir("voice-lines");
    ASSERT_TRUE(writeWav(dir / "Audio/Speech/hello_y.wav", 0.75));
    ASSERT_TRUE(writeWav(dir / "Audio/SFX/click.wav", 0.1));
    auto& r = Resources::get();
    r.clear();
    r.setContentDir(dir.str());

    r.sceneBuilding("Map");
    r.sceneLoaded();
    // Spoken some time into the visit: still the map's line.
    AudioClipPtr line = r.clip("Audio/Speech/hello_y");
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->length, 0.75f, 0.01f);
    r.clip("Audio/SFX/click");  // sounds are not voice lines
    line.reset();

    r.beginSceneChange();
    r.sceneBuilding("Creator");
    r.sceneLoaded();
    r.beginSceneChange();
    r.sceneBuilding("Creator");
    r.sceneLoaded();
    ASSERT_EQ(r.cachedCount(), 0u) << "two visits later nothing is left";

    r.beginSceneChange();
    EXPECT_EQ(r.prefetchScene("Map"), 1u) << "the line, not the click";
    workers::waitAll();
    AudioClipPtr again = r.clip("Audio/Speech/hello_y");
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->length, 0.75f, 0.01f);
    EXPECT_EQ(r.clip("Audio/Speech/hello_y"), again) << "taken into the cache";
    r.clear();
}

// A line that has not been decoded yet starts at once (its position follows game time, as
// ever) without the frame waiting for the decode, and reaches the sound device in the
// first frame after its samples have arrived.
TEST(VoiceLinesTest, ALineStillDecodingStartsWithoutWaitingAndReachesTheDeviceWhenItArrives) {
    TempDir dir("voice-start");
    ASSERT_TRUE(writeWav(dir / "Audio/Speech/long_y.wav", 2.0));
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio::open());
    auto& r = Resources::get();
    r.clear();
    r.setContentDir(dir.str());
    World::reset();
    Time::get().reset();
    {
        testsupport::WorkerGate gate;
        AudioClipPtr line = r.clip("Audio/Speech/long_y");
        ASSERT_NE(line, nullptr);
        auto* src = World::get().create("Badge")->addComponent<AudioSource>();
        World::get().runStarts();
        src->setClip(line);
        src->play();
        EXPECT_TRUE(src->isPlaying());
        EXPECT_FALSE(line->samplesReady()) << "play() did not decode the line itself";
        EXPECT_EQ(Mix_Playing(-1), 0);
        Time::get().beginFrame(1.f / 60.f);
        World::get().runUpdate();
        EXPECT_EQ(Mix_Playing(-1), 0) << "still decoding: nothing for the device yet";
        gate.release();
        workers::waitAll();
        Time::get().beginFrame(1.f / 60.f);
        World::get().runUpdate();
        EXPECT_EQ(Mix_Playing(-1), 1) << "on the device once its samples are there";
        EXPECT_NEAR(src->time(), 2.f / 60.f, 1e-4f) << "its place kept to game time meanwhile";
    }
    World::reset();
    r.clear();
    Audio::close();
}

// A host picks one of many lines at random: each visit loads ahead the lines of the visit
// before, never the pile of every line the screen has spoken since the game started.
TEST(VoiceLinesTest, OnlyTheLastVisitsLinesAreLoadedAhead) {
    TempDir dir("voice-lines-visits");
    const char* lines[] = {"Audio/Speech/hi_a", "Audio/Speech/hi_b", "Audio/Speech/hi_c", "Audio/Speech/hi_d"};
    for (const char* l : lines) ASSERT_TRUE(writeWav(dir / (std::string(l) + ".wav"), 0.2));
    auto& r = Resources::get();
    r.clear();
    r.setContentDir(dir.str());

    for (int visit = 0; visit < 4; ++visit) {
        r.beginSceneChange();
        const size_t asked = r.prefetchScene("Map");
        EXPECT_EQ(asked, visit == 0 ? 0u : 1u) << "visit " << visit;
        r.sceneBuilding("Map");
        r.sceneLoaded();
        r.clip(lines[visit]);  // this visit's line, another one each time
        workers::waitAll();
        r.beginSceneChange();
        r.sceneBuilding("Creator");
        r.sceneLoaded();
    }
    r.clear();
}
