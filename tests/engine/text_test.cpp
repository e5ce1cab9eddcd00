// Text measured and drawn with the game's font.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

// Checks how text is measured, wrapped, placed and drawn, using the font from the game's content
// directory. The fixture gives each test an empty world and a 1280 by 720 screen, and text() adds
// an object to that world and hands back its TextRenderer. The measuring tests change fields such
// as fontSize or maxWidth and read width(), height() or bounds() straight after, without running a
// frame. The last test renders through a camera and looks for dark pixels on the canvas.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        Screen::setSize(1280, 720);
        Resources::get().setContentDir(LUMO_CONTENT_DIR);
    }
    void TearDown() override { World::reset(); }
    TextRenderer* text(const std::string& s, float size = 1.f, Vec3 pos = {}) {
        auto* o = World::get().create("Label");
        o->transform().setLocalPosition(pos);
        auto* t = o->addComponent<TextRenderer>();
        t->setText(s);
        t->fontSize = size;
        return t;
    }
    // Top-most row (screen y, up) with ink of the text colour in a column range, -1 if none.
    static int inkTop(const Canvas& cv, int x0, int x1) {
        // Scans downwards from the highest row, so the first dark pixel found is the top of the
        // ink. The red channel alone is enough because the text is black on white.
        for (int y = cv.h() - 1; y >= 0; --y)
            for (int x = x0; x < x1; ++x)
                if (red(cv.at(x, y)) < 128) return y;
        return -1;
    }
};

}  // namespace

TEST_F(TextTest, WidthGrowsWithTheTextAndScalesWithTheLineHeight) {
    auto* t = text("Hallo");
    float hallo = t->width();
    // Stops the test here, since the ratios below mean nothing if the text has no width.
    ASSERT_GT(hallo, 0.5f) << "the game font must be found";
    t->setText("Hallo Welt");
    float longer = t->width();
    EXPECT_GT(longer, hallo * 1.5f);
    EXPECT_FLOAT_EQ(t->height(), 1.f);
    t->fontSize = 0.5f;
    EXPECT_NEAR(t->width(), longer / 2, 1e-4f);
    EXPECT_FLOAT_EQ(t->height(), 0.5f);
    t->setText("");
    EXPECT_EQ(t->width(), 0.f);
    EXPECT_FALSE(t->visible());
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtTheMaximumWidth) {
    auto* t = text("Pferd\nein sehr langes Wort", 1.f);
    t->lineSpacing = 1.2f;
    float two = t->height();
    // The first line counts its full height and the second adds one lineSpacing: 1 + 1.2 = 2.2.
    EXPECT_NEAR(two, 1.f + 1.2f, 1e-4f);
    auto* second = text("ein sehr langes Wort", 1.f);
    EXPECT_FLOAT_EQ(t->width(), second->width()) << "the widest line";

    auto* wrapped = text("Lumo trabt heute ganz gemütlich über die grüne Wiese", 0.6f);
    float oneLine = wrapped->width();
    wrapped->maxWidth = 4.f;
    EXPECT_LE(wrapped->width(), 4.f);
    EXPECT_GT(wrapped->width(), 2.f);
    int lines = static_cast<int>(std::lround(wrapped->height() / 0.6f));
    // Breaking at words can only waste room, so the unwrapped width gives a lower bound: 13 units
    // at a limit of 4 would need at least 4 lines.
    EXPECT_GE(lines, static_cast<int>(std::ceil(oneLine / 4.f)));
    // A word wider than the limit stands on its own line, cut to the box with "…".
    auto* word = text("Pferdeanhängerkupplung", 1.f);
    word->maxWidth = 3.f;
    EXPECT_LE(word->width(), 3.f);
    EXPECT_GT(word->width(), 1.5f);
    EXPECT_FLOAT_EQ(word->height(), 1.f);

    // However long the text, a line draws no more than fits: a pasted name of 65 000
    // letters is one short line, not a texture of hundreds of megabytes.
    auto* huge = text(std::string(65000, 'W'), 0.5f);
    huge->maxWidth = 6.f;
    EXPECT_LE(huge->width(), 6.f);
    EXPECT_GT(huge->width(), 4.f);
    EXPECT_FLOAT_EQ(huge->height(), 0.5f);
}

