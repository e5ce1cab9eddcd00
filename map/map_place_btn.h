#pragma once
// A tappable place on the map (race track, forest trail, jumping arena, feeding station,
// farrier, audiobook tent, trophy hall). A tap names the place's scene (and discipline) in
// the controller and asks the map to open it. A place appears only once the tour has
// reached it and the child owns a horse.
//
// Its animator ("MapPlaceIn": the place pops up while its halo fades in, then the halo
// pulses) is switched on by the tutorials that point at it; while switched off the place
// rests at full size without a halo.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class Animator;
class GameObject;
class SpriteRenderer;
}  // namespace eng

class MapPlaceBtn : public eng::Component {
public:
    MapPlaceBtn();

    std::string scene;
    int tournament = 0;
    int minTutorialProgress = 99;
    bool needsHorse = true;
    // The halo behind the place (child "Glow"), faded by the animator.
    eng::SpriteRenderer* glow = nullptr;

    void pressed();
    // Whether the place belongs on the map for this save.
    static bool visibleFor(int tutorialState, bool hasHorse, int minTutorialProgress, bool needsHorse);

    void start() override;
    void update() override;
    void lateUpdate() override;

    // The place's answer to a tap, before its announcement starts: it hops and its halo
    // flashes for this long (seconds of game time).
    static constexpr float kBounceTime = 0.5f;
    bool bouncing() const { return bounce_ > 0; }

private:
    void rest();
    float bounce_ = 0;
    eng::Animator* animator_ = nullptr;
    bool animating_ = false;
};
