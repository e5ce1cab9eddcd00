#pragma once
// The title screen is never a still picture: the logo drops in and settles with a little
// bounce, the subtitle fades in after it, and a horse trots across the meadow, again and
// again. Everything follows game time, so a headless run draws the same frames every time.
#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class GameObject;
class TextRenderer;
}  // namespace eng

class IntroTitleMotion : public eng::Component {
public:
    eng::GameObject* title = nullptr;
    eng::TextRenderer* subtitle = nullptr;
    eng::GameObject* horse = nullptr;
    float horseY = -5.6f;
    float horseSpeed = 2.6f;  // world units per second

    // Scale of the logo `t` seconds after the screen opened: 0 at first, overshooting a
    // little, then resting at 1 from 1.1 s on.
    static float titleScaleAt(float t);

    void start() override;
    void update() override;

private:
    float t_ = 0;
    eng::Color subtitleColor_;
    eng::Color subtitleOutline_;
};
