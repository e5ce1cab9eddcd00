// Draws every camera's view of the world: renderers sorted by sorting layer, then order,
// then scene order, as textured quads (SDL_RenderGeometry) so rotation and perspective
// need no special cases. All buffers are kept between frames.
#include <SDL.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/press_look.h"
#include "engine/redraw_regions.h"
#include "engine/render_internal.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/software_draw.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"

namespace eng {

namespace {

struct Item {
    Renderer* renderer;
    SpriteRenderer* sprite;  // null for text
    TextRenderer* text;
    int layer;
    int order;
    uint32_t seq;  // scene order: depth-first from the roots
};

// Per frame view of one camera: world (x, y, z) -> screen pixels, y down (SDL).
struct View {
    bool ortho = true;
    float cx = 0, cy = 0, cz = 0;
    float ppu = 1;       // orthographic pixels per unit
    float focal = 1;     // perspective: pixels per unit at distance 1
    float nearClip = 0.3f;
    float halfW = 0, halfH = 0;
    float screenH = 0;

    // Pixels per world unit at depth z (0 when behind the near plane).
    float scaleAt(float z) const {
        if (ortho) return ppu;
        float d = z - cz;
        return d < nearClip ? 0.f : focal / d;
    }
};

// A sprite image resampled to the size it is drawn at. The software renderer copies an
// unscaled image several times faster than it scales one while blending, and the
// resampling filters, where its own scaling picks the nearest pixel.
struct ScaledKey {
    SDL_Renderer* renderer;
    uint64_t source;  // texture id
    int sx, sy, sw, sh, dw, dh;
    bool operator==(const ScaledKey&) const = default;
};
struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const {
        size_t h = std::hash<uint64_t>()(k.source) ^ (reinterpret_cast<uintptr_t>(k.renderer) << 1);
        for (int v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh}) h = h * 1000003u ^ static_cast<size_t>(v);
        return h;
    }
};
struct Scaled {
    SDL_Texture* tex = nullptr;
    uint64_t lastUsed = 0;
    size_t pixels = 0;
};

struct Frame {
    std::vector<Item> items;
    std::vector<Camera*> cameras;
    std::vector<char> layerMask;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    SDL_Texture* batchTex = nullptr;
    SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
    SDL_Renderer* renderer = nullptr;
    uint32_t seq = 0;
    bool software = false;
    uint64_t frameNo = 0;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled;
    size_t scaledPixels = 0;
    int scaledMadeThisFrame = 0;
    size_t scaledSourceThisFrame = 0;
    // A picture's copy was put off to a later frame: this frame's pixels are not final.
    bool postponed = false;
    // Drawing for a software renderer that keeps its last frame (keepLastFrame).
    bool keepsLastFrame = false;
    // There, the pixels a later opaque picture of the camera paints over whole (the horse
    // list's paper over the board, the veil and the map): what lies wholly under one is not
    // drawn, an upright picture or fill partly under one is cut to the rest.
    struct Cover {
        size_t after;  // the thing (of the camera's) that paints it
        detail::PixelBox box;
    };
    std::vector<Cover> covers;
    size_t current = 0;  // the thing being drawn
    bool drawingText = false;  // a text is never cut (its visible part would sample apart)
};

Frame& frameState() {
    static Frame f;
    return f;
}

void collect(GameObject* o, Frame& f) {
    if (!o->activeSelf() || o->destroyed()) return;
    for (auto& c : o->components()) {
        Component* comp = c.get();
        if (!comp->enabled()) continue;
        if (auto* r = dynamic_cast<Renderer*>(comp)) {
            if (!r->visible()) continue;
            auto* sr = dynamic_cast<SpriteRenderer*>(r);
            auto* tr = sr ? nullptr : dynamic_cast<TextRenderer*>(r);
            if (!sr && !tr) continue;
            f.items.push_back({r, sr, tr, r->sortingLayerIndex(), r->sortingOrder(), f.seq++});
        } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
            if (cam->isActiveAndEnabled()) f.cameras.push_back(cam);
        }
    }
    for (GameObject* ch : o->children()) collect(ch, f);
}

// What the drawing leaves out because it is switched off (below an inactive object, or a
// renderer disabled or see-through): a dialog waiting to be opened.
void collectHidden(GameObject* o, bool hidden, std::vector<const Renderer*>& out, std::vector<Camera*>& cams) {
    if (o->destroyed()) return;
    hidden = hidden || !o->activeSelf();
    for (auto& c : o->components()) {
        Component* comp = c.get();
        if (auto* r = dynamic_cast<Renderer*>(comp)) {
            if (!hidden && r->visible()) continue;
            auto* sr = dynamic_cast<SpriteRenderer*>(r);
            if (sr ? sr->sprite() != nullptr : dynamic_cast<TextRenderer*>(r) != nullptr) out.push_back(r);
        } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
            if (!hidden && cam->isActiveAndEnabled()) cams.push_back(cam);
        }
    }
    for (GameObject* ch : o->children()) collectHidden(ch, hidden, out, cams);
}

void flush(Frame& f) {
    detail::drawPendingSoftware(f.renderer);
    if (!f.indices.empty()) {
        if (f.batchTex) SDL_SetTextureBlendMode(f.batchTex, f.batchBlend);
        SDL_RenderGeometry(f.renderer, f.batchTex, f.verts.data(), static_cast<int>(f.verts.size()),
                           f.indices.data(), static_cast<int>(f.indices.size()));
    }
    f.verts.clear();
    f.indices.clear();
}

// Joins the batch of this image and blend, or draws the batch so far and starts a new one.
// Opaque images drawn without translucency need no blending.
void useBatch(Frame& f, SDL_Texture* tex, SDL_Color col) {
    SDL_BlendMode blend = (col.a == 255 && detail::textureOpaque(tex)) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (tex != f.batchTex || blend != f.batchBlend) {
        flush(f);
        f.batchTex = tex;
        f.batchBlend = blend;
    }
}

