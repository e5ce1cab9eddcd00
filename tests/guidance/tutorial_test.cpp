// Tutorial steps: silence with speech off, the highlight timetable, particles, the quitter.
#include <gtest/gtest.h>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "support/game_harness.h"
#include "support/test_content.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// Counts the "TutorialFinished" messages that reach its object. makeScene puts it on the scene
// manager, so a test can tell a step that ended once from one that reported twice.
struct Finished : Component {
    int count = 0;
    Finished() {
        on("TutorialFinished", [this] { ++count; });
    }
};

struct TutScene {
    Tutorial* tut;
    Finished* mgr;
    GameObject* hand;
    GameObject* sparkle;
};

// Builds one tutorial step around a clip of lineSeconds. Resources are cleared before the new
// folder is set because the scenes share one clip name with different lengths, and a clip kept
// from the scene before would move the end of the line.
TutScene makeScene(float lineSeconds, bool speech = true) {
    harness::reset();
    Resources::get().clear();
    Resources::get().setContentDir(testcontent::makeContentDir("tut", {{"Audio/Speech/step_line_i", lineSeconds}}));
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>();  // loads the save at once
    World::Batch batch(w);
    // Needs the LumoControl made above, whose save holds the flag, and is set before the tutorial
    // exists.
    LumoControl::control->saveData->speechActive = speech;
    scenekit::camera(w);
    TutScene s;
    s.mgr = scenekit::sceneManager(w)->addComponent<Finished>();
    GameObject* badge = w.instantiate("Prefabs/UI/ExplainBadge");
    GameObject* t = w.create("Tutorial");
    s.tut = t->addComponent<Tutorial>();
    s.tut->explainBadge = badge->getComponent<ExplainBadge>();
    s.tut->soundFile = "step_line_i";
    s.hand = w.create("Hand");
    s.hand->addComponent<TutorialAnimation>();
    s.sparkle = w.create("Sparkle");
    auto* ps = s.sparkle->addComponent<ParticleSystem>();
    // A segment gives its object, its start and its duration in seconds: 2 and 3 mean 2 s to 5 s,
    // 1 and 1 mean 1 s to 2 s. With a particle system as the last value the object stays active
    // and only emission stops.
    s.tut->segments.push_back({s.hand, 2.f, 3.f, nullptr});
    s.tut->segments.push_back({s.sparkle, 1.f, 1.f, ps});
    return s;
}
// Puts the generated content back, since the folder is shared through Resources and later tests in
// the same process would otherwise look in the small one made here.
void restoreContent() {
    Resources::get().clear();
    Resources::get().setContentDir(LUMO_CONTENT_DIR);
}
}  // namespace

TEST(Tutorial, WithSpeechOffShowsNothingAndCountsAsDoneNextFrame) {
    auto s = makeScene(1.f, false);
    harness::frames(1);
    s.tut->StartTutorial();
    EXPECT_FALSE(s.tut->running);
    EXPECT_FALSE(s.tut->explainBadge->gameObject()->activeSelf());
    EXPECT_EQ(s.mgr->count, 0) << "not in the frame it started";
    harness::frames(2);
    EXPECT_EQ(s.mgr->count, 1) << "the screen hears the step is done, so the tour goes on";
    // Three seconds reach past the hand's start at 2 s, so a timetable running in spite of speech
    // being off would show it here.
    harness::seconds(3);
    EXPECT_EQ(s.mgr->count, 1);
    EXPECT_FALSE(s.hand->activeSelf());
    restoreContent();
}

TEST(Tutorial, SegmentsFollowTheTimetableAndEndWithTheLine) {
    // A long line: the hand shows from 2 s to 5 s.
    auto s = makeScene(10.f);
    harness::frames(1);
    EXPECT_FALSE(s.hand->activeSelf()) << "segments start hidden";
    s.tut->StartTutorial();
    harness::seconds(1.9f);
    EXPECT_FALSE(s.hand->activeSelf());
    harness::seconds(0.2f);
    EXPECT_TRUE(s.hand->activeSelf());
    harness::seconds(2.8f);
    EXPECT_TRUE(s.hand->activeSelf());
    harness::seconds(0.2f);
    EXPECT_FALSE(s.hand->activeSelf());
    // The particle segment only stopped emitting.
    EXPECT_TRUE(s.sparkle->activeSelf());
    EXPECT_FALSE(s.sparkle->getComponent<ParticleSystem>()->isEmitting());

    // A line ending at 4 s (3.5 s clip + 0.5 s) takes the hand away then.
    auto t = makeScene(3.5f);
    harness::frames(1);
    t.tut->StartTutorial();
    harness::seconds(3.9f);
    EXPECT_TRUE(t.hand->activeSelf());
    // Crosses 4 s, from 3.9 to 4.1. The hand's own window would have lasted until 5 s, so it is
    // the end of the line that hides it.
    harness::seconds(0.2f);
    EXPECT_FALSE(t.hand->activeSelf());
    EXPECT_EQ(t.mgr->count, 1);
    EXPECT_FALSE(t.tut->running);
    EXPECT_FALSE(t.tut->explainBadge->gameObject()->activeSelf()) << "the badge is hidden";
    restoreContent();
}

TEST(Tutorial, QuitterStopsAHelpReplayAtOnce) {
    auto s = makeScene(10.f);
    harness::frames(1);
    // Has to be set before StartTutorial, which makes the quitter that the next check looks for.
    s.tut->quittable = true;
    s.tut->StartTutorial();
    ASSERT_NE(s.tut->tutorialQuitter, nullptr);
    harness::frames(2);
    harness::tap({5, 3});  // anywhere on the screen
    EXPECT_FALSE(s.tut->running);
    EXPECT_FALSE(s.tut->explainBadge->gameObject()->activeSelf());
    EXPECT_GE(s.mgr->count, 1);
    EXPECT_EQ(s.tut->tutorialQuitter, nullptr);
    EXPECT_TRUE(s.tut->quittable) << "stays set for the scene";
    restoreContent();
}
