#pragma once
// Scenes for the audiobook and default-button tests: the game's own artwork and fonts, but
// silent chapters of known length in place of the narrated ones, a controller with a save
// set up for the case, and small helpers to find the pieces of the panel.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiobook/audiobook_player.h"
#include "core/lumo_control.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/script_driver.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "ui/scene_kit.h"
#include "map/default_buttons.h"
#include "support/game_harness.h"
#include "support/test_content.h"

namespace abtest {

namespace fs = std::filesystem;

struct Content {
    std::vector<float> chapterLengths = std::vector<float>(14, 30.f);
    std::vector<std::pair<std::string, float>> speech;  // voice lines: clip name, seconds
    std::string linksJson;                              // Data/links.json; empty: none
};

// Makes the folder and points the resources at it; the destructor points them back.
class ContentScope : public testcontent::Scope {
public:
    explicit ContentScope(const Content& c)
        : testcontent::Scope({"audiobook-content", c.speech, c.chapterLengths, c.linksJson, /*realData=*/true}) {}
};

// A fresh controller (it survives scene changes) with the tour at `tutorialState`, the
// voices on or off and the first `unlocked` chapters open.
inline void setUpSave(int tutorialState = 12, bool speech = true, int unlocked = 2) {
    if (!LumoControl::control) eng::World::get().create("LumoControl")->addComponent<LumoControl>();
    auto& s = *LumoControl::control->saveData;
    s.tutorialState = tutorialState;
    s.speechActive = speech;
    for (size_t i = 0; i < s.audiobookChapters.size(); ++i) s.audiobookChapters[i]->unlocked = static_cast<int>(i) < unlocked;
    LumoControl::control->firstStart = false;
}

// Clears the world and opens `scene` with a controller set up as asked, one frame run.
inline void openScene(const std::string& scene, int tutorialState = 12, bool speech = true, int unlocked = 2) {
    harness::reset();
    setUpSave(tutorialState, speech, unlocked);
    harness::loadScene(scene);
    harness::frames(1);
}

// A plain screen of our own: camera, scene manager, the default buttons and, when asked, a
// host badge at the lower right.
inline ExplainBadge* openPanelScene(int tutorialState = 12, bool speech = true, int unlocked = 2, bool withBadge = false) {
    harness::reset();
    setUpSave(tutorialState, speech, unlocked);
    ExplainBadge* badge = nullptr;
    {
        eng::World& w = eng::World::get();
        eng::World::Batch batch(w);
        scenekit::camera(w);
        scenekit::sceneManager(w);
        w.instantiate("Prefabs/General/DefaultButtons");
        if (withBadge) {
            eng::GameObject* b = w.instantiate("Prefabs/UI/ExplainBadge");
            b->transform().setLocalPosition({9, -4, 0});
            badge = b->getComponent<ExplainBadge>();
        }
    }
    harness::frames(1);
    return badge;
}

// The back key (escape) goes down for one frame, as the script driver presses it.
inline void pressBackKey() {
    std::string error;
    eng::ScriptDriver::get().loadText("key escape\n", error);
    harness::frames(3);
}

inline DefaultButtons* bar() { return DefaultButtons::find(); }
inline AudiobookPlayer* player() { return bar() ? bar()->audiobookPlayer : nullptr; }
inline std::string textOf(eng::GameObject* o) {
    auto* t = o ? o->getComponent<eng::TextRenderer>() : nullptr;
    return t ? t->text() : std::string("<none>");
}
inline std::string spriteOf(eng::GameObject* o) {
    auto* r = o ? o->getComponent<eng::SpriteRenderer>() : nullptr;
    return r && r->sprite() ? r->sprite()->name : std::string("<none>");
}
// Opens the panel and waits for it to arrive and for its buttons to arm.
inline void openPanel() {
    bar()->openAudiobookPlayer();
    harness::seconds(0.8f);
}

}  // namespace abtest
