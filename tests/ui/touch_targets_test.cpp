// Every control a child taps on the main screens is big enough for a small finger (80 px
// on a 1280 x 720 window, the same physical size on other windows: measured by the
// window's shorter side), lies on the screen, and is not hidden under another control.
// Run on a 4:3 tablet, the 16:9 layout and a very wide phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "creator/horse_creator_manager.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"
#include "map/map_manager.h"
#include "parents/parent_menu.h"
#include "support/game_harness.h"
#include "ui/button.h"

using namespace eng;

namespace {

struct Shape {
    int w, h;
};
const std::vector<Shape> kShapes = {{1280, 720}, {1024, 768}, {2400, 1080}};

std::string shapeName(const Shape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Objects with a collider and a gesture that are not controls a child aims at.
const std::set<std::string> kNotControls = {
    "Pink",  // the full-screen veil under the parents' menu: it only swallows touches
};

// Dialogs that take every touch while they are open: the controls of the screen behind them
// are out of play until they close.
const std::set<std::string> kModals = {"HorseNameDialog", "ParentMenu"};

// Known gaps, by the start of "screen@window:object": none left.
const std::vector<std::string> kKnownGaps = {};

struct Screenplay {
    const char* name;
    std::function<void()> open;
};

void startGame(int tutorialState = 12) {
    harness::reset();
    World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl& c = *LumoControl::control;
    c.saveData->tutorialState = tutorialState;
    auto h = std::make_shared<HorseInfo>();
    h->name = "Flocke";
    h->furColor = "8B5A2B";
    StoreNewHorse(*c.saveData, h);
    c.previousScene = "Map";
    c.tournamentStandings.clear();
    for (int id = -1; id < 4; ++id) c.tournamentStandings.push_back(StandingEntry{id, 0});
    c.Save();
}

void openScene(const std::string& scene) {
    startGame();
    harness::loadScene(scene, false);
    harness::seconds(1.f);
}

const std::vector<Screenplay> kScreens = {
    {"Map", [] { openScene("Map"); }},
    {"HorseCreator", [] { openScene("HorseCreator"); }},
    {"HorseNameDialog",
     [] {
         openScene("HorseCreator");
         World::get().findWithTag("SceneManager")->getComponent<HorseCreatorManager>()->openHorseNameDialog();
         harness::seconds(1.f);
     }},
    {"HorseBox", [] { openScene("HorseBox"); }},
    {"Tournament", [] { openScene("Tournament"); }},
    {"PreGameScreen", [] { openScene("PreGameScreen"); }},
    {"Yola_Ilvy_Wiese_01", [] { openScene("Yola_Ilvy_Wiese_01"); }},
    {"FoodStation", [] { openScene("FoodStation"); }},
    {"AudiobookRoom", [] { openScene("AudiobookRoom"); }},
    {"TrophyRoom", [] { openScene("TrophyRoom"); }},
    {"ParentMenu",
     [] {
         openScene("Map");
         ParentMenu* m = ParentMenu::find();
         ASSERT_NE(m, nullptr);
         m->openClose();
         harness::seconds(1.5f);
     }},
};

const Renderer* drawnBy(const GameObject* o) {
    for (; o; o = o->parent()) {
        if (auto* s = o->getComponent<SpriteRenderer>()) return s;
        if (auto* t = o->getComponent<TextRenderer>()) return t;
    }
    return nullptr;
}

// The camera a touch on this object is seen through: the front-most one drawing its layer.
Camera* cameraOf(const GameObject* o) {
    const Renderer* r = drawnBy(o);
    std::vector<Camera*> cams = Camera::all();
    std::reverse(cams.begin(), cams.end());
    for (Camera* c : cams)
        if (!r || c->drawsLayer(r->sortingLayer())) return c;
    return Camera::main();
}

bool isControl(GameObject* o) {
    if (!o->activeInHierarchy()) return false;
    auto* b = o->getComponent<Button>();
    auto* t = o->getComponent<TapGesture>();
    if (!(b && b->enabled()) && !(t && t->enabled())) return false;
    auto* c = o->getComponent<Collider2D>();
    return c && c->isActiveAndEnabled();
}

// Inside something the child drags to scroll (the map, a drawer's strip): such a control
// may be cut by the window's edge until the child scrolls it in.
bool scrolls(const GameObject* o) {
    for (o = o->parent(); o; o = o->parent())
        if (auto* p = o->getComponent<PanGesture>(); p && p->isActiveAndEnabled()) return true;
    return false;
}

bool within(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

const GameObject* modalOf(const GameObject* o) {
    for (; o; o = o->parent())
        if (kModals.count(o->name())) return o;
    return nullptr;
}

struct Finding {
    std::string key, what;
};

std::vector<Finding> inspect(const std::string& screen, const Shape& s) {
    std::vector<GameObject*> controls;
    World::get().forEachObject([&](GameObject* o) {
        if (isControl(o) && !kNotControls.count(o->name())) controls.push_back(o);
    });
    std::vector<Finding> out;
    const float minPx = 80.f * std::min(s.w, s.h) / 720.f;
    for (GameObject* o : controls) {
        const std::string key = screen + "@" + shapeName(s) + ":" + o->name();
        Camera* cam = cameraOf(o);
        if (!cam) continue;
        const Bounds b = o->getComponent<Collider2D>()->bounds();
        const Vec3 lo = cam->worldToScreen(b.min()), hi = cam->worldToScreen(b.max());
        // Only the part of the touch area inside the window counts.
        const float w = std::min(hi.x, float(s.w)) - std::max(lo.x, 0.f);
        const float h = std::min(hi.y, float(s.h)) - std::max(lo.y, 0.f);
        // Wholly outside the window: a drawer slid away or a page scrolled out of sight.
        if (w <= 0 || h <= 0) continue;
        const Vec3 c = cam->worldToScreen(b.center);
        GameObject* hit = TouchRouter::get().hitTest({c.x, c.y});
        // Behind a veil that swallows touches: out of play until the veil goes.
        if (hit && kNotControls.count(hit->name())) continue;
        if (hit && modalOf(hit) && !within(o, modalOf(hit))) continue;
        // The whole touch area counts for a control cut by the edge of a scrolling view.
        const float fullW = hi.x - lo.x, fullH = hi.y - lo.y;
        const bool scrolled = scrolls(o);
        std::ostringstream what;
        if ((scrolled ? fullW : w) < minPx - 0.5f || (scrolled ? fullH : h) < minPx - 0.5f)
            what << "touch area " << int(fullW) << " x " << int(fullH) << " px, " << int(scrolled ? fullW : w) << " x "
                 << int(scrolled ? fullH : h) << " px on screen, want " << int(minPx) << "; ";
        if (c.x < 0 || c.x > s.w || c.y < 0 || c.y > s.h) {
            if (!scrolled) what << "centre off screen at " << int(c.x) << "," << int(c.y) << "; ";
        } else {
            // Anything else that takes the touch there hides the control from the finger: another
            // control, or a panel that swallows touches.
            if (hit && !within(hit, o) && !within(o, hit) && !kNotControls.count(hit->name()))
                what << "under " << hit->path() << "; ";
            else if (hit && !within(hit, o) && within(o, hit) && hit->getComponent<Button>())
                what << "under its own parent button " << hit->path() << "; ";
        }
        if (!what.str().empty()) out.push_back({key, o->path() + ": " + what.str()});
    }
    return out;
}

struct TouchTargets : ::testing::Test {
    void TearDown() override { Screen::setSize(1280, 720); }
};

}  // namespace

TEST_F(TouchTargets, EveryControlIsBigEnoughOnScreenAndUncovered) {
    std::set<std::string> gapsSeen;
    for (const Screenplay& sp : kScreens)
        for (const Shape& s : kShapes) {
            Screen::setSize(s.w, s.h);
            sp.open();
            int controls = 0;
            World::get().forEachObject([&](GameObject* o) { controls += isControl(o) ? 1 : 0; });
            EXPECT_GT(controls, 0) << sp.name << " has something to tap at " << shapeName(s);
            for (const Finding& f : inspect(sp.name, s)) {
                auto gap = std::find_if(kKnownGaps.begin(), kKnownGaps.end(),
                                        [&](const std::string& g) { return f.key.rfind(g, 0) == 0; });
                if (gap != kKnownGaps.end()) {
                    gapsSeen.insert(*gap);
                    continue;
                }
                ADD_FAILURE() << sp.name << " at " << shapeName(s) << ": " << f.what;
            }
        }
    // A gap that has been fixed leaves the list.
    for (const std::string& g : kKnownGaps) EXPECT_TRUE(gapsSeen.count(g)) << g << " is fine now";
}

// The "+N" pills on the box's item cards are not tapped, but a child reads them: the pill
// and its number stay large enough to see at a glance.
TEST_F(TouchTargets, TheBonusPillsOnTheItemCardsAreReadable) {
    for (const Shape& s : kShapes) {
        Screen::setSize(s.w, s.h);
        openScene("HorseBox");
        const float pxPerUnit = s.h / 15.36f;
        int pills = 0;
        World::get().forEachObject([&](GameObject* o) {
            if (o->name() != "ItemBadge" || !o->activeInHierarchy()) return;
            const Bounds pill = o->getComponent<SpriteRenderer>()->bounds();
            if (pill.max().y < -7.68f || pill.min().y > 7.68f) return;  // scrolled out of the drawer
            ++pills;
            GameObject* text = o->find("bonusText");
            ASSERT_NE(text, nullptr);
            const float textPx = text->getComponent<TextRenderer>()->bounds().size().y * pxPerUnit;
            EXPECT_GE(pill.size().y * pxPerUnit, 40.f * s.h / 720.f) << o->path() << " at " << shapeName(s);
            EXPECT_GE(textPx, 22.f * s.h / 720.f) << o->path() << " at " << shapeName(s);
        });
        EXPECT_GT(pills, 0) << "the first drawer shows items with bonuses at " << shapeName(s);
    }
}
