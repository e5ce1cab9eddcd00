#pragma once
// Tiny images, sounds and a headless frame, made at test time so the repository holds no
// binaries.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/math.h"
#include "engine/render_internal.h"
#include "engine/resources.h"

namespace enginetest {

namespace fs = std::filesystem;

// A fresh folder under the system temp dir, removed by the destructor.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name) {
        path = fs::temp_directory_path() / ("lumo-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
    std::string operator/(const std::string& rel) const { return (path / rel).string(); }
};

// Writes a w x h PNG whose pixel (x, y) (top-left origin) is given by `px` as 0xAARRGGBB.
inline bool writePng(const std::string& file, int w, int h, const std::function<uint32_t(int, int)>& px) {
    fs::create_directories(fs::path(file).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = px(x, y);
    }
    bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline bool writeSolidPng(const std::string& file, int w, int h, uint32_t argb = 0xFFFFFFFFu) {
    return writePng(file, w, h, [argb](int, int) { return argb; });
}

// A 16-bit mono PCM WAV of a sine tone lasting `seconds`.
inline bool writeWav(const std::string& file, double seconds, int rate = 22050) {
    fs::create_directories(fs::path(file).parent_path());
    uint32_t frames = static_cast<uint32_t>(std::lround(seconds * rate));
    uint32_t dataBytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate))));
    return static_cast<bool>(out);
}

// A software renderer drawing into a w x h image, as the headless app uses.
struct Canvas {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Canvas(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        eng::detail::setSoftwareTarget(renderer, surface);
    }
    ~Canvas() {
        // The renderer frees its textures; the engine's caches must forget them first.
        eng::Texture::releaseTexturesOf(renderer);
        eng::detail::releaseRendererCaches(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    int w() const { return surface->w; }
    int h() const { return surface->h; }
    // Pixel at (x, y) with the origin at the bottom-left, as screen coordinates are.
    uint32_t at(int x, int yUp) const {
        int y = surface->h - 1 - yUp;
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x];
    }
    void save(const std::string& file) const { IMG_SavePNG(surface, file.c_str()); }
};

inline int red(uint32_t c) { return (c >> 16) & 0xFF; }
inline int green(uint32_t c) { return (c >> 8) & 0xFF; }
inline int blue(uint32_t c) { return c & 0xFF; }

}  // namespace enginetest
