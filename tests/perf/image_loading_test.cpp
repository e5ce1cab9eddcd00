// Images decoded on worker threads: the size is known at once, the pixels arrive later
// and are drawn when they are there; a damaged file is logged and the screen goes on; big
// images are held at the size the screen shows them; releasing waits for the next scene.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/workers.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"
#include "tests/support/worker_gate.h"

using namespace eng;
using namespace enginetest;

namespace {

constexpr float kPpu = 720 / (2 * 7.68f);

using Gate = testsupport::WorkerGate;

class ImageLoadingTest : public ::testing::Test {
protected:
    TempDir dir{"image-loading"};
    std::vector<std::string> logged;
    void SetUp() override {
        World::reset();
        Screen::setSize(1280, 720);
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/orange.png", 100, 100, 0xFFFF8000u));
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/blue.png", 100, 100, 0xFF0000FFu));
        Resources::get().clear();
        Resources::get().setContentDir(dir.str());
        setLogSink([this](const std::string& l) { logged.push_back(l); });
    }
    void TearDown() override {
        setLogSink(nullptr);
        workers::waitAll();
        World::reset();
        Resources::get().clear();
        Resources::get().setDrawWaitsForImages(true);
        Resources::get().setScreenPixelsPerUnit(0);
        Resources::get().setKeepBudget(48u << 20);
    }
    void camera() {
        auto* o = World::get().create("Main Camera");
        o->setTag("MainCamera");
        o->transform().setLocalPosition({0, 0, -10});
        o->addComponent<Camera>()->clearColor = Color::black();
    }
    void sprite(const std::string& path, Vec3 pos) {
        auto* o = World::get().create(path);
        o->transform().setLocalPosition(pos);
        o->addComponent<SpriteRenderer>()->setSprite(Resources::get().sprite(path));
    }
    static uint32_t pixelAt(const Canvas& cv, float wx, float wy) {
        return cv.at(static_cast<int>(640 + wx * kPpu), static_cast<int>(360 + wy * kPpu)) & 0xFFFFFF;
    }
    static void render(Canvas& cv) {
        renderWorld(cv.renderer, cv.w(), cv.h());
        SDL_RenderFlush(cv.renderer);
    }
};

}  // namespace

TEST_F(ImageLoadingTest, AnImageStillDecodingIsLeftOutOfAWindowsFrameAndShownOnceItArrives) {
    Resources::get().setDrawWaitsForImages(false);
    camera();
    Canvas cv(1280, 720);
    {
        Gate gate;
        sprite("Sprites/orange", {-3, 0, 0});
        SpritePtr s = Resources::get().sprite("Sprites/orange");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 100) << "the size is read from the file at once";
        EXPECT_EQ(s->h, 100);
        EXPECT_FALSE(s->texture->ready());
        render(cv);
        EXPECT_EQ(pixelAt(cv, -3, 0), 0x000000u) << "not there yet: the frame does not wait";
        gate.release();
    }
    Resources::get().finishDecodes();
    render(cv);
    EXPECT_EQ(pixelAt(cv, -3, 0), 0xFF8000u);
}

TEST_F(ImageLoadingTest, HeadlessFramesWaitForTheImagesTheyDraw) {
    camera();
    sprite("Sprites/orange", {-3, 0, 0});
    sprite("Sprites/blue", {3, 0, 0});
    Canvas cv(1280, 720);
    render(cv);
    EXPECT_EQ(pixelAt(cv, -3, 0), 0xFF8000u);
    EXPECT_EQ(pixelAt(cv, 3, 0), 0x0000FFu);
}