SDL_Color toSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(clampf(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// The first cover still to be drawn that paints over a band of the screen rectangle
// x0..x1, y0..y1 from edge to edge: across its height (vertical true) or across its width;
// null if none.
const Frame::Cover* coverOver(const Frame& f, float x0, float y0, float x1, float y1, bool& vertical) {
    if (!f.keepsLastFrame || f.drawingText) return nullptr;
    for (const Frame::Cover& c : f.covers) {
        if (c.after <= f.current) continue;
        const detail::PixelBox& b = c.box;
        if (b.x0 >= x1 || b.x1 <= x0 || b.y0 >= y1 || b.y1 <= y0) continue;
        if (b.y0 <= y0 && b.y1 >= y1) {
            vertical = true;
            return &c;
        }
        if (b.x0 <= x0 && b.x1 >= x1) {
            vertical = false;
            return &c;
        }
    }
    return nullptr;
}

// An upright rectangle of screen pixels, (xa, ya) showing texture coordinates (u0, v0) and
// (xb, yb) showing (u1, v1), either way round: batched, less what a later cover paints over.
void pushUpright(Frame& f, float xa, float ya, float xb, float yb, float u0, float v0, float u1, float v1,
                 SDL_Color col, SDL_Texture* tex, int depth = 0) {
    bool vertical = false;
    const float lx = std::min(xa, xb), hx = std::max(xa, xb), ly = std::min(ya, yb), hy = std::max(ya, yb);
    if (const Frame::Cover* c = depth < 4 ? coverOver(f, lx, ly, hx, hy, vertical) : nullptr) {
        // What is left beside the cover (or above and below it), each with its own part of
        // the picture.
        const float a = vertical ? xa : ya, b = vertical ? xb : yb, ua = vertical ? u0 : v0, ub = vertical ? u1 : v1;
        const float lo = std::min(a, b), hi = std::max(a, b);
        const float clo = static_cast<float>(vertical ? c->box.x0 : c->box.y0);
        const float chi = static_cast<float>(vertical ? c->box.x1 : c->box.y1);
        auto at = [&](float p) { return ua + (p - a) * (ub - ua) / (b - a); };
        for (auto [p, q] : {std::pair{lo, std::min(hi, clo)}, std::pair{std::max(lo, chi), hi}}) {
            if (q <= p) continue;
            // Keeps the rectangle's way round: its first corner stays on the same side.
            const float na = a <= b ? p : q, nb = a <= b ? q : p;
            if (vertical)
                pushUpright(f, na, ya, nb, yb, at(na), v0, at(nb), v1, col, tex, depth + 1);
            else
                pushUpright(f, xa, na, xb, nb, u0, at(na), u1, at(nb), col, tex, depth + 1);
        }
        return;
    }
    useBatch(f, tex, col);
    int base = static_cast<int>(f.verts.size());
    f.verts.push_back({{xa, ya}, col, {u0, v0}});
    f.verts.push_back({{xb, ya}, col, {u1, v0}});
    f.verts.push_back({{xb, yb}, col, {u1, v1}});
    f.verts.push_back({{xa, yb}, col, {u0, v1}});
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    f.indices.insert(f.indices.end(), idx, idx + 6);
}

// A filled screen rectangle, less what a later cover paints over.
void fillRect(Frame& f, SDL_FRect r, int depth = 0) {
    bool vertical = false;
    if (const Frame::Cover* c = depth < 4 ? coverOver(f, r.x, r.y, r.x + r.w, r.y + r.h, vertical) : nullptr) {
        const float lo = vertical ? r.x : r.y, hi = lo + (vertical ? r.w : r.h);
        const float clo = static_cast<float>(vertical ? c->box.x0 : c->box.y0);
        const float chi = static_cast<float>(vertical ? c->box.x1 : c->box.y1);
        for (auto [p, q] : {std::pair{lo, std::min(hi, clo)}, std::pair{std::max(lo, chi), hi}}) {
            if (q <= p) continue;
            SDL_FRect part = r;
            (vertical ? part.x : part.y) = p;
            (vertical ? part.w : part.h) = q - p;
            fillRect(f, part, depth + 1);
        }
        return;
    }
    SDL_RenderFillRectF(f.renderer, &r);
}

// A span of screen pixels from a (texture coordinate ua) to b (ub), either way round, cut
// to 0..limit with its texture coordinates following; false when nothing is left.
bool cutSpan(float& a, float& b, float& ua, float& ub, float limit) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    if (lo >= 0 && hi <= limit) return true;
    if (hi <= 0 || lo >= limit || hi == lo) return false;
    const float na = std::clamp(a, 0.f, limit), nb = std::clamp(b, 0.f, limit);
    const float du = (ub - ua) / (b - a);
    const float nua = ua + (na - a) * du, nub = ua + (nb - a) * du;
    a = na;
    b = nb;
    ua = nua;
    ub = nub;
    return true;
}

// One textured quad given by local corners (x0,y0)-(x1,y1) and texture coordinates
// (u0,v0) at the top-left and (u1,v1) at the bottom-right; skipped when off screen.
void quad(Frame& f, const View& v, const detail::Affine2& m, float s, float x0, float y0, float x1, float y1,
          float u0, float v0, float u1, float v1, SDL_Color col, SDL_Texture* tex, const Sprite* picture = nullptr) {
    Vec2 p[4] = {m.apply(x0, y1), m.apply(x1, y1), m.apply(x1, y0), m.apply(x0, y0)};
    SDL_FPoint sp[4];
    float mnx = 1e30f, mxx = -1e30f, mny = 1e30f, mxy = -1e30f;
    for (int i = 0; i < 4; ++i) {
        sp[i].x = v.halfW + (p[i].x - v.cx) * s;
        sp[i].y = v.halfH - (p[i].y - v.cy) * s;
        mnx = std::min(mnx, sp[i].x);
        mxx = std::max(mxx, sp[i].x);
        mny = std::min(mny, sp[i].y);
        mxy = std::max(mxy, sp[i].y);
    }
    if (mxx < 0 || mxy < 0 || mnx > v.halfW * 2 || mny > v.screenH) return;  // off screen
    if (f.software && picture && (m.b != 0 || m.c != 0)) {
        // Turned or slanted on a software target: mapped by the engine, blended as a copy.
        flush(f);
        const float tw = static_cast<float>(picture->texture->width()), th = static_cast<float>(picture->texture->height());
        const SDL_Rect within{picture->x, picture->y, picture->w, picture->h};
        if (detail::drawSoftwareParallelogram(f.renderer, detail::textureId(tex), picture->texture->surface(), within, sp, u0 * tw, v0 * th,
                                              u1 * tw, v1 * th, col, static_cast<int>(v.halfW * 2),
                                              static_cast<int>(v.screenH)))
            return;
    }
    if (m.b == 0 && m.c == 0) {
        // Upright quads snap to whole pixels, so the pieces of a sliced sprite meet without
        // seams (the software renderer draws these as rectangle copies).
        for (auto& q : sp) {
            q.x = std::round(q.x);
            q.y = std::round(q.y);
        }
        // The software renderer scales the whole of a picture reaching past the screen's
        // edge (the horse list's paper, two screens tall) before it cuts it, however little
        // of it is drawn again: a screen that keeps its last frame gives it only the part on
        // screen (sampled a hair differently, so only there).
        if (f.keepsLastFrame) {
            const float w = v.halfW * 2, h = v.screenH;
            if (!cutSpan(sp[0].x, sp[1].x, u0, u1, w) || !cutSpan(sp[0].y, sp[3].y, v0, v1, h)) return;
            sp[3].x = sp[0].x;
            sp[2].x = sp[1].x;
            sp[1].y = sp[0].y;
            sp[2].y = sp[3].y;
        }
    }
    if (m.b == 0 && m.c == 0) {
        pushUpright(f, sp[0].x, sp[0].y, sp[2].x, sp[2].y, u0, v0, u1, v1, col, tex);
        return;
    }
    useBatch(f, tex, col);
    int base = static_cast<int>(f.verts.size());
    f.verts.push_back({sp[0], col, {u0, v0}});
    f.verts.push_back({sp[1], col, {u1, v0}});
    f.verts.push_back({sp[2], col, {u1, v1}});
    f.verts.push_back({sp[3], col, {u0, v1}});
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    f.indices.insert(f.indices.end(), idx, idx + 6);
}

// Area-averaging resample of a rectangle of `src` (ARGB8888) to dw x dh, in premultiplied
// alpha so transparent pixels do not darken the edges.
SDL_Surface* resample(SDL_Surface* src, const SDL_Rect& r, int dw, int dh) {
    if (!src || src->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    double fx = static_cast<double>(r.w) / dw, fy = static_cast<double>(r.h) / dh;
    if (fx <= 1 && fy <= 1) {
        // Enlarging: every pixel of the copy averages exactly one pixel of the image, so
        // the copy is a pick of the image's pixels (the track's backgrounds, a screenful
        // each, are enlarged whenever the camera moves in depth).
        std::vector<int> cols(static_cast<size_t>(dw));
        for (int x = 0; x < dw; ++x) cols[static_cast<size_t>(x)] = r.x + static_cast<int>(x * fx);
        for (int y = 0; y < dh; ++y) {
            const int sy = r.y + static_cast<int>(y * fy);
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + sy * src->pitch);
            auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < dw; ++x) {
                const uint32_t p = row[cols[static_cast<size_t>(x)]];
                dst[x] = (p >> 24) != 0 ? p : 0u;
            }
        }
        return out;
    }
    for (int y = 0; y < dh; ++y) {
        int y0 = r.y + static_cast<int>(y * fy), y1 = std::max(y0 + 1, r.y + static_cast<int>((y + 1) * fy));
        y1 = std::min(y1, r.y + r.h);
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < dw; ++x) {
            int x0 = r.x + static_cast<int>(x * fx), x1 = std::max(x0 + 1, r.x + static_cast<int>((x + 1) * fx));
            x1 = std::min(x1, r.x + r.w);
            uint32_t sa = 0, sr = 0, sg = 0, sb = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + yy * src->pitch);
                for (int xx = x0; xx < x1; ++xx) {
                    uint32_t p = row[xx], a = p >> 24;
                    sa += a;
                    sr += ((p >> 16) & 255) * a;
                    sg += ((p >> 8) & 255) * a;
                    sb += (p & 255) * a;
                    ++n;
                }
            }
            uint32_t px = 0;
            if (sa > 0) {
                uint32_t a = (sa + n / 2) / n;
                px = (a << 24) | (((sr + sa / 2) / sa) << 16) | (((sg + sa / 2) / sa) << 8) | ((sb + sa / 2) / sa);
            }
            dst[x] = px;
        }
    }
    return out;
}

