// Sprite drawing checked on the pixels of a headless software frame, and sprite bounds.
#include <gtest/gtest.h>

#include <cctype>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

constexpr float kPpu = 720 / (2 * 7.68f);  // pixels per unit of the reference camera

class RenderTest : public ::testing::Test {
protected:
    TempDir dir{"render"};
    void SetUp() override {
        World::reset();
        Screen::setSize(1280, 720);
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/white.png", 100, 100));
        // Left half red, right half blue: shows which way a sprite is mirrored.
        ASSERT_TRUE(writePng(dir / "Sprites/halves.png", 100, 100,
                             [](int x, int) { return x < 50 ? 0xFFFF0000u : 0xFF0000FFu; }));
        // 2 x 1 units, pivot at the bottom-left corner.
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/bar.png", 200, 100));
        std::ofstream(dir / "Sprites/_pivots.json") << R"({"bar": [0, 100]})";
        Resources::get().setContentDir(dir.str());
    }
    void TearDown() override {
        World::reset();
        Resources::get().clear();
    }

    Camera* camera(Vec3 pos = {0, 0, -10}) {
        auto* o = World::get().create("Main Camera");
        o->setTag("MainCamera");
        o->transform().setLocalPosition(pos);
        auto* c = o->addComponent<Camera>();
        c->clearColor = Color::black();
        return c;
    }
    SpriteRenderer* sprite(Vec3 pos, Color c, const std::string& layer = "Default", int order = 0,
                           const std::string& path = "Sprites/white", GameObject* parent = nullptr) {
        auto* o = World::get().create("S", parent);
        o->transform().setLocalPosition(pos);
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSprite(Resources::get().sprite(path));
        r->setColor(c);
        r->setSortingLayer(layer);
        r->setSortingOrder(order);
        return r;
    }
    // The frame's pixel at a world point of the reference camera at the origin.
    static uint32_t pixelAt(const Canvas& cv, float wx, float wy) {
        return cv.at(static_cast<int>(640 + wx * kPpu), static_cast<int>(360 + wy * kPpu));
    }
    static void render(Canvas& cv) {
        renderWorld(cv.renderer, cv.w(), cv.h());
        SDL_RenderFlush(cv.renderer);
    }
};

