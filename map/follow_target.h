#pragma once
// Keeps an object on another one (after everything has moved in the frame), so a pointing
// hand stays on its target: on the map while the child drags it, or on a button whose
// place another screen part decides. The target is either given, or found each frame by the
// class name of one of its components (the first active object that carries one).
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng { class GameObject; }

class FollowTarget : public eng::Component {
public:
    eng::GameObject* target = nullptr;  // lives at least as long as the follower
    std::vector<std::string> targetComponents;
    eng::Vec3 offset;
    // Follow the centre of the target's collider instead of its position.
    bool useColliderCenter = false;

    eng::GameObject* currentTarget() const;
    void lateUpdate() override;
};
