/*
 * Derives the track's controller from the ordinary one by editing a copy, so the base stays as it
 * was for its other users, and keeps the result for later calls with the same base.
 */
#include "riding/riding_animations.h"

#include <algorithm>

#include "engine/animator.h"

using namespace eng;

std::shared_ptr<AnimatorController> ridingHorseController(const std::shared_ptr<AnimatorController>& base) {
    static std::weak_ptr<AnimatorController> builtFrom;
    static std::shared_ptr<AnimatorController> cached;
    if (!base) return nullptr;
    // An expired builtFrom locks to null, which cannot equal the non-null base, so a replaced
    // controller is rebuilt.
    if (cached && builtFrom.lock() == base) return cached;
    auto c = std::make_shared<AnimatorController>(*base);
    for (AnimState& s : c->states)
        if (s.name == "horse_running") s.speedParam = "speed";
    // Out of the gallop only by the jump trigger; after a jump straight back into it.
    std::erase_if(c->transitions, [](const AnimTransition& t) {
        return t.from == "horse_running" || (t.from == "horse_jump" && t.to != "horse_running");
    });
    for (AnimTransition& t : c->transitions)
        if (t.from == "horse_jump" && t.to == "horse_running") t.conditions.clear();
    builtFrom = base;
    cached = c;
    return c;
}
