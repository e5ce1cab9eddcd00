#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/resources.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

class Collider2D;

enum class BodyType { Dynamic, Kinematic, Static };

// A Box2D body for its object. Dynamic bodies move the object's transform after each
// physics step; kinematic and static bodies follow the transform.
class Rigidbody2D : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1.f;
    bool fixedRotation = false;
    float mass = 1.f;
    float linearDrag = 0.f;

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    void addForce(Vec2 f);
    void addImpulse(Vec2 i);
    void setBodyType(BodyType t);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    b2Body* body() const { return body_; }

private:
    friend class Physics;
    friend class Collider2D;
    b2Body* body_ = nullptr;
    Vec2 pendingVelocity_;
    bool hasPendingVelocity_ = false;
};

// A touch or physics outline. Without a Rigidbody2D on the object or an ancestor it is
// static. isTrigger: reports onTriggerEnter/Stay/Exit instead of colliding.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;

    // Exact test against the shape in world space (handles the object's scale and rotation).
    virtual bool overlapPoint(Vec2 world) const = 0;
    virtual Bounds bounds() const = 0;
    // Centre of the shape in world units.
    Vec3 worldCenter() const { return bounds().center; }
    Rigidbody2D* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Rebuilds the Box2D fixture (after a change of shape, scale or trigger flag).
    void refresh();

protected:
    friend class Physics;
    virtual void buildFixtures(b2Body* body, Vec3 scaleRelToBody, Vec2 offsetRelToBody, float rotRelToBody) = 0;
    // Moves the corners of the fixtures already built to a new scale or place on the same
    // body; false when the kind of collider cannot (it is then built anew).
    virtual bool reshapeFixtures(Vec3, Vec2, float) { return false; }
    std::vector<b2Fixture*> fixtures_;
    b2Body* ownBody_ = nullptr;  // static body made for a collider without a rigidbody
    Vec3 builtScale_;
};

// Size and offset default to the object's sprite rectangle when the collider awakes and
// no size was set.
class BoxCollider2D : public Collider2D {
public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; sized_ = true; refresh(); }
    bool overlapPoint(Vec2 world) const override;
    Bounds bounds() const override;
    void awake() override;

protected:
    void buildFixtures(b2Body*, Vec3, Vec2, float) override;

private:
    Vec2 size_{1, 1};
    bool sized_ = false;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool overlapPoint(Vec2 world) const override;
    Bounds bounds() const override;

protected:
    void buildFixtures(b2Body*, Vec3, Vec2, float) override;
};

// One or more closed outlines in local units.
class PolygonCollider2D : public Collider2D {
public:
    std::vector<std::vector<Vec2>> paths;
    // Traces the outline of the sprite's opaque pixels (alpha above a threshold) into
    // `paths`, in the object's local units (pivot at the origin).
    void traceFromSprite(const Sprite& sprite, int alphaThreshold = 40);
    bool overlapPoint(Vec2 world) const override;
    Bounds bounds() const override;
    void awake() override;  // traces from the object's sprite when no path was set

protected:
    void buildFixtures(b2Body*, Vec3, Vec2, float) override;
    bool reshapeFixtures(Vec3, Vec2, float) override;

private:
    // The outline cut into convex pieces (local units), made again only when `paths`
    // changes: a new scale or place on the body just transforms these.
    std::vector<std::vector<Vec2>> pieces_;
    uint64_t piecesOf_ = 0;
    bool hasPieces_ = false;
    std::vector<size_t> fixturePiece_;  // the piece each fixture was made from
};

class EdgeCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;
    float edgeRadius = 0.02f;
    bool overlapPoint(Vec2 world) const override;
    Bounds bounds() const override;

protected:
    void buildFixtures(b2Body*, Vec3, Vec2, float) override;
};

// The physics world of the current scene (one Box2D world; it is rebuilt at a scene change).
class Physics {
public:
    static Physics& get();
    Vec2 gravity{0, -9.81f};

    // Every enabled collider on an active object containing the point / meeting the
    // rectangle (corners a and b), front-most first is NOT implied: in creation order.
    std::vector<Collider2D*> overlapPointAll(Vec2 p) const;
    Collider2D* overlapPoint(Vec2 p) const;
    std::vector<Collider2D*> overlapAreaAll(Vec2 a, Vec2 b) const;

    // One fixed step: sync transforms to bodies, step 0.02 s, sync back, trigger callbacks.
    void step(float dt);
    void reset();
    b2World* world();

    // Bookkeeping by colliders and bodies.
    void add(Collider2D* c);
    void remove(Collider2D* c);
    void addBody(Rigidbody2D* b);
    void removeBody(Rigidbody2D* b);
    const std::vector<Collider2D*>& colliders() const { return colliders_; }

private:
    std::vector<Collider2D*> colliders_;
    std::unique_ptr<b2World> world_;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace eng
