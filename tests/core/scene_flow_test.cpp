// Start-up: first start, damaged save, denied ad information, the loading hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/content_check.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "platform/save_file.h"
#include "platform/sha256.h"
#include "support/game_harness.h"
#include "support/test_content.h"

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

TEST(SceneFlow, DamagedContentStopsTheIntroWithTheMissingContentPanel) {
    // A content folder whose manifest does not match one of its files: cut short (found at
    // once) or with other bytes of the same size (found by the hash in the background).
    for (bool sameSize : {false, true}) {
        SCOPED_TRACE(sameSize ? "same size" : "cut short");
        testcontent::Scope content({sameSize ? "damaged-bytes" : "damaged-size", {}, {}, "", /*realData=*/false});
        const std::string good = "{\"places\": []}";
        const std::string onDisk = sameSize ? "{\"places\": [0]" : "{}";
        std::ofstream(content.dir() + "/Data/check.json", std::ios::trunc) << onDisk;
        Sha256 h;
        h.update(good.data(), good.size());
        std::ofstream(content.dir() + "/manifest.txt", std::ios::trunc)
            << "Data/check.json\t" << good.size() << "\t" << h.hex() << "\n# complete\n";
        harness::reset();
        harness::loadScene("Intro", false);
        // Headless frames take microseconds: once the intro has started the check, let the
        // background hash finish, as it does within the app-name line in real time.
        harness::frames(1);
        ContentCheck::wait();
        ASSERT_TRUE(runUntilActive("OBBInfo", 10)) << "the panel names the repair";
        harness::seconds(3);
        EXPECT_TRUE(World::get().find("OBBInfo"));
        EXPECT_EQ(World::get().activeSceneName(), "Intro") << "the game does not go on";
        EXPECT_NE(ContentCheck::problem().find("Data/check.json"), std::string::npos) << ContentCheck::problem();
    }
}