::testing::AssertionResult isRgb(uint32_t p, int r, int g, int b) {
    if (std::abs(red(p) - r) <= 3 && std::abs(green(p) - g) <= 3 && std::abs(blue(p) - b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << red(p) << "," << green(p) << "," << blue(p) << " is not "
                                         << r << "," << g << "," << b;
}
#define EXPECT_RGB(px, r, g, b) EXPECT_TRUE(isRgb((px), (r), (g), (b)))

}  // namespace

TEST_F(RenderTest, DrawOrderFollowsLayerThenOrderThenSceneOrder) {
    camera();
    const Color redC{1, 0, 0, 1}, greenC{0, 1, 0, 1}, blueC{0, 0, 1, 1}, yellowC{1, 1, 0, 1}, magentaC{1, 0, 1, 1};
    // A later layer wins over any order.
    sprite({-8, 0}, redC, "UI", -100);
    sprite({-8, 0}, greenC, "Default", 100);
    // Within a layer the higher order wins, whatever the creation order.
    sprite({-4, 0}, greenC, "Default", 2);
    sprite({-4, 0}, blueC, "Default", 1);
    // Same layer and order: the later one in the scene is drawn on top...
    sprite({0, 0}, yellowC, "Interactive", 3);
    sprite({0, 0}, magentaC, "Interactive", 3);
    // ... which for a child means after its parent.
    auto* parent = sprite({4, 0}, blueC, "Default", 0);
    sprite({0, 0}, yellowC, "Default", 0, "Sprites/white", parent->gameObject());
    // An unknown layer sorts as Default, so it is above BG.
    sprite({8, 0}, redC, "BG", 50);
    sprite({8, 0}, greenC, "NoSuchLayer", 0);

    Canvas cv(1280, 720);
    render(cv);
    EXPECT_RGB(pixelAt(cv, -8, 0), 255, 0, 0);
    EXPECT_RGB(pixelAt(cv, -4, 0), 0, 255, 0);
    EXPECT_RGB(pixelAt(cv, 0, 0), 255, 0, 255);
    EXPECT_RGB(pixelAt(cv, 4, 0), 255, 255, 0);
    EXPECT_RGB(pixelAt(cv, 8, 0), 0, 255, 0);
    EXPECT_RGB(pixelAt(cv, 0, 4), 0, 0, 0) << "clear colour where nothing is drawn";
}

TEST_F(RenderTest, HiddenRenderersAreNotDrawnAndTintAlphaBlends) {
    camera();
    sprite({-4, 0}, {1, 0, 0, 1})->setEnabled(false);
    sprite({0, 0}, {0, 1, 0, 1})->gameObject()->setActive(false);
    sprite({4, 0}, Color::white(), "BG");
    sprite({4, 0}, {1, 0, 0, 0.5f});
    Canvas cv(1280, 720);
    render(cv);
    EXPECT_RGB(pixelAt(cv, -4, 0), 0, 0, 0);
    EXPECT_RGB(pixelAt(cv, 0, 0), 0, 0, 0);
    EXPECT_RGB(pixelAt(cv, 4, 0), 255, 128, 128);
}

TEST_F(RenderTest, FlipRotationAndScaleShapeTheDrawnQuad) {
    camera();
    auto* plain = sprite({-6, 0}, Color::white(), "Default", 0, "Sprites/halves");
    auto* flipped = sprite({-3, 0}, Color::white(), "Default", 0, "Sprites/halves");
    flipped->flipX = true;
    // 2 x 1 bar with its pivot at the bottom-left, turned a quarter left: it points up
    // from the pivot and lies left of it.
    auto* bar = sprite({2, -2}, {0, 1, 0, 1}, "Default", 0, "Sprites/bar");
    bar->transform().setLocalRotation(90);
    // Scaled 3x wide by its parent.
    auto* holder = World::get().create("Holder");
    holder->transform().setLocalScale({3, 1, 1});
    holder->transform().setLocalPosition({7, 0, 0});
    sprite({0, 0}, {0, 0, 1, 1}, "Default", 0, "Sprites/white", holder);

    Canvas cv(1280, 720);
    render(cv);
    (void)plain;
    EXPECT_RGB(pixelAt(cv, -6.3f, 0), 255, 0, 0);
    EXPECT_RGB(pixelAt(cv, -5.7f, 0), 0, 0, 255);
    EXPECT_RGB(pixelAt(cv, -3.3f, 0), 0, 0, 255);
    EXPECT_RGB(pixelAt(cv, -2.7f, 0), 255, 0, 0);

    EXPECT_RGB(pixelAt(cv, 1.5f, -0.2f), 0, 255, 0);
    EXPECT_RGB(pixelAt(cv, 1.5f, -1.9f), 0, 255, 0);
    EXPECT_RGB(pixelAt(cv, 2.5f, -1.5f), 0, 0, 0) << "nothing right of the pivot";
    EXPECT_RGB(pixelAt(cv, 1.5f, 0.2f), 0, 0, 0) << "nothing above two units";

    EXPECT_RGB(pixelAt(cv, 5.6f, 0), 0, 0, 255);
    EXPECT_RGB(pixelAt(cv, 8.4f, 0), 0, 0, 255);
    EXPECT_RGB(pixelAt(cv, 7, 0.6f), 0, 0, 0);
}

TEST_F(RenderTest, CamerasDrawTheirLayersByDepthAndPerspectiveShrinksDistantSprites) {
    auto* world = camera();
    world->layers = {"BG", "Default"};
    // An interface camera on top, looking from elsewhere, not clearing.
    auto* uiObj = World::get().create("UI Camera");
    uiObj->transform().setLocalPosition({10, 0, -10});
    auto* ui = uiObj->addComponent<Camera>();
    ui->depth = 1;
    ui->clear = false;
    ui->layers = {"UI"};
    // The course camera below everything, in perspective.
    auto* courseObj = World::get().create("Course Camera");
    courseObj->transform().setLocalPosition({0, 0, 0});
    auto* course = courseObj->addComponent<Camera>();
    course->depth = -1;
    course->projection = Camera::Projection::Perspective;
    course->fieldOfView = 60;
    course->layers = {"Interactive"};
    course->clearColor = Color::black();

    sprite({0, 5}, {1, 0, 0, 1}, "UI");
    sprite({-10, 0}, {0, 1, 0, 1}, "Default");
    // 10 units away from the course camera: 1 unit spans 360 / (10 tan 30°) = 62.4 px.
    sprite({4, 0, 10}, {0, 0, 1, 1}, "Interactive");

    Canvas cv(1280, 720);
    render(cv);
    // The interface camera sits at x = 10, so world x = 0 appears 10 units left of centre.
    EXPECT_RGB(pixelAt(cv, -10, 5), 255, 0, 0);
    EXPECT_RGB(pixelAt(cv, 0, 5), 0, 0, 0) << "the world camera does not draw UI";
    EXPECT_RGB(pixelAt(cv, -10, 0), 0, 255, 0);
    // The world camera cleared over the perspective view: it must not show.
    EXPECT_RGB(cv.at(640 + 4 * 62, 360), 0, 0, 0);

    world->clear = false;
    render(cv);
    float s = 360 / (10 * std::tan(30 * kDegToRad));
    EXPECT_RGB(cv.at(static_cast<int>(640 + 4 * s), 360), 0, 0, 255);
    EXPECT_RGB(cv.at(static_cast<int>(640 + 3.4f * s), 360), 0, 0, 0) << "half a unit left of its edge";
    EXPECT_RGB(cv.at(static_cast<int>(640 + 4.45f * s), 360), 0, 0, 255);
    EXPECT_RGB(cv.at(static_cast<int>(640 + 4.6f * s), 360), 0, 0, 0);
}

TEST_F(RenderTest, SlicedSpriteKeepsItsBordersWhenStretched) {
    camera();
    // 100 x 100: a 20 px red frame around a blue middle.
    ASSERT_TRUE(writePng(dir / "Sprites/frame.png", 100, 100, [](int x, int y) {
        bool border = x < 20 || y < 20 || x >= 80 || y >= 80;
        return border ? 0xFFFF0000u : 0xFF0000FFu;
    }));
    std::ofstream(dir / "Sprites/_borders.json") << R"({"frame": [20, 20, 20, 20]})";
    auto* r = sprite({0, 0}, Color::white(), "Default", 0, "Sprites/frame");
    ASSERT_EQ(r->sprite()->border[0], 20);
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = {8, 4};
    Canvas cv(1280, 720);
    render(cv);
    // Borders stay 0.2 units thick on a 8 x 4 panel.
    EXPECT_RGB(pixelAt(cv, -3.9f, 0), 255, 0, 0);
    EXPECT_RGB(pixelAt(cv, -3.7f, 0), 0, 0, 255);
    EXPECT_RGB(pixelAt(cv, 0, 1.9f), 255, 0, 0);
    EXPECT_RGB(pixelAt(cv, 0, 1.7f), 0, 0, 255);
    EXPECT_RGB(pixelAt(cv, 3.7f, -1.7f), 0, 0, 255);
    EXPECT_RGB(pixelAt(cv, 4.1f, 0), 0, 0, 0);
}

struct BoundsCase {
    const char* what;
    Vec3 pos;
    Vec3 scale;
    float rotation;
    bool flipX;
    Vec3 center;
    Vec3 extents;
};

class SpriteBoundsTest : public RenderTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(SpriteBoundsTest, FollowPivotScaleRotationAndFlip) {
    const BoundsCase& c = GetParam();
    auto* r = sprite(c.pos, Color::white(), "Default", 0, "Sprites/bar");
    ASSERT_NE(r->sprite(), nullptr);
    r->transform().setLocalScale(c.scale);
    r->transform().setLocalRotation(c.rotation);
    r->flipX = c.flipX;
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, c.center.x, 1e-4) << c.what;
    EXPECT_NEAR(b.center.y, c.center.y, 1e-4) << c.what;
    EXPECT_NEAR(b.extents.x, c.extents.x, 1e-4) << c.what;
    EXPECT_NEAR(b.extents.y, c.extents.y, 1e-4) << c.what;
    EXPECT_NEAR(b.center.z, c.pos.z, 1e-4) << c.what;
}

