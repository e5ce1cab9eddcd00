// The first screens on the window shapes players have: a 4:3 tablet, the 16:9 layout and
// a very wide 1920 x 800 window. The painted background fills every one of them, the
// welcome's big host badge and its caption stay on screen, and the creator's caption
// leaves the horse's head free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "creator/horse_creator_manager.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse.h"
#include "support/game_harness.h"

using namespace eng;

namespace {

// A window size in pixels.
struct Shape {
    int w, h;
};
const std::vector<Shape> kShapes = {{1024, 768}, {1280, 720}, {1920, 800}};

// Half of the visible width in world units, for a view that reaches from -7.68 to 7.68 in height.
// It follows the current window, so call it after Screen::setSize.
float halfWidth() { return 7.68f * Screen::aspect(); }

// A null object or one without a SpriteRenderer gives a default Bounds instead of a crash, so a
// caller that depends on the object has to check for it separately.
Bounds rendererBounds(GameObject* o) {
    auto* r = o ? o->getComponent<SpriteRenderer>() : nullptr;
    return r ? r->bounds() : Bounds{};
}

std::string name(const Shape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Restores the default window size whatever a test does.
struct WindowShapes : ::testing::Test {
    // Runs even when an ASSERT has left the test early, which a reset at the end of the test body
    // would not.
    void TearDown() override { Screen::setSize(1280, 720); }
};

// Finds the first badge that is speaking and whose caption is really shown, or returns null.
// Speech needs time to start, so the tests let the scene run first and then assert the result
// before using it.
ExplainBadge* talkingBadge() {
    for (GameObject* o : World::get().findAllWithTag("ExplainBadge"))
        if (auto* b = o->getComponent<ExplainBadge>(); b && b->talking && b->caption && b->caption->activeInHierarchy())
            return b;
    return nullptr;
}

}  // namespace

TEST_F(WindowShapes, TheBackgroundFillsTheWholeWindow) {
    for (const char* scene : {"Intro", "Welcome", "HorseCreator", "HorseGallery"})
        for (const Shape& s : kShapes) {
            harness::reset();
            // The size is set before the scene loads, so that the scene is laid out for this
            // window from its first frame.
            Screen::setSize(s.w, s.h);
            // The intro makes its own controller.
            harness::loadScene(scene, std::string(scene) != "Intro");
            harness::frames(1);
            const Bounds b = rendererBounds(World::get().find("Background"));
            const float hw = halfWidth();
            // The small tolerance lets a background that fits exactly pass despite rounding. At
            // 1024x768 it has to reach from -10.24 to 10.24 across and from -7.68 to 7.68 in
            // height.
            EXPECT_LE(b.min().x, -hw + 1e-3f) << scene << " at " << name(s);
            EXPECT_GE(b.max().x, hw - 1e-3f) << scene << " at " << name(s);
            EXPECT_LE(b.min().y, -7.68f + 1e-3f) << scene << " at " << name(s);
            EXPECT_GE(b.max().y, 7.68f - 1e-3f) << scene << " at " << name(s);
        }
}

TEST_F(WindowShapes, TheWelcomeHostsAndTheirWordsStayOnScreen) {
    for (const Shape& s : kShapes) {
        harness::reset();
        Screen::setSize(s.w, s.h);
        harness::loadScene("Welcome");
        harness::seconds(1.f);
        ExplainBadge* badge = talkingBadge();
        // Stops the whole test, not just this window shape, since the badge is dereferenced below.
        ASSERT_NE(badge, nullptr) << "the greeting is spoken at " << name(s);
        const float hw = halfWidth();
        for (GameObject* o : {badge->gameObject(), badge->caption}) {
            const Bounds b = rendererBounds(o);
            EXPECT_GE(b.min().x, -hw) << o->name() << " at " << name(s);
            EXPECT_LE(b.max().x, hw) << o->name() << " at " << name(s);
        }
    }
}

TEST_F(WindowShapes, TheCreatorsCaptionLeavesTheHorsesHeadFree) {
    // The first horse's long tutorial line and the shorter new-horse line of later horses.
    for (int tutorialState : {0, 12})
        for (const Shape& s : kShapes) {
            harness::reset();
            Screen::setSize(s.w, s.h);
            World& w = World::get();
            // The controller and its state come before the scene, so that the creator starts up
            // with this tutorial state and previous scene already in place.
            w.create("LumoControl")->addComponent<LumoControl>();
            LumoControl::control->saveData->tutorialState = tutorialState;
            LumoControl::control->previousScene = "Map";
            harness::loadScene("HorseCreator");
            harness::seconds(1.f);
            ExplainBadge* badge = talkingBadge();
            ASSERT_NE(badge, nullptr) << "a host speaks at " << name(s) << ", state " << tutorialState;
            const Bounds bubble = rendererBounds(badge->caption);
            Horse* horse = w.find("Horse")->getComponent<Horse>();
            ASSERT_TRUE(horse && horse->eye && horse->maneHead);
            const Vec3 eye = horse->eye->transform().position();
            const Bounds forelock = rendererBounds(horse->maneHead);
            // Compares the caption's right edge with the eye's position, so the whole caption has
            // to end left of the eye, at whatever height it hangs.
            EXPECT_LT(bubble.max().x, eye.x) << "the caption covers the eye at " << name(s) << ", state "
                                             << tutorialState;
            // Two boxes overlap only if they do so on both axes. A caption that reaches x = 3
            // beside a forelock starting at x = 2 is still fine if it lies wholly above or below
            // it. Edges that merely touch do not count.
            const bool overlapsForelock = bubble.max().x > forelock.min().x && bubble.min().x < forelock.max().x &&
                                          bubble.max().y > forelock.min().y && bubble.min().y < forelock.max().y;
            EXPECT_FALSE(overlapsForelock) << "the caption covers the forelock at " << name(s) << ", state "
                                           << tutorialState;
            // Keeps the checks above from being met by a caption pushed out over the left edge.
            EXPECT_GE(bubble.min().x, -halfWidth()) << name(s);
        }
}

TEST_F(WindowShapes, TheNameDialogLeavesTheButtonsAboveItFreeAndItsHostOnScreen) {
    for (const Shape& s : kShapes) {
        harness::reset();
        Screen::setSize(s.w, s.h);
        World& w = World::get();
        w.create("LumoControl")->addComponent<LumoControl>();
        LumoControl::control->saveData->tutorialState = 12;
        LumoControl::control->previousScene = "Map";
        StoreNewHorse(*LumoControl::control->saveData, std::make_shared<HorseInfo>());  // a later horse
        harness::loadScene("HorseCreator");
        harness::frames(2);
        // Opened through the manager directly, after two frames of the scene have run; the second
        // that follows gives the dialog and its host time to appear.
        w.findWithTag("SceneManager")->getComponent<HorseCreatorManager>()->openHorseNameDialog();
        harness::seconds(1.f);
        const Bounds panel = rendererBounds(w.find("HorseNameDialog/Panel"));
        const float hw = halfWidth();
        EXPECT_GE(panel.min().x, -hw) << name(s);
        EXPECT_LE(panel.max().x, hw) << name(s);
        EXPECT_LE(panel.max().y, 7.68f) << name(s);
        // Drawn above the dialog and still usable while it is open.
        int buttons = 0;
        for (const char* b : {"HomeBtn", "AudiobookBtn", "HelpBtn", "BackBtn"}) {
            GameObject* o = w.find(b);
            // A missing or hidden button is passed over here without a crash, and the count after
            // the loop then reports it.
            if (!o || !o->activeInHierarchy()) continue;
            ++buttons;
            const Bounds r = rendererBounds(o);
            const bool overlaps = r.max().x > panel.min().x && r.min().x < panel.max().x && r.max().y > panel.min().y &&
                                  r.min().y < panel.max().y;
            EXPECT_FALSE(overlaps) << b << " lies on the name dialog at " << name(s);
        }
        // Without this the loop could pass having compared nothing.
        EXPECT_EQ(buttons, 4) << name(s);
        ExplainBadge* badge = talkingBadge();
        ASSERT_NE(badge, nullptr) << name(s);
        const Bounds frame = rendererBounds(badge->gameObject());
        EXPECT_GE(frame.min().x, -hw) << name(s);
        EXPECT_GE(frame.min().y, -7.68f) << name(s);
        // lossyScale includes the scale of every parent, so a panel shrunk to fit a narrow window
        // would show up here if it shrank the badge too.
        EXPECT_NEAR(badge->transform().lossyScale().x, 1.f, 1e-3f)
            << "the name dialog's host keeps its size however the panel fits, at " << name(s);
    }
}
