#include "engine/software_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/render_internal.h"

namespace eng::detail {

namespace {

// One scratch image per software renderer, grown to the largest picture drawn so far (never
// beyond the screen, as pictures are cut to it first).
struct Scratch {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
};
std::vector<Scratch>& scratches() {
    static std::vector<Scratch> s;
    return s;
}

SDL_Texture* scratchFor(SDL_Renderer* r, int w, int h) {
    auto& all = scratches();
    auto it = std::find_if(all.begin(), all.end(), [r](const Scratch& s) { return s.renderer == r; });
    if (it != all.end() && it->w >= w && it->h >= h) return it->tex;
    int nw = (w + 63) / 64 * 64, nh = (h + 63) / 64 * 64;
    if (it != all.end()) {
        nw = std::max(nw, it->w);
        nh = std::max(nh, it->h);
        SDL_DestroyTexture(it->tex);
        all.erase(it);
    }
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, nw, nh);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    all.push_back({r, t, nw, nh});
    return t;
}

// Pictures shown smaller than they are: read pixel by pixel across the whole image, they miss
// the processor's caches at nearly every pixel, so a turned picture is mapped from a copy
// reduced (averaging) to about its size on screen. Copies come in steps of an eighth of an
// octave, never smaller than wanted, so a picture growing and shrinking a little with the
// camera keeps using the same copy.
struct ReducedKey {
    uint64_t source;
    int x, y, w, h, levelX, levelY;
    bool operator==(const ReducedKey&) const = default;
};
struct ReducedKeyHash {
    size_t operator()(const ReducedKey& k) const {
        size_t h = std::hash<uint64_t>()(k.source);
        for (int v : {k.x, k.y, k.w, k.h, k.levelX, k.levelY}) h = h * 1000003u ^ static_cast<size_t>(v);
        return h;
    }
};
struct Reduced {
    SDL_Surface* surface = nullptr;
    uint64_t lastUsed = 0;
};
struct ReducedCache {
    std::unordered_map<ReducedKey, Reduced, ReducedKeyHash> copies;
    size_t pixels = 0;
    uint64_t frame = 0;
    size_t madeThisFrame = 0;  // source pixels reduced this frame
};
ReducedCache& reducedCache() {
    static ReducedCache c;
    return c;
}
// How much picture may be reduced in one frame (beyond that a picture is mapped from its
// full image, as before its copy exists); what the copies may hold is kSoftwareCopyPixelCap.
constexpr size_t kReducedPixelCap = kSoftwareCopyPixelCap;
constexpr size_t kReducedSourcePerFrame = 2 * 1024 * 1024;

// The step (0: full size) for showing `span` texels on `shown` pixels, and the copy's size.
int reductionLevel(float shown, float span) {
    if (!(shown > 0) || !(span > shown)) return 0;
    return std::min(64, static_cast<int>(std::floor(std::log2(span / shown) * 8)));
}
int reducedSize(int size, int level) {
    return std::max(1, static_cast<int>(std::ceil(size * std::exp2(-level / 8.0) - 1e-4)));
}

void dropReduced(ReducedCache& c, std::unordered_map<ReducedKey, Reduced, ReducedKeyHash>::iterator it) {
    c.pixels -= static_cast<size_t>(it->second.surface->w) * it->second.surface->h;
    SDL_FreeSurface(it->second.surface);
    c.copies.erase(it);
}

// The pixels x (from 0) whose centres x + 0.5 give 0 <= start + x * step < 1, as [lo, hi).
void coverRange(float start, float step, int& lo, int& hi) {
    if (step == 0) {
        if (!(start >= 0 && start < 1)) hi = lo;
        return;
    }
    // start + (x + 0.5) * step reaches 0 and 1 at these x (kept within the int range).
    const float at0 = std::clamp(-start / step - 0.5f, -1e8f, 1e8f), at1 = std::clamp((1 - start) / step - 0.5f, -1e8f, 1e8f);
    int from, to;
    if (step > 0) {
        from = static_cast<int>(std::ceil(at0));
        to = static_cast<int>(std::ceil(at1));
    } else {
        from = static_cast<int>(std::floor(at1)) + 1;
        to = static_cast<int>(std::floor(at0)) + 1;
    }
    lo = std::max(lo, from);
    hi = std::min(hi, to);
}

SDL_Surface* reducedCopy(uint64_t source, SDL_Surface* src, const SDL_Rect& r, int levelX, int levelY) {
    ReducedCache& c = reducedCache();
    const ReducedKey key{source, r.x, r.y, r.w, r.h, levelX, levelY};
    if (auto it = c.copies.find(key); it != c.copies.end()) {
        it->second.lastUsed = c.frame;
        return it->second.surface;
    }
    const int w = reducedSize(r.w, levelX), h = reducedSize(r.h, levelY);
    const size_t px = static_cast<size_t>(w) * h, sourcePx = static_cast<size_t>(r.w) * r.h;
    if (px > kReducedPixelCap / 4 || c.madeThisFrame + sourcePx > kReducedSourcePerFrame) return nullptr;
    if (c.pixels + px > kReducedPixelCap) {
        // Room is made from the copies used longest ago, never from this frame's.
        std::vector<std::pair<uint64_t, ReducedKey>> old;
        for (const auto& [k, copy] : c.copies)
            if (copy.lastUsed != c.frame) old.emplace_back(copy.lastUsed, k);
        std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [used, k] : old) {
            if (c.pixels + px <= kReducedPixelCap) break;
            dropReduced(c, c.copies.find(k));
        }
        if (c.pixels + px > kReducedPixelCap) return nullptr;
    }
    SDL_Surface* copy = resampleArea(src, r, w, h);
    if (!copy) return nullptr;
    c.madeThisFrame += sourcePx;
    c.pixels += px;
    c.copies.emplace(key, Reduced{copy, c.frame});
    return copy;
}

