/*
 * Redraws a large care bar when its status changes: update scales the filling, picks bar and icon
 * colours by two limits, and remembers the value drawn.
 */
#include "horse/horse_statur_bar_big.h"

#include "engine/game_object.h"
#include "engine/renderers.h"

using namespace eng;

namespace {
void tintObject(GameObject* o, Color c) {
    if (!o) return;
    if (auto* r = o->getComponent<SpriteRenderer>()) r->setColor(c);
}
}  // namespace

void HorseStaturBarBig::update() {
    if (status == oldStatus) return;
    if (statusFilling) {
        Vec3 s = statusFilling->transform().localScale();
        statusFilling->transform().setLocalScale({status, s.y, s.z});
    }
    Color bar = barColorGood, ic = iconColorGood;
    // The lower limit is tested first: 0.10 is bad, 0.18 almost bad, and exactly 0.21 already
    // good.
    if (status < kBadBelow) {
        bar = barColorBad;
        ic = iconColorBad;
    } else if (status < kAlmostBadBelow) {
        bar = barColorAlmostBad;
        ic = iconColorAlmostBad;
    }
    tintObject(statusFilling, bar);
    tintObject(frame, bar);
    tintObject(icon, ic);
    oldStatus = status;
}
