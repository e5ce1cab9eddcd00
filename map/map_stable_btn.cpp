/*
 * Looks up the horse archive by its tag on each press and toggles it; with none found, nothing
 * happens.
 */
#include "map/map_stable_btn.h"

#include "archive/horse_archive.h"
#include "engine/game_object.h"
#include "engine/world.h"

using namespace eng;

MapStableBtn::MapStableBtn() {
    on("ButtonPressed", [this] { pressed(); });
}

void MapStableBtn::pressed() {
    GameObject* o = world().findWithTag("HorseArchive");
    if (auto* archive = o ? o->getComponent<HorseArchive>() : nullptr) archive->openClose();
}
