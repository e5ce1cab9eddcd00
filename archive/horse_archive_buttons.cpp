/*
 * Turns button presses into archive actions. Each class registers its "ButtonPressed" handler in
 * its constructor; the handler calls the archive or a card, hides a dialog, or changes the scene.
 * The two import buttons look up their archive in start(), while the other target pointers are set
 * from outside. Pointers are checked at the press, so an unset one just skips its step.
 */
#include "archive/horse_archive_buttons.h"

#include "archive/horse_archive.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_profile.h"

using namespace eng;

namespace {

HorseArchive* archiveByTag() {
    GameObject* o = World::get().findWithTag("HorseArchive");
    return o ? o->getComponent<HorseArchive>() : nullptr;
}

// Relies on the dialog being exactly two levels above the button; with a missing level nothing is
// hidden.
void hideGrandparent(GameObject* o) {
    GameObject* p = o ? o->parent() : nullptr;
    if (GameObject* g = p ? p->parent() : nullptr) g->setActive(false);
}

// A detour from this screen that comes back to it.
void detourTo(const std::string& scene) {
    // The current scene's name goes along as the place to return to.
    sceneflow::changeScene(scene, false, World::get().activeSceneName());
}

}  // namespace

HorseArchiveBtn::HorseArchiveBtn() {
    on("ButtonPressed", [this] {
        GameObject* p = gameObject()->parent();
        if (auto* a = p ? p->getComponent<HorseArchive>() : nullptr) a->openClose();
    });
}

HorseArchiveEditBtn::HorseArchiveEditBtn() {
    on("ButtonPressed", [] {
        if (LumoControl::control) LumoControl::control->horseBoxSetup = 0;
        detourTo("HorseBox");
    });
}

HorseNewBtn::HorseNewBtn() {
    on("ButtonPressed", [] { detourTo("HorseCreator"); });
}

HorseDeleteBtn::HorseDeleteBtn() {
    on("ButtonPressed", [this] {
        if (horseProfile) horseProfile->deleteHorse();
    });
}

DeleteHorseDeleteBtn::DeleteHorseDeleteBtn() {
    on("ButtonPressed", [this] {
        if (horseArchive) horseArchive->DeleteSelectedHorse();
        // Runs whatever the deletion did, so the dialog also closes when the archive refuses to
        // delete the last horse.
        hideGrandparent(gameObject());
    });
}

DeleteHorseBackBtn::DeleteHorseBackBtn() {
    on("ButtonPressed", [this] { hideGrandparent(gameObject()); });
}

HorseImportButton::HorseImportButton() {
    on("ButtonPressed", [this] {
        if (horseArchive) horseArchive->OpenHorseImportDialog();
    });
}

void HorseImportButton::start() { horseArchive = archiveByTag(); }

ImportButton::ImportButton() {
    on("ButtonPressed", [this] { pressed(); });
}

void ImportButton::start() { horseArchive = archiveByTag(); }

// Each time the button is switched on, the line from the previous import is wiped.
void ImportButton::onEnable() {
    if (resultText) resultText->setText("");
}

void ImportButton::pressed() {
    if (!horseArchive) return;
    // Starts with the pair for a successful import; the other results replace both, so voice and
    // text agree.
    const char* clip = kAddedClip;
    const char* line = kAddedText;
    switch (horseArchive->ImportHorseFromClipboard()) {
        case HorseImportResult::Added: break;
        case HorseImportResult::NothingReadable:
            clip = kNothingClip;
            line = kNothingText;
            break;
        case HorseImportResult::AlreadyThere:
            clip = kAlreadyThereClip;
            line = kAlreadyThereText;
            break;
    }
    if (resultText) resultText->setText(line);
    if (auto* b = badge ? badge->getComponent<ExplainBadge>() : nullptr) b->talk(clip, gameObject(), false);
}

ImportHorseDialogCloseButton::ImportHorseDialogCloseButton() {
    on("ButtonPressed", [this] {
        // Hides the dialog without destroying it, so it can be opened again.
        if (dialog) dialog->setActive(false);
    });
}
