#include "engine/resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/png_decode.h"
#include "engine/render_internal.h"
#include "engine/workers.h"

namespace fs = std::filesystem;

namespace eng {

// Defined in audio.cpp: decodes (or opens for streaming) one sound file.
AudioClipPtr loadAudioClip(const std::string& resourcePath, const std::string& file, bool streamed);
// Defined in audio.cpp: a sound file's length from its headers (-1 when unreadable).
float audioFileLength(const std::string& file);

namespace {

// Every live texture, so the GPU copies made for a renderer can be dropped before that
// renderer goes away (SDL frees them with it).
std::unordered_set<Texture*>& liveTextures() {
    static std::unordered_set<Texture*> s;
    return s;
}

bool hasExtension(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool isFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool isDir(const std::string& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

SDL_Surface* loadSurface(const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return nullptr;
    if (raw->format->format == SDL_PIXELFORMAT_ARGB8888) return raw;
    // One pixel format everywhere: the software renderer blits it without conversion and
    // alpha tracing reads it directly.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return s;
}

// 1 with the colour when every pixel is the same, else 0.
int sameColour(SDL_Surface* s, uint32_t& argb) {
    if (!s || s->w <= 0 || s->h <= 0) return 0;
    const uint32_t first = *static_cast<const uint32_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] != first) return 0;
    }
    argb = first;
    return 1;
}

bool allOpaque(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 255) return false;
    }
    return true;
}

// Width and height from a PNG file's header, without decoding it.
bool pngSize(const std::string& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
    auto be = [&](int i) { return (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) | b[i + 3]; };
    uint32_t uw = be(16), uh = be(20);
    if (uw == 0 || uh == 0 || uw > 32768 || uh > 32768) return false;
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

}  // namespace

// ---- decoding on worker threads ------------------------------------------

namespace detail {

// One image to decode.
struct DecodeJob : workers::Job {
    std::string file;
    int width = 0, height = 0;  // the size to decode at
    int knownOpaque = -1;       // from the content's opacity data; -1: scan the pixels
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    int uniform = 0;
    uint32_t uniformArgb = 0;
    std::string error;

    ~DecodeJob() override {
        if (surface) SDL_FreeSurface(surface);
    }
    void run() override {
        // The content's PNGs are read row by row straight into the size they are kept at;
        // anything else goes through the general loader.
        bool unsupported = false;
        SDL_Surface* s = decodePngAtSize(file, width, height, unsupported, error);
        if (!unsupported) {
            surface = s;
            opaque = s && (knownOpaque >= 0 ? knownOpaque == 1 : allOpaque(s));
            uniform = sameColour(s, uniformArgb);
            return;
        }
        error.clear();
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (raw && raw->format->format == SDL_PIXELFORMAT_RGB24 && (raw->w != width || raw->h != height)) {
            s = shrinkRgb24(raw, width, height);
            SDL_FreeSurface(raw);
            if (!s) error = "out of memory";
        } else if (raw && raw->format->format != SDL_PIXELFORMAT_ARGB8888) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        } else {
            s = raw;
        }
        if (!s) {
            if (error.empty()) error = IMG_GetError();
        } else if (s->w != width || s->h != height) {
            SDL_Surface* small = shrinkArgb(s, width, height);
            SDL_FreeSurface(s);
            s = small;
            if (!s) error = "out of memory";
        }
        surface = s;
        opaque = s && (knownOpaque >= 0 ? knownOpaque == 1 : allOpaque(s));
        uniform = sameColour(s, uniformArgb);
    }
};

// Hands the allocator's free memory back to the system.
struct TrimJob : workers::Job {
    void run() override { malloc_trim(0); }
};

// One short sound to load ahead (a voice line a screen may speak).
struct ClipJob : workers::Job {
    std::string path, file;
    AudioClipPtr clip;
    void run() override { clip = loadAudioClip(path, file, false); }
};

}  // namespace detail

namespace {

using detail::ClipJob;
using detail::TrimJob;
using detail::DecodeJob;
using workers::Job;

}  // namespace

// ---- Texture ------------------------------------------------------------

