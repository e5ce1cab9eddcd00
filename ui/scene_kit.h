#pragma once
#include <string>

#include "engine/math.h"

namespace eng {
class GameObject;
class World;
class SpriteRenderer;
class TextRenderer;
}  // namespace eng

// Small builders every screen uses, so all scenes are put together the same way.
namespace scenekit {

// The orthographic main camera (tag "MainCamera", half height 7.68) looking at the origin.
eng::GameObject* camera(eng::World& w);
// The scene's one object tagged "SceneManager", with the audio source for click sounds.
eng::GameObject* sceneManager(eng::World& w, const std::string& name = "SceneManager");
// A sprite object; `sprite` is a resource path without "-half" (it is added).
eng::GameObject* sprite(eng::World& w, eng::GameObject* parent, const std::string& name, const std::string& sprite,
                        eng::Vec3 pos = {}, const std::string& layer = "Default", int order = 0);
// A full-screen background on "BG", scaled to cover a window of any width.
eng::GameObject* background(eng::World& w, const std::string& sprite);
// A text object.
eng::GameObject* text(eng::World& w, eng::GameObject* parent, const std::string& name, const std::string& text,
                      eng::Vec3 pos, float size, const std::string& layer = "UI", int order = 10);
// A sprite with a Button (add the handler component yourself).
eng::GameObject* button(eng::World& w, eng::GameObject* parent, const std::string& name, const std::string& sprite,
                        eng::Vec3 pos, const std::string& layer = "UI", int order = 10);
// A wide pill button with a German label on it.
eng::GameObject* labelButton(eng::World& w, eng::GameObject* parent, const std::string& name,
                             const std::string& sprite, const std::string& label, eng::Vec3 pos,
                             const std::string& layer = "UI", int order = 20, float labelSize = 0.7f);

// The resource path with the half-resolution suffix: "X" -> "X-half"; "X-quarter" -> "X-half".
std::string half(const std::string& path);

}  // namespace scenekit
