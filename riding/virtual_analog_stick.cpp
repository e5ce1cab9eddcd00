/*
 * Turns touches into riding input. Gesture callbacks move the knob, and the per-frame update reads
 * the knob's position back to write the shared axes, so letting go centres both. The buttons
 * attach their handlers in their constructors.
 */
#include "riding/virtual_analog_stick.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/world.h"
#include "riding/custom_axis_input.h"
#include "riding/riding_game_manager.h"

using namespace eng;

namespace {
// Looked up at each touch, so no pointer outlives a scene change; null when there is no manager.
RidingGameManager* ridingGame(World& w) {
    GameObject* sm = w.findWithTag("SceneManager");
    return sm ? sm->getComponent<RidingGameManager>() : nullptr;
}
}  // namespace

float VirtualAnalogStick::clampAxis(float v) {
    return std::fabs(v) <= kKnobRange ? v : std::copysign(kKnobRange, v);
}

void VirtualAnalogStick::panMoved(Vec3 deltaLocal) {
    const float sx = transform().localScale().x;
    if (sx == 0) return;
    // At scale 2 a movement of 1 counts as 0.5. The sum stays unclamped, so a finger that overshot
    // must come back the same way before the knob leaves its edge.
    virtualKnobPosition += deltaLocal / sx;
    if (knob) {
        const float z = knob->transform().localPosition().z;
        knob->transform().setLocalPosition({clampAxis(virtualKnobPosition.x), clampAxis(virtualKnobPosition.y), z});
    }
}

void VirtualAnalogStick::panCompleted() {
    virtualKnobPosition = {0, 0, 0};
    if (knob) knob->transform().setLocalPosition({0, 0, 0});
}

void VirtualAnalogStick::onEnable() {
    pan_ = getComponent<PanGesture>();
    if (!pan_) return;
    changedSub_ = pan_->onChanged([this](Gesture& g) { panMoved(g.deltaLocal()); });
    completedSub_ = pan_->onCompleted([this](Gesture&) { panCompleted(); });
}

void VirtualAnalogStick::onDisable() {
    if (pan_) {
        pan_->unsubscribe(changedSub_);
        pan_->unsubscribe(completedSub_);
    }
    // Cleared so that a later onEnable starts afresh.
    changedSub_ = completedSub_ = 0;
    pan_ = nullptr;
}

void VirtualAnalogStick::update() {
    if (knob) {
        const Vec3 k = knob->transform().localPosition();
        // The knob's range of 0.5 doubles to an axis from -1 to 1.
        CustomAxisInput::horizontal = k.x * 2;
        CustomAxisInput::vertical = k.y * 2;
    }
    // Arrow keys and a pad steer the same holder; they win over a resting stick.
    CustomAxisInput::applyKeyboardAndPad();
}

BoostBtn::BoostBtn() {
    on("ButtonTouchedDown", [] { CustomAxisInput::boost = true; });
    on("ButtonReleased", [] { CustomAxisInput::boost = false; });
}

JumpBtn::JumpBtn() {
    on("ButtonTouchedDown", [this] {
        if (auto* m = ridingGame(world())) m->Jump();
    });
}

RidingGamePausBtn::RidingGamePausBtn() {
    on("ButtonPressed", [this] {
        if (auto* m = ridingGame(world())) m->PausUnPause();
    });
}
