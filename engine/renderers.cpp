/*
 * Computes where sprites and texts sit in the world and how large they are, and keeps the text
 * layouts and text textures that drawing needs. Bounds run from a local rectangle through the
 * matrix built by walking up the object's parents. Text is measured at one fixed size, cached, and
 * scaled to each renderer's font size on request. Rendered lines sit in a second cache that owns
 * its textures; its clock advances only in sweepTextTextures, while layouts age by the engine's
 * frame count.
 */
#include "engine/renderers.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/game_object.h"
#include "engine/render_internal.h"
#include "engine/sorting_layers.h"
#include "engine/time.h"

namespace eng {

int Renderer::sortingLayerIndex() const { return SortingLayers::index(layer_); }

// ---- transforms ---------------------------------------------------------

namespace detail {

namespace {
// Only compared by address, never dereferenced. Null matches no object, so passing null to
// setScaledLook ends the effect.
const GameObject* scaledLookOf = nullptr;
float scaledLookScale = 1.f;
}  // namespace

void setScaledLook(const GameObject* o, float scale) {
    scaledLookOf = o;
    scaledLookScale = scale;
}

// Walks from the object to its root, multiplying each parent's matrix onto the left of the result
// so far. A child at x = 1 under a parent at x = 3 with scale 2 gets tx = 2 * 1 + 3 = 5. A null
// object gives the identity.
Affine2 worldAffine(const GameObject* o) {
    Affine2 m;
    float zs = 1;
    bool first = true;
    for (; o; o = o->parent()) {
        const Transform& t = o->transform();
        Vec3 p = t.localPosition(), s = t.localScale();
        // Applied while passing through the object, so anything below it in the tree inherits the
        // extra scale too.
        if (o == scaledLookOf) s = s * scaledLookScale;
        float r = t.localRotation() * kDegToRad;
        float cs = std::cos(r), sn = std::sin(r);
        // L = T * R * S
        float la = cs * s.x, lb = sn * s.x, lc = -sn * s.y, ld = cs * s.y;
        // The object's own matrix starts the product; multiplying it into the identity would give
        // the same result with more work.
        if (first) {
            m = {la, lb, lc, ld, p.x, p.y, p.z};
            zs = s.z;
            first = false;
            continue;
        }
        Affine2 n;
        n.a = la * m.a + lc * m.b;
        n.b = lb * m.a + ld * m.b;
        n.c = la * m.c + lc * m.d;
        n.d = lb * m.c + ld * m.d;
        n.tx = la * m.tx + lc * m.ty + p.x;
        n.ty = lb * m.tx + ld * m.ty + p.y;
        n.tz = s.z * m.tz + p.z;
        zs *= s.z;
        m = n;
    }
    (void)zs;
    return m;
}

LocalRect spriteLocalRect(const SpriteRenderer& r) {
    const Sprite* s = r.sprite().get();
    Vec2 size = r.localSize();
    Vec2 c{0, 0};
    if (s && s->w > 0 && s->h > 0) {
        // The pivot keeps its relative place when a sliced or tiled sprite is resized.
        float px = s->pivot.x / s->w, py = s->pivot.y / s->h;
        // Offset from the pivot, which is the local origin, to the rectangle's centre. Pivot y
        // counts downwards while local y goes up, hence the swapped sign. For a 32 x 32 picture
        // with pivot (0, 32) and size 2 x 2, px = 0 and py = 1 give centre (1, 1), so the
        // rectangle spans 0 to 2 on both axes.
        c = {(0.5f - px) * size.x, (py - 0.5f) * size.y};
    }
    // Flipping mirrors around the pivot, not the centre: a rectangle from 0 to 2 moves to -2 to 0,
    // and a centred one stays put.
    if (r.flipX) c.x = -c.x;
    if (r.flipY) c.y = -c.y;
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, c.x + size.x * 0.5f, c.y + size.y * 0.5f};
}

}  // namespace detail

