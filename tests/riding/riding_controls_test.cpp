// The riding controls: the stick's knob inside its square, back to the centre on release,
// the corner; boost while held, jump on touch-down, pause; and two fingers at once on the
// real track's head-up display.
#include <gtest/gtest.h>

#include "engine/gestures.h"
#include "engine/input.h"
#include "riding/custom_axis_input.h"
#include "riding/virtual_analog_stick.h"
#include "riding_fixture.h"

using namespace eng;
using namespace ridingtest;

namespace {
// Checks the on-screen controls at two levels. The first tests build a bare stick and call its pan
// methods directly; the later ones press, move and release simulated fingers on an opened track. A
// pan moves the knob at once, while the axes in CustomAxisInput follow in the stick's update, so
// they are read only after an update or a frame. On the track, the buttons need a moment to arm
// before they take a press.
struct StickRig {
    GameObject* root;
    VirtualAnalogStick* stick;
    GameObject* knob;
};
// The knob is a child of the stick, so its local position is in the stick's own units and the
// scale shows whether pan distances are converted. The knob must be assigned before the first pan
// moves it.
StickRig makeStick(float scale) {
    GameObject* o = World::get().create("AnalogStick");
    o->transform().setLocalScale({scale, scale, 1});
    GameObject* k = World::get().create("Knob", o);
    auto* s = o->addComponent<VirtualAnalogStick>();
    s->knob = k;
    return {o, s, k};
}
Vec3 knobAt(const StickRig& r) { return r.knob->transform().localPosition(); }
}  // namespace

TEST(RidingControls, TheKnobStaysInItsSquareAndComesBackOnlyWithTheFinger) {
    harness::reset();
    StickRig r = makeStick(2);
    r.stick->panMoved({0.6f, 0, 0});  // 0.3 in the stick's units
    EXPECT_NEAR(knobAt(r).x, 0.3f, 1e-6f) << "the movement is divided by the stick's x scale";
    r.stick->panMoved({2.0f, 0, 0});  // 1.3: far beyond
    EXPECT_FLOAT_EQ(knobAt(r).x, 0.5f);
    // The stick has to remember the unlimited 1.3 for this to work. Had it kept the limited 0.5,
    // this step would bring the knob to 0 instead of leaving it at the edge.
    r.stick->panMoved({-1.0f, 0, 0});  // 0.8: still beyond
    EXPECT_FLOAT_EQ(knobAt(r).x, 0.5f);
    r.stick->panMoved({-1.0f, 0, 0});  // 0.3: back inside
    EXPECT_NEAR(knobAt(r).x, 0.3f, 1e-6f);
    // The movement is -1.5 in the stick's units, limited to -0.5 on y, while x keeps its earlier
    // value.
    r.stick->panMoved({0, -3.0f, 0});
    EXPECT_FLOAT_EQ(knobAt(r).y, -0.5f) << "each axis on its own";
    EXPECT_NEAR(knobAt(r).x, 0.3f, 1e-6f);
}

TEST(RidingControls, ReleaseZeroesBothAxesAndTheCornerGivesOneOne) {
    harness::reset();
    StickRig r = makeStick(1);
    // Both axes run far past the edge, so the knob sits in the corner at 0.5 and 0.5, and that
    // full deflection has to read as 1 on each axis.
    r.stick->panMoved({5, 5, 0});
    r.stick->update();
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 1);
    EXPECT_FLOAT_EQ(CustomAxisInput::vertical, 1);
    r.stick->panCompleted();
    r.stick->update();
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 0);
    EXPECT_FLOAT_EQ(CustomAxisInput::vertical, 0);
    // The remembered position must be cleared along with the knob. If the 5 were kept, the next
    // drag of 0.2 would start far outside and show 0.5.
    EXPECT_EQ(r.stick->virtualKnobPosition, Vec3(0, 0, 0));
    r.stick->panMoved({0.2f, 0, 0});
    EXPECT_NEAR(knobAt(r).x, 0.2f, 1e-6f) << "a new drag starts from the centre";
}

TEST(RidingControls, TwoFingersSteerAndBoostAtOnceOnTheTrack) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    harness::seconds(0.6f);  // the buttons arm
    GameObject* stick = World::get().findWithTag(riding_tags::kAnalogStick);
    GameObject* boost = World::get().find("BoostBtn");
    const Vec2 s = harness::centerOf(stick);
    // The two fingers carry different ids, 3 and 4, so that each gesture follows its own finger.
    harness::press(s, 3);
    harness::press(harness::centerOf(boost), 4);
    // The finger moves in ten steps of 0.3 with a frame after each, as a real drag would, and ends
    // 3 units right of the centre, where it is released later.
    for (int i = 1; i <= 10; ++i) {
        harness::move(s + Vec2{0.3f * static_cast<float>(i), 0}, 3);
        harness::frames(1);
    }
    EXPECT_TRUE(CustomAxisInput::boost);
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 1);
    harness::frames(2);
    EXPECT_GT(m.horseSpeed, 0.36f);
    harness::release(harness::centerOf(boost), 4);
    harness::frames(1);
    EXPECT_FALSE(CustomAxisInput::boost) << "boost ends with its finger";
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 1) << "the other finger still steers";
    harness::release(s + Vec2{3, 0}, 3);
    harness::frames(2);
    EXPECT_FLOAT_EQ(CustomAxisInput::horizontal, 0);
}

TEST(RidingControls, JumpOnTouchDownAndPauseOnPress) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    harness::seconds(0.6f);
    Input::get().setKey(Key::Right, true);
    harness::frames(3);
    Input::get().setKey(Key::Right, false);
    const Vec2 jump = harness::centerOf(World::get().find("JumpBtn"));
    harness::press(jump, 5);
    // The frame runs while the finger is still down, so a jump that waited for the release would
    // fail here.
    harness::frames(1);
    EXPECT_TRUE(m.isJumping) << "on touch-down, before the finger lifts";
    harness::release(jump, 5);
    harness::tap(harness::centerOf(World::get().find("RidingGamePausBtn")));
    EXPECT_TRUE(RidingGameManager::paused);
    // The same button has to work while the ride is paused, since it also ends the pause.
    harness::tap(harness::centerOf(World::get().find("RidingGamePausBtn")));
    EXPECT_FALSE(RidingGameManager::paused);
}
