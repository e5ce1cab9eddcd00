#pragma once
// The on-screen analog stick and the three riding buttons. The stick and the boost button
// only write the shared input holder (CustomAxisInput); the jump and pause buttons call the
// riding game on the scene manager object.
#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class GameObject;
class PanGesture;
}  // namespace eng

// On the stick object (tag "AnalogStick", with a PanGesture). The knob is a child whose
// local position shows the deflection, kept inside a square of half-size 0.5 per axis.
class VirtualAnalogStick : public eng::Component {
public:
    eng::GameObject* knob = nullptr;
    eng::Vec3 virtualKnobPosition{0, 0, 0};  // accumulated finger movement, unclamped

    static constexpr float kKnobRange = 0.5f;
    static float clampAxis(float v);

    // The stick's reaction to the finger, callable from tests without a gesture: `deltaLocal`
    // is the finger movement in the stick's parent's local units.
    void panMoved(eng::Vec3 deltaLocal);
    void panCompleted();

    void onEnable() override;
    void onDisable() override;
    void update() override;  // writes CustomAxisInput.horizontal / vertical

private:
    eng::PanGesture* pan_ = nullptr;
    int changedSub_ = 0;
    int completedSub_ = 0;
};

// Boost while a finger rests on it.
class BoostBtn : public eng::Component {
public:
    BoostBtn();
};

// Jumps on touch-down (not on release).
class JumpBtn : public eng::Component {
public:
    JumpBtn();
};

// Pauses or resumes the ride.
class RidingGamePausBtn : public eng::Component {
public:
    RidingGamePausBtn();
};
