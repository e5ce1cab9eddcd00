#pragma once
// Pieces the tournament screens and the trophy room put together the same way: dialog
// panels, word buttons, picture buttons, the host badge, a tapping hand for the guided
// steps and the celebration (confetti and stars).
#include <string>

#include "core/place_names.h"
#include "engine/math.h"

namespace eng {
class GameObject;
class World;
class ParticleSystem;
}  // namespace eng
class ExplainBadge;
class Tutorial;

namespace tournamentparts {

inline const char* const kDisciplineNames[3] = {placenames::kRace, placenames::kCrossCountry, placenames::kShowJumping};
// Sprite name pieces of the three disciplines ("Sprites/UI/tourn_pic_race").
inline const char* const kDisciplineKeys[3] = {"race", "cross", "jumping"};

// Dark brown ink of texts on light faces.
eng::Color ink();

// A 9-sliced panel of `size` on the "UI" layer.
eng::GameObject* panel(eng::World& w, eng::GameObject* parent, const std::string& name, eng::Vec3 pos, eng::Vec2 size,
                       int order, const std::string& sprite = "Sprites/UI/dialog_panel_m");
// A text in dark brown (or `color`) on the "UI" layer.
eng::GameObject* label(eng::World& w, eng::GameObject* parent, const std::string& name, const std::string& text,
                       eng::Vec3 pos, float size, int order, float maxWidth = 0);
// A wide pill button with a white word on it, the whole pill is the touch target.
eng::GameObject* wordButton(eng::World& w, eng::GameObject* parent, const std::string& name, const std::string& sprite,
                            const std::string& word, eng::Vec3 pos, eng::Vec2 size, int order);
// A picture button whose touch target is `touch` (at least the picture).
eng::GameObject* pictureButton(eng::World& w, eng::GameObject* parent, const std::string& name,
                               const std::string& sprite, eng::Vec3 pos, eng::Vec2 touch, int order);
// A talking host badge at `pos`, drawn `raise` orders above its usual place.
ExplainBadge* hostBadge(eng::World& w, eng::GameObject* parent, const std::string& name, eng::Vec3 pos, int raise = 0);
// A guided step spoken by `badge`.
Tutorial* tutorial(eng::World& w, const std::string& name, ExplainBadge* badge, const std::string& clip);
// A pointing hand that taps at `at` (world) again and again, for a guided step to show.
eng::GameObject* tapHand(eng::World& w, const std::string& name, eng::Vec2 at, int order);
// Confetti pieces in four colours and golden stars falling from above the screen; they
// stay quiet until `celebrate` starts them.
eng::GameObject* celebration(eng::World& w, const std::string& name, float halfWidth);
// Starts the celebration under `root` for a few seconds.
void celebrate(eng::GameObject* root, float seconds);
// A short sparkle of stars around `at`.
eng::ParticleSystem* sparkle(eng::World& w, eng::GameObject* parent, const std::string& name, eng::Vec3 at);
// Plays a sound of "Audio/SFX/" once on the scene manager's audio source.
void playSound(eng::World& w, const std::string& name);

// How much a screen laid out for the reference 16:9 width shrinks to fit a narrower window
// (4:3 tablets): 1 on 16:9 and wider.
float fitScale(float halfWidth);

// Moves an object placed for the reference layout so it keeps its distance to the left
// (side -1) or right (side +1) screen edge.
void keepToEdge(eng::GameObject* o, int side);

}  // namespace tournamentparts
