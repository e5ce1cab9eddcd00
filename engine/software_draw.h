#pragma once
// Turned and slanted pictures on a software target. SDL's software renderer draws a textured
// triangle pixel by pixel through its generic converter, which costs a galloping horse's
// turning legs and body several milliseconds a frame; here the picture is mapped onto its
// parallelogram by the engine itself (nearest pixel, the renderer's tint applied) into a
// small scratch image, which the renderer then blends as one plain rectangle copy.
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

// Fills `out` (bw x bh pixels, `pitch` bytes a row, screen pixel (bx, by) at its top-left)
// with the mapped picture, transparent where the parallelogram does not cover a pixel.
void rasteriseParallelogram(uint32_t* out, int pitch, int bx, int by, int bw, int bh, const SDL_Surface* src,
                            const SDL_Rect& within, const SDL_FPoint p[4], float tx0, float ty0, float tx1,
                            float ty1, SDL_Color tint);

// Once per drawn frame: copies unused for a while are dropped.
void endSoftwareFrame();
// Pixels held by the reduced copies (bounded).
size_t softwareCopyPixels();

// Drops the scratch image kept for `renderer`.
void releaseSoftwareScratch(SDL_Renderer* renderer);

}  // namespace eng::detail