SDL_Texture* scaledTexture(Frame& f, const Sprite& s, SDL_Texture* src, int dw, int dh) {
    ScaledKey key{f.renderer, detail::textureId(src), s.x, s.y, s.w, s.h, dw, dh};
    if (auto it = f.scaled.find(key); it != f.scaled.end()) {
        it->second.lastUsed = f.frameNo;
        return it->second.tex;
    }
    // A picture whose size keeps changing (the track's backgrounds while the camera moves
    // in depth with the horse's speed) uses a copy a hair larger than wanted, drawn at its
    // own size, rather than resampling a screenful of pixels every frame; its next copy is
    // made half that hair larger, so it serves the sizes around it both ways.
    bool changing = false;
    if (const int slackW = dw / 200, slackH = dh / 200; slackW > 0 && slackH > 0) {
        Scaled* best = nullptr;
        int bestDist = 1 << 30;
        for (auto& [ck, cs] : f.scaled) {
            if (ck.source != key.source || ck.renderer != key.renderer || ck.sx != key.sx || ck.sy != key.sy ||
                ck.sw != key.sw || ck.sh != key.sh)
                continue;
            changing = true;
            const int ddw = ck.dw - dw, ddh = ck.dh - dh;
            if (ddw < 0 || ddh < 0 || ddw > slackW || ddh > slackH || ddw + ddh >= bestDist) continue;
            best = &cs;
            bestDist = ddw + ddh;
        }
        if (best) {
            best->lastUsed = f.frameNo;
            return best->tex;
        }
        if (changing) {
            dw += slackW / 2;
            dh += slackH / 2;
            key.dw = dw;
            key.dh = dh;
            if (auto it = f.scaled.find(key); it != f.scaled.end()) {
                it->second.lastUsed = f.frameNo;
                return it->second.tex;
            }
        }
    }
    // A sprite that changes size every frame would make a copy every frame: a budget keeps
    // that bounded (beyond it the renderer scales as it draws).
    if (static_cast<long>(dw) * dh > 2048L * 2048L) return nullptr;
    if (f.scaledMadeThisFrame >= 48) {
        f.postponed = true;
        return nullptr;
    }
    // A window never waits: when images arrive together, their copies are spread over a
    // few frames (until then the renderer scales them as it draws).
    const size_t sourcePixels = static_cast<size_t>(s.w) * s.h;
    if (!Resources::get().drawWaitsForImages() && f.scaledSourceThisFrame > 0 &&
        f.scaledSourceThisFrame + sourcePixels > 1500000u) {
        f.postponed = true;
        return nullptr;
    }
    SDL_Rect r{s.x, s.y, s.w, s.h};
    SDL_Surface* img = resample(s.texture->surface(), r, dw, dh);
    if (!img) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(f.renderer, img);
    SDL_FreeSurface(img);
    if (!t) return nullptr;
    detail::tagTexture(t, detail::textureOpaque(src));
    ++f.scaledMadeThisFrame;
    f.scaledSourceThisFrame += sourcePixels;
    size_t px = static_cast<size_t>(dw) * dh;
    f.scaledPixels += px;
    f.scaled.emplace(key, Scaled{t, f.frameNo, px});
    return t;
}

void sweepScaled(Frame& f, bool all, SDL_Renderer* only) {
    for (auto it = f.scaled.begin(); it != f.scaled.end();) {
        bool old = f.frameNo - it->second.lastUsed > 60;
        bool drop = only ? it->first.renderer == only : (all ? it->second.lastUsed != f.frameNo : old);
        if (drop) {
            SDL_DestroyTexture(it->second.tex);
            f.scaledPixels -= it->second.pixels;
            it = f.scaled.erase(it);
        } else {
            ++it;
        }
    }
}

// What the resampled copies may hold in all (pixels) before the least recently used go.
constexpr size_t kScaledPixelCap = 6u * 1024 * 1024;

// Over the cap: the copies used longest ago go first, until the rest fit. Copies drawn in
// the last few frames stay even above the cap: a picture whose size swings between two
// neighbouring sizes (the track's layers as the camera moves in depth) would otherwise
// lose the other size's copy every frame and be resampled again the next.
void trimScaled(Frame& f) {
    std::vector<std::pair<uint64_t, ScaledKey>> old;
    for (const auto& [k, sc] : f.scaled)
        if (sc.lastUsed + 3 <= f.frameNo) old.emplace_back(sc.lastUsed, k);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, k] : old) {
        if (f.scaledPixels <= kScaledPixelCap) break;
        auto it = f.scaled.find(k);
        SDL_DestroyTexture(it->second.tex);
        f.scaledPixels -= it->second.pixels;
        f.scaled.erase(it);
    }
}

// An upright rectangle given in screen pixels (top-left x0, y0).
void drawUpright(Frame& f, float x0, float y0, float w, float h, float u0, float v0, float u1, float v1, SDL_Color col,
                 SDL_Texture* tex) {
    pushUpright(f, x0, y0, x0 + w, y0 + h, u0, v0, u1, v1, col, tex);
}

// Whether rectangle `r` of the picture (texture `tex`, pixels `src`) is all one colour,
// and which (0xAARRGGBB); looked at once per picture and rectangle.
bool uniformArea(SDL_Texture* tex, SDL_Surface* src, SDL_Rect r, uint32_t& argb) {
    struct Key {
        uint64_t tex;
        int x, y, w, h;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<uint64_t>()(k.tex);
            for (int v : {k.x, k.y, k.w, k.h}) h = h * 1000003u ^ static_cast<size_t>(v);
            return h;
        }
    };
    static std::unordered_map<Key, std::pair<bool, uint32_t>, KeyHash> known;
    const Key key{detail::textureId(tex), r.x, r.y, r.w, r.h};
    if (auto it = known.find(key); it != known.end()) {
        argb = it->second.second;
        return it->second.first;
    }
    bool same = src && src->format->format == SDL_PIXELFORMAT_ARGB8888 && r.w > 0 && r.h > 0 && r.x >= 0 &&
                r.y >= 0 && r.x + r.w <= src->w && r.y + r.h <= src->h;
    uint32_t first = 0;
    if (same) {
        first = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + r.y * src->pitch)[r.x];
        for (int y = r.y; y < r.y + r.h && same; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch);
            for (int x = r.x; x < r.x + r.w; ++x)
                if (row[x] != first) {
                    same = false;
                    break;
                }
        }
    }
    if (known.size() > 4096) known.clear();
    known[key] = {same, first};
    argb = first;
    return same;
}

