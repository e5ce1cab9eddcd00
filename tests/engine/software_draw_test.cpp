// The engine's own software drawing: turned pictures mapped onto their outline, enlarged
// pictures picked pixel by pixel, and a whole frame drawn that way against the same frame
// drawn by SDL's software renderer alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/software_draw.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFF808080u;

struct Image {
    SDL_Surface* s;
    Image(int w, int h, const std::function<uint32_t(int, int)>& px) {
        s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = px(x, y);
    }
    ~Image() { SDL_FreeSurface(s); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    uint32_t& at(int x, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
    }
    uint32_t* pixels() { return static_cast<uint32_t*>(s->pixels); }
};

// 40 x 40: red, green / blue, white quarters.
uint32_t quarters(int x, int y) { return y < 20 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : kWhite); }

bool near(uint32_t p, uint32_t want, int tol = 2) {
    for (int sh : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((p >> sh) & 255) - static_cast<int>((want >> sh) & 255)) > tol) return false;
    return true;
}

struct TurnCase {
    const char* name;
    SDL_FPoint p[4];  // top-left, top-right, bottom-right, bottom-left of the picture
    float tx0, tx1;
    // Screen pixels and the quarter each must show.
    std::vector<std::pair<SDL_Point, uint32_t>> expect;
    std::vector<SDL_Point> empty;
};

}  // namespace

TEST(SoftwareDraw, TurnedPictureShowsEachQuarterWhereItBelongsAndNothingOutside) {
    const std::vector<TurnCase> cases = {
        {"upright", {{20, 20}, {60, 20}, {60, 60}, {20, 60}}, 0, 40,
         {{{30, 30}, kRed}, {{50, 30}, kGreen}, {{30, 50}, kBlue}, {{50, 50}, kWhite}}, {{19, 30}, {60, 30}, {30, 60}}},
        // A quarter turn clockwise: the picture's top runs down the right-hand side.
        {"quarter turn", {{60, 20}, {60, 60}, {20, 60}, {20, 20}}, 0, 40,
         {{{50, 30}, kRed}, {{50, 50}, kGreen}, {{30, 30}, kBlue}, {{30, 50}, kWhite}}, {{61, 30}, {30, 61}}},
        {"mirrored", {{20, 20}, {60, 20}, {60, 60}, {20, 60}}, 40, 0,
         {{{30, 30}, kGreen}, {{50, 30}, kRed}, {{30, 50}, kWhite}, {{50, 50}, kBlue}}, {}},
        // Slanted: the bottom edge sits 20 px right of the top one.
        {"slanted", {{20, 20}, {60, 20}, {80, 60}, {40, 60}}, 0, 40,
         {{{25, 22}, kRed}, {{75, 58}, kWhite}}, {{30, 58}, {70, 22}}},
    };
    Image src(40, 40, quarters);
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Image out(100, 100, [](int, int) { return 0xDEADBEEFu; });
        detail::rasteriseParallelogram(out.pixels(), out.s->pitch, 0, 0, 100, 100, src.s, {0, 0, 40, 40}, c.p, c.tx0,
                                       0, c.tx1, 40, {255, 255, 255, 255});
        for (const auto& [pt, want] : c.expect)
            EXPECT_TRUE(near(out.at(pt.x, pt.y), want)) << pt.x << "," << pt.y << " " << std::hex << out.at(pt.x, pt.y);
        for (const SDL_Point& pt : c.empty) EXPECT_EQ(out.at(pt.x, pt.y), 0u) << pt.x << "," << pt.y;
        // Every pixel is written (transparent outside), and the covered ones fill the
        // outline's area: 40 x 40 pixels, give or take its slanted edges.
        int covered = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                EXPECT_NE(out.at(x, y), 0xDEADBEEFu);
                covered += out.at(x, y) != 0;
            }
        EXPECT_NEAR(covered, 1600, 40);
    }
}

