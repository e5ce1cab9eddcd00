#pragma once
// Drawing that SDL's software renderer does slowly, done by the engine itself.
// - Turned and slanted pictures: SDL draws a textured triangle pixel by pixel through its
//   generic converter, which cost a galloping horse's turning legs and body several
//   milliseconds a frame. Here the picture is mapped onto its parallelogram (nearest pixel of a
//   copy reduced to about its size on screen, the renderer's tint applied).
// - Pictures shown larger than they are (the track's backgrounds, a screenful each, whose size
//   follows the camera moving in depth): each screen pixel picks its picture pixel straight
//   from the image, rows wholly transparent skipped and rows wholly opaque copied, instead of
//   making an enlarged copy whenever the size changes.
// Both draw straight into the screen's image when the engine made the renderer over an image
// of its own (the headless game, test canvases: setSoftwareTarget in render_internal.h), after letting the renderer
// finish what it holds, keeping to the renderer's clip rectangle (a screen drawn again only
// where it changed). Turned pictures on any other software renderer go through a small
// scratch image that the renderer blends as one plain rectangle copy.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace eng::detail {

// The picture's texels (tx0, ty0) at corner p[0] (its top-left) to (tx1, ty1) at p[2], with
// p[1] its top-right and p[3] its bottom-left corner on screen (pixels, y down); texels are
// read from `src` inside `within` only. `source` names the image for its reduced copies (0:
// none). False when this path cannot draw it (a source that is not 32-bit ARGB): the caller
// then lets the renderer draw it.
bool drawSoftwareParallelogram(SDL_Renderer* renderer, uint64_t source, SDL_Surface* src, const SDL_Rect& within,
                               const SDL_FPoint p[4], float tx0, float ty0, float tx1, float ty1, SDL_Color tint,
                               int screenW, int screenH);

// Rectangle `from` of `src` shown w x h pixels (at least its own size) with its top-left at
// screen pixel (x, y), mirrored as asked, tinted, laid over what is there unless `opaque`.
// False when this path cannot draw it (no image of the renderer's known, a source that is not
// 32-bit ARGB, a picture shown smaller than it is).
// Such pictures are drawn together when the next thing is drawn (drawPendingSoftware, which
// everything else drawn on that renderer must call first), rows that a later opaque layer
// of them hides from edge to edge skipped.
bool drawSoftwareEnlarged(SDL_Renderer* renderer, uint64_t source, SDL_Surface* src, const SDL_Rect& from, int x,
                          int y, int w, int h, bool flipX, bool flipY, SDL_Color tint, bool opaque);
void drawPendingSoftware(SDL_Renderer* renderer);

// The pixel work of the two, on plain images (bw x bh pixels of `out`, `pitch` bytes a row,
// screen pixel (bx, by) at its top-left): rasterise writes the mapped picture, transparent
// where the parallelogram does not reach; blend lays it over what is there.
void rasteriseParallelogram(uint32_t* out, int pitch, int bx, int by, int bw, int bh, const SDL_Surface* src,
                            const SDL_Rect& within, const SDL_FPoint p[4], float tx0, float ty0, float tx1,
                            float ty1, SDL_Color tint);
void blendParallelogram(uint32_t* out, int pitch, int bx, int by, int bw, int bh, const SDL_Surface* src,
                        const SDL_Rect& within, const SDL_FPoint p[4], float tx0, float ty0, float tx1, float ty1,
                        SDL_Color tint);
// (hiddenRows: one flag per row of `target`, rows flagged left alone; may be null. clip: the
// part of `target` drawn into, all of it when null.)
void blitEnlarged(SDL_Surface* target, uint64_t source, const SDL_Surface* src, const SDL_Rect& from, int x, int y,
                  int w, int h, bool flipX, bool flipY, SDL_Color tint, bool opaque, const uint8_t* hiddenRows,
                  const SDL_Rect* clip = nullptr);

// Once per drawn frame: copies unused for a while are dropped.
void endSoftwareFrame();
// Pixels held by the reduced copies, never more than the cap.
size_t softwareCopyPixels();
constexpr size_t kSoftwareCopyPixelCap = 1024 * 1024;

// Drops what is kept for `renderer` (its scratch image, its known target).
void releaseSoftwareScratch(SDL_Renderer* renderer);

}  // namespace eng::detail
