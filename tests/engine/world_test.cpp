// Object lifecycle, messages, routines, searches and scene changes of the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;

namespace {

// Drives the world by hand and checks the order of lifecycle calls, messages, routines, searches,
// scene changes and transforms. Probe components append a line to this shared list for each
// callback, and the tests compare the list with the exact sequence they expect, often clearing it
// first to look at one step alone. frame() advances time and runs the world's phases in a fixed
// order, so work that is put off until later shows up only after it has been called. Counter
// supplies the routines whose progress is counted in frames.
std::vector<std::string> events;

struct Probe : Component {
    std::string tag;
    // The tag is moved into the member before the handler is registered; the handler reads it
    // through this on each message, so two probes on one object can be told apart.
    explicit Probe(std::string t = "p") : tag(std::move(t)) {
        on("Ping", [this](const MsgArg& a) { events.push_back(tag + ":Ping:" + std::to_string(a.asInt())); });
    }
    void awake() override { events.push_back(tag + ":awake"); }
    void onEnable() override { events.push_back(tag + ":enable"); }
    void start() override { events.push_back(tag + ":start"); }
    void update() override { events.push_back(tag + ":update"); }
    void onDisable() override { events.push_back(tag + ":disable"); }
    void onDestroy() override { events.push_back(tag + ":destroy"); }
};

// Steps the world the way the app's frame does (without physics and rendering).
void frame(float dt = 1.f / 60.f) {
    // Time moves first, so that everything run in this frame sees the new step.
    Time::get().beginFrame(dt);
    auto& w = World::get();
    // Starts run ahead of updates, which lets a new component get its start and its first update
    // in the same frame.
    w.runStarts();
    w.runUpdate();
    w.runRoutines();
    w.runLateUpdate();
    w.endFrame();
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        Time::get().reset();
        // Cleared after the world reset, so that anything leftover probes record while being torn
        // down does not leak into the next test.
        events.clear();
    }
};

}  // namespace

TEST_F(WorldTest, ObjectsCreatedTogetherAreAllAwakeAndEnabledBeforeAnyStarts) {
    auto& w = World::get();
    {
        // The inner scope matters: closing the batch is what wakes the objects, first every awake
        // and then every enable.
        World::Batch b(w);
        auto* a = w.create("A");
        a->addComponent<Probe>("a");
        auto* c = w.create("C", a);
        c->addComponent<Probe>("c");
        EXPECT_TRUE(events.empty()) << "nothing runs while the batch is open";
    }
    EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "c:awake", "a:enable", "c:enable"}));
    events.clear();
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"a:start", "c:start", "a:update", "c:update"}));
}

TEST_F(WorldTest, DeactivationDisablesTheSubtreeAndDestroyEndsIt) {
    auto& w = World::get();
    auto* a = w.create("A");
    a->addComponent<Probe>("a");
    auto* c = w.create("C", a);
    c->addComponent<Probe>("c");
    frame();
    events.clear();
    a->setActive(false);
    // The parent comes before the child, and the callbacks run inside setActive, without waiting
    // for a frame.
    EXPECT_EQ(events, (std::vector<std::string>{"a:disable", "c:disable"}));
    EXPECT_FALSE(c->activeInHierarchy());
    events.clear();
    frame();
    EXPECT_TRUE(events.empty()) << "inactive objects get no update";
    a->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"a:enable", "c:enable"}));
    events.clear();
    w.destroy(a);
    EXPECT_EQ(w.find("A"), nullptr) << "a destroyed object is gone for searches at once";
    frame();
    // Searches miss the object at once, but the destroy callbacks are complete only after the
    // frame. Both disables come before the first destroy.
    EXPECT_EQ(events, (std::vector<std::string>{"a:disable", "c:disable", "a:destroy", "c:destroy"}));
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST_F(WorldTest, ComponentOnInactiveObjectAwakesOnlyWhenActivated) {
    auto& w = World::get();
    auto* a = w.create("A");
    a->setActive(false);
    a->addComponent<Probe>("a");
    EXPECT_TRUE(events.empty());
    a->setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:enable"}));
}