inline uint32_t tinted(uint32_t p, uint32_t tr, uint32_t tg, uint32_t tb, uint32_t ta) {
    const uint32_t a = (p >> 24) * ta / 255;
    if (a == 0) return 0;
    const uint32_t r = ((p >> 16) & 255) * tr / 255, g = ((p >> 8) & 255) * tg / 255, b = (p & 255) * tb / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// `s` over `d`, both 0xAARRGGBB with straight alpha, two channels at a time.
inline uint32_t over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    const uint32_t na = 255 - a;
    uint32_t rb = (s & 0x00ff00ffu) * a + (d & 0x00ff00ffu) * na + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    // Alpha: a + da * (1 - a), as the source's alpha counted full.
    uint32_t ag = (((s >> 8) & 0xffu) | 0x00ff0000u) * a + ((d >> 8) & 0x00ff00ffu) * na + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return (ag << 8) | rb;
}

// Rows of a picture: all transparent, all opaque or mixed; scanned once per image.
enum RowKind : uint8_t { kClearRow, kOpaqueRow, kMixedRow };
struct RowsKey {
    uint64_t source;
    int x, y, w, h;
    bool operator==(const RowsKey&) const = default;
};
struct RowsKeyHash {
    size_t operator()(const RowsKey& k) const {
        size_t h = std::hash<uint64_t>()(k.source);
        for (int v : {k.x, k.y, k.w, k.h}) h = h * 1000003u ^ static_cast<size_t>(v);
        return h;
    }
};
std::unordered_map<RowsKey, std::vector<uint8_t>, RowsKeyHash>& rowKindCache() {
    static std::unordered_map<RowsKey, std::vector<uint8_t>, RowsKeyHash> c;
    return c;
}
const std::vector<uint8_t>& rowKinds(uint64_t source, const SDL_Surface* src, const SDL_Rect& r) {
    auto& cache = rowKindCache();
    const RowsKey key{source, r.x, r.y, r.w, r.h};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() > 512) cache.clear();  // a handful of pictures are drawn this way at a time
    std::vector<uint8_t> kinds(static_cast<size_t>(r.h));
    for (int y = 0; y < r.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + (r.y + y) * src->pitch) + r.x;
        uint32_t all = 0xffffffffu, any = 0;
        for (int x = 0; x < r.w; ++x) {
            all &= row[x];
            any |= row[x];
        }
        kinds[static_cast<size_t>(y)] = (all >> 24) == 255 ? kOpaqueRow : (any >> 24) == 0 ? kClearRow : kMixedRow;
    }
    return cache.emplace(key, std::move(kinds)).first->second;
}

