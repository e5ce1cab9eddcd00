/*
 * On a button press, hides the veil if one is found, then deactivates the parent, which contains
 * this button too.
 */
#include "horse/progress_dialog_btn.h"

#include "engine/game_object.h"
#include "ui/pink_of_death.h"

using namespace eng;

ProgressDialogBtn::ProgressDialogBtn() {
    on("ButtonPressed", [this] { ButtonPressed(); });
}

void ProgressDialogBtn::ButtonPressed() {
    if (auto* pod = PinkOfDeath::find()) pod->hide();
    if (GameObject* dialog = gameObject()->parent()) dialog->setActive(false);
}
