// Animator states, parameters, triggers and transitions, and the tracks it applies.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

// Builds a small controller in code and checks how elapsed time, floats and triggers choose its
// state, and which values the current clip then writes to the horse and its child. SetUp makes a
// new world and a new controller for each test, so a test may change either freely. Most steps
// call advance() with a chosen time and need no frame loop; one test goes through the world's late
// update instead.
std::shared_ptr<AnimClip> clip(const char* name, float length, bool loop) {
    auto c = std::make_shared<AnimClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    return c;
}

// Idle (looping walk of "" along x) <-> Run by the float "speed"; any state -> Jump on the
// trigger "jump"; Jump returns to Idle at its end.
std::shared_ptr<AnimatorController> horseController() {
    auto ctl = std::make_shared<AnimatorController>();
    auto idle = clip("idle", 1.f, true);
    // An empty path means the animator's own object, and each key is a time and a value. Here x
    // equals the clip time, so a test can read the clock from the position.
    idle->track("", AnimProp::PosX, {{0, 0}, {1, 1}});
    auto run = clip("run", 0.5f, true);
    // y climbs 4 units per second of clip time.
    run->track("", AnimProp::PosY, {{0, 0}, {0.5f, 2}});
    auto jump = clip("jump", 0.5f, false);
    jump->track("body", AnimProp::Rotation, {{0, 0}, {0.5f, 90}});
    ctl->addState("Idle", idle);
    // The named float scales this state's clock; its default of 1, set below, keeps Run at normal
    // speed until a test changes it.
    ctl->addState("Run", run).speedParam = "runSpeed";
    ctl->addState("Jump", jump);
    ctl->defaultFloats["runSpeed"] = 1.f;
    using K = AnimCondition::Kind;
    // Run starts above 0.5 and ends below 0.1. A speed between the two keeps the current state, so
    // small changes don't make it flip back and forth.
    ctl->transitions.push_back({"Idle", "Run", {{K::FloatGreater, "speed", 0.5f}}, false, 1.f});
    ctl->transitions.push_back({"Run", "Idle", {{K::FloatLess, "speed", 0.1f}}, false, 1.f});
    // An empty source name matches any state.
    ctl->transitions.push_back({"", "Jump", {{K::Trigger, "jump", 0}}, false, 1.f});
    // With no conditions, only the exit time counts: 1 is the end of the clip, 0.5 s for Jump.
    ctl->transitions.push_back({"Jump", "Idle", {}, true, 1.f});
    return ctl;
}

class AnimatorTest : public ::testing::Test {
protected:
    GameObject* horse = nullptr;
    GameObject* body = nullptr;
    Animator* anim = nullptr;
    void SetUp() override {
        World::reset();
        Time::get().reset();
        horse = World::get().create("Horse");
        body = World::get().create("body", horse);
        anim = horse->addComponent<Animator>();
        anim->controller = horseController();
        // Starts run after the controller is assigned, so the animator has its states by then.
        World::get().runStarts();
    }
    void TearDown() override { World::reset(); }
    float x() const { return horse->transform().localPosition().x; }
};

}  // namespace

TEST_F(AnimatorTest, StartsInTheDefaultStateAndLoopsItsClip) {
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->advance(0.25f);
    EXPECT_NEAR(x(), 0.25f, 1e-5f);
    anim->advance(1.0f);
    EXPECT_NEAR(x(), 0.25f, 1e-5f) << "wrapped around";
    // The pose wraps from 1.25 s to 0.25 s, but the normalized time keeps counting whole loops.
    EXPECT_NEAR(anim->normalizedTime(), 1.25f, 1e-5f);
}

