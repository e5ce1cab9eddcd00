// A software screen that keeps its last frame draws again only where something changed:
// the plan from one frame's list of drawn things to the next, and the pixels of a frame
// drawn in parts against the same frame drawn whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/redraw_regions.h"
#include "engine/render_internal.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace eng::detail;
using namespace enginetest;

namespace {

constexpr int W = 1280, H = 720;

DrawnThing thing(uint64_t key, uint64_t look, PixelBox box, bool whole = false) { return {key, look, box, whole}; }

bool near(uint32_t a, uint32_t b, int tol) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > tol) return false;
    return true;
}

long areaOf(const std::vector<PixelBox>& boxes) {
    long a = 0;
    for (const PixelBox& b : boxes) a += b.area();
    return a;
}

bool covers(const std::vector<PixelBox>& areas, const PixelBox& b) {
    for (const PixelBox& a : areas)
        if (b.within(a)) return true;
    return false;
}

}  // namespace

TEST(RedrawTracker, WhatChangedIsDrawnAgainAndNothingElse) {
    const PixelBox card{100, 100, 200, 200}, horse{120, 120, 160, 160}, moved{130, 120, 170, 160};
    const PixelBox far{900, 500, 950, 550};
    const std::vector<DrawnThing> before{thing(1, 10, {0, 0, W, H}), thing(2, 20, card), thing(3, 30, horse),
                                         thing(4, 40, far)};
    struct Case {
        const char* what;
        std::vector<DrawnThing> now;
        std::vector<PixelBox> mustCover;
        long most;  // pixels drawn again at most
    };
    const std::vector<Case> cases{
        {"nothing changed", before, {}, 0},
        {"the horse moved", {before[0], before[1], thing(3, 30, moved), before[3]}, {horse, moved}, 60L * 60},
        {"the far thing changed colour", {before[0], before[1], before[2], thing(4, 41, far)}, {far}, 50L * 50},
        {"the far thing went", {before[0], before[1], before[2]}, {far}, 50L * 50},
        {"a thing appeared", {before[0], before[1], before[2], before[3], thing(5, 50, {600, 10, 640, 30})},
         {{600, 10, 640, 30}},
         40L * 20},
        {"a renderer at a reused address shows the same", before, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RedrawTracker t;
        EXPECT_TRUE(t.plan(before, 7, W, H).everything) << "the first frame draws everything";
        const RedrawPlan p = t.plan(c.now, 7, W, H);
        ASSERT_FALSE(p.everything);
        for (const PixelBox& b : c.mustCover) EXPECT_TRUE(covers(p.areas, b));
        EXPECT_LE(areaOf(p.areas), c.most);
    }
}

TEST(RedrawTracker, EverythingIsDrawnWhenTheLastFrameCannotHelp) {
    const std::vector<DrawnThing> before{thing(1, 10, {0, 0, W, H}), thing(2, 20, {10, 10, 50, 50}),
                                         thing(3, 30, {40, 40, 80, 80})};
    struct Case {
        const char* what;
        std::vector<DrawnThing> now;
        uint64_t frameLook;
    };
    const std::vector<Case> cases{
        {"the cameras or the screen size changed", before, 8},
        {"two things swapped places in the order", {before[0], before[2], before[1]}, 7},
        {"the whole background moved", {thing(1, 11, {0, 0, W, H}), before[1], before[2]}, 7},
        {"one key twice", {before[0], before[1], before[1], before[2]}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RedrawTracker t;
        t.plan(before, 7, W, H);
        EXPECT_TRUE(t.plan(c.now, c.frameLook, W, H).everything);
    }
    RedrawTracker t;
    t.plan(before, 7, W, H);
    t.forget();
    EXPECT_TRUE(t.plan(before, 7, W, H).everything) << "the image was changed by other hands";
    EXPECT_FALSE(t.plan(before, 7, W, H).everything);
}

// A text or a small framed button is scaled by the renderer as it is drawn: cut by an
// area, its two parts would be sampled apart by a pixel. The area grows over it, and over
// what that growth reaches in turn.
TEST(RedrawTracker, AreasGrowOverWhatMustBeDrawnWhole) {
    const PixelBox horse{100, 100, 140, 140}, name{130, 90, 230, 110}, button{220, 95, 300, 160};
    const std::vector<DrawnThing> before{thing(1, 1, horse), thing(2, 2, name, true), thing(3, 3, button, true),
                                         thing(4, 4, {0, 0, W, H})};
    RedrawTracker t;
    t.plan(before, 7, W, H);
    std::vector<DrawnThing> now = before;
    now[0].look = 9;  // the horse idles, under the name's first letters
    const RedrawPlan p = t.plan(now, 7, W, H);
    ASSERT_FALSE(p.everything);
    EXPECT_TRUE(covers(p.areas, horse));
    EXPECT_TRUE(covers(p.areas, name));
    EXPECT_TRUE(covers(p.areas, button)) << "reached by the name's growth";
    // The big background is not drawn whole (it is not marked so).
    EXPECT_LT(areaOf(p.areas), 210L * 80);
}

TEST(RedrawTracker, AreasAreCutToTheScreenAndJoinedWhenClose) {
    struct Case {
        const char* what;
        std::vector<PixelBox> boxes;
        size_t count;
        long area;
    };
    const std::vector<Case> cases{
        {"off the screen", {{-50, -50, -10, -10}, {W + 1, 0, W + 40, 40}}, 0, 0},
        {"half on the screen", {{-50, 0, 50, 100}}, 1, 50L * 100},
        {"overlapping: one", {{0, 0, 100, 100}, {50, 50, 150, 150}}, 1, 150L * 150},
        {"neighbours: one", {{0, 0, 100, 100}, {110, 0, 200, 100}}, 1, 200L * 100},
        {"far apart: two", {{0, 0, 100, 100}, {800, 500, 900, 600}}, 2, 2L * 100 * 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = joinAreas(c.boxes, W, H);
        EXPECT_EQ(out.size(), c.count);
        EXPECT_EQ(areaOf(out), c.area);
    }
    // Many small changes all over: drawn as the one rectangle around them.
    std::vector<PixelBox> dots;
    for (int i = 0; i < 40; ++i) dots.push_back({i * 30, (i * 97) % 700, i * 30 + 4, (i * 97) % 700 + 4});
    EXPECT_LE(joinAreas(dots, W, H).size(), 16u);
}

namespace {

// A settled screen in small: a map picture wider than the screen, a veil, a board reaching
// past the bottom edge, a scrolling list of cards with a name each, a turned horse, an
// enlarged picture and a caption with an outline.
class KeptFrameTest : public ::testing::Test {
protected:
    TempDir dir{"kept-frame"};
    void SetUp() override {
        World::reset();
        Screen::setSize(W, H);
        auto grain = [](uint32_t c) {
            return [c](int x, int y) { return (x * 7 + y * 3) % 11 == 0 ? c - 0x181818u : c; };
        };
        ASSERT_TRUE(writePng(dir / "Sprites/map.png", 700, 400, grain(0xFF9BC27Au)));
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/veil.png", 4, 4, 0x80402040u));
        ASSERT_TRUE(writePng(dir / "Sprites/board.png", 60, 60, [](int x, int y) {
            const bool edge = x < 12 || y < 12 || x >= 48 || y >= 48;
            return edge ? 0xFF8B5A2Bu - static_cast<uint32_t>((x + y) % 3) * 0x040404u : 0xFFFFF4DEu;
        }));
        ASSERT_TRUE(writePng(dir / "Sprites/horse.png", 80, 60, [](int x, int y) {
            const int dx = x - 40, dy = y - 30;
            return dx * dx / 2 + dy * dy < 700 ? 0xFFB05A2Au + static_cast<uint32_t>(x % 5) : 0x00000000u;
        }));
        ASSERT_TRUE(writePng(dir / "Sprites/badge.png", 30, 30, grain(0xFF3060C0u)));
        std::filesystem::create_directories(dir / "Fonts");
        std::filesystem::copy_file(std::string(LUMO_CONTENT_DIR) + "/Fonts/Comfortaa-Bold.ttf",
                                   dir / "Fonts/Comfortaa-Bold.ttf");
        Resources::get().setContentDir(dir.str());

        auto* cam = World::get().create("Main Camera");
        cam->setTag("MainCamera");
        camera = cam->addComponent<Camera>();
        camera->clearColor = Color::rgb8(20, 30, 40);
        sprite("map", nullptr, {0, 0, 0}, 5.f, 0);
        veil = sprite("veil", nullptr, {0, 0, 0}, 800.f, 10);  // over the whole screen
        SpriteRenderer* board = sprite("board", nullptr, {-7, 0, 0}, 1.f, 20);
        board->sprite()->border[0] = board->sprite()->border[1] = board->sprite()->border[2] =
            board->sprite()->border[3] = 12;
        board->drawMode = SpriteRenderer::DrawMode::Sliced;
        board->size = {12, 40};  // past the top and the bottom edge, as the horse list's paper
        sprite("badge", nullptr, {-1, 0, 0}, 3.f, 15);  // half under the board's right edge
        list = World::get().create("List");
        for (int i = 0; i < 4; ++i) {
            GameObject* card = World::get().create("Card");
            card->setParent(list);
            card->transform().setLocalPosition({-9.5f + 5 * (i % 2), 4.5f - 6 * (i / 2), 0});
            cards.push_back(sprite("badge", card, {0, 0, 0}, 1.2f, 30));
            horses.push_back(sprite("horse", card, {0, -1.2f, 0}, 1.f, 31));
            auto* name = World::get().create("Name");
            name->setParent(card);
            name->transform().setLocalPosition({0, 1.6f, 0});
            auto* t = name->addComponent<TextRenderer>();
            t->setText("Pferd " + std::to_string(i + 1));
            t->setSortingOrder(32);
            names.push_back(t);
        }
        turned = sprite("horse", nullptr, {6, 2, 0}, 1.5f, 40);
        turned->transform().setLocalRotation(12);
        enlarged = sprite("badge", nullptr, {6, -4, 0}, 4.f, 41);
        auto* cap = World::get().create("Caption");
        cap->transform().setLocalPosition({6, 5.5f, 0});
        caption = cap->addComponent<TextRenderer>();
        caption->setText("Hallo, schön, dass du da bist!");
        caption->outlineColor = Color::white();
        caption->outlineWidth = 0.08f;
        caption->setSortingOrder(50);
        dialog = World::get().create("Dialog");
        sprite("veil", dialog, {0, 0, 0}, 800.f, 60);
        sprite("board", dialog, {0, 0, 0}, 3.f, 61);
        auto* q = World::get().create("Question");
        q->setParent(dialog);
        q->addComponent<TextRenderer>()->setText("Soll Pferd 2 wirklich gehen?");
        q->getComponent<TextRenderer>()->setSortingOrder(62);
        dialog->setActive(false);
    }
    void TearDown() override {
        World::reset();
        Resources::get().clear();
    }
    SpriteRenderer* sprite(const std::string& name, GameObject* parent, Vec3 pos, float scale, int order) {
        auto* o = World::get().create(name);
        if (parent) o->setParent(parent);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalScale({scale, scale, 1});
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSprite(Resources::get().sprite("Sprites/" + name));
        r->setSortingOrder(order);
        return r;
    }
    static std::vector<uint32_t> pixels(const Canvas& cv) {
        std::vector<uint32_t> out;
        for (int y = 0; y < cv.h(); ++y)
            for (int x = 0; x < cv.w(); ++x) out.push_back(cv.at(x, y));
        return out;
    }
    // Draws the frame as the kept screen does, then the same frame whole on the same
    // renderer: the pixels must agree. Only where an area cuts the big board (scaled by the
    // renderer as it draws, and not drawn whole) may a pixel show its neighbouring texel of
    // the board's grain, at most 8 apart; a part left from an older frame is far more.
    void expectSameAsWhole(Canvas& cv, const std::string& what) {
        renderWorld(cv.renderer, W, H);
        SDL_RenderFlush(cv.renderer);
        const std::vector<uint32_t> parts = pixels(cv);
        forgetLastFrame(cv.renderer);
        renderWorld(cv.renderer, W, H);
        SDL_RenderFlush(cv.renderer);
        const std::vector<uint32_t> whole = pixels(cv);
        int differ = 0;
        for (size_t i = 0; i < parts.size(); ++i)
            differ += !near(parts[i], whole[i], 8);
        EXPECT_EQ(differ, 0) << what;
    }

    Camera* camera = nullptr;
    SpriteRenderer* veil = nullptr;
    SpriteRenderer* turned = nullptr;
    SpriteRenderer* enlarged = nullptr;
    TextRenderer* caption = nullptr;
    GameObject* list = nullptr;
    GameObject* dialog = nullptr;
    std::vector<SpriteRenderer*> cards, horses;
    std::vector<TextRenderer*> names;
};

}  // namespace

TEST_F(KeptFrameTest, ASettledFrameDrawsNothingAgain) {
    Canvas cv(W, H);
    keepLastFrame(cv.renderer, true);
    renderWorld(cv.renderer, W, H);
    SDL_RenderFlush(cv.renderer);
    // A mark no drawing would make, where nothing changes: a frame that draws everything
    // again paints over it.
    auto* px = static_cast<uint32_t*>(cv.surface->pixels);
    px[5] = 0xFF00FF00u;
    renderWorld(cv.renderer, W, H);
    SDL_RenderFlush(cv.renderer);
    EXPECT_EQ(px[5], 0xFF00FF00u) << "nothing changed, nothing drawn";
    // A change elsewhere leaves it too; a change over it draws it again.
    horses[0]->setColor({1, 0.9f, 0.9f, 1});
    renderWorld(cv.renderer, W, H);
    SDL_RenderFlush(cv.renderer);
    EXPECT_EQ(px[5], 0xFF00FF00u);
    forgetLastFrame(cv.renderer);
    renderWorld(cv.renderer, W, H);
    EXPECT_NE(px[5], 0xFF00FF00u);
    keepLastFrame(cv.renderer, false);
}

// A picture wholly under the board is not drawn, but its copy is kept ready while other
// things change over it: when the board goes, that frame makes no copy of its own.
TEST_F(KeptFrameTest, WhatACoverHidesKeepsItsCopy) {
    SpriteRenderer* under = sprite("badge", nullptr, {-9.5f, 4.5f, 0}, 1.5f, 12);
    SpriteRenderer* board = nullptr;
    for (GameObject* o : World::get().roots())
        if (o->name() == "board") board = o->getComponent<SpriteRenderer>();
    ASSERT_TRUE(board);
    Canvas cv(W, H);
    keepLastFrame(cv.renderer, true);
    for (int i = 0; i < 100; ++i) {
        cards[0]->setColor(i % 2 ? Color{1, 1, 1, 1} : Color{1, 0.9f, 0.9f, 1});  // over the hidden one
        renderWorld(cv.renderer, W, H);
    }
    const size_t copies = detail::scaledCopyCount();
    board->gameObject()->setActive(false);
    renderWorld(cv.renderer, W, H);
    EXPECT_EQ(detail::scaledCopyCount(), copies) << under->gameObject()->name() << "'s copy was ready";
    keepLastFrame(cv.renderer, false);
}

// The kept screen leaves out what the board's opaque middle paints over (the veil, the
// pictures under it) and fills that middle: the frame still looks as the plain drawing of
// it, but for the board's grain where its edges are cut to the screen.
TEST_F(KeptFrameTest, AKeptFrameLooksAsThePlainDrawing) {
    Canvas kept(W, H), plain(W, H);
    keepLastFrame(kept.renderer, true);
    for (Canvas* cv : {&kept, &plain}) {
        renderWorld(cv->renderer, W, H);
        SDL_RenderFlush(cv->renderer);
    }
    const std::vector<uint32_t> a = pixels(kept), b = pixels(plain);
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += !near(a[i], b[i], 8);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(kept.at(300, 360), 0xFFFFF4DEu) << "the board's middle";
    keepLastFrame(kept.renderer, false);
}

// A framed picture whose middle is one colour has it filled: tinted and translucent, it
// looks as the same frame whose middle is a picture (one odd pixel in a corner) drawn
// scaled, away from that pixel.
TEST_F(KeptFrameTest, AFlatMiddleLooksAsTheScaledMiddle) {
    auto frame = [](bool odd) {
        return [odd](int x, int y) {
            if (odd && x == 13 && y == 13) return 0xC0000000u;
            return x < 12 || y < 12 || x >= 48 || y >= 48 ? 0xFF8B5A2Bu : 0xC0E0C080u;
        };
    };
    ASSERT_TRUE(writePng(dir / "Sprites/flat.png", 60, 60, frame(false)));
    ASSERT_TRUE(writePng(dir / "Sprites/odd.png", 60, 60, frame(true)));
    World::reset();
    auto* cam = World::get().create("Main Camera")->addComponent<Camera>();
    cam->clearColor = Color::rgb8(20, 30, 40);
    std::vector<SpriteRenderer*> both;
    for (const char* name : {"flat", "odd"}) {
        SpriteRenderer* r = sprite(name, nullptr, {name[0] == 'f' ? -6.f : 6.f, 0, 0}, 1.f, 0);
        auto& b = r->sprite()->border;
        b[0] = b[1] = b[2] = b[3] = 12;
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {8, 6};
        r->setColor({0.5f, 0.8f, 1, 0.9f});
        both.push_back(r);
    }
    Canvas cv(W, H);
    renderWorld(cv.renderer, W, H);
    SDL_RenderFlush(cv.renderer);
    // The middles' centres and a point near their lower right, on screen.
    const float ppu = H / (2 * cam->orthographicSize);
    for (Vec2 at : {Vec2{0, 0}, Vec2{3.2f, -2.2f}}) {
        const int y = static_cast<int>(H / 2 + at.y * ppu);
        const uint32_t flat = cv.at(static_cast<int>(W / 2 + (-6 + at.x) * ppu), y);
        const uint32_t scaled = cv.at(static_cast<int>(W / 2 + (6 + at.x) * ppu), y);
        EXPECT_TRUE(near(flat, scaled, 1)) << std::hex << flat << " " << scaled;
        EXPECT_NE(flat, 0xFF141E28u) << "drawn over the clear colour";
    }
}

// Every change a settled screen sees, each drawn in parts after a settled frame: the list
// scrolls, a horse idles or turns, a card is chosen or deleted, words change, a dialog opens
// over it and closes, the veil goes, the camera moves, the window changes size.
TEST_F(KeptFrameTest, EveryChangeDrawnInPartsMatchesTheWholeFrame) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"the list scrolls", [&] { list->transform().setLocalPosition({0, 1.37f, 0}); }},
        {"the list scrolls past the edge", [&] { list->transform().setLocalPosition({0, 9.1f, 0}); }},
        {"a horse idles", [&] { horses[1]->transform().setLocalScale({1.02f, 0.99f, 1}); }},
        {"the turned horse turns", [&] { turned->transform().setLocalRotation(17); }},
        {"a horse faces the other way", [&] { horses[3]->transform().setLocalScale({-1, 1, 1}); }},
        {"the enlarged picture moves", [&] { enlarged->transform().setLocalPosition({6.3f, -4.2f, 0}); }},
        {"a card is chosen", [&] { cards[2]->setColor({1, 0.8f, 0.3f, 1}); }},
        {"a card is deleted", [&] { World::get().destroyImmediate(cards[3]->gameObject()->parent()); }},
        {"a picture changes", [&] { horses[0]->setSprite(Resources::get().sprite("Sprites/badge")); }},
        {"a name changes", [&] { names[0]->setText("Sternchen"); }},
        {"the caption's words change", [&] { caption->setText("Tippe auf ein Pferd!"); }},
        {"a dialog opens", [&] { dialog->setActive(true); }},
        {"the veil goes", [&] { veil->gameObject()->setActive(false); }},
        {"the camera moves", [&] { camera->transform().setLocalPosition({0.4f, 0, 0}); }},
    };
    Canvas cv(W, H);
    keepLastFrame(cv.renderer, true);
    for (const Case& c : cases) {
        renderWorld(cv.renderer, W, H);  // settled
        c.change();
        expectSameAsWhole(cv, c.what);
    }
    // A dialog that closes again, two changes in one frame, a frame after a size change.
    dialog->setActive(false);
    horses[2]->setColor({0.9f, 1, 1, 1});
    expectSameAsWhole(cv, "the dialog closes while a horse idles");
    renderWorld(cv.renderer, 1000, 720);
    renderWorld(cv.renderer, W, H);
    SDL_RenderFlush(cv.renderer);
    const std::vector<uint32_t> back = pixels(cv);
    forgetLastFrame(cv.renderer);
    renderWorld(cv.renderer, W, H);
    SDL_RenderFlush(cv.renderer);
    EXPECT_EQ(pixels(cv), back) << "the window back at its size";
    keepLastFrame(cv.renderer, false);
}
