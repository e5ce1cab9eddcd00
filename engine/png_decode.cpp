#include "engine/png_decode.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng::detail {

namespace {

struct ErrorState {
    std::string* message;
};

[[noreturn]] void onError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<ErrorState*>(png_get_error_ptr(png));
    *st->message = msg ? msg : "damaged PNG";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Per output column sums over the block of source pixels being gathered.
struct Sums {
    uint32_t sa = 0, sr = 0, sg = 0, sb = 0, n = 0;
    uint32_t pr = 0, pg = 0, pb = 0;  // plain sums, for blocks without any transparency
};

// The pixel layouts the pictures come in: a surface's ARGB8888 words, and the PNG rows and
// loader surfaces with red first, with or without alpha last.
struct Argb8888 {
    static constexpr int kBytes = 4;
    static constexpr bool kAlpha = true;
    static void read(const uint8_t* p, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        a = v >> 24;
        r = (v >> 16) & 255;
        g = (v >> 8) & 255;
        b = v & 255;
    }
};
struct Rgba32 {
    static constexpr int kBytes = 4;
    static constexpr bool kAlpha = true;
    static void read(const uint8_t* p, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b) {
        r = p[0];
        g = p[1];
        b = p[2];
        a = p[3];
    }
};
struct Rgb24 {
    static constexpr int kBytes = 3;
    static constexpr bool kAlpha = false;
    static void read(const uint8_t* p, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b) {
        r = p[0];
        g = p[1];
        b = p[2];
        a = 255;
    }
};

// Adds the pixels [x0, x1) of one row to a block's sums.
template <class Px>
void addSpan(Sums& s, const uint8_t* row, int x0, int x1) {
    const uint8_t* p = row + static_cast<size_t>(x0) * Px::kBytes;
    for (int xx = x0; xx < x1; ++xx, p += Px::kBytes) {
        uint32_t a, r, g, b;
        Px::read(p, a, r, g, b);
        s.pr += r;
        s.pg += g;
        s.pb += b;
        if constexpr (Px::kAlpha) {
            s.sa += a;
            s.sr += r * a;
            s.sg += g * a;
            s.sb += b * a;
        }
        ++s.n;
    }
}

// The same rounding as averaging a fully decoded picture: plain averages for opaque blocks
// (map tiles, backgrounds: a multiply for the division), premultiplied ones where there is
// transparency.
uint32_t average(const Sums& s, bool rgb) {
    if (rgb || s.sa == 255 * s.n) {
        const float inv = 1.f / static_cast<float>(s.n);
        return 0xFF000000u | (static_cast<uint32_t>(s.pr * inv + 0.5f) << 16) |
               (static_cast<uint32_t>(s.pg * inv + 0.5f) << 8) | static_cast<uint32_t>(s.pb * inv + 0.5f);
    }
    if (s.sa == 0) return 0;
    uint32_t a = (s.sa + s.n / 2) / s.n;
    return (a << 24) | (((s.sr + s.sa / 2) / s.sa) << 16) | (((s.sg + s.sa / 2) / s.sa) << 8) |
           ((s.sb + s.sa / 2) / s.sa);
}

// Area-averaging reduction of a whole surface to an ARGB8888 one of w x h: each output pixel
// averages the block of source pixels under it, blocks at least one pixel each way.
template <class Px>
SDL_Surface* shrinkArea(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const double fx = static_cast<double>(src->w) / w, fy = static_cast<double>(src->h) / h;
    std::vector<int> xs(static_cast<size_t>(w) + 1);
    for (int x = 0; x <= w; ++x) xs[x] = std::min(src->w, static_cast<int>(x * fx));
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(y * fy), y1 = std::min(src->h, std::max(y0 + 1, static_cast<int>((y + 1) * fy)));
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            const int x0 = xs[x], x1 = std::max(x0 + 1, xs[x + 1]);
            Sums s;
            for (int yy = y0; yy < y1; ++yy)
                addSpan<Px>(s, static_cast<const uint8_t*>(src->pixels) + yy * src->pitch, x0, x1);
            dst[x] = average(s, !Px::kAlpha);
        }
    }
    return out;
}

// libpng leaves by longjmp on an error: each call is wrapped on its own, so no C++ object
// lives in a frame it jumps across.
bool readInfo(png_structp png, png_infop info, FILE* f) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_read_info(png, info);
    return true;
}