TEST(SoftwareDraw, TintAndTranslucencyBlendOverWhatIsThere) {
    struct Case {
        const char* name;
        uint32_t src;
        SDL_Color tint;
        uint32_t want;
    } cases[] = {
        {"transparent leaves the background", 0x00FFFFFFu, {255, 255, 255, 255}, kBlue},
        {"opaque tinted red", kWhite, {255, 0, 0, 255}, kRed},
        {"half transparent picture", 0x80FFFFFFu, {255, 255, 255, 255}, 0xFF8080FFu},
        {"half transparent tint", kWhite, {255, 255, 255, 128}, 0xFF8080FFu},
        {"both halves", 0x80FF0000u, {255, 255, 255, 128}, 0xFF4000BFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image src(2, 2, [&](int, int) { return c.src; });
        Image out(10, 10, [](int, int) { return kBlue; });
        const SDL_FPoint p[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        detail::blendParallelogram(out.pixels(), out.s->pitch, 0, 0, 10, 10, src.s, {0, 0, 2, 2}, p, 0, 0, 2, 2, c.tint);
        EXPECT_TRUE(near(out.at(5, 5), c.want)) << std::hex << out.at(5, 5);
    }
}

// 5 x 4: a transparent row, a half transparent red one, an opaque row whose columns differ,
// an opaque green row.
uint32_t rowsPicture(int x, int y) {
    switch (y) {
    case 0: return 0x00FFFFFFu;
    case 1: return 0x80FF0000u;
    case 2: return 0xFF000000u | static_cast<uint32_t>(x * 50) << 16 | 0xFFu;
    default: return kGreen;
    }
}

TEST(SoftwareDraw, EnlargedPictureSkipsClearRowsBlendsMixedOnesAndIsCutToTheScreen) {
    Image src(5, 4, rowsPicture);
    auto column = [](int c) { return 0xFF000000u | static_cast<uint32_t>(c * 50) << 16 | 0xFFu; };
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "as it is");
        Image target(30, 20, [](int, int) { return kGrey; });
        std::vector<uint8_t> hidden(20, 0);
        hidden[8] = 1;
        // Three times larger (15 x 12), its top-left corner 3 px left of and 2 px above the screen.
        detail::blitEnlarged(target.s, 77, src.s, {0, 0, 5, 4}, -3, -2, 15, 12, mirrored, false, {255, 255, 255, 255},
                             false, hidden.data());
        EXPECT_EQ(target.at(0, 0), kGrey) << "the transparent row";
        EXPECT_TRUE(near(target.at(0, 2), 0xFFC04040u)) << std::hex << target.at(0, 2);
        // Screen column 0 is the picture's column 3 of 15: picture pixel 1 (3 from the right: 3).
        EXPECT_EQ(target.at(0, 5), column(mirrored ? 3 : 1));
        EXPECT_EQ(target.at(11, 5), column(mirrored ? 0 : 4));
        EXPECT_EQ(target.at(12, 5), kGrey) << "right of the picture";
        EXPECT_EQ(target.at(0, 7), kGreen);
        EXPECT_EQ(target.at(0, 8), kGrey) << "a hidden row is left alone";
        EXPECT_EQ(target.at(0, 9), kGreen);
        EXPECT_EQ(target.at(0, 10), kGrey) << "below the picture";
    }
}

namespace {

class SoftwareFrameTest : public ::testing::Test {
protected:
    TempDir dir{"software-draw"};
    void SetUp() override {
        World::reset();
        Screen::setSize(1280, 720);
        // Striped a little, so that they are pictures rather than flat colours.
        auto striped = [](uint32_t c) {
            return [c](int x, int y) { return x % 10 == 0 || y % 7 == 3 ? c - 0x202020u : c; };
        };
        ASSERT_TRUE(writePng(dir / "Sprites/sky.png", 100, 100, striped(0xFF87CEEBu)));
        ASSERT_TRUE(writePng(dir / "Sprites/ground.png", 100, 50, striped(0xFF6B8E23u)));
        ASSERT_TRUE(writePng(dir / "Sprites/rock.png", 100, 50, striped(0xFF505050u)));
        // Hills: clear above, a wavy translucent edge, opaque below.
        ASSERT_TRUE(writePng(dir / "Sprites/hills.png", 120, 60, [](int x, int y) {
            const int edge = 20 + static_cast<int>(8 * std::sin(x * 0.2));
            if (y < edge) return 0x00000000u;
            if (y < edge + 6) return static_cast<uint32_t>(40 * (y - edge + 1)) << 24 | 0x2E8B57u;
            return 0xFF2E8B57u;
        }));
        ASSERT_TRUE(writePng(dir / "Sprites/quarters.png", 40, 40, quarters));
        Resources::get().setContentDir(dir.str());
    }
    void TearDown() override {
        World::reset();
        Resources::get().clear();
    }
    SpriteRenderer* sprite(const std::string& name, Vec3 pos, float scale, int order, Color c = Color::white()) {
        auto* o = World::get().create(name);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalScale({scale, scale, 1});
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSprite(Resources::get().sprite("Sprites/" + name));
        r->setColor(c);
        r->setSortingOrder(order);
        return r;
    }
    // A track-like view: a sky over everything, hills from edge to edge, a ground of two pictures side by side
    // hiding the bottom of the sky, a rock hiding part of a row only, a mirrored translucent
    // layer, a turned, tinted picture and one mirrored by its scale.
    void buildScene() {
        auto* cam = World::get().create("Main Camera")->addComponent<Camera>();
        cam->gameObject()->transform().setLocalPosition({0, 0, -10});
        cam->clearColor = Color::black();
        sprite("sky", {0, 0, 0}, 32, 0);
        sprite("hills", {-7.2f, -1, 0}, 12, 1);
        sprite("hills", {7.2f, -1, 0}, 12, 1);
        sprite("ground", {-7, -5, 0}, 14, 2);
        sprite("ground", {7, -5, 0}, 14, 2);
        sprite("rock", {9, 3, 0}, 4, 3);
        auto* front = sprite("hills", {2, -3, 0}, 9, 4, {1, 1, 1, 0.8f});
        front->flipX = true;
        sprite("quarters", {-2, 2, 0}, 3, 5, {1, 0.6f, 0.4f, 1})->transform().setLocalRotation(33);
        // Mirrored by a negative scale, upright and enlarged.
        sprite("quarters", {-9, 4, 0}, 4, 6)->transform().setLocalScale({-4, 4, 1});
    }
};

}  // namespace

