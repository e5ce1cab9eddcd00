/*
 * Scales a small bar's filling to its status, doing nothing while the value stays the same.
 */
#include "horse/horse_status_bar_small.h"

#include "engine/game_object.h"

using namespace eng;

void HorseStatusBarSmall::update() {
    if (status == oldStatus) return;
    if (statusFilling) {
        Vec3 s = statusFilling->transform().localScale();
        statusFilling->transform().setLocalScale({status, s.y, s.z});
    }
    oldStatus = status;
}
