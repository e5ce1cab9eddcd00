#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
struct _TTF_Font;

namespace eng {

// Pixels of one image file. The surface stays in memory (for alpha tracing); the GPU
// texture is made lazily by the renderer that draws it.
class Texture {
public:
    Texture(SDL_Surface* s, std::string path);
    ~Texture();
    int width() const;
    int height() const;
    SDL_Surface* surface() const { return surface_; }
    SDL_Texture* textureFor(SDL_Renderer* r);
    const std::string& path() const { return path_; }
    // Alpha (0..255) of a pixel, 0 outside.
    int alphaAt(int x, int y) const;
    // Drops the GPU textures made for `r` (call before destroying that renderer).
    static void releaseTexturesOf(SDL_Renderer* r);

private:
    SDL_Surface* surface_;
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* textureRenderer_ = nullptr;
    std::string path_;
};

// A rectangle of a texture with a pivot, 100 pixels per world unit.
class Sprite {
public:
    std::string name;                 // file stem, e.g. "horse_tail_03-half" / sheet entry "horse_tail_03"
    std::shared_ptr<Texture> texture;
    int x = 0, y = 0, w = 0, h = 0;   // pixel rect in the texture
    Vec2 pivot;                       // pixels from the rect's top-left
    float pixelsPerUnit = 100.f;
    // 9-slice borders in pixels (left, bottom, right, top); all zero = not sliceable.
    float border[4] = {0, 0, 0, 0};

    // Size in world units.
    Vec2 size() const { return {w / pixelsPerUnit, h / pixelsPerUnit}; }
    // Offset of the rect's centre from the pivot, world units (y up).
    Vec2 centerOffset() const {
        return {(w * 0.5f - pivot.x) / pixelsPerUnit, (pivot.y - h * 0.5f) / pixelsPerUnit};
    }
};
using SpritePtr = std::shared_ptr<Sprite>;

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

class Font {
public:
    Font(_TTF_Font* f, int pointSize) : font(f), pointSize(pointSize) {}
    ~Font();
    _TTF_Font* font;
    int pointSize;
};
using FontPtr = std::shared_ptr<Font>;

// Content loaded by resource path from the generated content folder.
//   sprite("Sprites/UI/btn_play-half")       -> <content>/Sprites/UI/btn_play-half.png
//   sheet("Sprites/Horse/mane-half")         -> every PNG in <content>/Sprites/Horse/mane-half/,
//                                               each a sprite named by its file stem
//   clip("Audio/SFX/button")                 -> <content>/Audio/SFX/button.wav (or .ogg)
//   font("Fonts/Comfortaa-Bold", 64)
// A folder may hold "_pivots.json" ({"stem": [px, py]} from the image's top-left) and
// "_borders.json" ({"stem": [left, bottom, right, top]} 9-slice borders in pixels).
// Everything is cached by path; releaseUnused() drops what nothing else references.
// A missing resource returns nullptr (no log), as the game expects.
class Resources {
public:
    static Resources& get();

    void setContentDir(const std::string& dir);
    const std::string& contentDir() const { return contentDir_; }

    SpritePtr sprite(const std::string& path);
    std::vector<SpritePtr> sheet(const std::string& path);
    AudioClipPtr clip(const std::string& path);
    FontPtr font(const std::string& path, int pointSize);
    bool exists(const std::string& path) const;  // a sprite, clip or sheet folder by resource path

    // Drops every cached resource that nothing outside the cache references.
    void releaseUnused();
    size_t cachedCount() const;
    void clear();

private:
    std::string contentDir_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_map<std::string, SpritePtr> sprites_;
    std::unordered_map<std::string, std::vector<SpritePtr>> sheets_;
    std::unordered_map<std::string, AudioClipPtr> clips_;
    std::unordered_map<std::string, FontPtr> fonts_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<float>>> folderMeta_;
};

}  // namespace eng