// A rectangle of one colour: the image's colour times the renderer's tint.
void fillUpright(Frame& f, const View& v, const detail::Affine2& m, float scale, const detail::LocalRect& lr,
                 uint32_t argb, SDL_Color tint) {
    auto mul = [](uint32_t c, Uint8 t) { return static_cast<Uint8>((c * t + 127) / 255); };
    SDL_Color c{mul((argb >> 16) & 255, tint.r), mul((argb >> 8) & 255, tint.g), mul(argb & 255, tint.b),
                mul(argb >> 24, tint.a)};
    if (c.a == 0) return;
    float x0 = std::round(v.halfW + (m.a * lr.x0 + m.tx - v.cx) * scale);
    float x1 = std::round(v.halfW + (m.a * lr.x1 + m.tx - v.cx) * scale);
    float y0 = std::round(v.halfH - (m.d * lr.y0 + m.ty - v.cy) * scale);
    float y1 = std::round(v.halfH - (m.d * lr.y1 + m.ty - v.cy) * scale);
    SDL_FRect rect{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    if (rect.w <= 0 || rect.h <= 0 || rect.x > v.halfW * 2 || rect.y > v.screenH || rect.x + rect.w < 0 ||
        rect.y + rect.h < 0)
        return;
    flush(f);
    SDL_SetRenderDrawBlendMode(f.renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(f.renderer, c.r, c.g, c.b, c.a);
    fillRect(f, rect);
    SDL_SetRenderDrawBlendMode(f.renderer, SDL_BLENDMODE_NONE);
}

// With `draw` false only the textures are made: the picture's GPU copy and a copy at the
// size it is shown (ready for the next drawing); `copyPixels` (if given) is then the size
// of that copy, 0 when there is none.
void drawSprite(Frame& f, const View& v, const SpriteRenderer& r, bool draw = true, size_t* copyPixels = nullptr) {
    if (copyPixels) *copyPixels = 0;
    Sprite* s = r.sprite().get();
    if (!s || !s->texture || s->w <= 0 || s->h <= 0) return;
    detail::Affine2 m = detail::worldAffine(r.gameObject());
    float scale = v.scaleAt(m.tz);
    if (scale <= 0) return;
    SDL_Texture* tex = s->texture->textureFor(f.renderer);
    if (!tex) return;
    SDL_Color col = toSdl(r.color());
    float tw = static_cast<float>(s->texture->width()), th = static_cast<float>(s->texture->height());
    float u0 = s->x / tw, u1 = (s->x + s->w) / tw, v0 = s->y / th, v1 = (s->y + s->h) / th;
    if (r.flipX) std::swap(u0, u1);
    if (r.flipY) std::swap(v0, v1);
    detail::LocalRect lr = detail::spriteLocalRect(r);

    if (r.drawMode == SpriteRenderer::DrawMode::Simple) {
        uint32_t flat = 0;
        if (f.software && m.b == 0 && m.c == 0 && s->texture->uniformColour(flat)) {
            // A flat colour (the veil under a dialog): a filled rectangle is several times
            // cheaper for the software renderer than a tinted, blended image copy.
            if (draw) fillUpright(f, v, m, scale, lr, flat, col);
            return;
        }
        if (f.software && m.b == 0 && m.c == 0) {
            // Upright on a software target: draw a copy made at the on-screen size.
            float sx0 = std::round(v.halfW + (m.a * lr.x0 + m.tx - v.cx) * scale);
            float sx1 = std::round(v.halfW + (m.a * lr.x1 + m.tx - v.cx) * scale);
            float sy0 = std::round(v.halfH - (m.d * lr.y0 + m.ty - v.cy) * scale);
            float sy1 = std::round(v.halfH - (m.d * lr.y1 + m.ty - v.cy) * scale);
            int dw = static_cast<int>(std::fabs(sx1 - sx0)), dh = static_cast<int>(std::fabs(sy1 - sy0));
            bool onScreen = std::max(sx0, sx1) >= 0 && std::min(sx0, sx1) <= v.halfW * 2 &&
                            std::max(sy0, sy1) >= 0 && std::min(sy0, sy1) <= v.screenH;
            // Within a pixel of the image's own size (an image decoded at the size the
            // screen shows it): drawn as it is, one pixel larger rather than smaller so
            // neighbouring tiles never leave a gap.
            if (std::abs(dw - s->w) <= 1 && std::abs(dh - s->h) <= 1 && m.a > 0 && m.d > 0 && !r.flipX && !r.flipY) {
                float x0 = std::min(sx0, sx1), y0 = std::min(sy0, sy1);
                if (onScreen) {
                    if (draw) drawUpright(f, x0, y0, static_cast<float>(s->w), static_cast<float>(s->h), u0, v0, u1, v1, col, tex);
                    return;
                }
            }
            if (onScreen && dw >= s->w && dh >= s->h && (dw != s->w || dh != s->h) && dw <= 16384 && dh <= 16384) {
                // Shown larger: every screen pixel picks its pixel from the image itself
                // (after what is batched; such pictures in a row are drawn together).
                if (!draw) return;
                if (!f.indices.empty()) flush(f);
                const bool mirrorX = r.flipX != (m.a < 0), mirrorY = r.flipY != (m.d < 0);
                const bool opaque = col.a == 255 && detail::textureOpaque(tex);
                if (detail::drawSoftwareEnlarged(f.renderer, detail::textureId(tex), s->texture->surface(),
                                                 {s->x, s->y, s->w, s->h}, static_cast<int>(std::min(sx0, sx1)),
                                                 static_cast<int>(std::min(sy0, sy1)), dw, dh, mirrorX, mirrorY, col,
                                                 opaque))
                    return;
            }
            if (onScreen && dw > 0 && dh > 0 && (dw != s->w || dh != s->h)) {
                if (SDL_Texture* st = scaledTexture(f, *s, tex, dw, dh)) {
                    if (!draw) {
                        if (copyPixels) *copyPixels = static_cast<size_t>(dw) * dh;
                        return;
                    }
                    float a0 = r.flipX ? 1.f : 0.f, b0 = r.flipY ? 1.f : 0.f;
                    int cw = dw, ch = dh;
                    SDL_QueryTexture(st, nullptr, nullptr, &cw, &ch);
                    if (cw == dw && ch == dh)
                        quad(f, v, m, scale, lr.x0, lr.y0, lr.x1, lr.y1, a0, b0, 1 - a0, 1 - b0, col, st);
                    else  // a copy a hair larger: drawn as it is, never stretched
                        drawUpright(f, std::min(sx0, sx1), std::min(sy0, sy1), static_cast<float>(cw),
                                    static_cast<float>(ch), a0, b0, 1 - a0, 1 - b0, col, st);
                    return;
                }
            }
        }
        if (draw) quad(f, v, m, scale, lr.x0, lr.y0, lr.x1, lr.y1, u0, v0, u1, v1, col, tex, s);
        return;
    }
    if (!draw) return;
    // Flipping mirrors the local rectangle; build it unflipped and mirror the columns/rows.
    float ppu = s->pixelsPerUnit;
    float du = (u1 - u0), dv = (v1 - v0);
    if (r.drawMode == SpriteRenderer::DrawMode::Sliced) {
        // Borders (left, bottom, right, top) in pixels keep their size; the middle stretches.
        float bl = s->border[0] / ppu, bb = s->border[1] / ppu, br = s->border[2] / ppu, bt = s->border[3] / ppu;
        float w = lr.x1 - lr.x0, h = lr.y1 - lr.y0;
        if (bl + br > w && bl + br > 0) {
            float k = w / (bl + br);
            bl *= k;
            br *= k;
        }
        if (bb + bt > h && bb + bt > 0) {
            float k = h / (bb + bt);
            bb *= k;
            bt *= k;
        }
        if (r.flipX) std::swap(bl, br);
        if (r.flipY) std::swap(bb, bt);
        float xs[4] = {lr.x0, lr.x0 + bl, lr.x1 - br, lr.x1};
        float ys[4] = {lr.y1, lr.y1 - bt, lr.y0 + bb, lr.y0};  // top to bottom
        float us[4] = {u0, u0 + du * (r.flipX ? s->border[2] : s->border[0]) / s->w,
                       u1 - du * (r.flipX ? s->border[0] : s->border[2]) / s->w, u1};
        float vs[4] = {v0, v0 + dv * (r.flipY ? s->border[1] : s->border[3]) / s->h,
                       v1 - dv * (r.flipY ? s->border[3] : s->border[1]) / s->h, v1};
        // A middle of one colour (a list's paper, stretched over two screens) is filled on a
        // software target rather than scaled.
        uint32_t middle = 0;
        const bool flatMiddle = f.software && m.b == 0 && m.c == 0 &&
                                uniformArea(tex, s->texture->surface(),
                                            {s->x + static_cast<int>(s->border[0]), s->y + static_cast<int>(s->border[3]),
                                             s->w - static_cast<int>(s->border[0] + s->border[2]),
                                             s->h - static_cast<int>(s->border[1] + s->border[3])},
                                            middle);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (!(xs[i + 1] > xs[i] && ys[j] > ys[j + 1])) continue;
                if (i == 1 && j == 1 && flatMiddle)
                    fillUpright(f, v, m, scale, {xs[1], ys[2], xs[2], ys[1]}, middle, col);
                else
                    quad(f, v, m, scale, xs[i], ys[j + 1], xs[i + 1], ys[j], us[i], vs[j], us[i + 1], vs[j + 1], col,
                         tex, s);
            }
        return;
    }
    // Tiled: whole sprites from the bottom-left corner, the last row and column cut.
    Vec2 ts = s->size();
    int nx = static_cast<int>(std::ceil((lr.x1 - lr.x0) / ts.x - 1e-4f));
    int ny = static_cast<int>(std::ceil((lr.y1 - lr.y0) / ts.y - 1e-4f));
    if (nx <= 0 || ny <= 0 || nx * ny > 4096) return;
    for (int j = 0; j < ny; ++j) {
        float y0 = lr.y0 + j * ts.y, y1 = std::min(lr.y1, y0 + ts.y);
        float fy = (y1 - y0) / ts.y;
        for (int i = 0; i < nx; ++i) {
            float x0 = lr.x0 + i * ts.x, x1 = std::min(lr.x1, x0 + ts.x);
            float fx = (x1 - x0) / ts.x;
            // A cut tile shows the part of the sprite nearest the tile's origin.
            quad(f, v, m, scale, x0, y0, x1, y1, u0, v1 - dv * fy, u0 + du * fx, v1, col, tex, s);
        }
    }
}

int crispPointSize(float linePx, float heightPerPoint) {
    if (heightPerPoint <= 0) return 0;
    float pt = linePx / heightPerPoint;
    // A few sizes only, so a text that scales does not make a texture every frame.
    int q = pt <= 24 ? 1 : pt <= 64 ? 4 : 8;
    int p = static_cast<int>(std::lround(pt / q)) * q;
    return std::clamp(p, 6, 320);
}

void drawTextLines(Frame& f, const View& v, const TextRenderer& t, bool draw);

// With `draw` false only the line textures are made (ready for the next drawing).
void drawText(Frame& f, const View& v, const TextRenderer& t, bool draw = true) {
    f.drawingText = true;
    drawTextLines(f, v, t, draw);
    f.drawingText = false;
}

void drawTextLines(Frame& f, const View& v, const TextRenderer& t, bool draw) {
    const detail::TextLayout& lay = detail::textLayout(t);
    if (!lay.valid || lay.lines.empty() || t.fontSize <= 0) return;
    detail::Affine2 m = detail::worldAffine(t.gameObject());
    float scale = v.scaleAt(m.tz);
    if (scale <= 0) return;
    float objScale = std::sqrt(m.c * m.c + m.d * m.d);
    int pt = crispPointSize(t.fontSize * objScale * scale, lay.heightPerPoint);
    if (pt <= 0) return;
    float texPxPerUnit = pt * lay.heightPerPoint / t.fontSize;
    int outlinePx = 0;
    if (t.outlineWidth > 0 && t.outlineColor.a > 0)
        outlinePx = std::max(1, static_cast<int>(std::lround(t.outlineWidth * texPxPerUnit)));

    float h = lay.height;
    float top = t.anchor == TextRenderer::Anchor::Top ? 0.f : t.anchor == TextRenderer::Anchor::Middle ? h * 0.5f : h;
    SDL_Color fill = toSdl(t.color), outline = toSdl(t.outlineColor);
    float step = t.fontSize * t.lineSpacing;
    // Outlines first, for every line, so a line's outline never covers the line above.
    for (int pass = outlinePx > 0 ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < lay.lines.size(); ++i) {
            const auto& line = lay.lines[i];
            if (line.text.empty()) continue;
            int tw = 0, th = 0;
            SDL_Texture* tex = detail::textTexture(f.renderer, t.font, pt, pass == 0 ? outlinePx : 0, line.text, tw, th);
            if (!tex || !draw) continue;
            float lw = line.width;
            float x0 = t.alignment == TextRenderer::Align::Left ? 0.f
                       : t.alignment == TextRenderer::Align::Center ? -lw * 0.5f
                                                                    : -lw;
            float y1 = top - i * step, y0 = y1 - t.fontSize;
            if (pass == 0) {
                float o = outlinePx / texPxPerUnit;
                quad(f, v, m, scale, x0 - o, y0 - o, x0 + lw + o, y1 + o, 0, 0, 1, 1, outline, tex);
            } else {
                quad(f, v, m, scale, x0, y0, x0 + lw, y1, 0, 0, 1, 1, fill, tex);
            }
        }
    }
}