Texture::Texture(SDL_Surface* s, std::string path)
    : surface_(s), width_(s ? s->w : 0), height_(s ? s->h : 0), path_(std::move(path)) {
    liveTextures().insert(this);
}

Texture::Texture(std::shared_ptr<detail::DecodeJob> job, int w, int h, std::string path)
    : surface_(nullptr), job_(std::move(job)), width_(w), height_(h), path_(std::move(path)) {
    liveTextures().insert(this);
}

Texture::~Texture() {
    liveTextures().erase(this);
    // A surface over the texture's pixels goes first; it does not own them.
    if (surface_) SDL_FreeSurface(surface_);
    if (texture_) SDL_DestroyTexture(texture_);
}

void Texture::adopt() const {
    if (!job_ || !job_->done()) return;
    surface_ = job_->surface;
    job_->surface = nullptr;
    if (surface_) {
        opaque_ = job_->opaque ? 1 : 0;
        uniform_ = job_->uniform;
        uniformArgb_ = job_->uniformArgb;
    } else {
        // As with any damaged file: one line in the log, the image stays empty and the rest
        // of the screen goes on.
        log("The image '" + path_ + "' could not be decoded: " + job_->error);
    }
    job_.reset();
}

void Texture::request() const {
    if (job_ && !submitted_) {
        submitted_ = true;
        workers::submit(job_);
    }
}

bool Texture::requested() const { return submitted_; }

bool Texture::ready() const {
    adopt();
    return !job_;
}

bool Texture::failed() const { return ready() && !surface_; }

SDL_Surface* Texture::surface() const {
    if (job_) {
        request();
        workers::wait(*job_);
        adopt();
    }
    return surface_;
}

bool Texture::opaque() const {
    if (opaque_ < 0) {
        SDL_Surface* s = surface();
        if (opaque_ < 0) opaque_ = s && allOpaque(s) ? 1 : 0;
    }
    return opaque_ == 1;
}

bool Texture::uniformColour(uint32_t& argb) const {
    if (uniform_ < 0) {
        if (job_) return false;  // not decoded yet: asked again next frame
        uniform_ = sameColour(surface_, uniformArgb_);
    }
    argb = uniformArgb_;
    return uniform_ == 1;
}