// Enlarged pictures wait to be drawn until something else is (or the frame ends), so that
// rows a later opaque layer hides from edge to edge (the sky behind the ground) are skipped.
struct Blit {
    uint64_t source;
    const SDL_Surface* src;
    SDL_Rect from;
    int x, y, w, h;
    bool flipX, flipY;
    SDL_Color tint;
    bool opaque;
    SDL_Rect clip;  // the part of the target drawn into
};
struct PendingBlits {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* target = nullptr;
    std::vector<Blit> blits;
    std::vector<int> cover;
    std::vector<uint8_t> hidden;
};
PendingBlits& pending() {
    static PendingBlits q;
    return q;
}

struct Target {
    SDL_Renderer* renderer;
    SDL_Surface* surface;
};
std::vector<Target>& targets() {
    static std::vector<Target> t;
    return t;
}

// The image to draw into straight away: known, 32-bit ARGB, with the renderer drawing to all
// of it (no target texture or viewport of its own); `clip` is the part drawn into (the
// renderer's clip rectangle, or all of it).
SDL_Surface* directTarget(SDL_Renderer* r, SDL_Rect& clip) {
    for (const Target& t : targets()) {
        if (t.renderer != r) continue;
        if (!t.surface || t.surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_GetRenderTarget(r))
            return nullptr;
        SDL_Rect vp{};
        SDL_RenderGetViewport(r, &vp);
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r, &sx, &sy);
        if (vp.x != 0 || vp.y != 0 || vp.w != t.surface->w || vp.h != t.surface->h || sx != 1 || sy != 1) return nullptr;
        const SDL_Rect all{0, 0, t.surface->w, t.surface->h};
        clip = all;
        if (SDL_RenderIsClipEnabled(r)) {
            SDL_Rect c{};
            SDL_RenderGetClipRect(r, &c);
            if (!SDL_IntersectRect(&c, &all, &clip)) clip = {0, 0, 0, 0};
        }
        return t.surface;
    }
    return nullptr;
}

