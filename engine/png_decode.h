#pragma once
#include <string>

struct SDL_Surface;

namespace eng::detail {

// Decodes an 8-bit RGB or RGBA PNG (what the content build writes) straight into an
// ARGB8888 surface of w x h pixels, area-averaged when that is smaller than the file, reading
// the file one row at a time: the full-size picture is never held in memory. The pixels are
// exactly those of decoding the whole file and then shrinking it.
//   Returns the surface; or nullptr with `unsupported` set for any other kind of PNG (the
//   caller then uses the general loader); or nullptr with `error` for a damaged file.
SDL_Surface* decodePngAtSize(const std::string& file, int w, int h, bool& unsupported, std::string& error);

// Area-averaging reduction of an ARGB8888 surface to w x h, in premultiplied alpha so
// transparent pixels do not darken the edges (a new surface; nullptr without memory).
SDL_Surface* shrinkArgb(SDL_Surface* src, int w, int h);
// The same for a picture without alpha as the general loader gives it (three bytes a pixel,
// red first), shrunk straight into ARGB8888 with the same blocks.
SDL_Surface* shrinkRgb24(SDL_Surface* src, int w, int h);

}  // namespace eng::detail
