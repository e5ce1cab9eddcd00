// Tabs with their manager, and the sticker drawer switch.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "support/game_harness.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {
// Counts the "OpenTab" messages that reach the object it sits on. makeTabs puts one on the scene
// manager and one on the tab manager's object, so a test can tell which of the two was told.
struct OpenTabCounter : Component {
    int count = 0;
    OpenTabCounter() {
        on("OpenTab", [this] { ++count; });
    }
};

struct TabScene {
    OpenTabCounter* sceneMgr;
    OpenTabCounter* local;
    TabManager* manager;
    std::vector<Tab*> tabs;
};

TabScene makeTabs(int selected) {
    harness::reset();
    World& w = World::get();
    World::Batch b(w);
    // Stays open until the function returns, so the manager's index and each tab's fields are
    // filled in while the batch still lasts.
    TabScene s;
    scenekit::camera(w);
    s.sceneMgr = scenekit::sceneManager(w)->addComponent<OpenTabCounter>();
    GameObject* mgrObj = w.create("Tabs");
    s.manager = mgrObj->addComponent<TabManager>();
    s.manager->selectedTabIndex = selected;
    s.local = mgrObj->addComponent<OpenTabCounter>();
    for (int i = 0; i < 3; ++i) {
        GameObject* t = w.create("Tab" + std::to_string(i), mgrObj);
        // The tabs stand at x = -12, -9 and -6, all at y = 5.
        t->transform().setLocalPosition({-12.f + 3 * i, 5, 0});
        auto* tab = t->addComponent<Tab>();
        tab->tabIndex = i;
        tab->tabManager = mgrObj;
        tab->tabBackground = scenekit::sprite(w, t, "Off", "Sprites/UI/tab_mane_off", {}, "UI", 1);
        tab->selectedTabBackground = scenekit::sprite(w, t, "On", "Sprites/UI/tab_mane_on", {}, "UI", 1);
        s.tabs.push_back(tab);
    }
    return s;
}
// Reads the "On" sprite's renderer, so the tests check what is drawn and not just the manager's
// index.
bool shownSelected(Tab* t) { return t->selectedTabBackground->getComponent<SpriteRenderer>()->enabled(); }
}  // namespace

TEST(Tabs, StartSelectsWithoutTellingTheSceneManager) {
    auto s = makeTabs(2);
    harness::frames(1);
    EXPECT_TRUE(shownSelected(s.tabs[2]));
    EXPECT_FALSE(shownSelected(s.tabs[0]));
    EXPECT_EQ(s.sceneMgr->count, 0);
    EXPECT_EQ(s.local->count, 1);
}

TEST(Tabs, TappingTheSelectedTabAgainSendsOpenTabAgain) {
    auto s = makeTabs(0);
    harness::frames(2);
    // Read after the frames have run, because a tab's place can depend on the window.
    Vec2 at = s.tabs[1]->transform().position().xy();
    harness::tap(at);
    EXPECT_EQ(s.manager->selectedTabIndex, 1);
    EXPECT_TRUE(shownSelected(s.tabs[1]));
    harness::tap(at);
    // Both taps reach the scene manager, though the second changes no selection. The local counter
    // shows one more, from the selection made at the start.
    EXPECT_EQ(s.sceneMgr->count, 2);
    EXPECT_EQ(s.local->count, 3);
}

TEST(Tabs, OnAWideScreenATabKeepsItsDistanceToTheLeftEdge) {
    auto s = makeTabs(0);
    Screen::setSize(2560, 720);  // twice as wide as the layout
    harness::frames(1);
    // Half the window's width in world units, about 27.31 here. The tab was laid out at -12
    // against a half width of 13.655, which is 1.655 from the left edge, so it should now stand
    // near -25.65.
    const float W = 7.68f * 2560.f / 720.f;
    EXPECT_NEAR(s.tabs[0]->transform().localPosition().x, -12.f + 13.655f - W, 1e-3);
    Screen::setSize(1280, 720);
}

TEST(StickerMenuSwitch, TwoTogglesRestoreArrowAndDrawer) {
    harness::reset();
    World& w = World::get();
    // Held by pointer so that it can be closed by hand, once the switch is wired and before the
    // first frame runs.
    World::Batch* b = new World::Batch(w);
    scenekit::camera(w);
    scenekit::sceneManager(w);
    GameObject* drawer = w.create("Drawer");
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("StickerMenuUp", nullptr);
    ctrl->addState("StickerMenuDown", nullptr);
    drawer->addComponent<Animator>()->controller = ctrl;
    GameObject* sw = w.create("Switch");
    auto* s = sw->addComponent<StickerMenuSwitch>();
    s->arrow = w.create("Arrow", sw);
    s->stickerMenu = drawer;
    s->needsPositioning = false;
    delete b;
    std::vector<bool> got;
    s->EventStickerMenuToggled.add([&](bool up) { got.push_back(up); });
    harness::frames(1);
    s->tappedHandler();
    EXPECT_EQ(drawer->getComponent<Animator>()->currentStateName(), "StickerMenuDown");
    EXPECT_EQ(s->arrow->transform().localScale().y, -1.f);
    s->tappedHandler();
    EXPECT_EQ(drawer->getComponent<Animator>()->currentStateName(), "StickerMenuUp");
    EXPECT_EQ(s->arrow->transform().localScale().y, 1.f);
    EXPECT_TRUE(s->isUp);
    // The switch starts up, so the first toggle reports false and the second true.
    EXPECT_EQ(got, (std::vector<bool>{false, true}));
}
