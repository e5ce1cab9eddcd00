#include "engine/resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/render_internal.h"

namespace fs = std::filesystem;

namespace eng {

// Defined in audio.cpp: decodes (or opens for streaming) one sound file.
AudioClipPtr loadAudioClip(const std::string& resourcePath, const std::string& file, bool streamed);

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

}  // namespace

// ---- Texture ------------------------------------------------------------

Texture::Texture(SDL_Surface* s, std::string path) : surface_(s), path_(std::move(path)) {
    liveTextures().insert(this);
}

Texture::~Texture() {
    liveTextures().erase(this);
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
}

int Texture::width() const { return surface_ ? surface_->w : 0; }
int Texture::height() const { return surface_ ? surface_->h : 0; }

SDL_Texture* Texture::textureFor(SDL_Renderer* r) {
    if (!r || !surface_) return nullptr;
    if (texture_ && textureRenderer_ == r) return texture_;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTextureFromSurface(r, surface_);
    textureRenderer_ = texture_ ? r : nullptr;
    if (texture_) {
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        // Opaque images (backgrounds) may be drawn without blending, which is far cheaper.
        bool opaque = true;
        for (int y = 0; y < surface_->h && opaque; ++y)
            for (int x = 0; x < surface_->w; ++x)
                if (alphaAt(x, y) != 255) {
                    opaque = false;
                    break;
                }
        detail::tagTexture(texture_, opaque);
    }
    return texture_;
}

int Texture::alphaAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    if (surface_->format->format == SDL_PIXELFORMAT_ARGB8888) return static_cast<int>(px >> 24);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, surface_->format, &r, &g, &b, &a);
    return a;
}

void Texture::releaseTexturesOf(SDL_Renderer* r) {
    for (Texture* t : liveTextures()) {
        if (t->texture_ && t->textureRenderer_ == r) {
            SDL_DestroyTexture(t->texture_);
            t->texture_ = nullptr;
            t->textureRenderer_ = nullptr;
        }
    }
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
        if (!v.is_array()) continue;
        std::vector<float> nums;
        for (auto& e : v)
            if (e.is_number()) nums.push_back(e.get<float>());
        out.emplace(k, std::move(nums));
    }
    return out;
}


SpritePtr makeSpriteFrom(std::shared_ptr<Texture> tex, const std::string& stem,
                         const std::unordered_map<std::string, std::vector<float>>* pivots,
                         const std::unordered_map<std::string, std::vector<float>>* borders) {
    auto s = std::make_shared<Sprite>();
    s->name = stem;
    s->texture = std::move(tex);
    s->w = s->texture->width();
    s->h = s->texture->height();
    s->pivot = {s->w * 0.5f, s->h * 0.5f};
    // Metadata may name the file stem or the stem without its "-half" suffix.
    auto lookup = [&](const std::unordered_map<std::string, std::vector<float>>* table) -> const std::vector<float>* {
        if (!table) return nullptr;
        auto it = table->find(stem);
        if (it == table->end() && endsWith(stem, "-half")) it = table->find(stem.substr(0, stem.size() - 5));
        return it == table->end() ? nullptr : &it->second;
    };
    if (auto p = lookup(pivots); p && p->size() >= 2) s->pivot = {(*p)[0], (*p)[1]};
    if (auto b = lookup(borders); b && b->size() >= 4)
        for (int i = 0; i < 4; ++i) s->border[i] = (*b)[i];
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

SpritePtr Resources::sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    SpriteFile f;
    if (!findSpriteFile(contentDir_, path, f)) return nullptr;
    std::shared_ptr<Texture> tex;
    if (auto it = textures_.find(f.file); it != textures_.end()) {
        tex = it->second;
    } else {
        SDL_Surface* s = loadSurface(f.file);
        if (!s) return nullptr;
        tex = std::make_shared<Texture>(s, f.file);
        textures_.emplace(f.file, tex);
    }
    auto& pivots = folderMeta_[f.folder + "/_pivots.json"];
    if (pivots.empty()) pivots = readMetaFile(f.folder + "/_pivots.json");
    auto& borders = folderMeta_[f.folder + "/_borders.json"];
    if (borders.empty()) borders = readMetaFile(f.folder + "/_borders.json");
    auto sp = makeSpriteFrom(tex, f.stem, &pivots, &borders);
    sprites_.emplace(path, sp);
    return sp;
}

std::vector<SpritePtr> Resources::sheet(const std::string& path) {
    // Cached by folder, so "mane" and "mane-half" share one set of sprites.
    std::string dir;
    if (!findSheetDir(contentDir_, path, dir)) return {};
    if (auto it = sheets_.find(dir); it != sheets_.end()) return it->second;
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    auto pivots = readMetaFile(dir + "/_pivots.json");
    auto borders = readMetaFile(dir + "/_borders.json");
    std::vector<SpritePtr> out;
    out.reserve(files.size());
    for (auto& f : files) {
        SDL_Surface* s = loadSurface(f.string());
        if (!s) continue;
        auto tex = std::make_shared<Texture>(s, f.string());
        out.push_back(makeSpriteFrom(std::move(tex), f.stem().string(), &pivots, &borders));
    }
    if (!out.empty()) sheets_.emplace(dir, out);
    return out;
}

AudioClipPtr Resources::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::string file;
    if (!findClipFile(contentDir_, path, file)) return nullptr;
    bool streamed = path.rfind("Audio/Audiobook/", 0) == 0;
    auto c = loadAudioClip(path, file, streamed);
    if (c) clips_.emplace(path, c);
    return c;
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
    // A sheet goes when none of its sprites is held outside it.
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        bool used = std::any_of(it->second.begin(), it->second.end(),
                                [](const SpritePtr& s) { return s.use_count() > 1 || s->texture.use_count() > 1; });
        if (used)
            ++it;
        else
            it = sheets_.erase(it);
    }
    // Sprites before textures: a released sprite lets go of its texture.
    dropUnshared(sprites_);
    dropUnshared(textures_);
    dropUnshared(clips_);
    dropUnshared(fonts_);
    folderMeta_.clear();
}

size_t Resources::cachedCount() const {
    return textures_.size() + sprites_.size() + sheets_.size() + clips_.size() + fonts_.size();
}

void Resources::clear() {
    sheets_.clear();
    sprites_.clear();
    textures_.clear();
    clips_.clear();
    fonts_.clear();
    folderMeta_.clear();
}

}  // namespace eng