// Maps a parallelogram onto `bw` x `bh` pixels of `out` (screen pixel (bx, by) first): Blend
// lays the picture over what is there, otherwise the pixels are written, transparent where
// the parallelogram does not reach.
template <bool Blend>
void mapParallelogram(uint32_t* out, int pitch, int bx, int by, int bw, int bh, const SDL_Surface* src,
                      const SDL_Rect& within, const SDL_FPoint p[4], float tx0, float ty0, float tx1, float ty1,
                      SDL_Color tint) {
    // Edge vectors of the picture's top (a: 0..1) and left side (b: 0..1) on screen.
    const float e1x = p[1].x - p[0].x, e1y = p[1].y - p[0].y;
    const float e2x = p[3].x - p[0].x, e2y = p[3].y - p[0].y;
    const float det = e1x * e2y - e1y * e2x;
    auto* rowOut = reinterpret_cast<uint8_t*>(out);
    if (std::fabs(det) < 1e-6f) {
        if (!Blend)
            for (int j = 0; j < bh; ++j) std::memset(rowOut + j * pitch, 0, static_cast<size_t>(bw) * 4);
        return;
    }
    const float dadx = e2y / det, dady = -e2x / det;
    const float dbdx = -e1y / det, dbdy = e1x / det;
    const float spanX = tx1 - tx0, spanY = ty1 - ty0;
    const int minX = within.x, maxX = within.x + within.w - 1, minY = within.y, maxY = within.y + within.h - 1;
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const auto* srcPixels = static_cast<const uint8_t*>(src->pixels);
    for (int j = 0; j < bh; ++j) {
        auto* dst = reinterpret_cast<uint32_t*>(rowOut + j * pitch);
        if (!Blend) std::memset(dst, 0, static_cast<size_t>(bw) * 4);
        // a and b at the left edge of this row (x = bx, the centre is half a pixel in).
        const float ox = static_cast<float>(bx) - p[0].x, oy = static_cast<float>(by + j) + 0.5f - p[0].y;
        const float a0 = ox * dadx + oy * dady, b0 = ox * dbdx + oy * dbdy;
        int lo = 0, hi = bw;
        coverRange(a0, dadx, lo, hi);
        coverRange(b0, dbdx, lo, hi);
        if (lo >= hi) continue;
        // Texel positions in 16.16 fixed point, stepped along the row.
        const float c = static_cast<float>(lo) + 0.5f;
        int64_t u = static_cast<int64_t>(std::floor((tx0 + (a0 + c * dadx) * spanX) * 65536.f));
        int64_t v = static_cast<int64_t>(std::floor((ty0 + (b0 + c * dbdx) * spanY) * 65536.f));
        const auto du = static_cast<int64_t>(dadx * spanX * 65536.f), dv = static_cast<int64_t>(dbdx * spanY * 65536.f);
        for (int i = lo; i < hi; ++i, u += du, v += dv) {
            const auto sx = static_cast<int>(std::clamp<int64_t>(u >> 16, minX, maxX));
            const auto sy = static_cast<int>(std::clamp<int64_t>(v >> 16, minY, maxY));
            const uint32_t px = reinterpret_cast<const uint32_t*>(srcPixels + sy * src->pitch)[sx];
            const uint32_t c2 = white ? ((px >> 24) ? px : 0u) : tinted(px, tint.r, tint.g, tint.b, tint.a);
            if (Blend)
                dst[i] = over(c2, dst[i]);
            else
                dst[i] = c2;
        }
    }
}

}  // namespace

void rasteriseParallelogram(uint32_t* out, int pitch, int bx, int by, int bw, int bh, const SDL_Surface* src,
                            const SDL_Rect& within, const SDL_FPoint p[4], float tx0, float ty0, float tx1,
                            float ty1, SDL_Color tint) {
    mapParallelogram<false>(out, pitch, bx, by, bw, bh, src, within, p, tx0, ty0, tx1, ty1, tint);
}

void blendParallelogram(uint32_t* out, int pitch, int bx, int by, int bw, int bh, const SDL_Surface* src,
                        const SDL_Rect& within, const SDL_FPoint p[4], float tx0, float ty0, float tx1, float ty1,
                        SDL_Color tint) {
    mapParallelogram<true>(out, pitch, bx, by, bw, bh, src, within, p, tx0, ty0, tx1, ty1, tint);
}