TEST_F(TextTest, AlignmentAndAnchorPlaceTheBounds) {
    auto* t = text("Stall", 0.8f, {2, 3, 0});
    float w = t->width();
    struct Case {
        TextRenderer::Align align;
        TextRenderer::Anchor anchor;
        float minX, minY;
    } cases[] = {
        {TextRenderer::Align::Center, TextRenderer::Anchor::Middle, 2 - w / 2, 3 - 0.4f},
        {TextRenderer::Align::Left, TextRenderer::Anchor::Top, 2, 3 - 0.8f},
        {TextRenderer::Align::Right, TextRenderer::Anchor::Bottom, 2 - w, 3},
    };
    for (auto& c : cases) {
        t->alignment = c.align;
        t->anchor = c.anchor;
        Bounds b = t->bounds();
        EXPECT_NEAR(b.min().x, c.minX, 1e-4f);
        EXPECT_NEAR(b.min().y, c.minY, 1e-4f);
        EXPECT_NEAR(b.size().x, w, 1e-4f);
        EXPECT_NEAR(b.size().y, 0.8f, 1e-4f);
    }
    t->transform().setLocalScale({2, 2, 1});
    // The bounds follow the object's scale; w was measured before the scaling.
    EXPECT_NEAR(t->bounds().size().x, 2 * w, 1e-4f);
}

TEST_F(TextTest, UmlautsAndOutlinesRender) {
    auto* camObj = World::get().create("Cam");
    camObj->setTag("MainCamera");
    camObj->addComponent<Camera>()->clearColor = Color::white();
    auto* plain = text("A", 3.f, {-4, 0, 0});
    plain->color = Color::black();
    auto* umlaut = text("Ä", 3.f, {4, 0, 0});
    umlaut->color = Color::black();
    EXPECT_NEAR(plain->width(), umlaut->width(), 0.05f) << "the same letter shape, not a missing-glyph box";
    Canvas cv(1280, 720);
    renderWorld(cv.renderer, cv.w(), cv.h());
    // SDL queues draw calls, so they are flushed before the pixels are read.
    SDL_RenderFlush(cv.renderer);
    // The view is 15.36 units high, which makes 46.875 pixels per unit. The A at x = -4 is
    // therefore searched in columns 358 to 545, clear of the Ä on the right.
    float ppu = 720 / 15.36f;
    int aTop = inkTop(cv, static_cast<int>(640 - 6 * ppu), static_cast<int>(640 - 2 * ppu));
    int uTop = inkTop(cv, static_cast<int>(640 + 2 * ppu), static_cast<int>(640 + 6 * ppu));
    ASSERT_GT(aTop, 0) << "A drawn";
    ASSERT_GT(uTop, 0) << "Ä drawn";
    EXPECT_GT(uTop, aTop + 5) << "the dots stand above the capital";

    // An outline widens the ink by its width on each side.
    auto inkSpan = [&] {
        int first = -1, last = -1;
        for (int y = 0; y < cv.h(); ++y)
            for (int x = 0; x < cv.w(); ++x)
                if (red(cv.at(x, y)) < 128) {
                    if (first < 0 || x < first) first = x;
                    last = std::max(last, x);
                }
        return last - first;
    };
    // inkSpan covers the whole canvas, so the second letter has to go or the span would run from
    // one letter to the other.
    umlaut->setEnabled(false);
    renderWorld(cv.renderer, cv.w(), cv.h());
    SDL_RenderFlush(cv.renderer);
    int bare = inkSpan();
    plain->outlineColor = Color::black();
    plain->outlineWidth = 0.2f;
    renderWorld(cv.renderer, cv.w(), cv.h());
    SDL_RenderFlush(cv.renderer);
    int outlined = inkSpan();
    // Two sides of 0.2 units come to 18.75 pixels; the tolerance of 6 leaves room for soft edges
    // and rounding.
    EXPECT_NEAR(outlined - bare, 2 * 0.2f * ppu, 6);
}