TEST_F(ImageLoadingTest, ADamagedImageIsLoggedAndTheRestOfTheScreenIsDrawn) {
    ASSERT_TRUE(writeSolidPng(dir / "Sprites/broken.png", 100, 100));
    {
        // The header stays readable; the picture data is overwritten.
        std::fstream f(dir / "Sprites/broken.png", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(41);
        for (int i = 0; i < 64; ++i) f.put(static_cast<char>(0x5A));
    }
    ASSERT_TRUE(writeSolidPng(dir / "Sprites/empty.png", 10, 10));
    std::ofstream(dir / "Sprites/empty.png", std::ios::trunc);  // no header at all

    camera();
    sprite("Sprites/broken", {-3, 0, 0});
    sprite("Sprites/blue", {3, 0, 0});
    EXPECT_EQ(Resources::get().sprite("Sprites/empty"), nullptr) << "nothing readable: no sprite, as before";
    Canvas cv(1280, 720);
    render(cv);
    Resources::get().pump();
    EXPECT_EQ(pixelAt(cv, -3, 0), 0x000000u);
    EXPECT_EQ(pixelAt(cv, 3, 0), 0x0000FFu) << "the rest of the screen is drawn";
    int lines = 0;
    for (auto& l : logged) lines += l.find("broken.png") != std::string::npos && l.find("could not be decoded") != std::string::npos;
    EXPECT_EQ(lines, 1) << "one log line for the damaged image";
    EXPECT_TRUE(Resources::get().sprite("Sprites/broken")->texture->failed());
}

TEST_F(ImageLoadingTest, BigImagesAreHeldAtTheSizeTheScreenShowsThemAndKeepTheirWorldSize) {
    // A 20 x 12 unit drawing at 100 pixels a unit, pivot at its top-right corner, and a
    // screen of 50 pixels a unit.
    ASSERT_TRUE(writePng(dir / "Sprites/Map/tile.png", 2000, 1200,
                         [](int x, int) { return x < 1000 ? 0xFFFF0000u : 0xFF00FF00u; }));
    ASSERT_TRUE(writeSolidPng(dir / "Sprites/Map/small.png", 200, 100));
    std::ofstream(dir / "Sprites/Map/_pivots.json") << R"({"tile": [2000, 0]})";
    Resources::get().setScreenPixelsPerUnit(50);
    SpritePtr tile = Resources::get().sprite("Sprites/Map/tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->w, 1000);
    EXPECT_EQ(tile->h, 600);
    EXPECT_FLOAT_EQ(tile->pixelsPerUnit, 50);
    EXPECT_FLOAT_EQ(tile->size().x, 20);
    EXPECT_FLOAT_EQ(tile->size().y, 12);
    EXPECT_FLOAT_EQ(tile->pivot.x, 1000);
    EXPECT_FLOAT_EQ(tile->centerOffset().x, -10) << "the pivot stays at the same corner";
    ASSERT_EQ(tile->texture->surface()->w, 1000);
    EXPECT_EQ(tile->texture->alphaAt(10, 10), 255);
    EXPECT_TRUE(tile->texture->opaque()) << "scanned on the worker when the content says nothing";

    // A picture without alpha (as the map tiles and backgrounds are stored) shrinks the same.
    {
        SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 2000, 1200, 24, SDL_PIXELFORMAT_RGB24);
        for (int y = 0; y < 1200; ++y) {
            auto* row = static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch;
            for (int x = 0; x < 2000; ++x) {
                row[3 * x] = x < 1000 ? 255 : 0;
                row[3 * x + 1] = x < 1000 ? 0 : 255;
                row[3 * x + 2] = 40;
            }
        }
        ASSERT_EQ(IMG_SavePNG(rgb, (dir / "Sprites/Map/rgb.png").c_str()), 0);
        SDL_FreeSurface(rgb);
    }
    SpritePtr plain = Resources::get().sprite("Sprites/Map/rgb");
    ASSERT_EQ(plain->w, 1000);
    SDL_Surface* ps = plain->texture->surface();
    ASSERT_NE(ps, nullptr);
    auto at = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(ps->pixels) + y * ps->pitch)[x]; };
    EXPECT_EQ(at(10, 10), 0xFFFF0028u);
    EXPECT_EQ(at(990, 590), 0xFF00FF28u);
    EXPECT_TRUE(plain->texture->opaque());

    SpritePtr small = Resources::get().sprite("Sprites/Map/small");
    EXPECT_EQ(small->w, 200) << "small images keep their pixels";
    EXPECT_FLOAT_EQ(small->pixelsPerUnit, 100);
}

TEST_F(ImageLoadingTest, OpacityComesFromTheTableBesideTheImages) {
    ASSERT_TRUE(writePng(dir / "Sprites/UI/a.png", 8, 8, [](int x, int) { return x < 4 ? 0x80FFFFFFu : 0xFFFFFFFFu; }));
    ASSERT_TRUE(writeSolidPng(dir / "Sprites/UI/b.png", 8, 8));
    ASSERT_TRUE(writeSolidPng(dir / "Sprites/UI/c.png", 8, 8));
    // The table is trusted over the pixels (c is opaque, but the table says otherwise).
    std::ofstream(dir / "Sprites/UI/_opacity.json") << R"({"a": 0, "b": 1, "c": 0})";
    EXPECT_FALSE(Resources::get().sprite("Sprites/UI/a")->texture->opaque());
    EXPECT_TRUE(Resources::get().sprite("Sprites/UI/b")->texture->opaque());
    EXPECT_FALSE(Resources::get().sprite("Sprites/UI/c")->texture->opaque());
}

