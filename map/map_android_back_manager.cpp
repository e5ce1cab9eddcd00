/*
 * Gives each back press to the first open thing in a fixed order, asking the menu and the archive
 * through hooks and the audiobook through the default buttons.
 */
#include "map/map_android_back_manager.h"

#include "audiobook/audiobook_player.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "map/default_buttons.h"

using namespace eng;

namespace {
// The first test matters: calling an empty std::function throws.
bool holds(const std::function<bool()>& f) { return f && f(); }
}  // namespace

void MapAndroidBackManager::update() {
    if (Input::get().backPressed()) backPressed();
}

void MapAndroidBackManager::backPressed() {
    // The reading check the audiobook's link button asked for counts as "the check" too.
    if (AudiobookPlayer* player = audioPlayerControls ? audioPlayerControls->audiobookPlayer : nullptr;
        player && player->parentCheck) {
        player->parentCheck->sendMessage("close");  // answers "ParentDenied", which removes it
        return;
    }
    if (holds(parentMenu.parentCheckOpen)) {
        // An open check uses up the press even when no close hook is set.
        if (parentMenu.closeParentCheck) parentMenu.closeParentCheck();
        return;
    }
    // Without a page hook the press passes on to the audiobook panel.
    if (parentMenuBackButton && parentMenuBackButton->activeInHierarchy() && parentMenu.openBackButtonPage) {
        parentMenu.openBackButtonPage();
        return;
    }
    if (audioPlayerControls && audioPlayerControls->playerOpen) {
        audioPlayerControls->closeAudiobookPlayer();
        return;
    }
    // No return in between, so one press can close both.
    if (holds(parentMenu.open) && parentMenu.openClose) parentMenu.openClose();
    if (holds(horseArchive.open) && horseArchive.openClose) horseArchive.openClose();
}
