// Start-up: first start, damaged save, denied ad information, the loading hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "platform/save_file.h"
#include "support/game_harness.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Runs frames until the active scene is `name` or the time is up.
bool runUntilScene(const std::string& name, float maxSeconds) {
    for (int i = 0; i < maxSeconds * 60; ++i) {
        if (World::get().activeSceneName() == name) return true;
        harness::frames(1);
    }
    return World::get().activeSceneName() == name;
}
bool runUntilActive(const char* object, float maxSeconds) {
    for (int i = 0; i < maxSeconds * 60; ++i) {
        if (World::get().find(object)) return true;
        harness::frames(1);
    }
    return false;
}
void tapObject(const char* path) {
    GameObject* o = World::get().find(path);
    ASSERT_NE(o, nullptr) << path;
    harness::seconds(0.6f);  // buttons arm after half a second
    harness::tap(harness::centerOf(o));
}
}  // namespace

TEST(SceneFlow, FirstStartGoesThroughTheAdInformationAndWelcomeToTheMap) {
    harness::reset();
    harness::loadScene("Intro", false);
    ASSERT_TRUE(runUntilActive("AdInfo", 10)) << "the first start asks the grown-ups first";
    EXPECT_TRUE(fs::exists(LumoControl::saveFilePath())) << "a new save is written at once";
    tapObject("AdInfo/Confirm");
    EXPECT_TRUE(LumoControl::control->adInfoSeen);
    ASSERT_TRUE(runUntilScene("Welcome", 5));
    ASSERT_TRUE(runUntilScene("Map", 60)) << "the welcome greeting hands over to the map";

    // The dialog is not remembered: the next start at state 0 asks again.
    harness::reset();
    harness::loadScene("Intro", false);
    EXPECT_TRUE(runUntilActive("AdInfo", 10));
}

TEST(SceneFlow, DeniedAdInformationQuitsWithoutWriting) {
    std::string dir = harness::reset();
    harness::loadScene("Intro", false);
    ASSERT_TRUE(runUntilActive("AdInfo", 10));
    auto before = fs::last_write_time(LumoControl::saveFilePath());
    std::ifstream in(LumoControl::saveFilePath(), std::ios::binary);
    std::string bytesBefore((std::istreambuf_iterator<char>(in)), {});
    tapObject("AdInfo/Decline");
    EXPECT_TRUE(PlatformServices::quitRequested());
    harness::frames(30);
    std::ifstream again(LumoControl::saveFilePath(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytesBefore);
    EXPECT_EQ(fs::last_write_time(LumoControl::saveFilePath()), before);
}

TEST(SceneFlow, DamagedSaveOffersAFreshStartThatLeadsToTheCreator) {
    std::string dir = harness::reset();
    fs::create_directories(dir + "/saveData");
    fs::copy_file(std::string(LUMO_TEST_DATA) + "/save/truncated.dat", dir + "/saveData/save.dat");
    harness::loadScene("Intro", false);
    EXPECT_TRUE(LumoControl::LoadError());
    ASSERT_TRUE(runUntilActive("LoadErrorInfo", 10));
    tapObject("LoadErrorInfo/Confirm");
    EXPECT_FALSE(LumoControl::LoadError());
    ASSERT_TRUE(runUntilScene("HorseCreator", 5));
    EXPECT_EQ(LumoControl::control->previousScene, "Map");
    EXPECT_TRUE(LumoControl::control->generateFallbackHorse);
    auto r = ReadSaveFile(dir + "/saveData/save.dat");
    ASSERT_EQ(r.status, SaveFileReadResult::Status::Loaded);
    EXPECT_EQ(r.data->tutorialState, 11);
    EXPECT_TRUE(r.data->horses.empty());
}

TEST(SceneFlow, DecliningTheDamagedSaveQuits) {
    std::string dir = harness::reset();
    fs::create_directories(dir + "/saveData");
    fs::copy_file(std::string(LUMO_TEST_DATA) + "/save/empty.dat", dir + "/saveData/save.dat");
    harness::loadScene("Intro", false);
    ASSERT_TRUE(runUntilActive("LoadErrorInfo", 10));
    tapObject("LoadErrorInfo/Decline");
    EXPECT_TRUE(PlatformServices::quitRequested());
}

TEST(SceneFlow, WithVoicesOffAfterTheTourTheIntroGoesStraightToTheMap) {
    std::string dir = harness::reset();
    LumoSaveData data;
    data.tutorialState = 11;
    data.speechActive = false;
    std::string error;
    ASSERT_TRUE(WriteSaveFile(dir + "/saveData/save.dat", data, error)) << error;
    harness::loadScene("Intro", false);
    // No clip: 0.3 s, then the loading scene, then the map.
    ASSERT_TRUE(runUntilScene("LoadingScreen", 0.5f));
    ASSERT_TRUE(runUntilScene("Map", 0.5f));
}

TEST(SceneFlow, TheLoadingSceneOpensTheSceneNamedAtItsStart) {
    harness::reset();
    harness::loadScene("Map");
    sceneflow::changeScene("TrophyRoom", true);
    harness::frames(2);  // the loading scene is built and has started
    EXPECT_EQ(World::get().activeSceneName(), "LoadingScreen");
    LumoControl::control->sceneToLoad = "Tournament";  // changed after the loading scene started
    ASSERT_TRUE(runUntilScene("TrophyRoom", 2));
}
