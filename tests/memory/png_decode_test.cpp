// Big pictures are read row by row into the size they are kept at. The pixels must be exactly
// those of decoding the whole file and shrinking it afterwards (screenshots stay the same).
#include <gtest/gtest.h>

#include <fstream>

#include "engine/png_decode.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

// A picture with everything the averaging treats differently: opaque blocks, clear ones,
// half-clear edges and colours varying pixel by pixel.
uint32_t busy(int x, int y) {
    const uint32_t a = (x + y) % 7 == 0 ? 0 : (x * 3 + y) % 5 == 0 ? 0x40 + (x * y) % 0x80 : 255;
    const uint32_t r = (x * 37 + y * 11) & 255, g = (x * x + y * 5) & 255, b = (y * y * 3 + x) & 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

SDL_Surface* loadWhole(const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return s;
}

bool writeRgbPng(const std::string& file, int w, int h) {
    fs::create_directories(fs::path(file).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 3;
            const uint32_t c = busy(x, y);
            p[0] = (c >> 16) & 255;
            p[1] = (c >> 8) & 255;
            p[2] = c & 255;
        }
    bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

int colourType(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char b[26] = {};
    in.read(b, sizeof b);
    return static_cast<unsigned char>(b[25]);
}

// Index of the first differing pixel, -1 when both are the same.
long firstDifference(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return -2;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            auto pa = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch)[x];
            auto pb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch)[x];
            if (pa != pb) return static_cast<long>(y) * a->w + x;
        }
    return -1;
}

}  // namespace

TEST(PngDecodeTest, RowByRowMatchesDecodingWholeThenShrinking) {
    TempDir dir("png-decode");
    const std::string rgba = dir / "rgba.png", rgb = dir / "rgb.png";
    ASSERT_TRUE(writePng(rgba, 203, 117, busy));
    ASSERT_TRUE(writeRgbPng(rgb, 203, 117));
    ASSERT_EQ(colourType(rgba), 6);
    ASSERT_EQ(colourType(rgb), 2);
    struct Case {
        int w, h;
    };
    // Own size, slight and strong reductions, uneven factors, one side only, a single pixel.
    const Case cases[] = {{203, 117}, {202, 116}, {96, 55}, {47, 30}, {203, 40}, {60, 117}, {1, 1}};
    for (const std::string& file : {rgba, rgb}) {
        SDL_Surface* whole = loadWhole(file);
        ASSERT_NE(whole, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(file + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
            bool unsupported = true;
            std::string error;
            SDL_Surface* got = detail::decodePngAtSize(file, c.w, c.h, unsupported, error);
            ASSERT_NE(got, nullptr) << error;
            EXPECT_FALSE(unsupported);
            EXPECT_EQ(got->format->format, SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* want = c.w == whole->w && c.h == whole->h ? SDL_DuplicateSurface(whole)
                                                                   : detail::shrinkArgb(whole, c.w, c.h);
            ASSERT_NE(want, nullptr);
            EXPECT_EQ(firstDifference(got, want), -1);
            SDL_FreeSurface(want);
            SDL_FreeSurface(got);
        }
        SDL_FreeSurface(whole);
    }
    // The general loader's three-byte picture shrinks to the same pixels as its four-byte copy.
    SDL_Surface* raw = IMG_Load(rgb.c_str());
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw->format->format, SDL_PIXELFORMAT_RGB24);
    SDL_Surface* whole = loadWhole(rgb);
    for (const Case& c : cases) {
        SCOPED_TRACE("three bytes at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_Surface* got = detail::shrinkRgb24(raw, c.w, c.h);
        SDL_Surface* want = detail::shrinkArgb(whole, c.w, c.h);
        ASSERT_TRUE(got && want);
        EXPECT_EQ(firstDifference(got, want), -1);
        SDL_FreeSurface(want);
        SDL_FreeSurface(got);
    }
    SDL_FreeSurface(whole);
    SDL_FreeSurface(raw);
}

// Two pixels into one: opaque blocks average plainly (halves round up); where there is
// transparency the colours count by their alpha, so a clear pixel does not darken the edge.
TEST(PngDecodeTest, ShrinkingAveragesPlainlyWhenOpaqueAndByAlphaWithTransparency) {
    struct Case {
        uint32_t left, right, want;
    };
    const Case cases[] = {
        {0xFFFF0000u, 0xFF0000FFu, 0xFF800080u},  // red and blue: purple
        {0xFFFF0000u, 0x000000FFu, 0x80FF0000u},  // red beside clear blue: half-clear red
        {0xFF102030u, 0xFF102031u, 0xFF102031u},  // 48.5 rounds up
        {0x40FFFFFFu, 0xC0000000u, 0x80404040u},  // the more opaque black counts three times
        {0x00FF0000u, 0x0000FF00u, 0x00000000u},  // all clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right));
        SDL_Surface* two = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(two, nullptr);
        static_cast<uint32_t*>(two->pixels)[0] = c.left;
        static_cast<uint32_t*>(two->pixels)[1] = c.right;
        SDL_Surface* one = detail::shrinkArgb(two, 1, 1);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(*static_cast<uint32_t*>(one->pixels), c.want);
        SDL_FreeSurface(one);
        SDL_FreeSurface(two);
    }
}

TEST(PngDecodeTest, OtherKindsAreLeftToTheGeneralLoaderAndDamageIsReported) {
    TempDir dir("png-decode-kinds");
    // An indexed picture, as other tools write them.
    SDL_Surface* pal = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_NE(pal, nullptr);
    SDL_Color cols[2] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    SDL_SetPaletteColors(pal->format->palette, cols, 0, 2);
    const std::string indexed = dir / "indexed.png";
    ASSERT_EQ(IMG_SavePNG(pal, indexed.c_str()), 0);
    SDL_FreeSurface(pal);
    ASSERT_EQ(colourType(indexed), 3);

    const std::string plain = dir / "plain.png";
    ASSERT_TRUE(writeSolidPng(plain, 20, 10));
    const std::string broken = dir / "broken.png";
    ASSERT_TRUE(writeSolidPng(broken, 100, 100));
    {
        std::fstream f(broken, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(41);
        for (int i = 0; i < 64; ++i) f.put(static_cast<char>(0x5A));
    }
    struct Case {
        std::string file;
        int w, h;
        bool unsupported, decoded;
    };
    const Case cases[] = {
        {indexed, 8, 8, true, false},
        {plain, 40, 20, true, false},  // larger than the file: not a reduction
        {plain, 0, 10, true, false},
        {broken, 50, 50, false, false},
        {dir / "missing.png", 10, 10, false, false},
        {plain, 20, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        bool unsupported = false;
        std::string error;
        SDL_Surface* got = detail::decodePngAtSize(c.file, c.w, c.h, unsupported, error);
        EXPECT_EQ(unsupported, c.unsupported);
        EXPECT_EQ(got != nullptr, c.decoded);
        EXPECT_EQ(error.empty(), c.decoded || c.unsupported) << error;
        if (got) SDL_FreeSurface(got);
    }
}