View makeView(const Camera& c, int w, int h) {
    View v;
    Vec3 p = c.transform().position();
    v.cx = p.x;
    v.cy = p.y;
    v.cz = p.z;
    v.halfW = w * 0.5f;
    v.halfH = h * 0.5f;
    v.screenH = static_cast<float>(h);
    v.ortho = c.projection == Camera::Projection::Orthographic;
    v.ppu = c.orthographicSize > 0 ? h * 0.5f / c.orthographicSize : 0.f;
    float t = std::tan(c.fieldOfView * 0.5f * kDegToRad);
    v.focal = t > 0 ? h * 0.5f / t : 0.f;
    v.nearClip = c.nearClip;
    return v;
}

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}
uint64_t mixF(uint64_t h, float v) {
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return mix(h, b);
}
uint64_t mixColor(uint64_t h, Color c) { return mixF(mixF(mixF(mixF(h, c.r), c.g), c.b), c.a); }
uint64_t mixAffine(uint64_t h, const detail::Affine2& m) {
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty, m.tz}) h = mixF(h, v);
    return h;
}

// The screen pixels a local rectangle may touch: its corners on screen, with a margin for
// the rounding of upright pictures and for copies a hair larger than wanted.
detail::PixelBox screenBox(const View& v, const detail::Affine2& m, float scale, float x0, float y0, float x1,
                           float y1) {
    float mnx = 1e30f, mxx = -1e30f, mny = 1e30f, mxy = -1e30f;
    for (Vec2 p : {m.apply(x0, y0), m.apply(x1, y0), m.apply(x1, y1), m.apply(x0, y1)}) {
        const float sx = v.halfW + (p.x - v.cx) * scale, sy = v.halfH - (p.y - v.cy) * scale;
        mnx = std::min(mnx, sx);
        mxx = std::max(mxx, sx);
        mny = std::min(mny, sy);
        mxy = std::max(mxy, sy);
    }
    const float limit = 1e8f;
    if (!(mxx > -limit && mnx < limit && mxy > -limit && mny < limit)) return {};
    const int margin = 2 + static_cast<int>(std::ceil(0.01f * std::max(mxx - mnx, mxy - mny)));
    return {static_cast<int>(std::floor(mnx)) - margin, static_cast<int>(std::floor(mny)) - margin,
            static_cast<int>(std::ceil(mxx)) + margin, static_cast<int>(std::ceil(mxy)) + margin};
}

