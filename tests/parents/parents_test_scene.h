#pragma once
// Scenes for the parents' area tests: the game's artwork and fonts with a links file of the
// test's own, a controller whose save is set up for the case, and the reading check or the
// parents' menu in a plain screen.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "parents/parent_check_dialog.h"
#include "parents/parent_menu.h"
#include "support/game_harness.h"
#include "support/test_content.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

namespace parentstest {

namespace fs = std::filesystem;

// A content folder: the real sprites, fonts and sounds, `links` as Data/links.json (none
// when empty) and silent voice clips of the given lengths.
class ContentScope : public testcontent::Scope {
public:
    explicit ContentScope(const std::string& links = "", std::vector<std::pair<std::string, float>> speech = {})
        : testcontent::Scope({"parents-content", std::move(speech), {}, links, /*realData=*/false}) {}
};

// Records the answers of a reading check.
struct Asker : eng::Component {
    int accepted = 0, denied = 0;
    Asker() {
        on("ParentAccepted", [this] { ++accepted; });
        on("ParentDenied", [this] { ++denied; });
    }
};

// A fresh world with camera, scene manager and a controller at tour step `tutorialState`.
inline void freshScreen(int tutorialState = 12, bool speech = true) {
    harness::reset();
    eng::World& w = eng::World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    LumoControl::control->saveData->tutorialState = tutorialState;
    LumoControl::control->saveData->speechActive = speech;
    LumoControl::control->firstStart = false;
    scenekit::camera(w);
    scenekit::sceneManager(w);
}

inline std::string textOf(eng::GameObject* o) {
    auto* t = o ? o->getComponent<eng::TextRenderer>() : nullptr;
    return t ? t->text() : std::string("<none>");
}
inline std::string spriteOf(eng::GameObject* o) {
    auto* r = o ? o->getComponent<eng::SpriteRenderer>() : nullptr;
    return r && r->sprite() ? r->sprite()->name : std::string("<none>");
}

// The overlay's dimming sprite: shown, and on which layer and order.
struct OverlayState {
    bool shown = false;
    std::string layer;
    int order = -1;
};
inline OverlayState overlay() {
    OverlayState s;
    PinkOfDeath* pod = PinkOfDeath::find();
    if (!pod || !pod->pinkOfDeathPink) return s;
    s.shown = pod->pinkOfDeathPink->activeSelf();
    if (auto* r = pod->pinkOfDeathPink->getComponent<eng::SpriteRenderer>()) {
        s.layer = r->sortingLayer();
        s.order = r->sortingOrder();
    }
    return s;
}

}  // namespace parentstest
