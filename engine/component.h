#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/message.h"
#include "engine/routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider2D;
class World;

// A behaviour attached to a GameObject.
//
// Lifecycle, called by the world in this order:
//   awake()      once, when the object is first active in the hierarchy (objects created
//                together — a scene or a template — are all awake and enabled before any starts)
//   onEnable()   each time the component becomes enabled while its object is active
//   start()      once, before the component's first update
//   update()     each frame;  lateUpdate() each frame after every update and the routines
//   fixedUpdate() each physics step (fixed 0.02 s), before the physics world steps
//   onDisable()  each time it stops being enabled-and-active
//   onDestroy()  once, when it or its object is destroyed
// Trigger hooks onTriggerEnter/Stay/Exit are called on every component of both objects.
//
// Messages: a component registers its handlers once, in its constructor:
//   MyBtn() { on("ButtonPressed", [this] { pressed(); }); }
// GameObject::sendMessage delivers to every component of the object with a handler of
// that name (active or not, as the messages of the game expect).
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled, and the object is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider2D* /*other*/) {}
    virtual void onTriggerStay(Collider2D* /*other*/) {}
    virtual void onTriggerExit(Collider2D* /*other*/) {}

    // The class name without namespace ("Button", "eng::SpriteRenderer" -> "SpriteRenderer").
    const std::string& typeName() const;

    // ---- messages ----
    using Handler = std::function<void(const MsgArg&)>;
    void on(const std::string& name, Handler h) { handlers_.emplace_back(name, std::move(h)); }
    void on(const std::string& name, std::function<void()> h) {
        handlers_.emplace_back(name, [h = std::move(h)](const MsgArg&) { h(); });
    }
    // Returns true when this component handles `name` (and calls the handler).
    bool receive(const std::string& name, const MsgArg& arg);
    bool handles(const std::string& name) const;

    // ---- routines ----
    // Starts a routine owned by this component; it runs at once up to its first wait.
    // Does nothing (returns an empty handle) when the object is not active.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

    // ---- conveniences ----
    template <class T>
    T* getComponent() const;
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and not yet matched by onDisable
    bool destroyed_ = false;
    bool inBatch_ = false;        // created inside an open batch, waiting for it to close
    mutable std::string typeName_;
    std::vector<std::pair<std::string, Handler>> handlers_;
};

}  // namespace eng