bool drawSoftwareParallelogram(SDL_Renderer* renderer, uint64_t source, SDL_Surface* src, const SDL_Rect& within,
                               const SDL_FPoint p[4], float tx0, float ty0, float tx1, float ty1, SDL_Color tint,
                               int screenW, int screenH) {
    if (!renderer || !src || !src->pixels || src->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    if (within.w <= 0 || within.h <= 0 || within.x < 0 || within.y < 0 || within.x + within.w > src->w ||
        within.y + within.h > src->h)
        return false;
    if (tint.a == 0) return true;
    float mnx = p[0].x, mxx = p[0].x, mny = p[0].y, mxy = p[0].y;
    for (int i = 1; i < 4; ++i) {
        mnx = std::min(mnx, p[i].x);
        mxx = std::max(mxx, p[i].x);
        mny = std::min(mny, p[i].y);
        mxy = std::max(mxy, p[i].y);
    }
    SDL_Rect clip{0, 0, screenW, screenH};
    SDL_Surface* target = directTarget(renderer, clip);
    if (target) clip = {std::max(clip.x, 0), std::max(clip.y, 0), std::min(clip.w, screenW - clip.x), std::min(clip.h, screenH - clip.y)};
    const int bx = std::max(clip.x, static_cast<int>(std::floor(mnx))), by = std::max(clip.y, static_cast<int>(std::floor(mny)));
    const int ex = std::min(clip.x + clip.w, static_cast<int>(std::ceil(mxx)));
    const int ey = std::min(clip.y + clip.h, static_cast<int>(std::ceil(mxy)));
    if (ex <= bx || ey <= by) return true;  // off screen (or outside the part drawn into)
    const int bw = ex - bx, bh = ey - by;
    // Shown smaller than its pixels: mapped from a reduced copy.
    SDL_Surface* from = src;
    SDL_Rect in = within;
    const float shownX = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), shownY = std::hypot(p[3].x - p[0].x, p[3].y - p[0].y);
    const int levelX = reductionLevel(shownX, std::fabs(tx1 - tx0)), levelY = reductionLevel(shownY, std::fabs(ty1 - ty0));
    if (source != 0 && (levelX > 0 || levelY > 0)) {
        if (SDL_Surface* copy = reducedCopy(source, src, within, levelX, levelY)) {
            const float kx = static_cast<float>(copy->w) / within.w, ky = static_cast<float>(copy->h) / within.h;
            tx0 = (tx0 - within.x) * kx;
            tx1 = (tx1 - within.x) * kx;
            ty0 = (ty0 - within.y) * ky;
            ty1 = (ty1 - within.y) * ky;
            from = copy;
            in = {0, 0, copy->w, copy->h};
        }
    }
    if (target) {
        // Straight into the screen's image, once the renderer has drawn what it holds.
        drawPendingSoftware(renderer);
        SDL_RenderFlush(renderer);
        auto* at = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + by * target->pitch) + bx;
        blendParallelogram(at, target->pitch, bx, by, bw, bh, from, in, p, tx0, ty0, tx1, ty1, tint);
        return true;
    }
    SDL_Texture* t = scratchFor(renderer, bw, bh);
    if (!t) return false;
    // Locking waits for the renderer to finish what it still holds of the scratch image.
    const SDL_Rect area{0, 0, bw, bh};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, &area, &pixels, &pitch) != 0) return false;
    rasteriseParallelogram(static_cast<uint32_t*>(pixels), pitch, bx, by, bw, bh, from, in, p, tx0, ty0, tx1, ty1,
                           tint);
    SDL_UnlockTexture(t);
    const SDL_Rect to{bx, by, bw, bh};
    SDL_RenderCopy(renderer, t, &area, &to);
    return true;
}

