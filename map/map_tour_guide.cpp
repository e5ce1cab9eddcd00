/*
 * Waits until nothing on the map holds the child's attention, then starts the dialogue due for the
 * saved tour state or, if none can be started, sets a resting pointer on the next place. Archive
 * messages and the map manager's flags feed busy(), quiet() adds the talking badges, and update()
 * turns both into a timer that starts over at a disturbance.
 */
#include "map/map_tour_guide.h"

#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "map/map_manager.h"

using namespace eng;

MapTourGuide::MapTourGuide() {
    on("HorseArchiveOpens", [this] { horseArchiveOpen = true; });
    on("HorseArchiveClosed", [this] { horseArchiveOpen = false; });
}

bool MapTourGuide::hasDialog(int s) {
    switch (s) {
        case 0: case 4: case 7: case 8: case 9: case 10: case 11: return true;
        default: return false;
    }
}

// A missing horse outranks the tour state: state 5 gives Tut_Map_01 without a horse and
// Hint_TrophyRoom with one.
std::string MapTourGuide::hintFor(int s, bool hasHorse) {
    if (s >= 12) return "";
    if (!hasHorse) return "Tut_Map_01";  // first a horse: the stable
    switch (s) {
        case 1: case 2: case 3: case 4: return "Tut_Map_02";  // the first tournament
        case 5: return "Hint_TrophyRoom";
        case 7: return "Tut_Map_03";  // the feeding station
        case 9: return "Hint_Audiobook";
        default: return "";
    }
}

// Something that must not be disturbed by a pointer: the archive, a chosen place, a step.
bool MapTourGuide::busy() const {
    return horseArchiveOpen || (mapManager && (mapManager->mapPlaceLocked || mapManager->anyTutorialRunning()));
}

bool MapTourGuide::quiet() const {
    if (busy()) return false;
    for (GameObject* b : world().findAllWithTag("ExplainBadge"))
        if (auto* e = b->getComponent<ExplainBadge>(); e && e->talking) return false;
    return true;
}

void MapTourGuide::update() {
    auto* c = LumoControl::control;
    if (!c || !c->saveData || !mapManager) return;
    // Being busy clears the hand at once, without waiting for the timer; a talking host alone only
    // resets the timer.
    if (busy() && pointer && pointer->currentStateName() != kNoPointer) pointer->play(kNoPointer);
    if (!quiet()) {
        quietFor_ = 0;
        return;
    }
    quietFor_ += Time::get().deltaTime();
    if (quietFor_ < settleSeconds) return;

    const int state = c->saveData->tutorialState;
    // The hosts are silent with speech off once the tour has passed its ninth step.
    const bool hostsSpeak = c->saveData->speechActive || state <= 9;
    if (hasDialog(state) && mapManager->dialogState() != state && hostsSpeak && helpBadge) {
        helpBadge->talk(appNameLines, mapManager->gameObject(), true);
        // A fresh wait keeps the next frame from calling talk again straight away.
        quietFor_ = 0;
        return;
    }
    if (!pointer) return;
    const std::string hint = hintFor(state, !c->saveData->horses.empty());
    const std::string& now = pointer->currentStateName();
    // Starting only from rest keeps a running animation from being restarted on every frame.
    if (!hint.empty() && (now == kNoPointer || now.empty())) pointer->play(hint);
}
