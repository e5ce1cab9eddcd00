// The command line, and a headless app running frames and writing a screenshot.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

// Runs argument lists through the option parser, then starts the app headless with a tiny scene
// and checks its updates, its clock and the pixels it writes. The helper puts a program name in
// front, as a real command line has one, and its own copy of the strings keeps the pointers valid
// during the call. In the app test the order counts: the scene is registered, the app initialised,
// the scene loaded and the clock reset before the first frame.
bool parse(std::vector<std::string> args, AppOptions& o, std::string& err) {
    args.insert(args.begin(), "lumo");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return AppOptions::parse(static_cast<int>(argv.size()), argv.data(), o, err);
}

}  // namespace

TEST(AppOptionsTest, ParsesEveryFlag) {
    AppOptions o;
    std::string err;
    // Values may follow as the next argument, as for width, or after an equals sign, as for
    // height.
    ASSERT_TRUE(parse({"--headless", "--fullscreen", "--width", "800", "--height=600", "--script", "s.lumo",
                       "--data-dir", "/tmp/d", "--content", "/tmp/c", "--scene", "Map", "--seed", "42", "--mute"},
                      o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.script, "s.lumo");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.contentDir, "/tmp/c");
    EXPECT_EQ(o.scene, "Map");
    // The separate flag tells a given seed from none at all, whatever its number.
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_FALSE(o.audio);

    AppOptions d;
    ASSERT_TRUE(parse({}, d, err));
    EXPECT_FALSE(d.headless);
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    EXPECT_FALSE(d.hasSeed);
    EXPECT_TRUE(d.audio);
}

TEST(AppOptionsTest, RejectsBadFlagsWithAMessage) {
    // In turn: an unknown flag, a missing value, a word for a number, a negative size, a number
    // with a letter after it, a value for a switch that takes none, another missing value and a
    // bare word.
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"}, {"--width"}, {"--width", "wide"}, {"--height", "-5"}, {"--seed", "12x"},
        {"--headless=yes"}, {"--scene"}, {"positional"}};
    for (auto& args : bad) {
        AppOptions o;
        std::string err;
        EXPECT_FALSE(parse(args, o, err)) << args[0];
        EXPECT_FALSE(err.empty()) << args[0];
    }
    AppOptions o;
    // Starts non-empty to prove that parse clears it. False with an empty message is how a caller
    // tells help from a mistake.
    std::string err = "x";
    EXPECT_FALSE(parse({"--help"}, o, err));
    EXPECT_TRUE(err.empty()) << "help is not an error";
    EXPECT_NE(AppOptions::usage().find("--data-dir"), std::string::npos);
}

TEST(AppHeadlessTest, RunsFramesAndWritesAScreenshotOfTheScene) {
    TempDir dir("app");
    ASSERT_TRUE(writeSolidPng(dir / "content/Sprites/box.png", 100, 100, 0xFFFF8000u));
    int updates = 0;
    // Counts through a pointer to the test's own variable, which can still be read whatever
    // happens to the component.
    struct Counter : Component {
        int* n = nullptr;
        void update() override { ++*n; }
    };
    World::reset();
    // The builder runs only when the scene is loaded, after init has been given the content folder
    // that holds the box picture.
    World::registerScene("AppTestScene", [&](World& w) {
        auto* cam = w.create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>()->clearColor = Color::rgb8(0, 0, 255);
        auto* box = w.create("Box");
        box->addComponent<SpriteRenderer>()->setSprite(Resources::get().sprite("Sprites/box"));
        box->addComponent<Counter>()->n = &updates;
    });
    AppOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 180;
    o.audio = false;
    o.contentDir = dir / "content";
    o.dataDir = dir / "data";
    std::string err;
    auto& app = App::get();
    ASSERT_TRUE(app.init(o, err)) << err;
    EXPECT_EQ(Screen::width(), 320);
    World::get().loadSceneNow("AppTestScene");
    Time::get().reset();
    for (int i = 0; i < 3; ++i) app.frame();
    EXPECT_EQ(updates, 3);
    // The first frame after a reset runs at time 0, so the third runs at 2/60 s.
    EXPECT_NEAR(Time::get().time(), 2 / 60.0, 1e-6) << "fixed 1/60 s frames";

    std::string shot = dir / "shot.png";
    ASSERT_TRUE(app.screenshot(shot));
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    // One known format makes each pixel a single 32-bit number, whatever layout the PNG was loaded
    // in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 180);
    // Rows are stepped by the pitch in bytes, since a row can be longer than its pixels.
    auto px = [&](int x, int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x]; };
    // The mask drops alpha and leaves red, green and blue.
    EXPECT_EQ(px(5, 5) & 0xFFFFFF, 0x0000FFu) << "the camera's clear colour";
    EXPECT_EQ(px(160, 90) & 0xFFFFFF, 0xFF8000u) << "the box in the middle";
    SDL_FreeSurface(s);

    // The scene's objects go before the app that draws them shuts down.
    World::reset();
    app.shutdown();
    // The screen size is shared by the tests, and this one had made it 320 by 180.
    Screen::setSize(1280, 720);
}