namespace {
// All four corners are transformed because rotation can make any of them the extreme one. The
// result is the axis-aligned box around them, flat in z at the object's depth.
Bounds boundsOfLocalRect(const GameObject* o, float x0, float y0, float x1, float y1) {
    detail::Affine2 m = detail::worldAffine(o);
    Vec2 p[4] = {m.apply(x0, y0), m.apply(x1, y0), m.apply(x1, y1), m.apply(x0, y1)};
    float mnx = p[0].x, mxx = p[0].x, mny = p[0].y, mxy = p[0].y;
    for (auto& q : p) {
        mnx = std::min(mnx, q.x);
        mxx = std::max(mxx, q.x);
        mny = std::min(mny, q.y);
        mxy = std::max(mxy, q.y);
    }
    return Bounds::fromMinMax({mnx, mny, m.tz}, {mxx, mxy, m.tz});
}
}  // namespace

// ---- SpriteRenderer -----------------------------------------------------

Vec2 SpriteRenderer::localSize() const {
    // Sliced and tiled sprites fill the size set on the renderer; only the simple mode takes it
    // from the picture.
    if (drawMode != DrawMode::Simple) return size;
    return sprite_ ? sprite_->size() : Vec2{0, 0};
}

Bounds SpriteRenderer::bounds() const {
    if (!gameObject()) return {};
    auto r = detail::spriteLocalRect(*this);
    return boundsOfLocalRect(gameObject(), r.x0, r.y0, r.x1, r.y1);
}

// ---- text ---------------------------------------------------------------

