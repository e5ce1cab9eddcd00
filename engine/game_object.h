#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

class GameObject;

// Local position (x, y, z), local scale (x, y, z) and z rotation in degrees, relative to the
// parent. World values are derived from the hierarchy on demand.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vec3 localPosition() const { return pos_; }
    void setLocalPosition(Vec3 p) { pos_ = p; }
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 s) { scale_ = s; }
    float localRotation() const { return rot_; }  // degrees about z
    void setLocalRotation(float deg) { rot_ = deg; }

    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    Vec3 lossyScale() const;  // world scale (product of the chain)
    float rotation() const;   // world z rotation, degrees

    // Local point -> world point, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // Directions/offsets (no translation).
    Vec3 transformVector(Vec3 local) const;
    Vec3 inverseTransformVector(Vec3 world) const;

    GameObject* gameObject() const { return owner_; }

private:
    GameObject* owner_;
    Vec3 pos_{0, 0, 0};
    Vec3 scale_{1, 1, 1};
    float rot_ = 0;
};

class World;

// A node of the scene tree. Created only through World::create / World::instantiate.
class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Activation runs awake/onEnable/onDisable of the affected components at once.
    void setActive(bool a);

    GameObject* parent() const { return parent_; }
    // Re-parents (nullptr: root). With worldPositionStays the world position is kept.
    void setParent(GameObject* p, bool worldPositionStays = false);
    const std::vector<GameObject*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Finds a descendant by a relative path "a/b/c" (each step a direct child's name),
    // including inactive ones.
    GameObject* find(std::string_view path) const;
    // Depth-first search of all descendants by name, including inactive ones.
    GameObject* findDeep(std::string_view name) const;
    // Slash-separated path from the root, for logs and dumps.
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then descendants depth-first; inactive objects skipped unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self, then ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The first component whose class name is `typeName` (see Component::typeName).
    Component* getComponentByName(std::string_view typeName) const;
    // Destroys one component at the end of the frame (onDisable/onDestroy are called then).
    void removeComponent(Component* c);

    // Delivers `name` to every component of this object with a handler of that name.
    // Returns true when at least one received it. With requireReceiver, a message that
    // nobody handles is logged ("SendMessage X has no receiver on Y").
    bool sendMessage(const std::string& name, const MsgArg& arg = {}, bool requireReceiver = true);
    // sendMessage to this object and all its descendants (active ones only), without the log.
    void broadcastMessage(const std::string& name, const MsgArg& arg = {});

    // Marks the object (a root) to survive scene changes.
    bool persistent() const { return persistent_; }
    bool destroyed() const { return destroyed_; }

    World& world() const { return *world_; }

private:
    friend class World;
    friend class Component;
    GameObject(World* w, uint64_t id, std::string name);
    void attach(std::unique_ptr<Component> c);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }

    World* world_;
    uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool persistent_ = false;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
    return object_ ? object_->getComponent<T>() : nullptr;
}

}  // namespace eng
