// --frame-stats FILE: one line per frame with the frame number, the scene and the update,
// physics, drawing and total milliseconds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

TEST(FrameStatsTest, EveryFrameWritesOneLineOfTimings) {
    TempDir dir("frame-stats");
    World::reset();
    World::registerScene("StatsA", [](World& w) { w.create("Main Camera")->addComponent<Camera>(); });
    World::registerScene("StatsB", [](World& w) { w.create("Main Camera")->addComponent<Camera>(); });
    AppOptions o;
    o.headless = true;
    o.audio = false;
    o.contentDir = dir / "content";
    o.dataDir = dir / "data";
    o.frameStats = dir / "frames.txt";
    std::string err;
    auto& app = App::get();
    ASSERT_TRUE(app.init(o, err)) << err;
    World::get().loadSceneNow("StatsA");
    Time::get().reset();
    for (int i = 0; i < 4; ++i) app.frame();  // two physics steps fall due at 1/60 s frames
    World::get().loadScene("StatsB");
    for (int i = 0; i < 2; ++i) app.frame();
    World::reset();
    app.shutdown();

    std::ifstream in(dir / "frames.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line[0], '#') << "a header names the columns";
    std::vector<std::string> scenes;
    long expected = 1;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        long frame;
        std::string scene;
        double update, physics, draw, total;
        ASSERT_TRUE(ss >> frame >> scene >> update >> physics >> draw >> total) << line;
        EXPECT_EQ(frame, expected++);
        scenes.push_back(scene);
        for (double v : {update, physics, draw}) {
            EXPECT_GE(v, 0) << line;
            EXPECT_LE(v, total + 1e-3) << line;
        }
        EXPECT_GT(draw, 0) << "headless frames are drawn when timings are asked for: " << line;
        EXPECT_NEAR(update + physics + draw, total, 1e-2) << line;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"StatsA", "StatsA", "StatsA", "StatsA", "StatsA", "StatsB"}))
        << "a frame belongs to the scene it began in";
}

TEST(FrameStatsTest, TheOptionNamesTheFile) {
    AppOptions o;
    std::string err;
    std::string a0 = "lumo", a1 = "--frame-stats", a2 = "/tmp/f.txt";
    char* argv[] = {a0.data(), a1.data(), a2.data()};
    ASSERT_TRUE(AppOptions::parse(3, argv, o, err)) << err;
    EXPECT_EQ(o.frameStats, "/tmp/f.txt");
    std::string b1 = "--frame-stats";
    char* bad[] = {a0.data(), b1.data()};
    EXPECT_FALSE(AppOptions::parse(2, bad, o, err));
}

TEST(FrameStatsTest, AFileThatCannotBeWrittenStopsTheStartWithAMessage) {
    TempDir dir("frame-stats-bad");
    AppOptions o;
    o.headless = true;
    o.audio = false;
    o.frameStats = dir / "no/such/folder/frames.txt";
    std::string err;
    EXPECT_FALSE(App::get().init(o, err));
    EXPECT_NE(err.find("frames.txt"), std::string::npos) << err;
    App::get().shutdown();
    Screen::setSize(1280, 720);
}
