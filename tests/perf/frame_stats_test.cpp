// --frame-stats FILE: one line per frame with the frame number, the scene and the update,
// physics, drawing and total milliseconds, and notes between frames.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/render_internal.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/script_driver.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"
#include "tests/support/worker_gate.h"

using namespace eng;
using namespace enginetest;

namespace {
// Moves its picture every frame: a frame in which nothing changed draws nothing again.
struct Drifting : Component {
    void update() override {
        Vec3 p = transform().localPosition();
        transform().setLocalPosition({p.x + 0.1f, p.y, p.z});
    }
};
void driftingScene(World& w) {
    w.create("Main Camera")->addComponent<Camera>();
    GameObject* o = w.create("Drifting");
    o->addComponent<TextRenderer>()->setText("Hallo");
    o->addComponent<Drifting>();
}
}  // namespace

TEST(FrameStatsTest, EveryFrameWritesOneLineOfTimings) {
    TempDir dir("frame-stats");
    World::reset();
    World::registerScene("StatsA", driftingScene);
    World::registerScene("StatsB", driftingScene);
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
    for (int i = 0; i < 3; ++i) app.frame();
    World::reset();
    app.shutdown();

    std::ifstream in(dir / "frames.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line[0], '#') << "a header names the columns";
    std::vector<std::string> scenes;
    std::vector<bool> drawn;
    long expected = 1;
    while (std::getline(in, line)) {
        if (line[0] == '#') continue;  // notes between frames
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
        drawn.push_back(draw > 0);
        EXPECT_NEAR(update + physics + draw, total, 1e-2) << line;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"StatsA", "StatsA", "StatsA", "StatsA", "StatsA", "StatsB", "StatsB"}))
        << "a frame belongs to the scene it began in";
    // Headless frames are drawn when timings are asked for, from the first on; the first
    // frame of a scene switched to runs its starts only and is drawn from the next.
    EXPECT_EQ(drawn, (std::vector<bool>{true, true, true, true, true, false, true}));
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

namespace {

std::vector<std::string> noteLines(const fs::path& file, const std::string& prefix) {
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

}  // namespace

// A change of screen in a headless run: the images the next scene asks for while it is
// built, and those it shows from its sheets, are decoded between frames (noted in the
// timings), so its first drawing never waits for a worker.
TEST(FrameStatsTest, TheNextScenesImagesArriveBetweenFramesBeforeItsFirstDrawing) {
    TempDir dir("frame-stats-images");
    ASSERT_TRUE(writeSolidPng(dir / "content/Sprites/big.png", 600, 400, 0xFF2080C0u));
    ASSERT_TRUE(writeSolidPng(dir / "content/Sprites/Parts-half/part_01.png", 64, 64, 0xFFC08020u));
    ASSERT_TRUE(writeSolidPng(dir / "content/Sprites/Parts-half/part_02.png", 64, 64, 0xFF20C080u));
    World::reset();
    std::shared_ptr<Texture> big, shown, unshown;
    World::registerScene("ImagesA", [](World& w) { w.create("Main Camera")->addComponent<Camera>(); });
    World::registerScene("ImagesB", [&](World& w) {
        w.create("Main Camera")->addComponent<Camera>();
        SpritePtr s = Resources::get().sprite("Sprites/big");
        big = s->texture;
        w.create("Big")->addComponent<SpriteRenderer>()->setSprite(s);
        auto parts = Resources::get().sheet("Sprites/Parts");
        ASSERT_EQ(parts.size(), 2u);
        w.create("Part")->addComponent<SpriteRenderer>()->setSprite(parts[1]);
        shown = parts[1]->texture;
        unshown = parts[0]->texture;
        auto* label = w.create("Label")->addComponent<TextRenderer>();
        label->setText("Hallo");
        label->fontSize = 1.f;
    });
    AppOptions o;
    o.headless = true;
    o.audio = false;
    o.contentDir = dir / "content";
    o.dataDir = dir / "data";
    o.frameStats = dir / "frames.txt";
    std::string err;
    auto& app = App::get();
    ASSERT_TRUE(app.init(o, err)) << err;
    // With the workers held, the decodes waited for run on the main thread, between frames.
    testsupport::WorkerGate gate;
    World::get().loadSceneNow("ImagesA");
    app.frame();
    World::get().loadScene("ImagesB");
    app.frame();  // ends with building B
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->ready()) << "asked for while B was built: decoded before B's first frame";
    EXPECT_FALSE(shown->requested()) << "a sheet's pictures are decoded only when shown";
    const size_t textsBefore = detail::textTextureCount();
    app.frame();  // B's first frame: its starts, not drawn
    EXPECT_TRUE(shown->ready()) << "the sheet picture B shows arrived before B's first drawing";
    EXPECT_GT(detail::textTextureCount(), textsBefore) << "B's text was set in its first frame, for its first drawing";
    EXPECT_FALSE(unshown->requested()) << "the one it does not show is left alone";
    app.frame();
    gate.release();
    big.reset();
    shown.reset();
    unshown.reset();
    World::reset();
    app.shutdown();
    Resources::get().clear();
    auto waits = noteLines(dir / "frames.txt", "# wait ");
    ASSERT_EQ(waits.size(), 2u) << "after building B, and after its first frame";
    EXPECT_EQ(waits[0].rfind("# wait 2 ", 0), 0u) << waits[0];
    EXPECT_EQ(waits[1].rfind("# wait 3 ", 0), 0u) << waits[1];
}

// A script's screenshots and checks are the tests' work: their time is noted beside the
// frame, not counted in it.
TEST(FrameStatsTest, AScriptsChecksAreLeftOutOfTheFrame) {
    TempDir dir("frame-stats-script");
    World::reset();
    World::registerScene("StatsC", [](World& w) { w.create("Main Camera")->addComponent<Camera>(); });
    ScriptDriver::registerCommand("expect-slowly", [](const std::vector<std::string>&, std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return true;
    });
    AppOptions o;
    o.headless = true;
    o.audio = false;
    o.contentDir = dir / "content";
    o.dataDir = dir / "data";
    o.frameStats = dir / "frames.txt";
    std::string err;
    auto& app = App::get();
    ASSERT_TRUE(app.init(o, err)) << err;
    ASSERT_TRUE(ScriptDriver::get().loadText("frames 1\nexpect-slowly\nframes 1\n", err)) << err;
    World::get().loadSceneNow("StatsC");
    for (int i = 0; i < 4 && !ScriptDriver::get().finished(); ++i) app.frame();
    EXPECT_TRUE(ScriptDriver::get().finished());
    PlatformServices::clearQuit();
    World::reset();
    app.shutdown();

    auto notes = noteLines(dir / "frames.txt", "# script ");
    ASSERT_EQ(notes.size(), 1u);
    std::istringstream ns(notes[0].substr(9));
    long frame = 0;
    double lookedMs = 0;
    ASSERT_TRUE(ns >> frame >> lookedMs) << notes[0];
    EXPECT_GE(lookedMs, 150.0);
    std::ifstream in(dir / "frames.txt");
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (line[0] == '#') continue;
        std::istringstream ss(line);
        long f;
        std::string scene;
        double update, physics, draw, total;
        ASSERT_TRUE(ss >> f >> scene >> update >> physics >> draw >> total);
        if (f != frame) continue;
        found = true;
        EXPECT_LT(total, lookedMs) << "the check's time is not in its frame: " << line;
    }
    EXPECT_TRUE(found);
}
