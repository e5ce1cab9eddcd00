// "ParentsDemo": the parents' menu on a calm screen of its own, wired the way the map wires
// it: the help button of the default buttons opens the help page, and the back key closes
// the reading check, returns to the main page and closes the panel, one step per press.
// It lets the menu be tried and scripted on its own (lumo --scene ParentsDemo).
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/world.h"
#include "parents/parent_menu.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {

class ParentsDemoManager : public Component {
public:
    ParentsDemoManager() {
        on("ShowHelp", [] {
            if (ParentMenu* m = ParentMenu::find()) m->showHelp();
        });
    }
    void update() override {
        if (!Input::get().backPressed()) return;
        ParentMenu* m = ParentMenu::find();
        if (!m) return;
        if (m->parentCheckShowing())
            m->closeParentCheck();
        else if (m->backBtn && m->backBtn->activeInHierarchy())
            m->openMenu(nullptr);
        else if (m->open)
            m->openClose();
    }
};

void buildParentsDemo(World& w) {
    scenekit::camera(w);
    GameObject* mgr = scenekit::sceneManager(w);
    mgr->addComponent<ParentsDemoManager>();
    scenekit::background(w, "Sprites/Backgrounds/bg_parents");
    scenekit::text(w, nullptr, "Title", "Elternbereich", {-3.5f, 1.2f, 0}, 1.3f, "Default", 10);
    scenekit::text(w, nullptr, "Subtitle", "Der Knopf oben rechts öffnet ihn.", {-3.5f, -0.3f, 0}, 0.55f, "Default", 10);
    if (GameObject* bar = w.instantiate("Prefabs/General/DefaultButtons"))
        if (GameObject* home = bar->find("HomeBtn")) home->setActive(false);  // the back key is ours here
    w.instantiate("Prefabs/General/ParentMenu");
}
}  // namespace
LUMO_SCENE("ParentsDemo", buildParentsDemo);