void blitEnlarged(SDL_Surface* target, uint64_t source, const SDL_Surface* src, const SDL_Rect& from, int x, int y,
                  int w, int h, bool flipX, bool flipY, SDL_Color tint, bool opaque, const uint8_t* hiddenRows,
                  const SDL_Rect* clip) {
    int cx0 = 0, cy0 = 0, cx1 = target->w, cy1 = target->h;
    if (clip) {
        cx0 = std::max(cx0, clip->x);
        cy0 = std::max(cy0, clip->y);
        cx1 = std::min(cx1, clip->x + clip->w);
        cy1 = std::min(cy1, clip->y + clip->h);
    }
    const int i0 = std::max(0, cx0 - x), i1 = std::min(w, cx1 - x);
    const int j0 = std::max(0, cy0 - y), j1 = std::min(h, cy1 - y);
    if (i0 >= i1 || j0 >= j1 || tint.a == 0) return;
    // Screen column x + i shows picture column cols[i] (of the picture shown w pixels wide,
    // the same pick the copies made for enlarged pictures use).
    // (Only the columns on screen are listed: cols[i - i0].)
    static std::vector<int> cols;
    cols.resize(static_cast<size_t>(i1 - i0));
    const double fx = static_cast<double>(from.w) / w, fy = static_cast<double>(from.h) / h;
    for (int i = i0; i < i1; ++i) {
        const int k = flipX ? w - 1 - i : i;
        cols[static_cast<size_t>(i - i0)] = from.x + std::min(from.w - 1, static_cast<int>(k * fx));
    }
    const int* col = cols.data();
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const bool full = tint.a == 255;
    const std::vector<uint8_t>* kinds = opaque ? nullptr : &rowKinds(source, src, from);
    const bool straight = !flipX && w == from.w;  // shown at its own size: rows copied as they are
    int copiedRow = -1, copiedFrom = -1;  // the last screen row picked from an opaque picture row, and that row
    for (int j = j0; j < j1; ++j) {
        if (hiddenRows && hiddenRows[y + j]) continue;
        const int k = flipY ? h - 1 - j : j;
        const int sy = std::min(from.h - 1, static_cast<int>(k * fy));
        const uint8_t kind = kinds ? (*kinds)[static_cast<size_t>(sy)] : static_cast<uint8_t>(kOpaqueRow);
        if (kind == kClearRow) continue;
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + (from.y + sy) * src->pitch);
        // This row of the screen from the picture's left edge on: dst[x + i] is column i.
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + (y + j) * target->pitch);
        if (kind == kOpaqueRow && white && full) {
            // Opaque: a plain copy, whatever the blending; a picture row shown on several
            // screen rows is picked once and copied to the rest.
            if (straight) {
                std::memcpy(dst + x + i0, row + from.x + i0, static_cast<size_t>(i1 - i0) * 4);
            } else if (copiedFrom == sy) {
                const auto* prev = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target->pixels) +
                                                                     copiedRow * target->pitch);
                std::memcpy(dst + x + i0, prev + x + i0, static_cast<size_t>(i1 - i0) * 4);
            } else {
                for (int i = i0; i < i1; ++i) dst[x + i] = row[col[i - i0]];
            }
            copiedRow = y + j;
            copiedFrom = sy;
        } else if (opaque) {
            for (int i = i0; i < i1; ++i) dst[x + i] = tinted(row[col[i - i0]], tint.r, tint.g, tint.b, tint.a);
        } else if (white && full) {
            for (int i = i0; i < i1; ++i) dst[x + i] = over(row[col[i - i0]], dst[x + i]);
        } else {
            for (int i = i0; i < i1; ++i)
                dst[x + i] = over(tinted(row[col[i - i0]], tint.r, tint.g, tint.b, tint.a), dst[x + i]);
        }
    }
}

bool drawSoftwareEnlarged(SDL_Renderer* renderer, uint64_t source, SDL_Surface* src, const SDL_Rect& from, int x,
                          int y, int w, int h, bool flipX, bool flipY, SDL_Color tint, bool opaque) {
    if (!src || !src->pixels || src->format->format != SDL_PIXELFORMAT_ARGB8888 || source == 0) return false;
    if (w < from.w || h < from.h || from.w <= 0 || from.h <= 0 || from.x < 0 || from.y < 0 ||
        from.x + from.w > src->w || from.y + from.h > src->h)
        return false;
    SDL_Rect clip{};
    SDL_Surface* target = directTarget(renderer, clip);
    if (!target) return false;
    PendingBlits& q = pending();
    if (q.renderer != renderer) drawPendingSoftware(q.renderer);
    q.renderer = renderer;
    q.target = target;
    q.blits.push_back({source, src, from, x, y, w, h, flipX, flipY, tint, opaque, clip});
    return true;
}

