/*
 * Colours a row of stars by level and lets one provisional star be added and taken back, with
 * newLevel remembering whether it is there.
 */
#include "horse/level_bar.h"

#include "engine/game_object.h"
#include "engine/renderers.h"

using namespace eng;

void LevelBar::tint(int star, Color c) {
    if (star < 0 || star >= static_cast<int>(levels.size()) || !levels[star]) return;
    if (auto* r = levels[star]->getComponent<SpriteRenderer>()) r->setColor(c);
}

void LevelBar::setLevel(int l) {
    level = l;
    for (int i = 0; i < kMaxLevel; ++i) tint(i, i < level ? reachedColor : notReachedColor);
}

bool LevelBar::SetNewLevel(bool n) {
    if (n) {
        if (level == kMaxLevel) return false;
        if (newLevel) return true;
        newLevel = true;
        // Stars count from 0, so the old level is the new star's index: at level 3, star 3 is
        // tinted, then level becomes 4.
        tint(level, newColor);
        ++level;
        return true;
    }
    if (newLevel) {
        newLevel = false;
        --level;
        tint(level, notReachedColor);
    }
    return true;
}

void LevelBar::start() {
    for (int i = 0; i < kMaxLevel; ++i) tint(i, notReachedColor);
    setLevel(level);
}
