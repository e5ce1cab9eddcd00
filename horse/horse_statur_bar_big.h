#pragma once
#include "engine/component.h"
#include "engine/math.h"

namespace eng { class GameObject; }

// The large care bar (hunger or horseshoes): the filling shrinks from the right as the
// value drops, and bar, frame and icon turn amber and then red when it runs low.
// `status` (0 to 1) is set by the screen that shows the bar.
class HorseStaturBarBig : public eng::Component {
public:
    float status = 1.f;
    float oldStatus = -1.f;  // the value drawn last
    eng::Color barColorGood = eng::Color::rgb8(120, 200, 70);
    eng::Color iconColorGood = eng::Color::rgb8(70, 140, 40);
    eng::Color barColorAlmostBad = eng::Color::rgb8(250, 180, 40);
    eng::Color iconColorAlmostBad = eng::Color::rgb8(200, 120, 20);
    eng::Color barColorBad = eng::Color::rgb8(230, 70, 60);
    eng::Color iconColorBad = eng::Color::rgb8(180, 40, 40);
    eng::GameObject* statusFilling = nullptr;
    eng::GameObject* frame = nullptr;
    eng::GameObject* icon = nullptr;

    // Below these the bar shows the bad or the almost-bad colours.
    static constexpr float kBadBelow = 0.16f;
    static constexpr float kAlmostBadBelow = 0.21f;

    void update() override;
};