TEST_F(WorldTest, MessagesReachEveryHandlerAndMissingReceiversAreLogged) {
    auto& w = World::get();
    auto* a = w.create("Obj");
    a->addComponent<Probe>("x");
    a->addComponent<Probe>("y");
    struct Silent : Component {};
    // A component without a handler for the message neither stops the delivery nor turns the
    // result to false.
    a->addComponent<Silent>();
    events.clear();
    EXPECT_TRUE(a->sendMessage("Ping", 7));
    EXPECT_EQ(events, (std::vector<std::string>{"x:Ping:7", "y:Ping:7"}));

    std::vector<std::string> logs;
    setLogSink([&](const std::string& l) { logs.push_back(l); });
    EXPECT_FALSE(a->sendMessage("Nobody"));
    // The last argument switches off the log entry for a missing receiver, so two failed sends
    // leave one line.
    EXPECT_FALSE(a->sendMessage("Quiet", {}, false));
    // The sink refers to the local list by reference and must be removed before that list goes out
    // of scope.
    setLogSink(nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("Nobody"), std::string::npos);
    EXPECT_NE(logs[0].find("Obj"), std::string::npos);
}

TEST_F(WorldTest, TagSearchSeesActiveObjectsOnly) {
    auto& w = World::get();
    auto* a = w.create("A");
    a->setTag("Horse");
    auto* parent = w.create("P");
    auto* b = w.create("B", parent);
    b->setTag("Horse");
    EXPECT_EQ(w.findAllWithTag("Horse").size(), 2u);
    parent->setActive(false);
    // B is still active itself; it drops out because its parent is not.
    EXPECT_EQ(w.findAllWithTag("Horse"), std::vector<GameObject*>{a});
    a->setActive(false);
    EXPECT_EQ(w.findWithTag("Horse"), nullptr);
    EXPECT_EQ(w.find("B"), nullptr);
    EXPECT_EQ(parent->find("B"), b) << "a path below an object also finds inactive children";
}

namespace {
struct Counter : Component {
    int ticks = 0;
    int done = 0;
    Routine count(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++ticks;
            // Each pass ticks before it waits: count(3) ticks on starting and in the next two
            // frames, and raises done in the third.
            co_await waitFrames(1);
        }
        ++done;
    }
    Routine nested() {
        // The inner routine raises the same done counter, so a full run of nested() adds two: one
        // from count(2) and one after the wait.
        co_await count(2);
        co_await waitSeconds(0.1);
        ++done;
    }
};
}  // namespace

TEST_F(WorldTest, RoutinesWaitResumeNestAndStopWithTheirObject) {
    auto& w = World::get();
    auto* o = w.create("R");
    auto* c = o->addComponent<Counter>();
    c->startRoutine(c->count(3));
    EXPECT_EQ(c->ticks, 1) << "a routine runs at once up to its first wait";
    frame();
    frame();
    EXPECT_EQ(c->ticks, 3);
    frame();
    EXPECT_EQ(c->done, 1);

    c->ticks = c->done = 0;
    c->startRoutine(c->nested());
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(c->done, 1) << "the nested routine finished first";
    // At 60 frames per second, 0.1 s is six frames. Three frames earlier the wait had barely
    // begun, so done was still 1.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(c->done, 2) << "then 0.1 s passed";

    c->ticks = 0;
    c->startRoutine(c->count(100));
    frame();
    o->setActive(false);
    // Taken after the deactivation: one tick at the start and one in the frame make 2, and the
    // number must stay there although the object becomes active again.
    int at = c->ticks;
    o->setActive(true);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(c->ticks, at) << "deactivation ended the routine for good";

    auto h = c->startRoutine(c->count(100));
    frame();
    c->stopRoutine(h);
    at = c->ticks;
    frame();
    EXPECT_EQ(c->ticks, at);
    // Stopped routines must also leave the world's list, not just cease to tick.
    EXPECT_EQ(w.routineCount(), 0u);

    o->setActive(false);
    EXPECT_FALSE(c->startRoutine(c->count(2))) << "inactive objects start no routine";
}