// The bar is 2 x 1 units with its pivot at the bottom-left corner.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteBoundsTest,
    ::testing::Values(BoundsCase{"plain", {3, 4, 1}, {1, 1, 1}, 0, false, {4, 4.5f}, {1, 0.5f}},
                      BoundsCase{"scaled", {3, 4, 0}, {2, 3, 1}, 0, false, {5, 5.5f}, {2, 1.5f}},
                      BoundsCase{"mirrored by scale", {0, 0, 0}, {-1, 1, 1}, 0, false, {-1, 0.5f}, {1, 0.5f}},
                      BoundsCase{"flipped", {0, 0, 0}, {1, 1, 1}, 0, true, {-1, 0.5f}, {1, 0.5f}},
                      BoundsCase{"quarter turn", {3, 4, 0}, {1, 1, 1}, 90, false, {2.5f, 5}, {0.5f, 1}},
                      BoundsCase{"eighth turn", {0, 0, 0}, {1, 1, 1}, 45, false,
                                 {0.70711f - 0.35355f, 0.70711f + 0.35355f}, {1.06066f, 1.06066f}}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) {
        std::string n;
        for (char c : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

TEST_F(RenderTest, SpriteBoundsIncludeTheParentChainAndSlicedSize) {
    auto* parent = World::get().create("P");
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalRotation(90);
    parent->transform().setLocalScale({2, 2, 1});
    auto* r = sprite({1, 0}, Color::white(), "Default", 0, "Sprites/white", parent);
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 10, 1e-4);
    EXPECT_NEAR(b.center.y, 2, 1e-4);
    EXPECT_NEAR(b.extents.x, 1, 1e-4);

    auto* s = sprite({0, 0}, Color::white(), "Default", 0, "Sprites/bar");
    s->drawMode = SpriteRenderer::DrawMode::Sliced;
    s->size = {4, 2};
    EXPECT_EQ(s->localSize(), Vec2(4, 2));
    // The pivot keeps its relative place: still the bottom-left corner.
    EXPECT_NEAR(s->bounds().center.x, 2, 1e-4);
    EXPECT_NEAR(s->bounds().center.y, 1, 1e-4);
    s->setSprite(nullptr);
    EXPECT_FALSE(s->visible());
}

// A camera moving slowly in depth (the riding track's) changes the size of every picture a
// little each frame. Enlarged pictures keep their two halves where they belong, neighbouring
// tiles still meet without a gap, and nothing is drawn past the picture's edge.
TEST_F(RenderTest, PicturesResizedFrameByFrameKeepTheirContentAndMeetWithoutGaps) {
    auto* camObj = World::get().create("Course Camera");
    auto* cam = camObj->addComponent<Camera>();
    cam->projection = Camera::Projection::Perspective;
    cam->fieldOfView = 60;
    cam->clearColor = Color::black();
    // Two tiles side by side, one unit each (100 px pictures), enlarged about 2.4 times.
    sprite({-0.5f, 0, 0}, Color::white(), "Default", 0, "Sprites/halves");
    sprite({0.5f, 0, 0}, Color::white(), "Default", 0, "Sprites/halves");
    Canvas cv(1280, 720);
    for (int frame = 0; frame < 40; ++frame) {
        const float d = 2.6f - 0.004f * static_cast<float>(frame < 20 ? frame : 40 - frame);
        camObj->transform().setLocalPosition({0.013f * frame, 0, -d});
        render(cv);
        const float s = 360 / (d * std::tan(30 * kDegToRad));
        const float cx = 640 - 0.013f * frame * s;
        auto px = [&](float wx) { return cv.at(static_cast<int>(std::lround(cx + wx * s)), 360); };
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Each tile red to a twentieth of a unit left of its middle, blue from as far right.
        for (float mid : {-0.5f, 0.5f}) {
            EXPECT_RGB(px(mid - 0.45f), 255, 0, 0);
            EXPECT_RGB(px(mid - 0.05f), 255, 0, 0);
            EXPECT_RGB(px(mid + 0.05f), 0, 0, 255);
            EXPECT_RGB(px(mid + 0.45f), 0, 0, 255);
        }
        // The seam: the pixels either side of it belong to one tile or the other.
        for (int dx = -2; dx <= 2; ++dx) {
            const uint32_t p = cv.at(static_cast<int>(std::lround(cx)) + dx, 360);
            EXPECT_TRUE(isRgb(p, 255, 0, 0) || isRgb(p, 0, 0, 255)) << "gap at the seam, dx " << dx;
        }
        EXPECT_RGB(px(1.03f), 0, 0, 0) << "past the right tile's edge";
        EXPECT_RGB(px(-1.03f), 0, 0, 0) << "past the left tile's edge";
    }
}