TEST_F(SoftwareFrameTest, AFrameDrawnByTheEngineMatchesTheSameFrameDrawnBySdl) {
    buildScene();
    Canvas engine(1280, 720), sdl(1280, 720);
    detail::setSoftwareTarget(sdl.renderer, nullptr);  // SDL's own drawing throughout
    for (Canvas* cv : {&engine, &sdl}) {
        renderWorld(cv->renderer, 1280, 720);
        SDL_RenderFlush(cv->renderer);
    }
    if (getenv("LUMO_SAVE_FRAMES")) {
        engine.save("/tmp/track_engine.png");
        sdl.save("/tmp/track_sdl.png");
    }
    // Both show the scene (sky at the top, ground at the bottom, the rock top right).
    auto either = [](uint32_t p, uint32_t c) { return near(p, c, 2) || near(p, c - 0x202020u, 2); };
    EXPECT_TRUE(either(engine.at(100, 700), 0xFF87CEEBu));
    EXPECT_TRUE(either(engine.at(100, 10), 0xFF6B8E23u));
    EXPECT_TRUE(either(engine.at(1060, 500), 0xFF505050u));
    EXPECT_TRUE(either(engine.at(700, 500), 0xFF87CEEBu)) << "the sky beside the rock, on the rock's rows";
    int differ = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            differ += !near(engine.at(x, y), sdl.at(x, y), 6);
    // Only edge pixels of the turned picture may pick a neighbouring pixel.
    EXPECT_LT(differ, 1280 * 720 / 500) << differ << " pixels differ";
}

TEST_F(SoftwareFrameTest, ReducedCopiesOfTurnedPicturesStayBounded) {
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(writePng(dir / ("Sprites/big" + std::to_string(i) + ".png"), 700, 700,
                             [i](int x, int y) { return 0xFF000000u | static_cast<uint32_t>((x + y + i) & 255); }));
    auto* cam = World::get().create("Main Camera")->addComponent<Camera>();
    cam->gameObject()->transform().setLocalPosition({0, 0, -10});
    std::vector<SpriteRenderer*> turned;
    for (int i = 0; i < 6; ++i) {
        turned.push_back(sprite("big" + std::to_string(i), {-10.f + 4 * i, 0, 0}, 1, i));
        turned.back()->transform().setLocalRotation(20);
    }
    Canvas cv(1280, 720);
    size_t most = 0;
    // Every frame shows each picture at another size: each wants new copies.
    for (int frame = 0; frame < 40; ++frame) {
        for (SpriteRenderer* r : turned) {
            const float s = 0.3f + 0.035f * static_cast<float>(frame);
            r->transform().setLocalScale({s, s, 1});
        }
        renderWorld(cv.renderer, 1280, 720);
        SDL_RenderFlush(cv.renderer);
        most = std::max(most, detail::softwareCopyPixels());
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, detail::kSoftwareCopyPixelCap);
}
