#include "riding/custom_axis_input.h"

#include <cmath>

#include "engine/input.h"

void CustomAxisInput::applyKeyboardAndPad() {
    const eng::Input& in = eng::Input::get();
    const eng::Vec2 s = in.stick();
    // Keys and pad win while they push; when they let go, the axis they pushed comes back to
    // rest (the on-screen stick, if a finger holds it, writes its own value again next frame).
    const bool pushX = std::fabs(s.x) > 0.001f, pushY = std::fabs(s.y) > 0.001f;
    if (pushX) horizontal = s.x;
    else if (keyPushedX) horizontal = 0;
    if (pushY) vertical = s.y;
    else if (keyPushedY) vertical = 0;
    keyPushedX = pushX;
    keyPushedY = pushY;
    const bool keyBoost = in.boostHeld();
    if (keyBoost) {
        boost = true;
    } else if (keyBoostWasHeld) {
        boost = false;
    }
    keyBoostWasHeld = keyBoost;
}