namespace {

bool isSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// A software renderer's texture is a block of pixels in main memory, like our own copy. The
// image is put into a streaming texture, whose pixels the renderer hands out as they are,
// and our copy is let go: what reads pixels (hit shapes, resized copies) reads the texture's.
// Returns the texture with `view` a surface over its pixels, or nullptr (then nothing changed).
SDL_Texture* sharedTexture(SDL_Renderer* r, SDL_Surface* s, SDL_Surface*& view) {
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888 || !isSoftware(r)) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    if (!t) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    for (int y = 0; y < s->h; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch,
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    SDL_UnlockTexture(t);
    // The software renderer locks in place: a second lock gives the same pixels back. Anything
    // else (a renderer keeping a staging copy) keeps our own copy instead.
    void* again = nullptr;
    int pitch2 = 0;
    if (SDL_LockTexture(t, nullptr, &again, &pitch2) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_UnlockTexture(t);
    if (again != pixels || pitch2 != pitch) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, s->w, s->h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!view) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

}  // namespace

void Texture::dropTexture() {
    if (!texture_) return;
    if (sharesPixels_) {
        // Our pixels are the texture's: take an own copy before it goes.
        SDL_Surface* own = SDL_DuplicateSurface(surface_);
        SDL_FreeSurface(surface_);
        surface_ = own;
        sharesPixels_ = false;
    }
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureRenderer_ = nullptr;
}

SDL_Texture* Texture::textureFor(SDL_Renderer* r) {
    if (!r) return nullptr;
    request();
    if (!ready() && !Resources::get().drawWaitsForImages()) return nullptr;
    if (!surface()) return nullptr;
    if (texture_ && textureRenderer_ == r) return texture_;
    dropTexture();
    if (!surface_) return nullptr;
    SDL_Surface* view = nullptr;
    texture_ = sharedTexture(r, surface_, view);
    if (texture_) {
        SDL_FreeSurface(surface_);
        surface_ = view;
        sharesPixels_ = true;
    } else {
        texture_ = SDL_CreateTextureFromSurface(r, surface_);
    }
    textureRenderer_ = texture_ ? r : nullptr;
    if (texture_) {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        // Opaque images (backgrounds) may be drawn without blending, which is far cheaper.
        detail::tagTexture(texture_, opaque());
    }
    return texture_;
}

int Texture::alphaAt(int x, int y) const {
    SDL_Surface* s = surface();
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return static_cast<int>(px >> 24);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
    return a;
}

void Texture::releaseTexturesOf(SDL_Renderer* r) {
    // One at a time: an image sharing its texture's pixels gets its own copy as that
    // texture goes, so the pixels are never held twice over.
    for (Texture* t : liveTextures())
        if (t->texture_ && t->textureRenderer_ == r) t->dropTexture();
}

Font::~Font() {
    if (font && TTF_WasInit()) TTF_CloseFont(font);
}

// ---- Resources ----------------------------------------------------------

Resources& Resources::get() {
    static Resources r;
    return r;
}

void Resources::setContentDir(const std::string& dir) {
    if (dir == contentDir_) return;
    contentDir_ = dir;
    // Paths now name other files.
    clear();
}

namespace {

std::string joinPath(const std::string& dir, const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    if (dir.empty()) return path;
    return dir + "/" + path;
}

// The folder's metadata table, e.g. {"stem": [px, py]}; empty when the file is missing or broken.
std::unordered_map<std::string, std::vector<float>> readMetaFile(const std::string& file) {
    std::unordered_map<std::string, std::vector<float>> out;
    std::ifstream in(file);
    if (!in) return out;
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        eng::log("The content file " + file + " is damaged: not a JSON object");
        return out;
    }
    for (auto& [k, v] : j.items()) {
        if (v.is_number()) {
            out.emplace(k, std::vector<float>{v.get<float>()});
            continue;
        }
        if (!v.is_array()) continue;
        std::vector<float> nums;
        for (auto& e : v)
            if (e.is_number()) nums.push_back(e.get<float>());
        out.emplace(k, std::move(nums));
    }
    return out;
}


using MetaTable = std::unordered_map<std::string, std::vector<float>>;

// Metadata may name the file stem or the stem without its "-half" suffix.
const std::vector<float>* lookupMeta(const MetaTable* table, const std::string& stem) {
    if (!table) return nullptr;
    auto it = table->find(stem);
    if (it == table->end() && endsWith(stem, "-half")) it = table->find(stem.substr(0, stem.size() - 5));
    return it == table->end() ? nullptr : &it->second;
}

// `scale`: the image was decoded at this fraction of its file's size; pivots and borders
// (given in the file's pixels) shrink with it and the sprite keeps its size in the world.
SpritePtr makeSpriteFrom(std::shared_ptr<Texture> tex, const std::string& stem,
                         const std::unordered_map<std::string, std::vector<float>>* pivots,
                         const std::unordered_map<std::string, std::vector<float>>* borders, float scale = 1.f) {
    auto s = std::make_shared<Sprite>();
    s->name = stem;
    s->texture = std::move(tex);
    s->w = s->texture->width();
    s->h = s->texture->height();
    s->pixelsPerUnit *= scale;
    s->pivot = {s->w * 0.5f, s->h * 0.5f};
    if (auto p = lookupMeta(pivots, stem); p && p->size() >= 2) s->pivot = {(*p)[0] * scale, (*p)[1] * scale};
    if (auto b = lookupMeta(borders, stem); b && b->size() >= 4)
        for (int i = 0; i < 4; ++i) s->border[i] = (*b)[i] * scale;
    return s;
}

struct SpriteFile {
    std::string file;
    std::string folder;
    std::string stem;
};

// <content>/<path>.png, or the "-half" variant.
bool findSpriteFile(const std::string& content, const std::string& path, SpriteFile& out) {
    std::vector<std::string> candidates;
    if (hasExtension(path)) {
        candidates.push_back(joinPath(content, path));
    } else {
        candidates.push_back(joinPath(content, path) + ".png");
        if (!endsWith(path, "-half")) candidates.push_back(joinPath(content, path) + "-half.png");
    }
    for (auto& c : candidates) {
        if (isFile(c)) {
            fs::path p(c);
            out = {c, p.parent_path().string(), p.stem().string()};
            return true;
        }
    }
    return false;
}

bool findClipFile(const std::string& content, const std::string& path, std::string& out) {
    if (hasExtension(path)) {
        out = joinPath(content, path);
        return isFile(out);
    }
    for (const char* ext : {".wav", ".ogg"}) {
        out = joinPath(content, path) + ext;
        if (isFile(out)) return true;
    }
    return false;
}

bool findSheetDir(const std::string& content, const std::string& path, std::string& out) {
    out = joinPath(content, path);
    if (isDir(out)) return true;
    if (!endsWith(path, "-half")) {
        out = joinPath(content, path) + "-half";
        if (isDir(out)) return true;
    }
    return false;
}
}  // namespace