namespace {

// Layout is measured at one size, so wrapping and widths do not depend on the window.
constexpr int kMeasurePoints = 64;
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/comfortaa/";

// Tries the path as given, then just its file name in the system directory, so "fonts/a.ttf"
// becomes "a.ttf" there. The result can be null and callers must check it.
FontPtr findFont(const std::string& path, int points, int outlinePx = 0) {
    if (auto f = Resources::get().font(path, points, outlinePx)) return f;
    // The content folder copies its font from the system; use that when content is absent.
    auto slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    return Resources::get().font(kSystemFontDir + stem, points, outlinePx);
}

int textWidthPx(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// widthsPx runs parallel to layout.lines. The pixel widths stay fixed after breaking, while the
// widths in layout are rewritten from them on each request.
struct LayoutEntry {
    detail::TextLayout layout;   // widths in measure pixels until scaled
    std::vector<int> widthsPx;
    int lineHeightPx = 0;
    uint64_t lastUsed = 0;
};

std::unordered_map<std::string, LayoutEntry>& layoutCache() {
    static std::unordered_map<std::string, LayoutEntry> c;
    return c;
}

// The longest start of `line` that fits `maxPx` with "…" after it (whole characters), so a
// line never draws beyond its box, however long the text (a name pasted from anywhere).
std::string cutToFit(TTF_Font* f, const std::string& line, float maxPx) {
    static const std::string kEllipsis = "\xe2\x80\xa6";
    std::vector<size_t> starts;  // byte offsets where characters start
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character, so cuts
    // never split one.
    for (size_t i = 0; i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xc0) != 0x80) starts.push_back(i);
    auto first = [&](size_t k) { return line.substr(0, k < starts.size() ? starts[k] : line.size()); };
    size_t lo = 0, hi = starts.size();  // the first lo characters fit; more than hi do not
    while (lo < hi) {
        // Rounding up is what ends the search: with lo = 0 and hi = 1, rounding down would test 0
        // for ever. If no character fits, lo stays 0 and the ellipsis stands alone.
        const size_t mid = (lo + hi + 1) / 2;
        if (textWidthPx(f, first(mid) + kEllipsis) <= maxPx) lo = mid;
        else hi = mid - 1;
    }
    return first(lo) + kEllipsis;
}

// Splits at newlines first, then wraps each paragraph at spaces. A limit of 0 or less turns off
// both wrapping and cutting. A text ending in a newline yields a final empty line.
void breakLines(TTF_Font* f, const std::string& text, float maxPx, LayoutEntry& e) {
    auto push = [&](std::string line) {
        int w = textWidthPx(f, line);
        if (maxPx > 0 && w > maxPx) {
            line = cutToFit(f, line, maxPx);
            w = textWidthPx(f, line);
        }
        e.layout.lines.push_back({std::move(line), 0.f});
        e.widthsPx.push_back(w);
    };
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (maxPx <= 0) {
            push(para);
        } else {
            // Greedy: as many words as fit; a word wider than the limit stands alone.
            std::string line;
            size_t i = 0;
            // The bound includes para.size() so that an empty paragraph still passes through once
            // and pushes its blank line, and a trailing space is kept as an empty last word.
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string::npos) sp = para.size();
                std::string word = para.substr(i, sp - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (!line.empty() && textWidthPx(f, candidate) > maxPx) {
                    push(line);
                    line = word;
                } else {
                    line = std::move(candidate);
                }
                i = sp + 1;
            }
            push(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

}  // namespace

namespace detail {

// The returned reference points into the cache, and renderers with the same key share the entry.
// Another call may rescale it for a different font size or evict it, so read the result before
// asking for the next layout.
const TextLayout& textLayout(const TextRenderer& t) {
    static thread_local std::string key;
    key.clear();
    char num[32];
    // Wrapping depends on the wrap width relative to the line height only.
    float ratio = (t.maxWidth > 0 && t.fontSize > 0) ? t.maxWidth / t.fontSize : 0.f;
    std::snprintf(num, sizeof num, "%.5g", ratio);
    key.append(t.font).append(1, '\x1f').append(num).append(1, '\x1f').append(t.text());

    auto& cache = layoutCache();
    uint64_t now = Time::get().frameCount();
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Trimming happens only when a new entry is about to be added: first those unused for more
        // than 60 frames, then everything if over 4096 still remain.
        if (cache.size() > 1024) {
            for (auto i = cache.begin(); i != cache.end();)
                i = (now - i->second.lastUsed > 60) ? cache.erase(i) : std::next(i);
            if (cache.size() > 4096) cache.clear();
        }
        LayoutEntry e;
        if (FontPtr f = findFont(t.font, kMeasurePoints)) {
            e.lineHeightPx = TTF_FontHeight(f->font);
            breakLines(f->font, t.text(), ratio * e.lineHeightPx, e);
            e.layout.valid = true;
            e.layout.heightPerPoint = static_cast<float>(e.lineHeightPx) / kMeasurePoints;
        }
        // A missing font is stored as well, with valid false and no lines, so the lookup is not
        // repeated on each call.
        it = cache.emplace(key, std::move(e)).first;
    }
    LayoutEntry& e = it->second;
    e.lastUsed = now;
    // Scale to the renderer's line height (cheap, so done on every call).
    float unitsPerPx = e.lineHeightPx > 0 ? t.fontSize / e.lineHeightPx : 0.f;
    e.layout.width = 0;
    for (size_t i = 0; i < e.layout.lines.size(); ++i) {
        e.layout.lines[i].width = e.widthsPx[i] * unitsPerPx;
        e.layout.width = std::max(e.layout.width, e.layout.lines[i].width);
    }
    size_t n = e.layout.lines.size();
    // The first line takes a full font size and each further one adds the spacing: three lines at
    // size 0.5 and spacing 1.2 give 0.5 * (1 + 2.4) = 1.7.
    e.layout.height = n == 0 ? 0.f : t.fontSize * (1.f + (n - 1) * t.lineSpacing);
    return e.layout;
}

}  // namespace detail

TextRenderer::TextRenderer() = default;

float TextRenderer::width() const { return text_.empty() ? 0.f : detail::textLayout(*this).width; }

float TextRenderer::height() const { return text_.empty() ? 0.f : detail::textLayout(*this).height; }

Bounds TextRenderer::bounds() const {
    if (!gameObject()) return {};
    float w = width(), h = height();
    // The object's origin is the anchor point: centred, middle-anchored text of 4 x 2 spans -2 to
    // 2 and -1 to 1.
    float x0 = alignment == Align::Left ? 0.f : alignment == Align::Center ? -w * 0.5f : -w;
    float top = anchor == Anchor::Top ? 0.f : anchor == Anchor::Middle ? h * 0.5f : h;
    return boundsOfLocalRect(gameObject(), x0, top - h, x0 + w, top);
}

// ---- text textures ------------------------------------------------------

namespace {
struct TextTex {
    SDL_Texture* tex = nullptr;
    SDL_Renderer* renderer = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
};
std::unordered_map<std::string, TextTex>& textTextures() {
    static std::unordered_map<std::string, TextTex> c;
    return c;
}
uint64_t& textFrame() {
    static uint64_t f = 0;
    return f;
}
}  // namespace

namespace detail {

// The cache keeps ownership, so callers must not destroy the texture. On failure nothing is
// cached, w and h are left untouched, and the next call tries again.
SDL_Texture* textTexture(SDL_Renderer* r, const std::string& font, int pointSize, int outlinePx,
                         const std::string& text, int& w, int& h) {
    static thread_local std::string key;
    key.clear();
    char num[48];
    // The renderer is part of the key because an SDL texture can be used only with the renderer
    // that created it.
    std::snprintf(num, sizeof num, "%p\x1f%d\x1f%d\x1f", static_cast<void*>(r), pointSize, outlinePx);
    key.append(num).append(font).append(1, '\x1f').append(text);
    auto& cache = textTextures();
    auto it = cache.find(key);
    if (it == cache.end()) {
        FontPtr f = findFont(font, pointSize, outlinePx);
        if (!f || text.empty()) return nullptr;
        // White glyphs: the colour is applied when drawing, so one texture serves every tint.
        SDL_Surface* s = TTF_RenderUTF8_Blended(f->font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        TextTex e{t, r, s->w, s->h, textFrame()};
        SDL_FreeSurface(s);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        tagTexture(t, false);
        it = cache.emplace(key, e).first;
    }
    it->second.lastUsed = textFrame();
    w = it->second.w;
    h = it->second.h;
    return it->second.tex;
}

void sweepTextTextures() {
    uint64_t now = ++textFrame();
    // Runs on every 30th frame, so a texture is 31 to 60 frames unused when first considered.
    if (now % 30 != 0) return;
    // Texts not drawn for a while stay, the most recently drawn first, up to a small budget
    // of pixels: going back to a screen (the map after the creator) finds its texts ready.
    constexpr size_t kUnusedPixels = 1u << 20;
    auto& cache = textTextures();
    std::vector<std::unordered_map<std::string, TextTex>::iterator> unused;
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (now - it->second.lastUsed > 30) unused.push_back(it);
    std::sort(unused.begin(), unused.end(), [](auto& a, auto& b) { return a->second.lastUsed > b->second.lastUsed; });
    size_t kept = 0;
    for (auto& it : unused) {
        const size_t px = static_cast<size_t>(it->second.w) * it->second.h;
        // A texture too big for the remaining budget is dropped, but smaller, older ones after it
        // may still fit. After keeping 600,000 pixels, one of 500,000 would pass 1,048,576 and
        // goes, while one of 100,000 stays.
        if (kept + px <= kUnusedPixels) {
            kept += px;
            continue;
        }
        SDL_DestroyTexture(it->second.tex);
        // Erasing from an unordered_map invalidates only the erased iterator, so the others in the
        // list remain usable.
        cache.erase(it);
    }
}

// Must run while the renderer still exists, since SDL destroys a renderer's textures with it.
// Entries left behind would also match a new renderer created at the same address.
void releaseTextTextures(SDL_Renderer* r) {
    auto& cache = textTextures();
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.renderer == r) {
            SDL_DestroyTexture(it->second.tex);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

size_t textTextureCount() { return textTextures().size(); }

namespace {
// Starts at 1, so that textureId can return 0 for a null or untagged texture.
uint64_t nextTextureId = 1;
}
// The tag lives in the texture's user data: id * 2, plus 1 when opaque.
void tagTexture(SDL_Texture* t, bool opaque) {
    if (!t) return;
    // Texture 5 when opaque is stored as 11: halving gives back 5, and the lowest bit gives the
    // flag.
    uintptr_t v = static_cast<uintptr_t>(nextTextureId++) * 2 + (opaque ? 1 : 0);
    SDL_SetTextureUserData(t, reinterpret_cast<void*>(v));
}
uint64_t textureId(SDL_Texture* t) {
    return t ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(t)) / 2) : 0;
}
bool textureOpaque(SDL_Texture* t) {
    return t && (reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(t)) & 1) != 0;
}

}  // namespace detail

}  // namespace eng