TEST_F(ImageLoadingTest, ReleasingDuringAChangeOfSceneWaitsAndTheLastScenesImagesSurviveOneScene) {
    auto& r = Resources::get();
    const Texture* orange = r.sprite("Sprites/orange")->texture.get();
    // Leaving the first scene: nothing is held, but nothing goes until the next has loaded.
    r.beginSceneChange();
    r.releaseUnused();
    EXPECT_EQ(r.sprite("Sprites/orange")->texture.get(), orange) << "released only after the next scene";
    r.sceneLoaded();  // the loading scene's own first frame: not the next scene
    EXPECT_EQ(r.sprite("Sprites/orange")->texture.get(), orange);
    r.sceneBuilding("B");
    r.sceneLoaded();
    EXPECT_EQ(r.sprite("Sprites/orange")->texture.get(), orange) << "kept through one scene, for the way back";

    r.beginSceneChange();
    r.sceneBuilding("C");
    r.sceneLoaded();
    EXPECT_EQ(r.cachedCount(), 0u) << "unused for a whole scene: gone";

    // Without a budget nothing is kept.
    r.setKeepBudget(0);
    r.sprite("Sprites/blue");
    r.beginSceneChange();
    r.sceneBuilding("D");
    r.sceneLoaded();
    EXPECT_EQ(r.cachedCount(), 0u);
}

TEST_F(ImageLoadingTest, AScenesImagesAreDecodedAheadOnItsNextVisit) {
    auto& r = Resources::get();
    r.setKeepBudget(0);
    r.sceneBuilding("A");
    r.sprite("Sprites/orange");
    r.sceneLoaded();
    r.sprite("Sprites/blue");  // asked for later in the visit: not part of the scene's start
    r.beginSceneChange();
    r.sceneBuilding("B");
    r.sceneLoaded();
    ASSERT_EQ(r.cachedCount(), 0u);

    r.beginSceneChange();
    EXPECT_EQ(r.prefetchScene("A"), 1u);
    EXPECT_EQ(r.prefetchScene("Unknown"), 0u);
    r.releaseUnused();
    r.finishDecodes();
    EXPECT_FALSE(r.prefetchPending());
    SpritePtr s = r.sprite("Sprites/orange");
    EXPECT_TRUE(s->texture->ready()) << "decoded while the loading screen showed";
    r.sceneBuilding("A");
    r.sceneLoaded();
    EXPECT_EQ(r.sprite("Sprites/orange"), s) << "the scene took it up";
}

TEST_F(ImageLoadingTest, OnlyTheImagesOfTheLastVisitAreDecodedAhead) {
    auto& r = Resources::get();
    r.setKeepBudget(0);
    // The screen shows another picture on each visit (a prize, a horse of the day).
    for (const char* shown : {"Sprites/orange", "Sprites/blue", "Sprites/orange"}) {
        r.beginSceneChange();
        r.prefetchScene("A");
        r.sceneBuilding("A");
        r.sprite(shown);
        r.sceneLoaded();
        r.beginSceneChange();
        r.sceneBuilding("B");
        r.sceneLoaded();
    }
    r.beginSceneChange();
    EXPECT_EQ(r.prefetchScene("A"), 1u);
    r.finishDecodes();
}

// Going to a screen whose pictures are known, the screen left behind is let go as soon as
// they are held (beyond what the keep budget saves for going back), not only once the
// next screen has loaded: the two screens are not in memory together.
TEST_F(ImageLoadingTest, TheScreenLeftIsReleasedOnceTheNextScreensImagesAreHeld) {
    auto& r = Resources::get();
    for (size_t budget : {size_t{0}, size_t{1} << 20}) {
        SCOPED_TRACE(budget);
        r.clear();
        r.setKeepBudget(budget);
        r.sceneBuilding("A");
        r.sprite("Sprites/orange");
        r.sceneLoaded();
        r.beginSceneChange();
        r.sceneBuilding("B");
        SpritePtr shown = r.sprite("Sprites/blue");  // on the screen while B is open
        std::weak_ptr<Texture> blue = shown->texture;
        r.sceneLoaded();

        shown.reset();
        r.beginSceneChange();
        r.prefetchScene("A");
        EXPECT_EQ(blue.expired(), budget == 0) << "kept only within the budget";
        r.finishDecodes();
        SpritePtr orange = r.sprite("Sprites/orange");
        EXPECT_TRUE(orange->texture->ready());
        r.sceneBuilding("A");
        r.sceneLoaded();
        EXPECT_EQ(r.sprite("Sprites/orange"), orange);
        EXPECT_EQ(blue.expired(), budget == 0) << "what was kept stays through the next screen";

        r.beginSceneChange();
        r.sceneBuilding("C");
        r.sceneLoaded();
        EXPECT_TRUE(blue.expired()) << "and goes after it";
    }
}
