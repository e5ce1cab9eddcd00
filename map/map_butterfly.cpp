#include "map/map_butterfly.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"

using namespace eng;

void MapButterfly::start() {
    baseScale_ = transform().localScale().y;
    t_ = phase;
    update();
}

Vec3 MapButterfly::positionAt(float t) const {
    const float a = t / period * 6.2831853f;
    // A lemniscate-like loop, with a little bobbing of its own on top.
    return {home.x + radius * std::sin(a), home.y + 0.5f * radius * std::sin(2 * a) + 0.15f * std::sin(a * 7.f),
            home.z};
}

void MapButterfly::update() {
    t_ += Time::get().deltaTime();
    const Vec3 p = positionAt(t_);
    const Vec3 before = transform().localPosition();
    transform().setLocalPosition(p);
    // Wings: squeezed sideways and opened again; it faces the way it flies.
    const float flap = 0.35f + 0.65f * std::fabs(std::cos(t_ * flapRate * 3.14159f));
    const float facing = p.x >= before.x ? 1.f : -1.f;
    transform().setLocalScale({baseScale_ * flap * facing, baseScale_, 1});
}