bool readRow(png_structp png, uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

struct Reader {
    FILE* f = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    SDL_Surface* out = nullptr;
    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (f) std::fclose(f);
        if (out) SDL_FreeSurface(out);
    }
};

}  // namespace

SDL_Surface* shrinkArgb(SDL_Surface* src, int w, int h) { return shrinkArea<Argb8888>(src, w, h); }

SDL_Surface* shrinkRgb24(SDL_Surface* src, int w, int h) { return shrinkArea<Rgb24>(src, w, h); }

SDL_Surface* decodePngAtSize(const std::string& file, int w, int h, bool& unsupported, std::string& error) {
    unsupported = false;
    Reader rd;
    rd.f = std::fopen(file.c_str(), "rb");
    if (!rd.f) {
        error = "cannot open the file";
        return nullptr;
    }
    ErrorState st{&error};
    rd.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, onError, onWarning);
    if (!rd.png) {
        error = "out of memory";
        return nullptr;
    }
    rd.info = png_create_info_struct(rd.png);
    if (!rd.info) {
        error = "out of memory";
        return nullptr;
    }
    if (!readInfo(rd.png, rd.info, rd.f)) return nullptr;
    const png_uint_32 fw = png_get_image_width(rd.png, rd.info), fh = png_get_image_height(rd.png, rd.info);
    const int depth = png_get_bit_depth(rd.png, rd.info), type = png_get_color_type(rd.png, rd.info);
    const bool rgb = type == PNG_COLOR_TYPE_RGB;
    if (depth != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGBA) ||
        png_get_interlace_type(rd.png, rd.info) != PNG_INTERLACE_NONE || png_get_valid(rd.png, rd.info, PNG_INFO_tRNS) ||
        w <= 0 || h <= 0 || static_cast<png_uint_32>(w) > fw || static_cast<png_uint_32>(h) > fh) {
        unsupported = true;
        return nullptr;
    }
    const int W = static_cast<int>(fw), H = static_cast<int>(fh), bpp = rgb ? 3 : 4;
    rd.out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!rd.out) {
        error = "out of memory";
        return nullptr;
    }
    std::vector<uint8_t> row(static_cast<size_t>(W) * bpp);
    std::vector<Sums> sums;
    std::vector<int> xs;
    const bool same = w == W && h == H;
    if (!same) {
        sums.resize(static_cast<size_t>(w));
        xs.resize(static_cast<size_t>(w) + 1);
        const double fx = static_cast<double>(W) / w;
        for (int x = 0; x <= w; ++x) xs[x] = std::min(W, static_cast<int>(x * fx));
    }
    const double fy = static_cast<double>(H) / h;
    int srcY = 0;
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rd.out->pixels) + y * rd.out->pitch);
        if (same) {
            if (!readRow(rd.png, row.data())) return nullptr;
            const uint8_t* p = row.data();
            for (int x = 0; x < w; ++x, p += bpp)
                dst[x] = (uint32_t(rgb ? 255 : p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            continue;
        }
        // The block of rows this output row averages; consecutive blocks follow each other.
        const int y0 = static_cast<int>(y * fy), y1 = std::min(H, std::max(y0 + 1, static_cast<int>((y + 1) * fy)));
        std::fill(sums.begin(), sums.end(), Sums{});
        for (; srcY < y0; ++srcY)
            if (!readRow(rd.png, row.data())) return nullptr;
        for (; srcY < y1; ++srcY) {
            if (!readRow(rd.png, row.data())) return nullptr;
            for (int x = 0; x < w; ++x) {
                const int x0 = xs[x], x1 = std::max(x0 + 1, xs[x + 1]);
                Sums& s = sums[static_cast<size_t>(x)];
                if (rgb)
                    addSpan<Rgb24>(s, row.data(), x0, x1);
                else
                    addSpan<Rgba32>(s, row.data(), x0, x1);
            }
        }
        for (int x = 0; x < w; ++x) dst[x] = average(sums[static_cast<size_t>(x)], rgb);
    }
    // The rest of the file is not needed for the pixels.
    SDL_Surface* done = rd.out;
    rd.out = nullptr;
    return done;
}

}  // namespace eng::detail
