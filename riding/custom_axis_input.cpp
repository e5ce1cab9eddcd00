#include "riding/custom_axis_input.h"

#include <cmath>

#include "engine/input.h"

void CustomAxisInput::applyKeyboardAndPad() {
    const eng::Input& in = eng::Input::get();
    const eng::Vec2 s = in.stick();
    if (std::fabs(s.x) > 0.001f) horizontal = s.x;
    if (std::fabs(s.y) > 0.001f) vertical = s.y;
    const bool keyBoost = in.boostHeld();
    if (keyBoost) {
        boost = true;
    } else if (keyBoostWasHeld) {
        boost = false;
    }
    keyBoostWasHeld = keyBoost;
}
