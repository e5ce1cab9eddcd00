#pragma once
#include "engine/component.h"

namespace eng { class GameObject; }

// A small progress bar whose filling is scaled sideways to `status` (0 to 1), which the
// screen showing it sets.
class HorseStatusBarSmall : public eng::Component {
public:
    float status = 0.f;
    float oldStatus = -1.f;
    eng::GameObject* statusFilling = nullptr;

    void update() override;
};