// Everything a renderer's pixels depend on, and where they may fall.
void describe(Frame& f, const View& v, const Item& it, detail::DrawnThing& out) {
    const GameObject* o = it.renderer->gameObject();
    const detail::Affine2 m = detail::worldAffine(o);
    const float scale = v.scaleAt(m.tz);
    uint64_t h = mixAffine(mix(1, scale > 0 ? 1 : 2), m);
    out.box = {};
    if (const SpriteRenderer* r = it.sprite) {
        const Sprite* s = r->sprite().get();
        SDL_Texture* tex = s && s->texture ? s->texture->textureFor(f.renderer) : nullptr;
        const detail::LocalRect lr = detail::spriteLocalRect(*r);
        h = mix(h, reinterpret_cast<uintptr_t>(s));
        h = mix(h, tex ? detail::textureId(tex) : 0);
        if (s) {
            for (int k : {s->x, s->y, s->w, s->h}) h = mix(h, static_cast<uint64_t>(static_cast<uint32_t>(k)));
            for (float k : {s->border[0], s->border[1], s->border[2], s->border[3], s->pixelsPerUnit}) h = mixF(h, k);
        }
        h = mixColor(h, r->color());
        h = mix(h, (r->flipX ? 1u : 0u) | (r->flipY ? 2u : 0u) | (static_cast<unsigned>(r->drawMode) << 2));
        for (float k : {lr.x0, lr.y0, lr.x1, lr.y1}) h = mixF(h, k);
        if (scale > 0 && tex) out.box = screenBox(v, m, scale, lr.x0, lr.y0, lr.x1, lr.y1);
        // Sliced and tiled pieces are scaled by the renderer as they are drawn; a small one
        // (a button's frame) is drawn whole, a big one (a board) has stretched middles that
        // look the same however they are cut.
        out.whole = r->drawMode != SpriteRenderer::DrawMode::Simple &&
                    out.box.area() * 8 <= static_cast<long>(v.halfW * 2 * v.screenH);
    } else if (const TextRenderer* t = it.text) {
        out.whole = true;
        h = mix(h, std::hash<std::string>()(t->text()));
        h = mix(h, std::hash<std::string>()(t->font));
        for (float k : {t->fontSize, t->lineSpacing, t->maxWidth, t->outlineWidth}) h = mixF(h, k);
        h = mixColor(mixColor(h, t->color), t->outlineColor);
        h = mix(h, static_cast<unsigned>(t->alignment) | (static_cast<unsigned>(t->anchor) << 4));
        const detail::TextLayout& lay = detail::textLayout(*t);
        if (scale > 0 && lay.valid && !lay.lines.empty()) {
            // As drawText lays it out: every line within the widest, the outline around it.
            const float w = lay.width, top = t->anchor == TextRenderer::Anchor::Top      ? 0.f
                                             : t->anchor == TextRenderer::Anchor::Middle ? lay.height * 0.5f
                                                                                         : lay.height;
            const float x0 = t->alignment == TextRenderer::Align::Left ? 0.f
                             : t->alignment == TextRenderer::Align::Center ? -w * 0.5f
                                                                          : -w;
            const float last = top - static_cast<float>(lay.lines.size() - 1) * t->fontSize * t->lineSpacing;
            float o = 0;
            if (t->outlineWidth > 0 && t->outlineColor.a > 0) o = t->outlineWidth + 2.f / scale;
            out.box = screenBox(v, m, scale, x0 - o, std::min(top, last) - t->fontSize - o, x0 + w + o,
                                std::max(top, last) + o);
        }
    }
    out.look = h;
}

// A renderer over an image of the engine's own that nothing else draws into keeps its last
// frame there, so a frame only draws again where something changed.
struct Redraw {
    SDL_Renderer* renderer = nullptr;
    detail::RedrawTracker tracker;
    std::vector<detail::DrawnThing> things;
    std::vector<const Item*> thingItems;
    std::vector<size_t> cameraStart;  // the first thing of each camera, and the end
    std::vector<View> views;
    std::vector<char> drawn;          // per thing: drawn in this frame
    uint64_t lastTouch = 0;
    int lastW = 0, lastH = 0;  // the screen of the last plan
};
Redraw& redrawState() {
    static Redraw r;
    return r;
}

bool drawsLayer(const Frame& f, int layer) {
    return layer >= 0 && layer < static_cast<int>(f.layerMask.size()) - 1 && f.layerMask[static_cast<size_t>(layer)];
}

void setLayerMask(Frame& f, const Camera& cam) {
    const auto& layerNames = SortingLayers::names();
    f.layerMask.assign(layerNames.size() + 1, 0);
    for (size_t i = 0; i < layerNames.size(); ++i) f.layerMask[i] = cam.drawsLayer(layerNames[i]) ? 1 : 0;
}

// The screen pixels an upright, opaque picture paints over whole (a flat fill, an opaque
// image, a framed picture's opaque middle of one colour), a pixel in from its edges; false
// when it paints none for sure or too few to be worth looking for.
bool coverOf(Frame& f, const View& v, const Item& it, detail::PixelBox& out) {
    const SpriteRenderer* r = it.sprite;
    if (!r || r->drawMode == SpriteRenderer::DrawMode::Tiled) return false;
    const Sprite* s = r->sprite().get();
    if (!s || !s->texture || s->w <= 0 || s->h <= 0 || toSdl(r->color()).a != 255) return false;
    SDL_Texture* tex = s->texture->textureFor(f.renderer);
    if (!tex) return false;
    const detail::Affine2 m = detail::worldAffine(r->gameObject());
    const float scale = v.scaleAt(m.tz);
    if (m.b != 0 || m.c != 0 || scale <= 0) return false;
    detail::LocalRect lr = detail::spriteLocalRect(*r);
    if (r->drawMode == SpriteRenderer::DrawMode::Simple) {
        uint32_t flat = 0;
        if (!detail::textureOpaque(tex) && !(s->texture->uniformColour(flat) && (flat >> 24) == 255)) return false;
    } else {
        uint32_t middle = 0;
        if (!uniformArea(tex, s->texture->surface(),
                         {s->x + static_cast<int>(s->border[0]), s->y + static_cast<int>(s->border[3]),
                          s->w - static_cast<int>(s->border[0] + s->border[2]),
                          s->h - static_cast<int>(s->border[1] + s->border[3])},
                         middle) ||
            (middle >> 24) != 255)
            return false;
        // The middle as drawSprite lays it out.
        const float ppu = s->pixelsPerUnit;
        float bl = s->border[0] / ppu, bb = s->border[1] / ppu, br = s->border[2] / ppu, bt = s->border[3] / ppu;
        const float w = lr.x1 - lr.x0, h = lr.y1 - lr.y0;
        if (bl + br > w && bl + br > 0) return false;
        if (bb + bt > h && bb + bt > 0) return false;
        if (r->flipX) std::swap(bl, br);
        if (r->flipY) std::swap(bb, bt);
        lr = {lr.x0 + bl, lr.y0 + bb, lr.x1 - br, lr.y1 - bt};
    }
    const float x0 = std::round(v.halfW + (m.a * lr.x0 + m.tx - v.cx) * scale);
    const float x1 = std::round(v.halfW + (m.a * lr.x1 + m.tx - v.cx) * scale);
    const float y0 = std::round(v.halfH - (m.d * lr.y0 + m.ty - v.cy) * scale);
    const float y1 = std::round(v.halfH - (m.d * lr.y1 + m.ty - v.cy) * scale);
    const float W = v.halfW * 2, H = v.screenH;
    out = {static_cast<int>(std::clamp(std::min(x0, x1), -1.f, W + 1)) + 1,
           static_cast<int>(std::clamp(std::min(y0, y1), -1.f, H + 1)) + 1,
           static_cast<int>(std::clamp(std::max(x0, x1), -1.f, W + 1)) - 1,
           static_cast<int>(std::clamp(std::max(y0, y1), -1.f, H + 1)) - 1};
    // Reaching past the screen's edge, it covers up to the edge and beyond.
    if (std::min(x0, x1) <= 0) out.x0 = -1 << 20;
    if (std::min(y0, y1) <= 0) out.y0 = -1 << 20;
    if (std::max(x0, x1) >= W) out.x1 = 1 << 20;
    if (std::max(y0, y1) >= H) out.y1 = 1 << 20;
    // Worth looking for when it hides a good part of the screen.
    return std::min<float>(out.x1, W) - std::max<float>(out.x0, 0) >= 96 &&
           std::min<float>(out.y1, H) - std::max<float>(out.y0, 0) >= 96;
}

// The covers of camera `c`'s things, the biggest few.
void findCovers(Frame& f, Redraw& rd, size_t c) {
    f.covers.clear();
    for (size_t k = rd.cameraStart[c]; k < rd.cameraStart[c + 1]; ++k) {
        detail::PixelBox b;
        if (coverOf(f, rd.views[c], *rd.thingItems[k], b)) f.covers.push_back({k, b});
    }
    constexpr size_t kMostCovers = 8;
    if (f.covers.size() > kMostCovers) {
        auto onScreen = [&](const detail::PixelBox& b) {
            return detail::PixelBox{std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, rd.lastW), std::min(b.y1, rd.lastH)}
                .area();
        };
        std::sort(f.covers.begin(), f.covers.end(),
                  [&](const Frame::Cover& a, const Frame::Cover& b) { return onScreen(a.box) > onScreen(b.box); });
        f.covers.resize(kMostCovers);
    }
}

// Whether thing k lies wholly under a cover drawn after it.
bool hiddenByCover(const Frame& f, const Redraw& rd, size_t k) {
    for (const Frame::Cover& c : f.covers)
        if (c.after > k && rd.things[k].box.within(c.box)) return true;
    return false;
}

