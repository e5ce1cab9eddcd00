/*
 * Keeps a box collider at least minWorld units wide and high in the world, however small its
 * object is scaled. start() notes the designed size, and lateUpdate() applies the rule again when
 * the scale changes.
 */
#include "ui/min_touch_size.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/physics.h"

using namespace eng;

void MinTouchSize::start() {
    if (auto* c = getComponent<BoxCollider2D>()) {
        baseW_ = c->size().x;
        baseH_ = c->size().y;
    }
    apply();
}

void MinTouchSize::lateUpdate() {
    const Vec3 s = transform().lossyScale();
    if (std::fabs(s.x - lastScaleX_) > 1e-4f || std::fabs(s.y - lastScaleY_) > 1e-4f) apply();
}

void MinTouchSize::apply() {
    auto* c = getComponent<BoxCollider2D>();
    if (!c) return;
    const Vec3 s = transform().lossyScale();
    lastScaleX_ = s.x;
    lastScaleY_ = s.y;
    const float sx = std::max(std::fabs(s.x), 1e-4f), sy = std::max(std::fabs(s.y), 1e-4f);
    // Collider sizes are local, so the minimum is divided by the scale: minWorld 1 at scale 0.5
    // needs 2. Starting from the base size lets the collider shrink back later.
    const Vec2 want{std::max(baseW_, minWorld / sx), std::max(baseH_, minWorld / sy)};
    const Vec2 now = c->size();
    if (std::fabs(now.x - want.x) > 1e-4f || std::fabs(now.y - want.y) > 1e-4f) c->setSize(want);
}
