/*
 * Drives an emitter over a pool of child objects that are switched off and reused instead of
 * destroyed. update() turns the rate into whole particles, lets spawnOne() set each one up, then
 * ages, moves and recolours the live ones. emit() goes through spawnOne() as well, so bursts and
 * the steady stream share the same limit.
 */
#include "engine/particles.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

void ParticleSystem::awake() {
    if (playOnAwake) emitting_ = true;
}

void ParticleSystem::play() { emitting_ = true; }
void ParticleSystem::stop() { emitting_ = false; }

// Leaves emitting_ alone, so an emitting system can fill up again at the next update().
void ParticleSystem::clear() {
    for (auto& p : pool_) {
        p.alive = false;
        if (p.obj) p.obj->setActive(false);
    }
}

size_t ParticleSystem::aliveCount() const {
    size_t n = 0;
    for (auto& p : pool_)
        if (p.alive) ++n;
    return n;
}

void ParticleSystem::onDisable() { clear(); }

// Takes the first dead slot and grows the pool when there is none. Returns false once maxParticles
// slots exist and all are alive.
bool ParticleSystem::spawnOne() {
    auto& rnd = Random::get();
    Particle* slot = nullptr;
    for (auto& p : pool_)
        if (!p.alive) {
            slot = &p;
            break;
        }
    if (!slot && static_cast<int>(pool_.size()) < maxParticles) {
        pool_.push_back({});
        slot = &pool_.back();
        slot->obj = world().create("Particle", gameObject());
        slot->r = slot->obj->addComponent<SpriteRenderer>();
    }
    if (!slot) return false;
    // A spread of 360 around 90 draws angles from -90 to 270 degrees.
    float ang = (directionDegrees + rnd.range(-spreadDegrees / 2, spreadDegrees / 2)) * kDegToRad;
    float sp = rnd.range(speedRange.x, speedRange.y);
    slot->pos = {rnd.range(-areaExtents.x, areaExtents.x), rnd.range(-areaExtents.y, areaExtents.y)};
    slot->vel = {std::cos(ang) * sp, std::sin(ang) * sp};
    slot->age = 0;
    // Lifetimes vary by a fifth either way: 1.2 gives 0.96 to 1.44 seconds.
    slot->life = lifetime * rnd.range(0.8f, 1.2f);
    slot->alive = true;
    slot->r->setSprite(sprite);
    slot->r->setSortingLayer(sortingLayer);
    slot->r->setSortingOrder(sortingOrder);
    slot->obj->setActive(true);
    return true;
}

int ParticleSystem::emit(int count) {
    int made = 0;
    while (made < count && spawnOne()) ++made;
    return made;
}

void ParticleSystem::update() {
    const float dt = Time::get().deltaTime();
    if (emitting_ && rate > 0) {
        // Fractions are carried between frames: a rate of 12 adds 0.2 per frame at 60 frames a
        // second, so one particle comes about every fifth frame.
        carry_ += rate * dt;
        while (carry_ >= 1.f) {
            carry_ -= 1.f;
            if (!spawnOne()) break;
        }
    } else {
        carry_ = 0;
    }
    for (auto& p : pool_) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            p.obj->setActive(false);
            continue;
        }
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
        float t = p.age / p.life;
        float s = lerpf(startSize, endSize, t);
        // Divides the wanted size by the sprite's width: 0.35 on a sprite 2 wide gives a scale of
        // 0.175. The floor of 0.01 keeps the division away from zero.
        float base = sprite ? std::max(sprite->size().x, 0.01f) : 1.f;
        p.obj->transform().setLocalPosition({p.pos.x, p.pos.y, 0});
        p.obj->transform().setLocalScale({s / base, s / base, 1});
        p.r->setColor({lerpf(startColor.r, endColor.r, t), lerpf(startColor.g, endColor.g, t),
                       lerpf(startColor.b, endColor.b, t), lerpf(startColor.a, endColor.a, t)});
    }
}

}  // namespace eng
