#pragma once
// The physical pieces of the two catching games: the items that rain down, the cart's catch
// zone, the barrel that counts what is tipped into it, the ground that removes what was
// missed, and the drag handle on the cart.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class GameObject;
class TextRenderer;
class ParticleSystem;
class AudioSource;
class Rigidbody2D;
}  // namespace eng

// One falling item (tag "FallingObject"). Good items add their `bonus` to the counter of
// their `type`; the bad kinds carry a bonus of 0 or less.
class FallingObject : public eng::Component {
public:
    enum class Type { apple = 0, carrot = 1, bucket = 2 };
    int bonus = 1;
    Type type = Type::apple;
    // The item's own sound source, made when the item is created.
    eng::AudioSource* audio = nullptr;

    // Below this height nothing is on screen any more: an item that got there without
    // meeting the ground (a long frame, a very fast fall) is removed all the same.
    static constexpr float kLostBelowY = -30.f;

    bool counted = false;  // already counted by the barrel

    void awake() override;
    void fixedUpdate() override;
    void onDestroy() override;
    // Removes the item after `seconds` (its own routine, so it ends with the item).
    void removeAfter(float seconds);
    // Plays "Audio/SFX/<name>" once on the item's own source.
    void playSound(const std::string& sfxName);
};

// The cart's catch zone (a trigger). Everything that lands in it is remembered in one list
// shared by all catch zones, so the manager can carry and tip the cart's load.
class PushCart : public eng::Component {
public:
    bool isFruit = true;  // feeding station: the happy ping; farrier: a clank
    static inline std::vector<eng::GameObject*> objectsInCollider;

    // A copy of the list without the entries whose object is gone.
    static std::vector<eng::GameObject*> GetObjectsInPushCartTrigger();

    void onTriggerEnter(eng::Collider2D* other) override;
    void onTriggerExit(eng::Collider2D* other) override;
    // An item that is destroyed leaves the list.
    static void forget(eng::GameObject* item);
};

// The barrel at the left end of the field: counts the items tipped into it.
class Barrel : public eng::Component {
public:
    int apples = 0;
    int carrots = 0;
    int buckets = 0;
    eng::TextRenderer* appleCounter = nullptr;
    eng::TextRenderer* carrotCounter = nullptr;
    eng::TextRenderer* bucketCounter = nullptr;
    eng::TextRenderer* appleCounterDia = nullptr;
    eng::TextRenderer* carrotCounterDia = nullptr;
    eng::TextRenderer* bucketCounterDia = nullptr;
    eng::ParticleSystem* boom = nullptr;
    // How many sparkles one good item throws.
    static constexpr int kBurst = 110;
    // A counted item stays this long so its sound can finish.
    static constexpr float kRemoveAfter = 1.5f;
    static constexpr float kBurstSeconds = 0.12f;

    // Counts one item: good items add their bonus; a bad item takes one away, but never
    // below nothing. Returns false for objects that are no falling item.
    bool Count(eng::GameObject* item);
    void WriteScoreToScreen();
    void ResetCounts();

    void start() override;
    void onTriggerEnter(eng::Collider2D* other) override;

private:
    eng::RoutineHandle burst_;
};

// The ground under the field: whatever touches it is gone at once.
class GroundTerrain : public eng::Component {
public:
    void onTriggerEnter(eng::Collider2D* other) override;
};

// The handle on the cart: dragging it sideways pushes the cart, like the stick would.
class Puller : public eng::Component {
public:
    eng::GameObject* knob = nullptr;
    float xpos = 0;

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    int changedSub_ = 0;
    int completedSub_ = 0;
};

// The tutorial's hand on the grip: it slides left and right, the way the finger should go.
class DragHint : public eng::Component {
public:
    float reach = 1.2f;   // world units to each side
    float period = 1.6f;  // seconds for one swing there and back
    void onEnable() override;
    void update() override;

private:
    eng::Vec3 home_;
    bool homeSet_ = false;
    float t_ = 0;
};