// A camera that clears paints its colour first: over the whole screen, or only inside `clip`
// (SDL_RenderClear ignores the clip rectangle).
void clearForCamera(SDL_Renderer* r, const Camera& cam, const SDL_Rect* clip) {
    if (!cam.clear) return;
    const SDL_Color col = toSdl(cam.clearColor);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, col.r, col.g, col.b, 255);
    if (clip)
        SDL_RenderFillRect(r, clip);
    else
        SDL_RenderClear(r);
}

// One listed thing, a picture or a text (draw false: only keep its copy fresh).
void drawThing(Frame& f, const View& v, const Item& it, bool draw = true) {
    if (it.sprite)
        drawSprite(f, v, *it.sprite, draw);
    else
        drawText(f, v, *it.text, draw);
}

// The frame drawn again only inside `areas`, everything in them in its order; the other
// things are only kept ready now and then, so their copies are not swept away meanwhile.
void drawAreas(Frame& f, Redraw& rd, const std::vector<detail::PixelBox>& areas) {
    rd.drawn.assign(rd.things.size(), 0);
    std::vector<std::vector<Frame::Cover>> covers(f.cameras.size());
    if (!areas.empty())
        for (size_t c = 0; c < f.cameras.size(); ++c) {
            findCovers(f, rd, c);
            covers[c] = f.covers;
        }
    for (const detail::PixelBox& a : areas) {
        const SDL_Rect clip{a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0};
        SDL_RenderSetClipRect(f.renderer, &clip);
        for (size_t c = 0; c < f.cameras.size(); ++c) {
            Camera* cam = f.cameras[c];
            clearForCamera(f.renderer, *cam, &clip);
            f.batchTex = nullptr;
            f.covers = covers[c];
            for (size_t k = rd.cameraStart[c]; k < rd.cameraStart[c + 1]; ++k) {
                if (!rd.things[k].box.overlaps(a)) continue;
                // What a cover hides is not drawn: it is kept ready with the others below,
                // or the frame the cover goes would make its copy again.
                if (hiddenByCover(f, rd, k)) continue;
                rd.drawn[k] = 1;
                f.current = k;
                drawThing(f, rd.views[c], *rd.thingItems[k]);
            }
            flush(f);
            f.covers.clear();
        }
    }
    SDL_RenderSetClipRect(f.renderer, nullptr);
    // Copies and texts not drawn for a while are swept (after 30 to 60 frames).
    if (f.frameNo - rd.lastTouch < 15) return;
    rd.lastTouch = f.frameNo;
    for (size_t c = 0; c < f.cameras.size(); ++c)
        for (size_t k = rd.cameraStart[c]; k < rd.cameraStart[c + 1]; ++k) {
            if (rd.drawn[k]) continue;
            drawThing(f, rd.views[c], *rd.thingItems[k], false);
        }
}

// The whole frame, as planAreas has listed it, less what covers paint over.
void drawEverything(Frame& f, Redraw& rd) {
    for (size_t c = 0; c < f.cameras.size(); ++c) {
        Camera* cam = f.cameras[c];
        clearForCamera(f.renderer, *cam, nullptr);
        f.batchTex = nullptr;
        findCovers(f, rd, c);
        for (size_t k = rd.cameraStart[c]; k < rd.cameraStart[c + 1]; ++k) {
            if (hiddenByCover(f, rd, k)) continue;
            f.current = k;
            drawThing(f, rd.views[c], *rd.thingItems[k]);
        }
        flush(f);
        f.covers.clear();
    }
}

// Describes the frame for the tracker and asks it what to draw; false: everything.
bool planAreas(Frame& f, Redraw& rd, int width, int height, std::vector<detail::PixelBox>& areas) {
    rd.things.clear();
    rd.thingItems.clear();
    rd.cameraStart.clear();
    rd.views.clear();
    uint64_t look = mix(mix(7, static_cast<uint64_t>(width)), static_cast<uint64_t>(height));
    look = mix(look, f.cameras.size());
    for (size_t c = 0; c < f.cameras.size(); ++c) {
        Camera* cam = f.cameras[c];
        const View v = makeView(*cam, width, height);
        rd.views.push_back(v);
        look = mix(look, reinterpret_cast<uintptr_t>(cam));
        for (float k : {v.cx, v.cy, v.cz, v.ppu, v.focal, v.nearClip}) look = mixF(look, k);
        look = mix(look, (v.ortho ? 1u : 0u) | (cam->clear ? 2u : 0u));
        look = mixColor(look, cam->clearColor);
        setLayerMask(f, *cam);
        for (char m : f.layerMask) look = mix(look, static_cast<uint64_t>(m));
        rd.cameraStart.push_back(rd.things.size());
        for (const Item& it : f.items) {
            if (!drawsLayer(f, it.layer)) continue;
            detail::DrawnThing t{reinterpret_cast<uintptr_t>(it.renderer) ^ (static_cast<uint64_t>(c) << 56), 0, {}, false};
            describe(f, v, it, t);
            rd.things.push_back(t);
            rd.thingItems.push_back(&it);
        }
    }
    rd.cameraStart.push_back(rd.things.size());
    rd.lastW = width;
    rd.lastH = height;
    const detail::RedrawPlan plan = rd.tracker.plan(rd.things, look, width, height);
    if (plan.everything) return false;
    areas = plan.areas;
    return true;
}

void finishFrame(Frame& f, Redraw& rd) {
    // A picture whose copy was put off is drawn again once it has its copy.
    if (f.postponed && rd.renderer == f.renderer) rd.tracker.forget();
    detail::sweepTextTextures();
    detail::endSoftwareFrame();
    if (f.frameNo % 30 == 0) sweepScaled(f, false, nullptr);
    if (f.scaledPixels > kScaledPixelCap) trimScaled(f);
}

}  // namespace

