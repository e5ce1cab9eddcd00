// Background layers keep the camera's whole view covered wherever the ride goes, and the
// sky travels with the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "riding/parallax_layer.h"
#include "riding_fixture.h"
#include "ui/tab.h"

using namespace eng;
using namespace ridingtest;

// Moves the game camera to four x positions, one of them left of the start, and lets one frame
// pass so that the layers can react. It then works out how wide the view is at each layer's depth
// and compares that with the outer edges of the layer's tiles. A layer whose repeat is zero or
// less has no such span to check: its tiles must share the camera's x.
TEST(ParallaxLayer, RepeatedLayersCoverTheViewAndTheSkyFollows) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    for (float camX : {0.f, 137.3f, 259.f, -40.f}) {
        setX(m.gameCamera, camX);
        harness::frames(1);
        const Vec3 cp = m.gameCamera->transform().position();
        const float fov = m.camera()->fieldOfView;
        int layers = 0;
        for (ParallaxLayer* l : World::get().findObjectsOfType<ParallaxLayer>()) {
            ++layers;
            if (l->repeat <= 0) {
                for (GameObject* t : l->tiles) EXPECT_NEAR(xOf(t), cp.x, 1e-3f) << "the sky stays with the camera";
                continue;
            }
            const float depth = l->transform().position().z - cp.z;
            // Depth times the tangent of half the field of view is half the extent seen at that
            // depth, so farther layers must cover more. The last factor scales it to the
            // horizontal half.
            const float half = depth * std::tan(fov * 0.5f * kDegToRad) * currentHalfWidth() / 7.68f;
            // The bounds start reversed so that the first tile sets both. A layer without tiles
            // keeps them and fails both checks.
            float lo = 1e9f, hi = -1e9f;
            for (GameObject* t : l->tiles) {
                lo = std::min(lo, xOf(t) - l->repeat / 2);
                hi = std::max(hi, xOf(t) + l->repeat / 2);
            }
            EXPECT_LE(lo, cp.x - half) << l->gameObject()->name() << " at camera x " << camX;
            EXPECT_GE(hi, cp.x + half) << l->gameObject()->name() << " at camera x " << camX;
        }
        // Without the count, a course with no layers would pass, since the loop would check
        // nothing.
        EXPECT_EQ(layers, 5);
    }
}
