#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/math.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
struct _TTF_Font;

namespace eng {

namespace detail {
struct DecodeJob;
struct ClipJob;
}  // namespace detail

// Pixels of one image file. The surface stays in memory (for alpha tracing); the GPU
// texture is made lazily by the renderer that draws it. On a software renderer the two are
// one block of pixels: the surface then looks at the texture's pixels. An image from the content folder
// is decoded on a worker thread: its size is known at once, its pixels arrive later.
class Texture {
public:
    Texture(SDL_Surface* s, std::string path);
    // An image being decoded by `job`, w x h pixels once it is done.
    Texture(std::shared_ptr<detail::DecodeJob> job, int w, int h, std::string path);
    ~Texture();
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels; waits for a decode still running (nullptr when the file was damaged).
    SDL_Surface* surface() const;
    // True once the pixels are here (or the decode has failed); never waits.
    bool ready() const;
    // Starts the decode of an image decoded only when needed (a sheet's pictures: a horse
    // shows one mane of the many in its sheet). Drawing asks for it; so do pixel readers.
    void request() const;
    bool requested() const;
    bool failed() const;
    // Every pixel fully opaque (known from the content's opacity data, else scanned once).
    bool opaque() const;
    // Every pixel the same colour (a flat veil or panel): true with that colour as 0xAARRGGBB.
    bool uniformColour(uint32_t& argb) const;
    // The GPU copy for `r`; nullptr while the pixels have not arrived, unless drawing is
    // told to wait for them (Resources::setDrawWaitsForImages).
    SDL_Texture* textureFor(SDL_Renderer* r);
    const std::string& path() const { return path_; }
    // Alpha (0..255) of a pixel, 0 outside.
    int alphaAt(int x, int y) const;
    // Drops the GPU textures made for `r` (call before destroying that renderer).
    static void releaseTexturesOf(SDL_Renderer* r);

private:
    friend class Resources;
    void adopt() const;  // takes the finished decode's pixels (main thread)
    void dropTexture();  // destroys the GPU copy, keeping the pixels
    mutable SDL_Surface* surface_;
    bool sharesPixels_ = false;  // surface_ is a view of the software texture's pixels
    mutable std::shared_ptr<detail::DecodeJob> job_;
    mutable bool submitted_ = true;
    mutable int opaque_ = -1;  // -1: not known yet
    mutable int uniform_ = -1;
    mutable uint32_t uniformArgb_ = 0;
    int width_ = 0, height_ = 0;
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
    // Seconds of a sound, read from its file's headers: nothing is decoded or kept (a
    // screen timing its steps by lines it may never speak). -1 when there is no such sound.
    float clipLength(const std::string& path);
    // A font drawn with an outline is a font of its own: switching one font's outline on
    // and off would throw away its rendered letters every time.
    FontPtr font(const std::string& path, int pointSize, int outlinePx = 0);
    bool exists(const std::string& path) const;  // a sprite, clip or sheet folder by resource path

    // Drops every cached resource that nothing outside the cache references. During a
    // change of scene (beginSceneChange) this waits until the next scene has loaded, so
    // what both scenes use is never decoded twice.
    void releaseUnused();
    // The same, done once at the next pump: a part of the game that loads many pictures in
    // a row (a horse dressed part by part) asks after each without paying for each.
    void releaseUnusedSoon();
    // Called once a frame on the main thread: takes in finished decodes, logs damaged
    // images, does the release asked for since the last one.
    void pump();

    // ---- scene changes ----
    // From now on releasing waits for sceneLoaded().
    void beginSceneChange();
    // The world has built a scene and drawn its first frame: releases what is now unused.
    void sceneLoaded();
    // The world starts building `scene`: images asked for until its first frame is over are
    // remembered, so the next visit can decode them ahead (prefetchScene).
    void sceneBuilding(const std::string& scene);
    // Starts decoding the images `scene` used on its last visit (held until the scene has
    // loaded) and loading the voice lines it spoke (kept ready for the whole visit).
    // Returns how many were asked for.
    size_t prefetchScene(const std::string& scene);
    // Some prefetched image is still being decoded.
    bool prefetchPending() const;
    // Keeps the sprite loaded for the rest of the run (the loading screen's few images, so
    // it shows at once every time). It is asked for once the current scene has drawn its
    // first frame, so that scene's own images are decoded first.
    void keep(const std::string& path);
    // What a released scene showed is kept through the next scene up to this many bytes
    // of pixels, so going back (to the map, say) decodes nothing again.
    void setKeepBudget(size_t bytes) { keepBudget_ = bytes; }

    // Waits until every decode asked for so far is done.
    void finishDecodes();
    // Waits for the images whose decodes have been asked for (not for other work on the
    // workers) and takes them in; returns how many it waited for. Headless runs call it
    // between frames, where a window would go on drawing while the pictures arrive.
    size_t finishImageDecodes();
    // Headless runs and tests draw complete frames: the renderer waits for images still
    // being decoded. A window draws what has arrived and never waits.
    void setDrawWaitsForImages(bool wait) { drawWaits_ = wait; }
    bool drawWaitsForImages() const { return drawWaits_; }
    // Decoding on worker threads (on by default); off, every image decodes when asked for.
    void setWorkerDecoding(bool on) { workers_ = on; }
    // Images this many times larger than the screen draws them (and at least 1024 pixels
    // on a side) are decoded at the drawn size. 0 turns it off.
    void setScreenPixelsPerUnit(float ppu) { screenPpu_ = ppu; }
    size_t cachedCount() const;
    void clear();

private:
    std::shared_ptr<Texture> loadTexture(const std::string& file, const std::string& folder, const std::string& stem,
                                         float& scale, bool whenNeeded = false);
    const std::unordered_map<std::string, std::vector<float>>& meta(const std::string& file);
    void remember(const std::string& path, bool isSheet);
    void rememberClip(const std::string& path);
    void releaseNow(bool sceneChange);
    void dropClips();
    size_t prefetchImages(const std::string& scene);
    void dropKeptExcept(const std::unordered_set<std::string>& sheetDirs);

    std::string contentDir_;
    bool drawWaits_ = true;
    bool workers_ = true;
    float screenPpu_ = 0;
    bool changing_ = false;
    bool releaseWanted_ = false;
    bool releaseSoon_ = false;
    bool releasedAhead_ = false;  // this change's release has been done by prefetchScene
    int buildsSinceChange_ = 0;
    std::string recording_;
    std::unordered_map<std::string, std::vector<std::pair<std::string, bool>>> sceneImages_;
    std::vector<std::shared_ptr<Texture>> prefetched_;
    std::vector<std::vector<SpritePtr>> prefetchedSheets_;
    std::vector<SpritePtr> pinned_;
    std::vector<std::string> keepLater_;
    std::vector<std::shared_ptr<Texture>> kept_;
    std::unordered_set<std::string> keptSheetDirs_;
    size_t keepBudget_ = 48u << 20;
    std::string clipScene_;
    std::unordered_map<std::string, std::vector<std::string>> sceneClips_;
    std::unordered_map<std::string, std::shared_ptr<detail::ClipJob>> clipJobs_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_map<std::string, SpritePtr> sprites_;
    std::unordered_map<std::string, std::vector<SpritePtr>> sheets_;
    std::unordered_map<std::string, AudioClipPtr> clips_;
    std::unordered_map<std::string, FontPtr> fonts_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::vector<float>>> folderMeta_;
};

}  // namespace eng