void renderWorld(SDL_Renderer* renderer, int width, int height) {
    if (!renderer) return;
    Frame& f = frameState();
    f.renderer = renderer;
    ++f.frameNo;
    f.scaledMadeThisFrame = 0;
    f.scaledSourceThisFrame = 0;
    SDL_RendererInfo info;
    f.software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    f.items.clear();
    f.cameras.clear();
    f.seq = 0;
    for (GameObject* root : World::get().roots()) collect(root, f);

    // Images decoded only when needed are asked for together, so the workers decode them
    // side by side while the drawing starts.
    for (const Item& it : f.items)
        if (it.sprite)
            if (Sprite* sp = it.sprite->sprite().get(); sp && sp->texture) sp->texture->request();
    std::sort(f.items.begin(), f.items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    std::stable_sort(f.cameras.begin(), f.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    f.postponed = false;
    Redraw& rd = redrawState();
    f.keepsLastFrame = f.software && rd.renderer == renderer;
    if (f.keepsLastFrame && !f.cameras.empty()) {
        std::vector<detail::PixelBox> areas;
        if (planAreas(f, rd, width, height, areas)) {
            drawAreas(f, rd, areas);
        } else {
            drawEverything(f, rd);
        }
        finishFrame(f, rd);
        return;
    } else if (rd.renderer == renderer) {
        rd.tracker.forget();
    }
    if (f.cameras.empty()) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    const auto& layerNames = SortingLayers::names();
    for (Camera* cam : f.cameras) {
        clearForCamera(renderer, *cam, nullptr);
        f.layerMask.assign(layerNames.size() + 1, 0);
        for (size_t i = 0; i < layerNames.size(); ++i) f.layerMask[i] = cam->drawsLayer(layerNames[i]) ? 1 : 0;
        View view = makeView(*cam, width, height);
        f.batchTex = nullptr;
        for (const Item& it : f.items) {
            if (it.layer < 0 || it.layer >= static_cast<int>(layerNames.size()) || !f.layerMask[it.layer]) continue;
            if (it.sprite)
                drawSprite(f, view, *it.sprite);
            else
                drawText(f, view, *it.text);
        }
        flush(f);
    }
    finishFrame(f, rd);
}

namespace {
constexpr uint64_t kNeverTouched = ~uint64_t{0};
struct HiddenState {
    std::vector<const Renderer*> items;
    std::vector<Camera*> cameras;
    // Texts made once (a text made again every frame would never count as unused and
    // leave the small budget of kept texts); a later change of words is made again.
    std::unordered_map<const TextRenderer*, std::string> textsDone;
    uint64_t lastTouch = kNeverTouched;
    size_t next = 0;
    size_t copyPixels = 0;  // of this round's copies
    size_t pressPixels = 0;  // of this round's copies of pressed looks
    bool unfinished = false;
};
HiddenState& hiddenState() {
    static HiddenState h;
    return h;
}
// Pixels the copies of hidden pictures may keep from being swept, and those of the
// pressed looks of the buttons on screen.
constexpr size_t kHiddenCopyPixels = 512u * 1024;
constexpr size_t kPressCopyPixels = 256u * 1024;

std::unordered_map<const GameObject*, float>& pressLooks() {
    static std::unordered_map<const GameObject*, float> m;
    return m;
}

void visibleUnder(GameObject* o, std::vector<const Renderer*>& out) {
    if (!o->activeSelf() || o->destroyed()) return;
    for (auto& c : o->components())
        if (auto* r = dynamic_cast<const Renderer*>(c.get()); r && c->enabled() && r->visible()) out.push_back(r);
    for (GameObject* ch : o->children()) visibleUnder(ch, out);
}

// One piece of the spare-time preparation: a text's textures or a picture's copy as the
// current view draws it (a copy only within its budget).
void prepareOne(Frame& f, const View& view, const Renderer* r, size_t& pixels, size_t budget) {
    if (auto* t = dynamic_cast<const TextRenderer*>(r)) {
        drawText(f, view, *t, false);
    } else if (auto* sr = dynamic_cast<const SpriteRenderer*>(r)) {
        Sprite* sp = sr->sprite().get();
        if (!sp || !sp->texture || !sp->texture->ready() || pixels >= budget) return;
        size_t px = 0;
        drawSprite(f, view, *sr, false, &px);
        pixels += px;
    }
}

// The pressed looks of the buttons on screen, at the end of a round; made once, touched
// again by later rounds so the sweep keeps them.
void preparePressLooks(Frame& f, HiddenState& h, int width, int height, const std::function<bool()>& timeLeft) {
    const auto& layerNames = SortingLayers::names();
    std::vector<const Renderer*> under;
    for (const auto& [o, scale] : pressLooks()) {
        if (!timeLeft()) return;
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        under.clear();
        visibleUnder(const_cast<GameObject*>(o), under);
        detail::setScaledLook(o, scale);
        for (Camera* cam : h.cameras) {
            View view = makeView(*cam, width, height);
            for (const Renderer* r : under) {
                const int layer = r->sortingLayerIndex();
                if (layer < 0 || layer >= static_cast<int>(layerNames.size()) || !cam->drawsLayer(layerNames[layer]))
                    continue;
                prepareOne(f, view, r, h.pressPixels, kPressCopyPixels);
            }
        }
        detail::setScaledLook(nullptr, 1.f);
    }
}
}  // namespace

void addPressLook(const GameObject* o, float scale) {
    if (o && scale > 0 && scale != 1.f) pressLooks()[o] = scale;
}
void removePressLook(const GameObject* o) { pressLooks().erase(o); }

namespace detail {
bool prepareDrawing(SDL_Renderer* renderer, int width, int height, const std::function<bool()>& timeLeft) {
    // The drawing's own state, so the copies made here are the ones it finds.
    Frame& f = frameState();
    f.renderer = renderer;
    hiddenState().textsDone.clear();  // a new scene: its hidden texts are made anew
    f.items.clear();
    f.cameras.clear();
    f.seq = 0;
    f.scaledMadeThisFrame = 0;
    f.scaledSourceThisFrame = 0;
    SDL_RendererInfo info;
    f.software = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    f.keepsLastFrame = f.software && redrawState().renderer == renderer;
    for (GameObject* root : World::get().roots()) collect(root, f);
    for (const Item& it : f.items)
        if (it.sprite)
            if (Sprite* sp = it.sprite->sprite().get(); sp && sp->texture) sp->texture->request();
    if (!renderer || width <= 0 || height <= 0) return true;
    // In drawing order, while the frame has time: the texts' textures, and the copies of the
    // pictures already decoded. What is left is made by the drawing, as ever.
    const auto& layerNames = SortingLayers::names();
    for (Camera* cam : f.cameras) {
        View view = makeView(*cam, width, height);
        for (const Item& it : f.items) {
            if (!timeLeft()) return false;
            if (it.layer < 0 || it.layer >= static_cast<int>(layerNames.size()) || !cam->drawsLayer(layerNames[it.layer]))
                continue;
            if (it.text) {
                drawText(f, view, *it.text, false);
            } else if (Sprite* sp = it.sprite->sprite().get(); sp && sp->texture && sp->texture->ready()) {
                drawSprite(f, view, *it.sprite, false);
            }
        }
    }
    return true;
}


void prepareHidden(SDL_Renderer* renderer, int width, int height, const std::function<bool()>& timeLeft) {
    if (!renderer || width <= 0 || height <= 0 || !timeLeft()) return;
    Frame& f = frameState();
    if (f.renderer != renderer) return;  // only after a drawing with this renderer
    HiddenState& h = hiddenState();
    // A round every 20 frames (sweeps drop copies not drawn for 60 frames, so the hidden
    // ones are touched well before), continued in the next frames while time runs out.
    if (!h.unfinished && h.lastTouch != kNeverTouched && f.frameNo - h.lastTouch < 20) return;
    if (!h.unfinished) {
        h.lastTouch = f.frameNo;
        h.next = 0;
        h.copyPixels = 0;
        h.pressPixels = 0;
    }
    h.items.clear();
    h.cameras.clear();
    for (GameObject* root : World::get().roots()) collectHidden(root, false, h.items, h.cameras);
    if (h.items.empty() || h.cameras.empty()) {
        h.textsDone.clear();
        h.unfinished = false;
        preparePressLooks(f, h, width, height, timeLeft);
        return;
    }
    if (!h.unfinished && !h.textsDone.empty()) {
        const std::unordered_set<const Renderer*> present(h.items.begin(), h.items.end());
        std::erase_if(h.textsDone, [&](const auto& e) { return !present.count(e.first); });
    }
    h.unfinished = false;
    const auto& layerNames = SortingLayers::names();
    for (Camera* cam : h.cameras) {
        View view = makeView(*cam, width, height);
        for (size_t i = h.next; i < h.items.size(); ++i) {
            if (!timeLeft()) {
                h.next = i;
                h.unfinished = true;
                return;
            }
            const Renderer* r = h.items[i];
            const int layer = r->sortingLayerIndex();
            if (layer < 0 || layer >= static_cast<int>(layerNames.size()) || !cam->drawsLayer(layerNames[layer])) continue;
            if (auto* t = dynamic_cast<const TextRenderer*>(r)) {
                auto done = h.textsDone.find(t);
                if (done != h.textsDone.end() && done->second == t->text()) continue;
                drawText(f, view, *t, false);
                h.textsDone[t] = t->text();
            } else {
                prepareOne(f, view, r, h.copyPixels, kHiddenCopyPixels);
            }
        }
    }
    h.next = h.items.size();
    preparePressLooks(f, h, width, height, timeLeft);
}

SDL_Surface* resampleArea(SDL_Surface* src, const SDL_Rect& r, int dw, int dh) { return resample(src, r, dw, dh); }

size_t scaledCopyCount() { return frameState().scaled.size(); }

void keepLastFrame(SDL_Renderer* renderer, bool keep) {
    Redraw& rd = redrawState();
    if (keep) {
        rd.renderer = renderer;
        rd.tracker.forget();
    } else if (rd.renderer == renderer) {
        rd = Redraw{};
    }
}

void forgetLastFrame(SDL_Renderer* renderer) {
    if (redrawState().renderer == renderer) redrawState().tracker.forget();
}

void releaseRendererCaches(SDL_Renderer* r) {
    keepLastFrame(r, false);
    releaseTextTextures(r);
    hiddenState() = HiddenState{};  // the texts it made are gone with them
    releaseSoftwareScratch(r);
    Frame& f = frameState();
    sweepScaled(f, false, r);
    if (f.renderer == r) {
        f.renderer = nullptr;
        f.batchTex = nullptr;
    }
}
}  // namespace detail

}  // namespace eng