const std::unordered_map<std::string, std::vector<float>>& Resources::meta(const std::string& file) {
    auto it = folderMeta_.find(file);
    if (it == folderMeta_.end()) it = folderMeta_.emplace(file, readMetaFile(file)).first;
    return it->second;
}

// The texture of one image file: cached, or a new one whose pixels a worker decodes.
std::shared_ptr<Texture> Resources::loadTexture(const std::string& file, const std::string& folder,
                                                const std::string& stem, float& scale, bool whenNeeded) {
    scale = 1.f;
    if (auto it = textures_.find(file); it != textures_.end()) {
        const auto& t = it->second;
        int fw = 0, fh = 0;
        if (t->width() > 0 && pngSize(file, fw, fh) && fw > 0) scale = static_cast<float>(t->width()) / fw;
        return t;
    }
    int w = 0, h = 0;
    std::shared_ptr<Texture> tex;
    if (workers_ && pngSize(file, w, h)) {
        auto job = std::make_shared<DecodeJob>();
        job->file = file;
        job->cost = static_cast<size_t>(w) * h;
        // A big image drawn much smaller than its pixels (a map tile, a background) is
        // kept at the size the screen shows it: less to hold, nothing to scale per frame.
        if (screenPpu_ > 0 && std::max(w, h) >= 1024) {
            float f = screenPpu_ / 100.f;
            if (f < 0.8f) {
                scale = f;
                // Rounded up: drawn within a pixel of this size, an image is copied as it is.
                w = std::max(1, static_cast<int>(std::ceil(w * f - 0.01f)));
                h = std::max(1, static_cast<int>(std::ceil(h * f - 0.01f)));
            }
        }
        job->width = w;
        job->height = h;
        if (auto o = lookupMeta(&meta(folder + "/_opacity.json"), stem); o && !o->empty()) job->knownOpaque = (*o)[0] != 0;
        tex = std::make_shared<Texture>(job, w, h, file);
        if (whenNeeded)
            tex->submitted_ = false;
        else
            workers::submit(job);
    } else {
        SDL_Surface* s = loadSurface(file);
        if (!s) {
            if (isFile(file)) log("The image '" + file + "' could not be decoded: " + IMG_GetError());
            return nullptr;
        }
        tex = std::make_shared<Texture>(s, file);
        if (auto o = lookupMeta(&meta(folder + "/_opacity.json"), stem); o && !o->empty()) tex->opaque_ = (*o)[0] != 0;
    }
    textures_.emplace(file, tex);
    return tex;
}

void Resources::remember(const std::string& path, bool isSheet) {
    if (recording_.empty()) return;
    auto& list = sceneImages_[recording_];
    for (auto& e : list)
        if (e.first == path) return;
    list.emplace_back(path, isSheet);
}

SpritePtr Resources::sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) {
        remember(path, false);
        return it->second;
    }
    SpriteFile f;
    if (!findSpriteFile(contentDir_, path, f)) return nullptr;
    float scale = 1.f;
    std::shared_ptr<Texture> tex = loadTexture(f.file, f.folder, f.stem, scale);
    if (!tex) return nullptr;
    auto sp = makeSpriteFrom(tex, f.stem, &meta(f.folder + "/_pivots.json"), &meta(f.folder + "/_borders.json"), scale);
    sprites_.emplace(path, sp);
    remember(path, false);
    return sp;
}

