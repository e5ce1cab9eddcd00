#include "creator/creator_tutorial_hand.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;

namespace {
Vec3 positionOf(const std::string& name, Vec3 offset, Vec3 fallback) {
    if (name.empty()) return fallback;
    GameObject* o = World::get().find(name);
    if (!o) return fallback;
    Vec3 p = o->transform().position();
    // Cards and buttons are pointed at in the middle of what the finger can touch.
    if (auto* c = o->getComponent<Collider2D>()) p = c->bounds().center;
    return Vec3{p.x, p.y, 0} + offset;
}

float smooth(float x) {
    x = clampf(x, 0, 1);
    return x * x * (3 - 2 * x);
}
}  // namespace

void CreatorTutorialHand::onEnable() {
    const Vec3 here = transform().position();
    from_ = positionOf(fromTarget, fromOffset, here);
    to_ = positionOf(toTarget, toOffset, from_);
    t_ = 0;
    update();
}

void CreatorTutorialHand::place(Vec3 at, float lift, float ringPhase, bool blobShown) {
    transform().setPosition({at.x, at.y, 0});
    // Lifted off the target, the hand draws back a little; it touches with the fingertip.
    if (hand) hand->transform().setLocalPosition({0.15f * lift, -0.35f * lift, 0});
    if (ring) {
        const bool on = ringPhase >= 0 && ringPhase <= 1;
        ring->setActive(on);
        if (on) {
            const float s = 0.4f + 0.8f * ringPhase;
            ring->transform().setLocalScale({s, s, 1});
            if (auto* r = ring->getComponent<SpriteRenderer>()) {
                eng::Color c = r->color();
                c.a = 1.f - ringPhase;
                r->setColor(c);
            }
        }
    }
    if (blob) blob->setActive(blobShown);
}

void CreatorTutorialHand::update() {
    t_ += Time::get().deltaTime();
    if (toTarget.empty()) {
        // Tap: up for most of the beat, down on the target, a ring where it touched.
        const float u = std::fmod(t_, kTapPeriod) / kTapPeriod;
        const float lift = u < 0.5f ? smooth(u / 0.5f) : u < 0.7f ? 1.f - smooth((u - 0.5f) / 0.2f) : 0.f;
        const float ringPhase = u >= 0.7f ? (u - 0.7f) / 0.3f : -1.f;
        place(from_, lift, ringPhase, false);
        return;
    }
    // Drag: press on the card, carry it to the horse, let go, start again.
    const float u = std::fmod(t_, kDragPeriod);
    if (u < 0.4f) {
        place(from_, 1.f - smooth(u / 0.4f), u > 0.2f ? (u - 0.2f) / 0.4f : -1.f, u > 0.3f);
    } else if (u < 1.6f) {
        const float k = smooth((u - 0.4f) / 1.2f);
        place(from_ + (to_ - from_) * k, 0.f, -1.f, true);
    } else if (u < 2.0f) {
        place(to_, smooth((u - 1.6f) / 0.4f), (u - 1.6f) / 0.4f, u < 1.7f);
    } else {
        place(to_, 1.f, -1.f, false);
    }
}
