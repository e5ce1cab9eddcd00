// On a software renderer an image's pixels are held once: the texture's, which the hit
// shapes and resized copies read too. They must stay readable when that texture goes.
#include <gtest/gtest.h>

#include "engine/resources.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

// Left half clear, right half opaque red, one odd pixel at (7, 2).
uint32_t pattern(int x, int y) {
    if (x == 7 && y == 2) return 0x80123456u;
    return x < 6 ? 0x00000000u : 0xFFFF0000u;
}

struct SoftTarget {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ~SoftTarget() {
        if (r) {
            Texture::releaseTexturesOf(r);
            detail::releaseRendererCaches(r);
            SDL_DestroyRenderer(r);
        }
        SDL_FreeSurface(target);
    }
    // Pixel (x, y) of the target after drawing `t` at its own size at the origin.
    uint32_t drawnAt(SDL_Texture* t, int x, int y) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        SDL_Rect dst{0, 0, w, h};
        SDL_RenderCopy(r, t, nullptr, &dst);
        SDL_RenderFlush(r);
        return static_cast<const uint32_t*>(target->pixels)[y * target->pitch / 4 + x];
    }
};

class SharedPixelsTest : public ::testing::Test {
protected:
    TempDir dir{"shared-pixels"};
    void SetUp() override {
        ASSERT_TRUE(writePng(dir / "Sprites/img.png", 12, 4, pattern));
        Resources::get().clear();
        Resources::get().setContentDir(dir.str());
    }
    void TearDown() override { Resources::get().clear(); }
    void expectPattern(const Texture& t) {
        SDL_Surface* s = t.surface();
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x) {
                const auto px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
                ASSERT_EQ(px, pattern(x, y)) << x << "," << y;
                ASSERT_EQ(t.alphaAt(x, y), static_cast<int>(pattern(x, y) >> 24));
            }
    }
};

}  // namespace

TEST_F(SharedPixelsTest, TheSoftwareTextureHoldsTheOnlyCopy) {
    SoftTarget soft;
    ASSERT_NE(soft.r, nullptr);
    SpritePtr sp = Resources::get().sprite("Sprites/img");
    ASSERT_NE(sp, nullptr);
    SDL_Texture* t = sp->texture->textureFor(soft.r);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sp->texture->textureFor(soft.r), t) << "made once";

    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(t, nullptr, &pixels, &pitch), 0);
    SDL_UnlockTexture(t);
    EXPECT_EQ(sp->texture->surface()->pixels, pixels) << "the image reads the texture's own pixels";
    EXPECT_TRUE(sp->texture->surface()->flags & SDL_PREALLOC) << "and does not own them";
    expectPattern(*sp->texture);
    // Drawn as before: the red half and the odd pixel come through unchanged.
    EXPECT_EQ(soft.drawnAt(t, 9, 1), 0xFFFF0000u);
    EXPECT_EQ(soft.drawnAt(t, 7, 2) & 0x00FFFFFFu, 0x123456u);
}

TEST_F(SharedPixelsTest, PixelsOutliveTheRendererAndMoveToAnother) {
    SpritePtr sp = Resources::get().sprite("Sprites/img");
    ASSERT_NE(sp, nullptr);
    {
        SoftTarget first;
        ASSERT_NE(sp->texture->textureFor(first.r), nullptr);
        // `first` goes here: its textures are released before its renderer.
    }
    expectPattern(*sp->texture);
    EXPECT_FALSE(sp->texture->surface()->flags & SDL_PREALLOC) << "an own copy again";

    SoftTarget a, b;
    ASSERT_NE(sp->texture->textureFor(a.r), nullptr);
    SDL_Texture* tb = sp->texture->textureFor(b.r);
    ASSERT_NE(tb, nullptr);
    expectPattern(*sp->texture);
    EXPECT_EQ(b.drawnAt(tb, 9, 1), 0xFFFF0000u);
}
