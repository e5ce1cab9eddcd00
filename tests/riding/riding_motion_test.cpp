// How the horse and the opponents move: the tuning and the horse's levels, the stick's
// speed and the slow-down, boost and jump against stamina, the jump's frozen speed and arc,
// the push-back with the penalty after it, and the opponents' estimated finishing time.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/physics.h"
#include "riding/custom_axis_input.h"
#include "riding_fixture.h"

using namespace eng;
using namespace ridingtest;

namespace {
// One physics step with the stick at (h, v), as the frame would have copied it.
void step(RidingGameManager& m, float h, float v = 0) {
    // Sets the two axis values directly and runs only the physics step, so no frame can overwrite
    // them with the real stick.
    m.horizontal = h;
    m.vertical = v;
    m.physicsStep(0.02f);
}
// Runs the parts of a frame that matter for motion, in this order, and leaves out the camera, the
// warnings and the stick. The arc runs only while a jump is on, and the timers come last.
void frame(RidingGameManager& m, float dt = 1.f / 60.f) {
    m.boostAndStamina(dt);
    if (auto* a = m.horseAnimator()) a->setFloat("speed", m.horseSpeed * 5 + 0.5f);
    if (m.isJumping) m.jumpArc(dt);
    m.timers(dt);
}
}  // namespace

TEST(RidingMotion, ALevelZeroHorseRidesWithTheTableValues) {
    open();
    RidingGameManager& m = mgr();
    EXPECT_FLOAT_EQ(m.maxDeltaHorseSpeed, 0.3f);
    EXPECT_FLOAT_EQ(m.boost, 0.19f);
    EXPECT_FLOAT_EQ(m.baseJumpHeight, 3.5f);
    EXPECT_FLOAT_EQ(m.maxStamina, 100);
    EXPECT_FLOAT_EQ(m.staminaGainPerSecond, 5);
}

TEST(RidingMotion, LevelsAndBonusesRaiseTheTuning) {
    open({.horse = [](HorseInfo& h) {
        h.speedLevel = 2;
        h.speedPlus = 1;
        h.jumpingLevel = 1;
        h.staminaLevel = 3;
        h.staminaPlus = 2;
    }});
    RidingGameManager& m = mgr();
    EXPECT_NEAR(m.maxDeltaHorseSpeed, 0.3558f, 1e-5f);
    EXPECT_NEAR(m.boost, 0.22348f, 1e-5f);
    EXPECT_NEAR(m.baseJumpHeight, 3.851f, 1e-5f);
    EXPECT_NEAR(m.maxStamina, 180, 1e-4f);
    EXPECT_NEAR(m.staminaGainPerSecond, 5.177f, 1e-5f);
    // The ride starts with the raised capacity full, not with the table's 100.
    EXPECT_NEAR(m.stamina, 180, 1e-4f);
}

TEST(RidingMotion, StickSpeedAndTheSlowDownAfterRelease) {
    open();
    RidingGameManager& m = mgr();
    step(m, 0);
    EXPECT_FLOAT_EQ(m.horseSpeed, 0.065f) << "a released stick keeps the base speed";
    step(m, 1);
    EXPECT_NEAR(m.horseSpeed, 0.365f, 1e-6f) << "full stick at once";
    int steps = 0;
    // The small margin absorbs rounding in the repeated subtraction, and the limit of 1000 ends
    // the loop if the speed never comes down. From 0.365 to 0.065 at 0.003 a step takes 100 steps,
    // which is 2 s.
    while (m.horseSpeed > 0.065f + 1e-6f && steps < 1000) {
        step(m, 0);
        ++steps;
    }
    EXPECT_EQ(steps, 100) << "0.003 less per step";
    const float x = xOf(m.horse);
    step(m, 0);
    // The speed is in units per physics step and is not multiplied by the 0.02 s. At the base
    // speed that makes 3.25 units a second.
    EXPECT_NEAR(xOf(m.horse), x + 0.065f, 1e-4f) << "x grows by the speed once per step";
}

