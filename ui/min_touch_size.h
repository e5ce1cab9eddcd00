#pragma once
// Makes a control's touch area at least as large as a child's fingertip (80 px on a
// 1280 x 720 window, i.e. 1.71 world units of the 15.36-unit-high view), whatever scale its
// parents give it, without changing its picture. The area grows around the control's own
// collider and follows later changes of scale.
#include "engine/component.h"

class MinTouchSize : public eng::Component {
public:
    static constexpr float kMinWorld = 80.f / 720.f * 15.36f;  // 1.7067 world units
    float minWorld = kMinWorld;

    void start() override;
    void lateUpdate() override;

private:
    void apply();
    float lastScaleX_ = 0, lastScaleY_ = 0;
    float baseW_ = 0, baseH_ = 0;
};
