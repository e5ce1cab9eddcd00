#pragma once
#include <string>
#include <vector>

#include "engine/component.h"

namespace eng { class SpriteRenderer; }

// Every sprite of the game is loaded in its half-resolution variant: a path that already
// ends in "-half" stays as it is, a "-quarter" ending is dropped, then "-half" is appended.
std::string applyResolutionSuffix(const std::string& path);

// Item ids in sprite paths: decimal, left-padded with "0" to at least two digits (3 -> "03",
// 12 -> "12", 105 -> "105").
std::string twoDigitId(int id);

// Which animation clip of an object uses which sprite sheet (kept for scenes that list
// their animated sprites; the loader itself does not read it).
struct AnimationClipInformation {
    std::string clipName;
    std::string atlasPath;
};

// Puts sprites from the resources on the sprite renderer of its object, always in the
// half-resolution variant, and lets go of everything no longer used by the end of the
// frame, so a redrawn horse frees the memory of its old parts at once (one release for
// all the parts loaded in a frame).
class AutoSDSprites : public eng::Component {
public:
    bool automaticallyApplySD = true;
    std::string basePath;
    bool hasAnimation = false;
    std::vector<AnimationClipInformation> animationClipInformations;

    // The single sprite at `spriteName` (suffix applied); no sprite if it does not exist.
    void loadSprite(const std::string& spriteName);
    // The first sprite called `spriteName` of the sheet at `atlasPath` (suffix applied).
    void loadSprite(const std::string& atlasPath, const std::string& spriteName);

    // The resource path asked for by the last load (after the suffix), "" before any.
    const std::string& loadedPath() const { return loadedPath_; }

    void awake() override;

private:
    eng::SpriteRenderer* renderer() const;
    std::string loadedPath_;
};
