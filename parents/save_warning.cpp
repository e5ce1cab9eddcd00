/*
 * Matches the sign to the save state, toggling it only on change.
 */
#include "parents/save_warning.h"

#include "core/lumo_control.h"
#include "engine/game_object.h"

void SaveWarning::refresh() {
    if (!sign) return;
    const bool failing = LumoControl::SaveFailing();
    if (sign->activeSelf() != failing) sign->setActive(failing);
}