TEST(RidingMotion, BoostNeedsMoreThanFiveStaminaAndComesEverySecondFrame) {
    open();
    RidingGameManager& m = mgr();
    CustomAxisInput::boost = true;
    m.stamina = 5;
    frame(m);
    EXPECT_FALSE(m.isBoosting) << "5 is not enough";
    m.stamina = 5.5f;
    frame(m);
    EXPECT_TRUE(m.isBoosting);
    // The boost brings the full 0.3 of the stick along although the stick is at rest: 0.555 in
    // all.
    EXPECT_NEAR(m.horseSpeed, 0.065f + 0.3f + 0.19f, 1e-6f);
    frame(m);
    EXPECT_FALSE(m.isBoosting) << "held: off in the frame between";
    frame(m);
    EXPECT_TRUE(m.isBoosting);
    step(m, 0);
    // Stamina was still 5.5 after three frames with the button held, so nothing comes back in the
    // frames between. Only the physics step takes from it.
    EXPECT_NEAR(m.stamina, 4.5f, 1e-5f) << "a boosted step costs 1";
    CustomAxisInput::boost = false;
    frame(m, 1.f);
    EXPECT_FALSE(m.isBoosting);
    EXPECT_NEAR(m.stamina, 9.5f, 1e-4f) << "5 per second back while not held";
    m.stamina = 99;
    // 99 plus 5 would be 104; the gain stops at the capacity.
    frame(m, 1.f);
    EXPECT_FLOAT_EQ(m.stamina, 100) << "never above the capacity";
}

TEST(RidingMotion, JumpNeedsSpeedAboveOneTenthAndFourStamina) {
    open();
    RidingGameManager& m = mgr();
    // No stick yet: the base speed of 0.065 is below the 0.1 a jump needs.
    frame(m);
    m.Jump();
    EXPECT_FALSE(m.isJumping) << "at the base speed the horse cannot jump";
    step(m, 1);
    frame(m);
    m.stamina = 3.9f;
    m.Jump();
    EXPECT_FALSE(m.isJumping) << "less than 4 stamina";
    m.stamina = 4;
    m.Jump();
    ASSERT_TRUE(m.isJumping);
    // A jump costs 4 stamina, so exactly 4 is enough and leaves 0.
    EXPECT_FLOAT_EQ(m.stamina, 0);
    // The speed at take-off adds to the height: 3.5 + 0.365 * 3 = 4.595.
    EXPECT_NEAR(m.jumpHeight, 3.5f + 0.365f * 3, 1e-5f);
}

TEST(RidingMotion, DuringAJumpTheSpeedIsFrozenAndTheHorseKeepsItsLane) {
    open();
    RidingGameManager& m = mgr();
    step(m, 0.5f);
    frame(m);
    const float takeOff = m.horseSpeed;
    const float y0 = m.horse->transform().localPosition().y;
    m.Jump();
    ASSERT_TRUE(m.isJumping);
    float top = y0;
    for (int i = 0; i < 45; ++i) {  // 0.75 s
        // The stick flips between none and full and pushes up all the time. Neither may change the
        // speed or move the horse to another lane while it is in the air.
        step(m, i % 2 ? 1.f : 0.f, 1.f);
        EXPECT_FLOAT_EQ(m.horseSpeed, takeOff);
        EXPECT_EQ(m.horse->getComponent<Rigidbody2D>()->velocity().y, 0);
        frame(m);
        top = std::max(top, m.horse->transform().localPosition().y);
    }
    EXPECT_NEAR(top - y0, m.jumpHeight, 0.05f) << "highest at 0.75 s";
    // Up to one more second for the way down; the limit keeps a jump that never ends from hanging
    // the test.
    for (int i = 0; i < 60 && m.isJumping; ++i) frame(m);
    EXPECT_FALSE(m.isJumping);
    EXPECT_NEAR(m.horse->transform().localPosition().y, y0, 1e-4f) << "lands where it took off";
    EXPECT_EQ(m.jumpSoundPlayed, 2);
}