std::vector<SpritePtr> Resources::sheet(const std::string& path) {
    // Cached by folder, so "mane" and "mane-half" share one set of sprites.
    std::string dir;
    if (!findSheetDir(contentDir_, path, dir)) return {};
    remember(path, true);
    if (auto it = sheets_.find(dir); it != sheets_.end()) return it->second;
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const auto& pivots = meta(dir + "/_pivots.json");
    const auto& borders = meta(dir + "/_borders.json");
    std::vector<SpritePtr> out;
    out.reserve(files.size());
    for (auto& f : files) {
        float scale = 1.f;
        // A sheet owns its images' pixels: they stay out of the single-image cache.
        const bool cached = textures_.count(f.string()) > 0;
        std::shared_ptr<Texture> tex = loadTexture(f.string(), dir, f.stem().string(), scale, true);
        if (!cached) textures_.erase(f.string());
        if (!tex) continue;
        out.push_back(makeSpriteFrom(std::move(tex), f.stem().string(), &pivots, &borders, scale));
    }
    if (!out.empty()) sheets_.emplace(dir, out);
    return out;
}

AudioClipPtr Resources::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) {
        rememberClip(path);
        return it->second;
    }
    if (auto it = clipJobs_.find(path); it != clipJobs_.end()) {
        // Loaded ahead: usually finished long ago, else it is done here and now.
        auto job = it->second;
        clipJobs_.erase(it);
        workers::wait(*job);
        if (job->clip) {
            clips_.emplace(path, job->clip);
            rememberClip(path);
        }
        return job->clip;
    }
    std::string file;
    if (!findClipFile(contentDir_, path, file)) return nullptr;
    bool streamed = path.rfind("Audio/Audiobook/", 0) == 0;
    auto c = loadAudioClip(path, file, streamed);
    if (c) {
        clips_.emplace(path, c);
        rememberClip(path);
    }
    return c;
}

float Resources::clipLength(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second->length;
    std::string file;
    if (!findClipFile(contentDir_, path, file)) return -1;
    return audioFileLength(file);
}

