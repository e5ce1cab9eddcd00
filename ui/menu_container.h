#pragma once
#include "engine/component.h"
#include "engine/math.h"

namespace eng { class Gesture; }

// A container the child drags with one finger along one or both axes, between `min` and
// `max`. Past a bound the content follows with growing resistance (rubber band); released
// inside it glides on and slows down, released outside it springs back.
class MenuContainer : public eng::Component {
public:
    eng::Vec2 min;
    eng::Vec2 max;
    bool horizontal = false;
    bool vertical = true;

    // Overshoot x shown as 3x / (|x| + 3): approaches 3 but never reaches it.
    static float damp(float x);

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    // Subclasses call these from their own overrides.
    virtual void panStarted(eng::Gesture& g);
    virtual void panned(eng::Gesture& g);
    virtual void panCompleted(eng::Gesture& g);

    bool gliding() const { return decelerateX || decelerateY; }
    bool springingBack() const { return moveBackAfterPanningX || moveBackAfterPanningY; }
    eng::Vec2 velocity() const { return decelerationSpeed; }

    // The vertical list rule of the owners: content of height L on a screen of half height H.
    void setVerticalListBounds(float contentHeight, float halfScreenHeight = 7.68f);

    static constexpr float kMaxSpeed = 50.f;
    static constexpr float kSpeedDropPerFrame = 2.f;
    static constexpr float kSpringStep = 1.f;

protected:
    eng::Vec2 initialPosition;
    eng::Vec2 offset;
    eng::Vec2 decelerationSpeed;
    bool decelerateX = false, decelerateY = false;
    bool moveBackAfterPanningX = false, moveBackAfterPanningY = false;

private:
    int subs_[3] = {0, 0, 0};
};