TEST_F(WorldTest, WaitSecondsFollowsGameTime) {
    auto& w = World::get();
    auto* c = w.create("T")->addComponent<Counter>();
    struct Timer {
        // The pointer is a parameter, which the coroutine keeps as its own copy across the wait.
        static Routine run(Counter* c) {
            co_await waitSeconds(0.5);
            c->done = 1;
        }
    };
    frame();  // the routine starts inside a running game
    c->startRoutine(Timer::run(c));
    int frames = 0;
    // The cap makes a wait that never ends fail the check below instead of hanging the test.
    while (!c->done && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 30) << "0.5 s at 60 frames per second";
}

TEST_F(WorldTest, PersistentObjectsSurviveSceneChanges) {
    World::registerScene("TestA", [](World& w) { w.create("SceneObjA")->addComponent<Probe>("sa"); });
    World::registerScene("TestB", [](World& w) { w.create("SceneObjB"); });
    auto& w = World::get();
    w.loadSceneNow("TestA");
    auto* keeper = w.create("Keeper");
    auto* kid = w.create("Kid", keeper);
    // Called on the child, yet the root is marked as well; otherwise the child would lose its
    // parent at the scene change.
    w.dontDestroyOnLoad(kid);
    EXPECT_TRUE(keeper->persistent());
    w.loadScene("TestB");
    EXPECT_NE(w.find("SceneObjA"), nullptr) << "the switch happens at the end of the frame";
    frame();
    EXPECT_EQ(w.activeSceneName(), "TestB");
    EXPECT_EQ(w.find("SceneObjA"), nullptr);
    EXPECT_NE(w.find("SceneObjB"), nullptr);
    EXPECT_EQ(w.find("Keeper/Kid"), kid);

    auto load = w.loadSceneAsync("TestA");
    frame();
    // An asynchronous load is still pending after the first frame and finished after the second,
    // unlike loadScene, which needs one.
    EXPECT_FALSE(load->isDone);
    frame();
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(w.activeSceneName(), "TestA");
}

TEST_F(WorldTest, TemplatesBuildUnderAParentAndUnknownOnesLog) {
    World::registerPrefab("Prefabs/Test/Thing", [](World& w, GameObject* parent) {
        auto* r = w.create("Thing", parent);
        r->addComponent<Probe>("t");
        w.create("Part", r);
        return r;
    });
    auto& w = World::get();
    auto* holder = w.create("Holder");
    auto* t = w.instantiate("Prefabs/Test/Thing", holder);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->parent(), holder);
    // The new object is awake and enabled by the time instantiate returns, with no frame needed.
    EXPECT_EQ(events, (std::vector<std::string>{"t:awake", "t:enable"}));
    std::vector<std::string> logs;
    setLogSink([&](const std::string& l) { logs.push_back(l); });
    EXPECT_EQ(w.instantiate("Prefabs/Nope"), nullptr);
    setLogSink(nullptr);
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(WorldTest, TransformHierarchyRoundTrips) {
    auto& w = World::get();
    auto* p = w.create("P");
    p->transform().setLocalPosition({2, 1, 0});
    p->transform().setLocalScale({2, 2, 1});
    p->transform().setLocalRotation(90);
    auto* c = w.create("C", p);
    c->transform().setLocalPosition({1, 0, 0});
    Vec3 wp = c->transform().position();
    // The local point (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (2,
    // 1), giving (2, 3).
    EXPECT_NEAR(wp.x, 2, 1e-5);
    EXPECT_NEAR(wp.y, 3, 1e-5);
    // Setting a world position has to undo the parent's transform: (5, 5) less (2, 1) is (3, 4),
    // turned back (4, -3), and halved (2, -1.5) as the local position.
    c->transform().setPosition({5, 5, 0});
    Vec3 back = c->transform().position();
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 5, 1e-4);
    EXPECT_NEAR(c->transform().lossyScale().x, 2, 1e-6);
}
