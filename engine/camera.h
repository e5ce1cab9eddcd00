#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

// Screen coordinates are pixels with the origin at the bottom-left corner, y up.
//
// Orthographic: shows orthographicSize world units above and below the camera's position
// (7.68 gives 13.655 to each side on 16:9). Perspective: the camera looks along +z from its
// position; fieldOfView is vertical, in degrees; a point at distance d = z - camera z
// appears scaled by (screen height / 2) / (d * tan(fov / 2)).
// Each camera draws the sorting layers in `layers` (empty: all), in order of `depth`.
class Camera : public Component {
public:
    enum class Projection { Orthographic, Perspective };
    Projection projection = Projection::Orthographic;
    float orthographicSize = 7.68f;
    float fieldOfView = 60.f;
    float nearClip = 0.3f;
    int depth = 0;
    std::vector<std::string> layers;
    bool clear = true;  // false: draws over the cameras below
    Color clearColor = Color::rgb8(135, 206, 235);

    // Screen pixel -> world. For perspective cameras `screen.z` is the world z of the plane
    // hit (0 if not given); for orthographic it is ignored and the result has z = 0.
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 worldToScreen(Vec3 world) const;
    // Visible half width in world units at the camera's plane (orthographic).
    float halfWidth() const;
    float halfHeight() const { return orthographicSize; }
    bool drawsLayer(const std::string& layer) const;

    // The object tagged "MainCamera", else the enabled camera with the lowest depth.
    static Camera* main();
    // Every active camera, by depth.
    static std::vector<Camera*> all();
};

}  // namespace eng
