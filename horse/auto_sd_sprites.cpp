/*
 * Turns a sprite path into its half-resolution form, fetches the sprite and puts it on the
 * object's renderer. Both loads then ask for a release of unused resources, after the renderer has
 * let go of its old sprite.
 */
#include "horse/auto_sd_sprites.h"

#include <cstdio>

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"

using namespace eng;

namespace {
bool endsWith(const std::string& s, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a string shorter
    // than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

std::string applyResolutionSuffix(const std::string& path) {
    if (endsWith(path, "-half")) return path;
    std::string p = path;
    if (endsWith(p, "-quarter")) p.resize(p.size() - std::string("-quarter").size());
    return p + "-half";
}

std::string twoDigitId(int id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", id);
    return buf;
}

SpriteRenderer* AutoSDSprites::renderer() const { return getComponent<SpriteRenderer>(); }

void AutoSDSprites::loadSprite(const std::string& spriteName) {
    loadedPath_ = applyResolutionSuffix(spriteName);
    SpritePtr s = Resources::get().sprite(loadedPath_);
    if (auto* r = renderer()) r->setSprite(std::move(s));
    Resources::get().releaseUnusedSoon();
}

void AutoSDSprites::loadSprite(const std::string& atlasPath, const std::string& spriteName) {
    loadedPath_ = applyResolutionSuffix(atlasPath);
    SpritePtr found;
    for (const SpritePtr& s : Resources::get().sheet(loadedPath_)) {
        // Sheet entries may be null and are skipped. If no name matches, found stays null and the
        // renderer is emptied rather than keeping its old sprite.
        if (s && s->name == spriteName) {
            found = s;
            break;
        }
    }
    if (auto* r = renderer()) r->setSprite(std::move(found));
    Resources::get().releaseUnusedSoon();
}

void AutoSDSprites::awake() {
    Resources::get().releaseUnusedSoon();
    gameObject()->sendMessage("AutoSDApplied", {}, false);
}
