#include "map/follow_target.h"

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/world.h"

using namespace eng;

GameObject* FollowTarget::currentTarget() const {
    if (target) return target;
    // Looked up afresh each time: the object may be rebuilt by its owner at any moment.
    GameObject* found = nullptr;
    world().forEachObject([&](GameObject* o) {
        if (found || !o->activeInHierarchy()) return;
        for (const std::string& name : targetComponents)
            if (o->getComponentByName(name)) {
                found = o;
                return;
            }
    });
    return found;
}

void FollowTarget::lateUpdate() {
    // A hand that is not showing need not look for its target (the search walks the scene).
    if (!target) {
        bool shown = false;
        for (GameObject* c : gameObject()->children()) shown = shown || c->activeSelf();
        if (!shown) return;
    }
    GameObject* t = currentTarget();
    if (!t) return;
    Vec3 p = t->transform().position();
    if (useColliderCenter)
        if (auto* c = t->getComponent<Collider2D>()) p = c->bounds().center;
    transform().setPosition({p.x + offset.x, p.y + offset.y, transform().position().z});
}
