/*
 * Keeps a background covering the view by moving a fixed set of copies after the camera has a
 * position for the frame, or by centring a single picture on the camera when there is no repeat
 * width.
 */
#include "riding/parallax_layer.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "ui/tab.h"

using namespace eng;

int ParallaxLayer::firstTileIndex(float cameraX, float halfWidth, float rep) {
    if (rep <= 0) return 0;
    // Copies are centred on multiples of rep. With camera 10, half width 8 and rep 5 the left edge
    // is 2, and index 0 covers -2.5 to 2.5.
    return static_cast<int>(std::floor((cameraX - halfWidth) / rep + 0.5f));
}

void ParallaxLayer::lateUpdate() {
    if (!camera) camera = world().find("GameCamera");
    if (!camera || tiles.empty()) return;
    const Vec3 cp = camera->transform().position();
    if (repeat <= 0) {
        for (GameObject* t : tiles) {
            Vec3 p = t->transform().position();
            t->transform().setPosition({cp.x, p.y, p.z});
        }
        return;
    }
    auto* cam = camera->getComponent<Camera>();
    const float depth = transform().position().z - cp.z;
    const float fov = cam ? cam->fieldOfView : 60.f;
    const float halfWidth = depth * std::tan(fov * 0.5f * kDegToRad) * currentHalfWidth() / 7.68f;
    const int first = firstTileIndex(cp.x, halfWidth, repeat);
    for (size_t i = 0; i < tiles.size(); ++i) {
        Vec3 p = tiles[i]->transform().localPosition();
        p.x = static_cast<float>(first + static_cast<int>(i)) * repeat;
        tiles[i]->transform().setLocalPosition(p);
    }
}