TEST(RidingMotion, APushBackReturnsTheHorseThenPenalisesForTwoAndAHalfSeconds) {
    open();
    RidingGameManager& m = mgr();
    GameObject* back = World::get().create("ReturnPoint");
    back->transform().setPosition(m.horse->transform().position() - Vec3{3, 0, 0});
    GameObject* wall = courseObject(riding_tags::kMajorObstacle, 1);
    // The return point has to be set before the hit, since that is where the push-back takes the
    // horse.
    wall->addComponent<MajorObstacle>()->returnPoint = back;
    ASSERT_TRUE(m.HorseGotHit(wall));
    EXPECT_TRUE(m.isPushingBack);
    EXPECT_EQ(m.horseSpeed, 0);
    for (int i = 0; i < 31; ++i) frame(m);  // just over 0.5 s
    EXPECT_FALSE(m.isPushingBack);
    EXPECT_NEAR(xOf(m.horse), xOf(back), 1e-4f);
    EXPECT_TRUE(m.isPenalized);
    step(m, 1);
    EXPECT_FLOAT_EQ(m.horseSpeed, 0.065f) << "the stick adds nothing during the penalty";
    // 2.5 s are 150 frames. After 148 the penalty must still hold and after 152 it must be over,
    // which leaves two frames of room on either side.
    for (int i = 0; i < 148; ++i) frame(m);
    EXPECT_TRUE(m.isPenalized);
    for (int i = 0; i < 4; ++i) frame(m);
    EXPECT_FALSE(m.isPenalized);
    step(m, 1);
    EXPECT_NEAR(m.horseSpeed, 0.365f, 1e-6f);
}

TEST(RidingMotion, OpponentsTopSpeedByDifficultyAndTheirFinishTime) {
    open();
    RidingGameManager& m = mgr();
    EXPECT_NEAR(m.opponentMaxSpeed(0, 0), 0.4053f, 1e-4f);
    EXPECT_NEAR(m.opponentMaxSpeed(1, 0), 0.5665f, 1e-4f);
    EXPECT_NEAR(m.opponentMaxSpeed(2, 8), 0.8889f, 1e-4f);
    // The scene was opened at difficulty 0, so each top speed lies from the lowest value of that
    // difficulty up to, but not including, the lowest of the next.
    for (GameObject* o : m.opponents) {
        float top = o->getComponent<RidingGameOpponent>()->maxSpeed;
        EXPECT_GE(top, 0.4053f - 1e-4f);
        EXPECT_LT(top, 0.5665f);
    }
    // 2 rounds of a 200-unit loop at 0.25 a step of 0.02 s: 32 seconds.
    m.trackHalfWidth = 100;
    // trackHalfWidth is half a loop, so 100 gives 200 units a round and 400 for both. At 0.25 a
    // step that is 1600 steps.
    m.roundCount = 2;
    auto* op = m.opponents[0]->getComponent<RidingGameOpponent>();
    // Sum, count and average are set to agree, 2.5 / 10 = 0.25, so the step goes on from a
    // consistent history.
    op->speedSum = 0.25 * 10;
    op->steps = 10;
    op->averageSpeed = 0.25;
    op->horseSpeed = 0.25f;
    m.physicsStep(0.02f);
    EXPECT_NEAR(op->finishTime, 32.f, 1e-3f);
}

TEST(RidingMotion, AnOpponentsSpeedIsPulledBackToTheMiddle) {
    // Needs no scene: stepSpeed works on the opponent's own fields. At either end of the range the
    // speed moves 0.1 inwards, from 0.45 to 0.35 and from 0.05 to 0.15.
    RidingGameOpponent op;
    op.maxSpeed = 0.45f;
    op.horseSpeed = 0.45f;  // at the top: p = 1
    op.stepSpeed(0);
    EXPECT_NEAR(op.horseSpeed, 0.35f, 1e-6f);
    op.horseSpeed = 0.05f;  // at the bottom: p = 0
    op.stepSpeed(0);
    EXPECT_NEAR(op.horseSpeed, 0.15f, 1e-6f);
    EXPECT_EQ(op.steps, 2);
    // The average is taken over the speeds after each step, 0.35 and 0.15, not over the values set
    // by hand before them.
    EXPECT_NEAR(op.averageSpeed, (0.35 + 0.15) / 2, 1e-6);
}
