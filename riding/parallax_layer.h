#pragma once
// A background picture behind the track, seen by the perspective camera. Further layers (a
// greater z) look smaller and pass more slowly by themselves; this component only keeps
// enough copies of the picture side by side around the camera that the view is always
// covered. A layer without a repeat width is one picture that travels with the camera
// (a sky).
#include <vector>

#include "engine/component.h"

namespace eng {
class GameObject;
}

class ParallaxLayer : public eng::Component {
public:
    eng::GameObject* camera = nullptr;  // the perspective camera; found by name "GameCamera" when unset
    float repeat = 0;                   // world units between copies; 0: one copy that follows the camera
    std::vector<eng::GameObject*> tiles;

    // Where the copies go for a camera at x with the view's half width halfWidth at this
    // layer's depth: consecutive multiples of repeat covering [x - halfWidth, x + halfWidth].
    static int firstTileIndex(float cameraX, float halfWidth, float repeat);

    void lateUpdate() override;
};
