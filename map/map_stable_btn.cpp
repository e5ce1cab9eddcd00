#include "map/map_stable_btn.h"

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// The archive's own open/close button, if the real horse archive is in the scene.
GameObject* archiveButton(World& w) {
    GameObject* archive = w.findWithTag("HorseArchive");
    if (!archive) return nullptr;
    GameObject* found = nullptr;
    std::vector<GameObject*> todo{archive};
    while (!todo.empty() && !found) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (o->getComponentByName("HorseArchiveBtn")) found = o;
        for (GameObject* c : o->children()) todo.push_back(c);
    }
    return found;
}
}  // namespace

MapStableBtn::MapStableBtn() {
    on("ButtonPressed", [this] { pressed(); });
}

void MapStableBtn::pressed() {
    if (GameObject* btn = archiveButton(world())) {
        btn->sendMessage("ButtonPressed");
        return;
    }
    openClose();
}

void MapStableBtn::openClose() {
    if (!standInPanel) return;
    open = !open;
    standInPanel->setActive(open);
    if (PinkOfDeath* pod = PinkOfDeath::find()) {
        if (open)
            pod->show();
        else
            pod->hide();
    }
    if (GameObject* mgr = world().findWithTag("SceneManager"))
        mgr->sendMessage(open ? "HorseArchiveOpens" : "HorseArchiveClosed", {}, false);
}

MapStandInNewHorseBtn::MapStandInNewHorseBtn() {
    on("ButtonPressed", [this] {
        if (auto* c = LumoControl::control) {
            c->previousScene = world().activeSceneName();
            c->sceneToLoad = "HorseCreator";
        }
        world().loadScene("LoadingScreen");
    });
}

MapStandInCloseBtn::MapStandInCloseBtn() {
    on("ButtonPressed", [this] {
        if (stable && stable->open) stable->openClose();
    });
}

GameObject* MapStableBtn::buildStandInPanel(World& w, MapStableBtn* stable, float halfWidth) {
    // A wooden board at the left edge, as the archive will slide in there.
    const float scale = 0.82f;
    const float boardHalfWidth = 13.7f * scale / 2;
    GameObject* root = w.create("HorseArchiveStandIn");
    root->transform().setLocalPosition({-halfWidth + 0.3f + boardHalfWidth, -0.35f, 0});
    GameObject* board = scenekit::sprite(w, root, "Board", "Sprites/UI/archive_panel", {}, "UI", 20);
    board->transform().setLocalScale({scale, scale, 1});
    auto* title = scenekit::text(w, root, "Title", "Deine Pferde", {0, 5.55f, 0}, 0.85f, "UI", 24)
                      ->getComponent<TextRenderer>();
    title->color = Color::rgb8(255, 247, 230);
    title->outlineColor = Color::rgb8(91, 58, 41);
    title->outlineWidth = 0.07f;
    GameObject* slot =
        scenekit::button(w, root, "NewHorseSlot", "Sprites/UI/archive_new_slot", {0, -0.2f, 0}, "UI", 22);
    slot->transform().setLocalScale({0.78f, 0.78f, 1});
    slot->addComponent<MapStandInNewHorseBtn>();
    auto* label = scenekit::text(w, root, "NewHorseLabel", "Neues Pferd", {0, -4.95f, 0}, 0.7f, "UI", 24)
                      ->getComponent<TextRenderer>();
    label->color = Color::rgb8(91, 58, 41);
    GameObject* close = scenekit::button(w, root, "CloseBtn", "Sprites/UI/btn_close",
                                         {boardHalfWidth - 0.45f, 13.4f * scale / 2 - 0.45f, 0}, "UI", 26);
    close->addComponent<MapStandInCloseBtn>()->stable = stable;
    root->setActive(false);
    return root;
}
