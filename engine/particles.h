#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/resources.h"

namespace eng {

class GameObject;
class SpriteRenderer;

// A small sprite particle emitter (sparkles, dust, hay). Particles are pooled child
// objects with sprite renderers, so they draw and sort like any other sprite.
class ParticleSystem : public Component {
public:
    SpritePtr sprite;
    std::string sortingLayer = "UI";
    int sortingOrder = 50;
    float rate = 12.f;              // particles per second while emitting
    float lifetime = 1.2f;          // seconds
    float startSize = 0.35f;        // world units (uniform scale of the sprite relative to its size)
    float endSize = 0.1f;
    Vec2 speedRange{0.5f, 1.5f};    // world units per second
    float spreadDegrees = 360.f;    // emission cone around directionDegrees
    float directionDegrees = 90.f;
    float gravity = 0.f;            // world units per second², downwards
    Vec2 areaExtents;               // emit anywhere in this box around the object
    Color startColor = Color::white();
    Color endColor = {1, 1, 1, 0};
    bool playOnAwake = true;
    int maxParticles = 64;

    void play();
    void stop();   // stops emitting; live particles fade out
    void clear();  // removes every live particle
    // A one-shot burst: `count` particles at once (fewer when the pool is full), whether or
    // not the system is emitting. Returns how many were made.
    int emit(int count);
    bool isEmitting() const { return emitting_; }
    size_t aliveCount() const;

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    struct Particle {
        GameObject* obj = nullptr;
        SpriteRenderer* r = nullptr;
        Vec2 pos, vel;
        float age = 0, life = 0;
        bool alive = false;
    };
    bool spawnOne();
    std::vector<Particle> pool_;
    bool emitting_ = false;
    float carry_ = 0;
};

}  // namespace eng