void drawPendingSoftware(SDL_Renderer* renderer) {
    PendingBlits& q = pending();
    if (q.blits.empty() || q.renderer != renderer || !renderer) return;
    SDL_Surface* t = q.target;
    const int n = static_cast<int>(q.blits.size());
    // cover[row]: the first of the pictures still to come that hide the row from edge to edge
    // (the pictures of one layer side by side together), 0 when none does.
    q.cover.assign(static_cast<size_t>(t->h), 0);
    bool anyCover = false;
    for (int g = 0; g < n; ++g) {
        const Blit& b = q.blits[static_cast<size_t>(g)];
        if (b.tint.a != 255) continue;
        // The layer's other pictures: the same rows of the same image at the same height.
        bool first = true;
        for (int e = 0; e < g && first; ++e) {
            const Blit& o = q.blits[static_cast<size_t>(e)];
            first = !(o.source == b.source && o.from.x == b.from.x && o.from.y == b.from.y && o.from.w == b.from.w &&
                      o.from.h == b.from.h && o.y == b.y && o.h == b.h && o.flipY == b.flipY && o.tint.a == 255);
        }
        if (!first || g == 0) continue;  // nothing before the layer's first picture to hide
        std::vector<std::pair<int, int>> spans;
        for (int e = g; e < n; ++e) {
            const Blit& o = q.blits[static_cast<size_t>(e)];
            if (o.source == b.source && o.from.x == b.from.x && o.from.y == b.from.y && o.from.w == b.from.w &&
                o.from.h == b.from.h && o.y == b.y && o.h == b.h && o.flipY == b.flipY && o.tint.a == 255)
                spans.emplace_back(o.x, o.x + o.w);
        }
        std::sort(spans.begin(), spans.end());
        int reach = 0;
        for (const auto& [a, z] : spans)
            if (a <= reach) reach = std::max(reach, z);
        if (reach < t->w) continue;
        const std::vector<uint8_t>* kinds = b.opaque ? nullptr : &rowKinds(b.source, b.src, b.from);
        const double fy = static_cast<double>(b.from.h) / b.h;
        for (int j = std::max(0, -b.y); j < std::min(b.h, t->h - b.y); ++j) {
            const int k = b.flipY ? b.h - 1 - j : j;
            const int sy = std::min(b.from.h - 1, static_cast<int>(k * fy));
            if (kinds && (*kinds)[static_cast<size_t>(sy)] != kOpaqueRow) continue;
            int& c = q.cover[static_cast<size_t>(b.y + j)];
            c = std::max(c, g);
            anyCover = true;
        }
    }
    SDL_RenderFlush(renderer);
    std::vector<uint8_t>& hidden = q.hidden;
    for (int k = 0; k < n; ++k) {
        const Blit& b = q.blits[static_cast<size_t>(k)];
        const uint8_t* rows = nullptr;
        if (anyCover) {
            hidden.assign(static_cast<size_t>(t->h), 0);
            for (size_t r = 0; r < hidden.size(); ++r) hidden[r] = q.cover[r] > k;
            rows = hidden.data();
        }
        blitEnlarged(t, b.source, b.src, b.from, b.x, b.y, b.w, b.h, b.flipX, b.flipY, b.tint, b.opaque, rows, &b.clip);
    }
    q.blits.clear();
}

void setSoftwareTarget(SDL_Renderer* renderer, SDL_Surface* target) {
    auto& all = targets();
    all.erase(std::remove_if(all.begin(), all.end(), [renderer](const Target& t) { return t.renderer == renderer; }),
              all.end());
    if (renderer && target) all.push_back({renderer, target});
}

void endSoftwareFrame() {
    ReducedCache& c = reducedCache();
    ++c.frame;
    c.madeThisFrame = 0;
    if (c.frame % 30 != 0) return;
    for (auto it = c.copies.begin(); it != c.copies.end();) {
        auto next = std::next(it);
        if (c.frame - it->second.lastUsed > 60) dropReduced(c, it);
        it = next;
    }
}

size_t softwareCopyPixels() { return reducedCache().pixels; }

void releaseSoftwareScratch(SDL_Renderer* renderer) {
    if (pending().renderer == renderer) pending() = {};
    setSoftwareTarget(renderer, nullptr);
    auto& all = scratches();
    for (auto it = all.begin(); it != all.end();) {
        if (it->renderer == renderer) {
            SDL_DestroyTexture(it->tex);
            it = all.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng::detail
