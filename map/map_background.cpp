/*
 * Lets the map be dragged and flung while its position stays within bounds. The pan gesture drives
 * it: the start takes the grip offset, each change moves the map, and completion turns the last
 * movement into a velocity. The update then spends that velocity frame by frame and clamps the
 * position, whether a drag or a fling moved it.
 */
#include "map/map_background.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/renderers.h"
#include "engine/time.h"

using namespace eng;

void MapBackground::awake() {
    pan_ = getComponent<PanGesture>();
    if (!pan_) pan_ = gameObject()->addComponent<PanGesture>();
}

void MapBackground::onEnable() {
    if (!pan_) return;
    subStart_ = pan_->onStarted([this](Gesture&) { panStarted(); });
    subMove_ = pan_->onChanged([this](Gesture&) { panMoved(); });
    subEnd_ = pan_->onCompleted([this](Gesture&) { panEnded(); });
}

void MapBackground::onDisable() {
    if (!pan_) return;
    // An id of 0 stands for no subscription, so a repeated disable unsubscribes nothing twice.
    for (int s : {subStart_, subMove_, subEnd_})
        if (s) pan_->unsubscribe(s);
    subStart_ = subMove_ = subEnd_ = 0;
}

Vec2 MapBackground::firstTouchWorld() const {
    Vec2 screen = pan_->activeTouches().empty() ? pan_->screenPosition() : pan_->activeTouches().front();
    Camera* cam = Camera::main();
    return cam ? cam->screenToWorld({screen.x, screen.y, 0}).xy() : screen;
}

void MapBackground::panStarted() {
    inertia = false;
    velocity = {};
    // Keeps the gripped point under the finger: touch at x 3 with the map at 1 gives 2, so a
    // finger at 5 puts the map at 3.
    offset_ = firstTouchWorld() - transform().position().xy();
}

void MapBackground::panMoved() {
    Vec2 p = firstTouchWorld() - offset_;
    transform().setPosition({p.x, p.y, 0});
}

void MapBackground::panEnded() {
    const float dt = Time::get().deltaTime();
    Vec3 d = pan_->deltaLocal();
    // A frame time of zero gives no fling instead of a division by zero.
    Vec2 v = dt > 0 ? Vec2{d.x / dt, d.y / dt} : Vec2{};
    velocity = {clampf(v.x, -kMaxFlingSpeed, kMaxFlingSpeed), clampf(v.y, -kMaxFlingSpeed, kMaxFlingSpeed)};
    inertia = true;
}

Vec2 MapBackground::drawingSize() const {
    if (mapSize.x > 0 && mapSize.y > 0) return mapSize;
    if (auto* r = getComponent<SpriteRenderer>()) return r->localSize();
    return {};
}

Vec2 MapBackground::travel() const {
    Camera* cam = Camera::main();
    const float H = cam ? cam->halfHeight() : 7.68f;
    const float W = cam ? cam->halfWidth() : 13.655f;
    const Vec2 s = drawingSize();
    // Taller than the view by design; should a drawing ever be shorter, it stays centred.
    return {std::abs(s.x / 2 - W), std::max(0.f, s.y / 2 - H)};
}

Vec3 MapBackground::clampPosition(Vec3 p) const {
    const Vec2 t = travel();
    return {clampf(p.x, -t.x, t.x), clampf(p.y, -t.y, t.y), 0};
}

namespace {
// One frame's slow-down of one axis: 2 closer to zero, and zero once within 2.
float slowDown(float v) {
    // Stops an axis from overshooting and swinging around zero: 5 goes to 3, 1, then 0.
    if (std::abs(v) <= MapBackground::kSlowDownPerFrame) return 0;
    return v > 0 ? v - MapBackground::kSlowDownPerFrame : v + MapBackground::kSlowDownPerFrame;
}
}  // namespace

void MapBackground::update() {
    if (inertia) {
        const float dt = Time::get().deltaTime();
        Vec3 p = transform().position();
        transform().setPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, 0});
        // Each axis slows by itself, so a diagonal fling bends: from {10, 4}, y stops after two
        // frames and x after five.
        velocity = {slowDown(velocity.x), slowDown(velocity.y)};
        if (velocity.x * velocity.x + velocity.y * velocity.y < 1e-10f) {
            inertia = false;
            velocity = {};
        }
    }
    transform().setPosition(clampPosition(transform().position()));
}
