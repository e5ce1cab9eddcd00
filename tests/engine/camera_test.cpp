// Screen <-> world conversion of both camera kinds, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/world.h"

using namespace eng;

namespace {

// Places cameras at known points in a window of known size and compares their conversions with
// values worked out by hand. It covers both projections, the choice of the main camera, and the
// app's own conversion, which goes through that camera. World and screen size are shared state, so
// they are set before and put back after each test. Screen points count from the bottom left with
// y upwards.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        Screen::setSize(1280, 720);
    }
    void TearDown() override {
        World::reset();
        Screen::setSize(1280, 720);
    }
    // The camera stays orthographic unless the test changes it; depth matters only where several
    // cameras compete.
    Camera* make(const char* name, Vec3 pos, int depth = 0) {
        auto* o = World::get().create(name);
        o->transform().setLocalPosition(pos);
        auto* c = o->addComponent<Camera>();
        c->depth = depth;
        return c;
    }
};

}  // namespace

TEST_F(CameraTest, OrthographicShowsTheReferenceAreaOn16By9) {
    Camera* c = make("Cam", {0, 0, -10});
    // The half height is fixed and the width follows the window: 7.68 * 1280 / 720 is about
    // 13.653, within the tolerance.
    EXPECT_NEAR(c->halfWidth(), 13.655f, 0.003f);
    EXPECT_FLOAT_EQ(c->halfHeight(), 7.68f);
    Vec3 bl = c->screenToWorld({0, 0, 0});
    Vec3 tr = c->screenToWorld({1280, 720, 0});
    EXPECT_NEAR(bl.x, -13.655f, 0.003f);
    EXPECT_NEAR(bl.y, -7.68f, 1e-4f);
    EXPECT_NEAR(tr.x, 13.655f, 0.003f);
    EXPECT_NEAR(tr.y, 7.68f, 1e-4f);
    EXPECT_EQ(bl.z, 0.f);
    // A 4:3 window shows less to the sides, never less height.
    Screen::setSize(1024, 768);
    // 7.68 * 1024 / 768 = 10.24.
    EXPECT_NEAR(c->halfWidth(), 10.24f, 1e-4f);
    EXPECT_NEAR(c->screenToWorld({1024, 384, 0}).x, 10.24f, 1e-4f);
}

TEST_F(CameraTest, RoundTripsThroughTheScreenForBothProjections) {
    Camera* ortho = make("Ortho", {3, -2, -10});
    Camera* persp = make("Persp", {1, 2, -5});
    persp->projection = Camera::Projection::Perspective;
    persp->fieldOfView = 50;
    // Some points lie outside the window and at different depths, but all are in front of both
    // cameras, as the perspective division needs.
    const Vec3 points[] = {{0, 0, 0}, {3, -2, 0}, {-12.5f, 7, 0}, {20, -30, 4}, {0.25f, 0.5f, 30}};
    for (Vec3 p : points) {
        Vec3 s = ortho->worldToScreen(p);
        Vec3 back = ortho->screenToWorld(s);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);

        Vec3 ps = persp->worldToScreen(p);
        // The plane hit is given as the point's own z.
        Vec3 pb = persp->screenToWorld({ps.x, ps.y, p.z});
        EXPECT_NEAR(pb.x, p.x, 1e-3f);
        EXPECT_NEAR(pb.y, p.y, 1e-3f);
        EXPECT_FLOAT_EQ(pb.z, p.z);
    }
    // The camera's position is the centre of the screen.
    Vec3 centre = ortho->worldToScreen({3, -2, 0});
    EXPECT_FLOAT_EQ(centre.x, 640);
    EXPECT_FLOAT_EQ(centre.y, 360);
}

TEST_F(CameraTest, PerspectiveScalesByDistance) {
    Camera* c = make("Course", {0, 0, -10});
    c->projection = Camera::Projection::Perspective;
    c->fieldOfView = 60;
    // d = 10: (720 / 2) / (10 tan 30°) = 62.354 px per unit; twice as far, half as much.
    float s10 = 360.f / (10 * std::tan(30 * kDegToRad));
    EXPECT_NEAR(c->worldToScreen({1, 0, 0}).x - 640, s10, 1e-3f);
    // The camera is at z = -10, so z = 10 is 20 units away and one unit covers about 31.18 px.
    EXPECT_NEAR(c->worldToScreen({0, 1, 10}).y - 360, s10 / 2, 1e-3f);
    // Screen centre stays on the camera axis at any depth.
    Vec3 hit = c->screenToWorld({640, 360, 25});
    EXPECT_NEAR(hit.x, 0, 1e-5f);
    EXPECT_NEAR(hit.y, 0, 1e-5f);
    // The top edge at depth 10 is tan 30° * 10 above the axis.
    EXPECT_NEAR(c->screenToWorld({640, 720, 0}).y, 10 * std::tan(30 * kDegToRad), 1e-3f);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheLowestDepth) {
    Camera* a = make("A", {}, 5);
    Camera* b = make("B", {}, -1);
    Camera* c = make("C", {}, 2);
    // Without a tag the lowest of 5, -1 and 2 wins.
    EXPECT_EQ(Camera::main(), b);
    c->gameObject()->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), c);
    // A disabled camera is passed over even with the tag, so the choice falls back to depth.
    c->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->setActive(false);
    // B is inactive and C still disabled, which leaves A despite its highest depth.
    EXPECT_EQ(Camera::main(), a);

    c->setEnabled(true);
    b->gameObject()->setActive(true);
    auto all = Camera::all();
    ASSERT_EQ(all.size(), 3u);
    // The list is ordered by depth, -1, 2, 5; the tag on C doesn't move it forward.
    EXPECT_EQ(all[0], b);
    EXPECT_EQ(all[1], c);
    EXPECT_EQ(all[2], a);
}

TEST_F(CameraTest, AppConvertsWithTheMainCamera) {
    auto* c = make("Main", {2, 1, -10});
    c->gameObject()->setTag("MainCamera");
    Vec2 s = App::get().worldToScreen({2, 1});
    EXPECT_FLOAT_EQ(s.x, 640);
    EXPECT_FLOAT_EQ(s.y, 360);
    Vec2 w = App::get().screenToWorld({1280, 720});
    // The top right corner is the camera's position plus half the visible width and height.
    EXPECT_NEAR(w.x, 2 + 13.655f, 0.003f);
    EXPECT_NEAR(w.y, 1 + 7.68f, 1e-4f);
}
