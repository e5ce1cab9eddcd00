/*
 * Keeps the tree of objects, converts between local and world space, and delivers messages to
 * components. Transforms store only local values and work out world values by walking up the
 * parents, so moving a parent needs no update of its children. Changes of activity and new
 * components are reported to the world. Destroyed entries can remain in the lists for a while, so
 * lookups skip them.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/world.h"

namespace eng {

// ---- Transform ----------------------------------------------------------

namespace {
// With scale 2, rotation 90 and position (5, 0), the local point (1, 0) becomes (2, 0), then (0,
// 2), then (5, 2).
Vec3 applyLocal(const Transform& t, Vec3 p) {
    // scale, then rotate about z, then translate
    Vec3 s = t.localScale();
    float r = t.localRotation() * kDegToRad;
    float c = std::cos(r), sn = std::sin(r);
    float x = p.x * s.x, y = p.y * s.y;
    return {x * c - y * sn + t.localPosition().x, x * sn + y * c + t.localPosition().y,
            p.z * s.z + t.localPosition().z};
}
// Undoes applyLocal in reverse order: subtract the position, turn back, divide by the scale. The
// (5, 2) of that example returns to (1, 0).
Vec3 unapplyLocal(const Transform& t, Vec3 p) {
    Vec3 s = t.localScale();
    float r = -t.localRotation() * kDegToRad;
    float c = std::cos(r), sn = std::sin(r);
    float x = p.x - t.localPosition().x, y = p.y - t.localPosition().y;
    float rx = x * c - y * sn, ry = x * sn + y * c;
    // An axis scaled to 0 has lost its coordinate, so 0 is returned instead of infinity or NaN.
    auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    return {div(rx, s.x), div(ry, s.y), div(p.z - t.localPosition().z, s.z)};
}
}  // namespace

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = applyLocal(*this, local);
    for (GameObject* o = owner_->parent(); o; o = o->parent()) p = applyLocal(o->transform(), p);
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    // Collect the chain root-first, then undo each step.
    const Transform* chain[64];
    int n = 0;
    // Exact for chains of up to 64 levels, this object included.
    for (const GameObject* o = owner_; o && n < 64; o = o->parent()) chain[n++] = &o->transform();
    Vec3 p = world;
    for (int i = n - 1; i >= 0; --i) p = unapplyLocal(*chain[i], p);
    return p;
}

Vec3 Transform::transformVector(Vec3 local) const {
    // Subtracting the transformed origin cancels every translation and leaves rotation and scale.
    return transformPoint(local) - transformPoint({0, 0, 0});
}

Vec3 Transform::inverseTransformVector(Vec3 world) const {
    return inverseTransformPoint(world) - inverseTransformPoint({0, 0, 0});
}

Vec3 Transform::position() const {
    GameObject* p = owner_->parent();
    // pos_ is in the parent's space, so the parent's transform is applied and not this one.
    return p ? p->transform().transformPoint(pos_) : pos_;
}

void Transform::setPosition(Vec3 world) {
    GameObject* p = owner_->parent();
    pos_ = p ? p->transform().inverseTransformPoint(world) : world;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = scale_;
    // Multiplies axis by axis and ignores rotation, so it is only approximate when a rotated child
    // sits under an unevenly scaled parent.
    for (GameObject* o = owner_->parent(); o; o = o->parent()) s = s.scaled(o->transform().localScale());
    return s;
}

float Transform::rotation() const {
    float r = rot_;
    // A plain sum in degrees, not wrapped: 270 under 180 gives 450.
    for (GameObject* o = owner_->parent(); o; o = o->parent()) r += o->transform().localRotation();
    return r;
}

// ---- GameObject ---------------------------------------------------------

GameObject::GameObject(World* w, uint64_t id, std::string name) : world_(w), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

void GameObject::setActive(bool a) {
    if (active_ == a) return;
    bool was = activeInHierarchy();
    active_ = a;
    // Under an inactive parent the flag changes but the effective state doesn't, so the world
    // hears nothing.
    if (was != activeInHierarchy()) world_->activationChanged(this);
}

void GameObject::setParent(GameObject* p, bool worldPositionStays) {
    if (p == parent_ || p == this) return;
    for (GameObject* q = p; q; q = q->parent_)
        if (q == this) return;  // would make a cycle
    // Position and activity both depend on the old ancestors, so they are read before relinking.
    Vec3 wp = transform_.position();
    bool was = activeInHierarchy();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    } else {
        auto& r = world_->roots_;
        // An object is listed in exactly one place, its parent's children or the world's roots.
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }
    parent_ = p;
    if (p)
        p->children_.push_back(this);
    else
        world_->roots_.push_back(this);
    // Only the position is preserved; rotation and scale keep their local values and so follow the
    // new parent.
    if (worldPositionStays) transform_.setPosition(wp);
    // Comes last, so the world sees the finished tree and the final position.
    if (was != activeInHierarchy()) world_->activationChanged(this);
}

// Descends one level per name. An empty path gives this object. Among children with equal names
// the first is taken without backtracking, so "A/B" fails if the first A has no B, even when a
// second one does.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : cur->children_)
            if (!c->destroyed_ && c->name_ == step) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

// Depth first: a match deep under the first child wins over a direct child further on. This object
// itself isn't tested.
GameObject* GameObject::findDeep(std::string_view name) const {
    for (auto* c : children_) {
        if (c->destroyed_) continue;
        if (c->name_ == name) return c;
        if (auto f = c->findDeep(name)) return f;
    }
    return nullptr;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set before the world is told, so the component can already reach its object from there.
    raw->object_ = this;
    components_.push_back(std::move(c));
    world_->componentAdded(raw);
}

Component* GameObject::getComponentByName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->typeName() == typeName) return c.get();
    return nullptr;
}

void GameObject::removeComponent(Component* c) {
    if (!c || c->object_ != this || c->destroyed_) return;
    // onDisable pairs with a delivered onEnable, and runs while lookups can still find the
    // component.
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
    }
    world_->stopRoutinesOf(c);
    c->destroyed_ = true;
    // The component stays allocated and in its slot for now, so a message loop that is running
    // keeps valid indices.
    world_->pendingComponentDestroy_.push_back(c);
}

bool GameObject::sendMessage(const std::string& name, const MsgArg& arg, bool requireReceiver) {
    bool any = false;
    // Index loop and a liveness check: a handler may add components or destroy the object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (c->receive(name, arg)) any = true;
    }
    if (!any && requireReceiver) log("SendMessage " + name + " has no receiver on " + path());
    return any;
}

void GameObject::broadcastMessage(const std::string& name, const MsgArg& arg) {
    // Tested again at each level of the recursion, so an inactive branch is skipped whole;
    // sendMessage alone has no such test.
    if (!activeInHierarchy()) return;
    sendMessage(name, arg, false);
    // Iterates over a copy because handlers may add or reparent children; ones added meanwhile
    // aren't visited.
    auto kids = children_;
    for (auto* c : kids) c->broadcastMessage(name, arg);
}

}  // namespace eng
