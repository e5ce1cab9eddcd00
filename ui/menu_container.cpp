/*
 * Moves a container with a pan gesture and lets it settle afterwards. While the finger is down,
 * panned() sets the position directly, with damped overshoot past the bounds. On release
 * panCompleted() picks one follow-up per axis: a glide, run by update(), or a spring back, run by
 * fixedUpdate(). The flags of these two are cleared when a new pan starts, so neither works
 * against the finger. The bounds need min <= max on each axis.
 */
#include "ui/menu_container.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/time.h"

using namespace eng;

// Keeps the sign of x: an overshoot of 3 is shown as 1.5, one of 6 as 2.
float MenuContainer::damp(float x) { return 3.f * x / (std::abs(x) + 3.f); }

void MenuContainer::onEnable() {
    auto* pan = getComponent<PanGesture>();
    if (!pan) pan = gameObject()->addComponent<PanGesture>();
    subs_[0] = pan->onStarted([this](Gesture& g) { panStarted(g); });
    subs_[1] = pan->onChanged([this](Gesture& g) { panned(g); });
    subs_[2] = pan->onCompleted([this](Gesture& g) { panCompleted(g); });
}

void MenuContainer::onDisable() {
    if (auto* pan = getComponent<PanGesture>())
        for (int& s : subs_)
            if (s) pan->unsubscribe(s);
    subs_[0] = subs_[1] = subs_[2] = 0;
}

void MenuContainer::start() {
    decelerateX = decelerateY = false;
    moveBackAfterPanningX = moveBackAfterPanningY = false;
    decelerationSpeed = {0, 0};
}

namespace {
Vec2 touchWorld(const Gesture& g) {
    // Follows the first finger, or the gesture's own position when no touch is active.
    Vec2 s = g.activeTouches().empty() ? g.screenPosition() : g.activeTouches().front();
    Camera* cam = Camera::main();
    return cam ? cam->screenToWorld({s.x, s.y, 0}).xy() : s;
}
}  // namespace

void MenuContainer::panStarted(Gesture& g) {
    decelerateX = decelerateY = false;
    moveBackAfterPanningX = moveBackAfterPanningY = false;
    Vec2 p = touchWorld(g);
    Vec2 pos = transform().position().xy();
    // Keeping the distance from the finger to the container's origin stops the content from
    // jumping to the finger on the first move.
    offset = p - pos;
    initialPosition = pos;
}

void MenuContainer::panned(Gesture& g) {
    Vec2 p = touchWorld(g);
    if (horizontal) {
        float x = p.x - offset.x;
        // With max.x = 2 and a finger asking for 5, the container stands at 2 + damp(3) = 3.5.
        if (x > max.x)
            x = max.x + damp(x - max.x);
        else if (x < min.x)
            x = min.x - damp(min.x - x);
        Vec3 cur = transform().position();
        transform().setPosition({x, cur.y, 0});
    }
    if (vertical) {
        float y = p.y - offset.y;
        if (y > max.y)
            y = max.y + damp(y - max.y);
        else if (y < min.y)
            y = min.y - damp(min.y - y);
        // Read again so that the x just set by the horizontal part is kept.
        Vec3 cur = transform().position();
        transform().setPosition({cur.x, y, 0});
    }
}

void MenuContainer::panCompleted(Gesture& g) {
    Vec3 pos = transform().position();
    // The lower limit keeps the divisions below from dividing by zero on a frame without elapsed
    // time.
    const float dt = std::max(Time::get().deltaTime(), 1e-4f);
    if (horizontal) {
        const bool outside = pos.x > max.x || pos.x < min.x;
        moveBackAfterPanningX = outside;
        decelerateX = !outside;
        decelerationSpeed.x = clampf(g.deltaLocal().x / dt, -kMaxSpeed, kMaxSpeed);
    }
    if (vertical) {
        const bool outside = pos.y > max.y || pos.y < min.y;
        moveBackAfterPanningY = outside;
        decelerateY = !outside;
        decelerationSpeed.y = clampf(g.deltaLocal().y / dt, -kMaxSpeed, kMaxSpeed);
    }
}

namespace {
float towardZero(float v, float step) {
    // Stops at zero instead of stepping past it, so a glide cannot turn round: 1.5 with step 2
    // gives 0.
    if (std::abs(v) <= step) return 0;
    return v > 0 ? v - step : v + step;
}
}  // namespace

void MenuContainer::update() {
    const float dt = Time::get().deltaTime();
    Vec3 pos = transform().position();
    bool moved = false;
    if (horizontal && decelerateX) {
        pos.x += decelerationSpeed.x * dt;
        // The drop is per frame, not per second: a glide at the top speed of 50 ends after 25
        // frames at any frame rate.
        decelerationSpeed.x = towardZero(decelerationSpeed.x, kSpeedDropPerFrame);
        if (std::abs(decelerationSpeed.x) < 1e-4f) decelerateX = false;
        // A glide stops dead at the bound and does not spring, though its flag stays set until the
        // speed has run out.
        pos.x = clampf(pos.x, min.x, max.x);
        moved = true;
    }
    if (vertical && decelerateY) {
        pos.y += decelerationSpeed.y * dt;
        decelerationSpeed.y = towardZero(decelerationSpeed.y, kSpeedDropPerFrame);
        if (std::abs(decelerationSpeed.y) < 1e-4f) decelerateY = false;
        pos.y = clampf(pos.y, min.y, max.y);
        moved = true;
    }
    if (moved) transform().setPosition({pos.x, pos.y, 0});
}

void MenuContainer::fixedUpdate() {
    Vec3 pos = transform().position();
    bool moved = false;
    // Goes one step towards the nearest bound and clears the caller's flag on arrival. With hi =
    // 0, a start at 2.5 gives 1.5, 0.5 and then 0.
    auto spring = [](float p, float lo, float hi, bool& running) {
        float target = clampf(p, lo, hi);
        float d = target - p;
        p = std::abs(d) <= kSpringStep ? target : p + (d > 0 ? kSpringStep : -kSpringStep);
        running = p > hi || p < lo;
        return p;
    };
    if (horizontal && moveBackAfterPanningX) {
        pos.x = spring(pos.x, min.x, max.x, moveBackAfterPanningX);
        moved = true;
    }
    if (vertical && moveBackAfterPanningY) {
        pos.y = spring(pos.y, min.y, max.y, moveBackAfterPanningY);
        moved = true;
    }
    if (moved) transform().setPosition({pos.x, pos.y, 0});
}

void MenuContainer::setVerticalListBounds(float L, float H) {
    // For content centred on the container: L = 20 and H = 7.68 allow 2.32 either way, while
    // content that fits the screen gets 0 and stays put.
    max.y = std::max(0.f, L / 2 - H);
    min.y = -max.y;
}
