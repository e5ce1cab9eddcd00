/*
 * Converts points between world units and screen pixels, and chooses which cameras draw and in
 * what order. Both projections put the camera's x and y at the screen centre; they differ in the
 * pixels-per-unit factor, which is constant for orthographic and falls with distance for
 * perspective. Screen size and position are read anew on each call.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/world.h"

namespace eng {

namespace {
// Pixels per world unit at distance d in front of a perspective camera.
float perspectiveScale(const Camera& c, float d) {
    float t = std::tan(c.fieldOfView * 0.5f * kDegToRad);
    // A result of 0 means "no usable scale", which screenToWorld tests before dividing. Behind the
    // camera d is negative, and so is the scale.
    if (t <= 0 || d == 0) return 0;
    return (Screen::height() * 0.5f) / (d * t);
}
}  // namespace

float Camera::halfWidth() const { return orthographicSize * Screen::aspect(); }

Vec3 Camera::worldToScreen(Vec3 world) const {
    Vec3 cam = gameObject() ? transform().position() : Vec3{};
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float d = world.z - cam.z;
    if (projection == Projection::Orthographic) {
        // At a height of 1080 and a size of 7.68 this is 540 / 7.68, about 70.3 pixels per unit.
        float ppu = orthographicSize > 0 ? h * 0.5f / orthographicSize : 0;
        return {w * 0.5f + (world.x - cam.x) * ppu, h * 0.5f + (world.y - cam.y) * ppu, d};
    }
    float s = perspectiveScale(*this, d);
    // The returned z is the distance from the camera, while screenToWorld wants a world z, so a
    // round trip must replace it.
    return {w * 0.5f + (world.x - cam.x) * s, h * 0.5f + (world.y - cam.y) * s, d};
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
    Vec3 cam = gameObject() ? transform().position() : Vec3{};
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (projection == Projection::Orthographic) {
        float upp = h > 0 ? orthographicSize / (h * 0.5f) : 0;
        return {cam.x + (screen.x - w * 0.5f) * upp, cam.y + (screen.y - h * 0.5f) * upp, 0};
    }
    float s = perspectiveScale(*this, screen.z - cam.z);
    if (s == 0) return {cam.x, cam.y, screen.z};
    return {cam.x + (screen.x - w * 0.5f) / s, cam.y + (screen.y - h * 0.5f) / s, screen.z};
}

bool Camera::drawsLayer(const std::string& layer) const {
    return layers.empty() || std::find(layers.begin(), layers.end(), layer) != layers.end();
}

std::vector<Camera*> Camera::all() {
    std::vector<Camera*> out;
    for (Camera* c : World::get().findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep the order in which the world listed them.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main() {
    if (GameObject* o = World::get().findWithTag("MainCamera"))
        if (auto* c = o->getComponent<Camera>(); c && c->enabled()) return c;
    Camera* best = nullptr;
    for (Camera* c : World::get().findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->depth < best->depth)) best = c;
    return best;
}

}  // namespace eng
