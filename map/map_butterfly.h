#pragma once
// A butterfly that flutters in a loose figure of eight around its home above a place of the
// map, flapping its wings; it makes the map feel alive while nothing else moves. Driven by
// game time only.
#include "engine/component.h"
#include "engine/math.h"

class MapButterfly : public eng::Component {
public:
    eng::Vec3 home;
    float radius = 1.4f;     // how far it wanders from home
    float period = 7.f;      // seconds for one figure of eight
    float phase = 0;         // seconds: butterflies do not move in step
    float flapRate = 6.f;    // wing beats per second

    void start() override;
    void update() override;

    // Where it is `t` seconds after it started (for tests: it stays near home).
    eng::Vec3 positionAt(float t) const;

private:
    float t_ = 0;
    float baseScale_ = 1;
};
