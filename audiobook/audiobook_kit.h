#pragma once
// Small shared pieces of the audiobook's templates and scenes: the sorting layer of its
// dialogs (above the screen's buttons and the horse archive) and a few builders.
#include <string>

#include "engine/math.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace audiobookkit {

// Dialogs of the badges are drawn above everything else of a screen.
inline constexpr const char* kDialogLayer = "AudiobookDialog";
void ensureDialogLayer();

// Moves a ready-made piece (a host badge) onto `layer`, `by` orders higher.
void raise(eng::GameObject* o, const std::string& layer, int by);
// Sets the sprite of an object's renderer ("-half" is added).
void setSprite(eng::GameObject* o, const std::string& path);
// A sprite drawn as a 9-slice of the given size.
eng::GameObject* sliced(eng::World& w, eng::GameObject* parent, const std::string& name, const std::string& sprite,
                        eng::Vec3 pos, eng::Vec2 size, const std::string& layer, int order);
// A text in the game's brown ink.
eng::GameObject* inkText(eng::World& w, eng::GameObject* parent, const std::string& name, const std::string& text,
                         eng::Vec3 pos, float size, const std::string& layer, int order, float maxWidth = 0);
// A full-screen veil that dims what lies behind a dialog and takes every touch.
eng::GameObject* veil(eng::World& w, eng::GameObject* parent, const std::string& layer, int order);

}  // namespace audiobookkit