TEST_F(AnimatorTest, FloatParametersDriveTransitionsBothWays) {
    anim->setFloat("speed", 0.4f);
    anim->advance(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle") << "0.4 is not above 0.5";
    anim->setFloat("speed", 0.9f);
    anim->advance(0.1f);
    EXPECT_TRUE(anim->isInState("Run"));
    EXPECT_FLOAT_EQ(anim->getFloat("speed"), 0.9f);
    // Entered at time 0; the speed parameter of the state scales its clock.
    anim->setFloat("runSpeed", 2.f);
    // 0.1 s at speed 2 is 0.2 s of the clip, and 0.2 * 4 gives y = 0.8.
    anim->advance(0.1f);
    EXPECT_NEAR(horse->transform().localPosition().y, 0.8f, 1e-4f);
    anim->setFloat("speed", 0.05f);
    anim->advance(0.01f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    // A parameter that was never set reads as zero.
    EXPECT_FLOAT_EQ(anim->getFloat("unknown"), 0.f);
}

TEST_F(AnimatorTest, TriggersFireOnceFromAnyStateAndExitTimeReturns) {
    anim->setFloat("speed", 1.f);
    anim->advance(0.1f);
    ASSERT_EQ(anim->currentStateName(), "Run");
    anim->setTrigger("jump");
    anim->advance(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    // Jump also begins at time 0, so 0.25 s is half of its clip and half of the 90 degrees.
    anim->advance(0.25f);
    EXPECT_NEAR(body->transform().localRotation(), 45.f, 1e-3f) << "track on a child path";
    // The clip stands at 0.45 s here, short of its 0.5 s; the next step takes it to 0.55 s and
    // over the end.
    anim->advance(0.2f);
    EXPECT_EQ(anim->currentStateName(), "Jump") << "exit time not reached";
    anim->advance(0.1f);
    // Speed is still 1, so the horse may move on from Idle to Run; the test only asks that Jump is
    // over.
    EXPECT_NE(anim->currentStateName(), "Jump");
    anim->advance(0.1f);
    EXPECT_NE(anim->currentStateName(), "Jump") << "the trigger was used up";

    // A reset trigger does not fire.
    anim->setTrigger("jump");
    anim->resetTrigger("jump");
    anim->advance(0.1f);
    EXPECT_NE(anim->currentStateName(), "Jump");
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndIgnoresUnknownNames) {
    // The start point is a fraction of the clip, not seconds: 0.5 of 0.5 s is 0.25 s, which gives
    // 45 degrees.
    anim->play("Jump", 0.5f);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    EXPECT_NEAR(body->transform().localRotation(), 45.f, 1e-3f) << "the pose shows at once";
    anim->play("Gallop");
    EXPECT_EQ(anim->currentStateName(), "Jump");
}

TEST_F(AnimatorTest, RunsInLateUpdateAfterScriptsAndFindsARecreatedChild) {
    // The late update takes its step from the frame time, so x becomes 0.5 and replaces the 7 set
    // before it.
    Time::get().beginFrame(0.5f);
    horse->transform().setLocalPosition({7, 0, 0});
    World::get().runLateUpdate();
    EXPECT_NEAR(x(), 0.5f, 1e-5f) << "the animation overrides what a script set";

    anim->play("Jump", 0.5f);
    World::get().destroyImmediate(body);
    anim->advance(0.f);  // no target now: nothing happens
    auto* again = World::get().create("body", horse);
    // The clip time hasn't moved, yet the new child gets the 45 degrees: the path finds its object
    // again after the old one is gone.
    anim->advance(0.f);
    EXPECT_NEAR(again->transform().localRotation(), 45.f, 1e-3f);
}

TEST_F(AnimatorTest, AppliesColourActiveAndSpriteTracks) {
    TempDir dir("anim");
    ASSERT_TRUE(writeSolidPng(dir / "Sprites/a.png", 10, 10));
    ASSERT_TRUE(writeSolidPng(dir / "Sprites/b.png", 20, 10));
    Resources::get().setContentDir(dir.str());
    auto* face = World::get().create("face", body);
    auto* sr = face->addComponent<SpriteRenderer>();
    auto blink = clip("blink", 1.f, false);
    blink->track("body/face", AnimProp::ColorA, {{0, 1}, {1, 0}});
    // The keys at 0.79 and 0.8 make a sharp switch. The checks fall on either side of it, at 0.75
    // s and 0.85 s.
    blink->track("body/face", AnimProp::Active, {{0, 1}, {0.79f, 1}, {0.8f, 0}});
    // A sprite track has names instead of numbers, so its float keys stay empty. The two pictures
    // differ in width, which shows which one is in place.
    AnimTrack sprites{"body/face", AnimProp::Sprite, {}, {{0.f, "Sprites/a"}, {0.5f, "Sprites/b"}}};
    blink->tracks.push_back(sprites);
    // The state joins a controller already in use, and play() finds it by name.
    anim->controller->addState("Blink", blink);

    anim->play("Blink", 0.25f);
    EXPECT_NEAR(sr->color().a, 0.75f, 1e-5f);
    ASSERT_NE(sr->sprite(), nullptr);
    EXPECT_EQ(sr->sprite()->w, 10);
    anim->advance(0.5f);
    EXPECT_EQ(sr->sprite()->w, 20);
    EXPECT_TRUE(face->activeSelf());
    anim->advance(0.1f);
    EXPECT_FALSE(face->activeSelf());
    // Drops the sprites loaded from this test's own folder so that they don't reach later tests.
    Resources::get().clear();
}
