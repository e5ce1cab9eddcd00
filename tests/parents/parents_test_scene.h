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
class ContentScope {
public:
    explicit ContentScope(const std::string& links = "", std::vector<std::pair<std::string, float>> speech = {}) {
        harness::initApp();  // the app sets its own content folder when it first opens
        const fs::path dir = harness::tempDir("parents-content");
        const fs::path real = LUMO_CONTENT_DIR;
        for (const char* sub : {"Sprites", "Fonts", "Audio/SFX"}) {
            fs::create_directories((dir / sub).parent_path());
            if (fs::exists(real / sub)) fs::create_directory_symlink(real / sub, dir / sub);
        }
        fs::create_directories(dir / "Data");
        if (!links.empty()) std::ofstream(dir / "Data/links.json") << links;
        for (auto& [clip, len] : speech) testcontent::writeWav((dir / ("Audio/Speech/" + clip + ".wav")).string(), len);
        eng::Resources::get().clear();
        eng::Resources::get().setContentDir(dir.string());
    }
    ~ContentScope() {
        eng::Resources::get().clear();
        eng::Resources::get().setContentDir(LUMO_CONTENT_DIR);
    }
    ContentScope(const ContentScope&) = delete;
    ContentScope& operator=(const ContentScope&) = delete;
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
