#pragma once
// Shared between the renderers and the frame drawing; not part of the engine's interface.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace eng {
class GameObject;
class TextRenderer;
class SpriteRenderer;

namespace detail {

// A 2D world matrix: world = [a c; b d] * local + (tx, ty); z = tz for local z = 0.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    Vec2 apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
};
Affine2 worldAffine(const GameObject* o);
// While set, worldAffine draws `o` (and what is under it) at its local scale times `scale`:
// how a pressed button looks, without touching its transform.
void setScaledLook(const GameObject* o, float scale);

// The drawn rectangle of a sprite renderer in local units (before the object's transform).
struct LocalRect {
    float x0, y0, x1, y1;
};
LocalRect spriteLocalRect(const SpriteRenderer& r);

// Text broken into lines, measured with the reference font size.
struct TextLine {
    std::string text;
    float width;  // world units at the renderer's fontSize
};
struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0;   // widest line, world units
    float height = 0;  // world units
    float heightPerPoint = 0;  // font height in pixels per point size (for choosing a crisp size)
    bool valid = false;
};
// Lays the renderer's text out (cached by text, font, size and wrap width).
const TextLayout& textLayout(const TextRenderer& t);

// A white rendering of one line at `pointSize`, with `outlinePx` (0: plain); cached and
// freed after it has gone unused for a while. nullptr when the font is missing.
SDL_Texture* textTexture(SDL_Renderer* r, const std::string& font, int pointSize, int outlinePx,
                         const std::string& text, int& w, int& h);
// Drops text textures not used for some frames (called once per rendered frame).
void sweepTextTextures();
// Drops every text texture made for `r`.
void releaseTextTextures(SDL_Renderer* r);
size_t textTextureCount();
// How many copies of pictures at their on-screen size the drawing keeps.
size_t scaledCopyCount();

// Every texture the engine makes is tagged with a unique id (so caches keyed by it never
// mistake a new texture at a reused address for an old one) and whether it is opaque.
void tagTexture(SDL_Texture* t, bool opaque);
uint64_t textureId(SDL_Texture* t);
bool textureOpaque(SDL_Texture* t);

// An area-averaged copy (dw x dh, 32-bit ARGB) of rectangle `r` of `src`; nullptr when `src`
// is not 32-bit ARGB.
SDL_Surface* resampleArea(SDL_Surface* src, const SDL_Rect& r, int dw, int dh);

// The image a software renderer made over an image of the engine's own draws into (the
// headless game, test canvases): some pictures are then drawn straight into it. nullptr
// forgets it; releaseRendererCaches does too.
void setSoftwareTarget(SDL_Renderer* renderer, SDL_Surface* target);

// `renderer` (a software renderer over an image of the engine's own that nothing else draws
// into, kept from frame to frame) keeps its last frame there: a frame draws again only the
// rectangles where something changed. forgetLastFrame: the image was changed by other hands,
// the next frame draws everything.
void keepLastFrame(SDL_Renderer* renderer, bool keep);
void forgetLastFrame(SDL_Renderer* renderer);

// Drops everything the drawing keeps for `r` (text and scaled textures); call it before
// destroying the renderer, with Texture::releaseTexturesOf.
void releaseRendererCaches(SDL_Renderer* r);
// Gets the world's next drawing ready without drawing: asks for the decodes of every image
// it shows, then, while timeLeft() says so, makes the textures of its texts and the copies
// of its pictures already decoded. False when time ran out first.
bool prepareDrawing(SDL_Renderer* renderer, int width, int height, const std::function<bool()>& timeLeft);
// In the spare time of a drawn frame: what the scene keeps hidden (a dialog not open yet)
// is made ready for the frame it appears in, a few pieces at a time while timeLeft() says
// so: its texts' textures, once, and the copies of its pictures at their on-screen size,
// kept from being swept within a small budget. Call it after the drawing.
void prepareHidden(SDL_Renderer* renderer, int width, int height, const std::function<bool()>& timeLeft);

}  // namespace detail
}  // namespace eng