void Resources::rememberClip(const std::string& path) {
    // Voice lines are what a screen speaks: short, and worth having ready next time.
    if (clipScene_.empty() || path.rfind("Audio/Speech/", 0) != 0) return;
    auto& list = sceneClips_[clipScene_];
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

FontPtr Resources::font(const std::string& path, int pointSize) {
    std::string key = path + "@" + std::to_string(pointSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string file = joinPath(contentDir_, path);
    if (!hasExtension(path)) {
        file += ".ttf";
        if (!isFile(file)) file = joinPath(contentDir_, path) + ".otf";
    }
    if (!isFile(file)) {
        // Without the generated content (its absence is what the intro reports) the game
        // still needs letters: fall back to the system's copies of the fonts.
        for (const char* sys : {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
            if (isFile(sys)) {
                file = sys;
                break;
            }
        if (!isFile(file)) return nullptr;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pointSize);
    if (!f) return nullptr;
    auto fp = std::make_shared<Font>(f, pointSize);
    fonts_.emplace(key, fp);
    return fp;
}

bool Resources::exists(const std::string& path) const {
    if (sprites_.count(path) || clips_.count(path)) return true;
    SpriteFile sf;
    std::string s;
    return findSpriteFile(contentDir_, path, sf) || findClipFile(contentDir_, path, s) ||
           findSheetDir(contentDir_, path, s);
}

namespace {
template <class Map>
void dropUnshared(Map& m) {
    for (auto it = m.begin(); it != m.end();) {
        if (it->second.use_count() == 1)
            it = m.erase(it);
        else
            ++it;
    }
}
}  // namespace

void Resources::releaseUnused() {
    if (changing_) {
        releaseWanted_ = true;
        return;
    }
    releaseNow(false);
}

namespace {
size_t pixelBytes(const Texture& t) { return static_cast<size_t>(t.width()) * t.height() * 4; }
}  // namespace

void Resources::releaseNow(bool sceneChange) {
    // After a change of scene, what the scene before showed (and no one holds now) is kept
    // through this one, within the budget; what was kept from the one before goes.
    std::unordered_set<const Texture*> wasKept;
    if (sceneChange) {
        for (auto& t : kept_) wasKept.insert(t.get());
        kept_.clear();
    }
    const std::unordered_set<std::string> sheetsWereKept = sceneChange ? std::move(keptSheetDirs_) : keptSheetDirs_;
    if (sceneChange) keptSheetDirs_.clear();
    size_t kept = 0;
    // Sprites first: a released sprite lets go of its texture.
    dropUnshared(sprites_);
    if (sceneChange) {
        // Single images before sheets, biggest first: a background or a map tile costs the
        // most to decode again.
        std::vector<std::shared_ptr<Texture>> unused;
        for (auto& [file, t] : textures_)
            if (t.use_count() == 1 && !wasKept.count(t.get())) unused.push_back(t);
        std::sort(unused.begin(), unused.end(), [](auto& a, auto& b) { return pixelBytes(*a) > pixelBytes(*b); });
        for (auto& t : unused)
            if (kept + pixelBytes(*t) <= keepBudget_) {
                kept += pixelBytes(*t);
                kept_.push_back(t);
            }
    }
    // A sheet goes when none of its sprites is held outside it.
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        bool used = std::any_of(it->second.begin(), it->second.end(),
                                [](const SpritePtr& s) { return s.use_count() > 1 || s->texture.use_count() > 1; });
        if (used || (!sceneChange && sheetsWereKept.count(it->first))) {
            ++it;
            continue;
        }
        if (sceneChange && !sheetsWereKept.count(it->first)) {
            size_t bytes = 0;
            for (auto& sp : it->second) bytes += pixelBytes(*sp->texture);
            if (kept + bytes <= keepBudget_) {
                kept += bytes;
                keptSheetDirs_.insert(it->first);
                ++it;
                continue;
            }
        }
        it = sheets_.erase(it);
    }
    dropUnshared(textures_);
    dropUnshared(clips_);
    dropUnshared(fonts_);
    folderMeta_.clear();
}

void Resources::pump() {
    for (Texture* t : liveTextures())
        if (t->job_) t->adopt();
}

void Resources::beginSceneChange() {
    changing_ = true;
    releasedAhead_ = false;
    buildsSinceChange_ = 0;
    // Lines loaded ahead for the screen being left and never spoken are let go.
    clipJobs_.clear();
}

void Resources::sceneBuilding(const std::string& scene) {
    if (changing_) ++buildsSinceChange_;
    recording_ = scene;
    clipScene_ = scene;
    // The next visit loads ahead what this one shows and speaks, not all that every visit
    // ever did: a host who picks a line at random would otherwise have a screen load more
    // of its lines on every visit until it holds them all. (The lists of this visit were
    // taken up by prefetchScene before the scene began to build.)
    sceneImages_.erase(scene);
    sceneClips_.erase(scene);
}

void Resources::sceneLoaded() {
    recording_.clear();
    for (const std::string& path : std::exchange(keepLater_, {}))
        if (SpritePtr sp = sprite(path); sp && std::find(pinned_.begin(), pinned_.end(), sp) == pinned_.end())
            pinned_.push_back(sp);
    // The loading scene itself was built before the change began: it is not the next scene.
    if (!changing_ || buildsSinceChange_ == 0) return;
    prefetched_.clear();
    prefetchedSheets_.clear();
    changing_ = false;
    releaseWanted_ = false;
    // Released ahead (prefetchScene): what is kept for going back was chosen then.
    releaseNow(!std::exchange(releasedAhead_, false));
    // The allocator keeps freed memory for reuse; what a whole screen let go is handed back
    // to the system, off the main thread.
    if (workers_) workers::submit(std::make_shared<TrimJob>());
}

void Resources::keep(const std::string& path) { keepLater_.push_back(path); }

size_t Resources::prefetchScene(const std::string& scene) {
    const size_t images = prefetchImages(scene);
    size_t asked = 0;
    if (auto c = sceneClips_.find(scene); c != sceneClips_.end()) {
        for (const std::string& path : c->second) {
            std::string file;
            if (clips_.count(path) || clipJobs_.count(path) || !findClipFile(contentDir_, path, file)) continue;
            auto job = std::make_shared<ClipJob>();
            job->path = path;
            job->file = file;
            job->cost = 1;
            clipJobs_.emplace(path, job);
            workers::submit(job);
            ++asked;
        }
    }
    return asked + images;
}

size_t Resources::prefetchImages(const std::string& scene) {
    auto it = sceneImages_.find(scene);
    if (it == sceneImages_.end()) return 0;
    // Asking for them starts their decodes; holding them keeps them through the release.
    const auto list = it->second;
    const std::string recording = std::move(recording_);
    recording_.clear();
    std::vector<SpritePtr> held;
    std::unordered_set<std::string> sheetDirs;
    for (auto& [path, isSheet] : list) {
        if (isSheet) {
            prefetchedSheets_.push_back(sheet(path));
            if (std::string dir; findSheetDir(contentDir_, path, dir)) sheetDirs.insert(dir);
        } else if (SpritePtr sp = sprite(path)) {
            prefetched_.push_back(sp->texture);
            held.push_back(std::move(sp));
        }
    }
    recording_ = recording;
    dropKeptExcept(sheetDirs);
    // What the next screen shows is held now, so the screen left behind can go at once
    // (within the keep budget) rather than once the next one has loaded: the two screens'
    // pictures and lines are not all in memory together while the next one decodes. (On
    // a first visit nothing is known and the release waits as before.) Its lines are let
    // go here too, before the next screen's are loaded.
    if (changing_ && !list.empty()) {
        releaseNow(true);
        releasedAhead_ = true;
    }
    return list.size();
}

void Resources::dropKeptExcept(const std::unordered_set<std::string>& sheetDirs) {
    // What was kept from the screen before the one being left has had its visit. The next
    // screen asks for what it showed last time (held now by the prefetch), so the rest goes
    // at once instead of once that screen has loaded: three screens' pictures are never
    // held together.
    std::unordered_set<const Texture*> wanted;
    for (auto& t : prefetched_) wanted.insert(t.get());
    std::unordered_set<const Texture*> dropped;
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (wanted.count(it->get())) {
            ++it;
            continue;
        }
        dropped.insert(it->get());
        it = kept_.erase(it);
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (dropped.count(it->second.get()) && it->second.use_count() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
    for (auto it = keptSheetDirs_.begin(); it != keptSheetDirs_.end();) {
        if (sheetDirs.count(*it)) {
            ++it;
            continue;
        }
        if (auto sh = sheets_.find(*it); sh != sheets_.end()) {
            bool used = std::any_of(sh->second.begin(), sh->second.end(),
                                    [](const SpritePtr& sp) { return sp.use_count() > 1 || sp->texture.use_count() > 1; });
            if (!used) sheets_.erase(sh);
        }
        it = keptSheetDirs_.erase(it);
    }
}

bool Resources::prefetchPending() const {
    for (auto& t : prefetched_)
        if (!t->ready()) return true;
    for (auto& sh : prefetchedSheets_)
        for (auto& s : sh)
            if (s->texture && s->texture->requested() && !s->texture->ready()) return true;
    return false;
}

void Resources::finishDecodes() {
    workers::waitAll();
    pump();
}

size_t Resources::finishImageDecodes() {
    std::vector<Texture*> waiting;
    for (Texture* t : liveTextures())
        if (t->job_ && t->submitted_ && !t->job_->done()) waiting.push_back(t);
    for (Texture* t : waiting) workers::wait(*t->job_);
    pump();
    return waiting.size();
}

size_t Resources::cachedCount() const {
    return textures_.size() + sprites_.size() + sheets_.size() + clips_.size() + fonts_.size();
}

void Resources::clear() {
    prefetched_.clear();
    prefetchedSheets_.clear();
    pinned_.clear();
    keepLater_.clear();
    kept_.clear();
    keptSheetDirs_.clear();
    sceneImages_.clear();
    recording_.clear();
    sceneClips_.clear();
    clipJobs_.clear();
    clipScene_.clear();
    changing_ = releaseWanted_ = releasedAhead_ = false;
    sheets_.clear();
    sprites_.clear();
    textures_.clear();
    clips_.clear();
    fonts_.clear();
    folderMeta_.clear();
}

}  // namespace eng
