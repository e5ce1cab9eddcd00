#pragma once
#include <memory>
#include <string>

#include "horse/horse_rig.h"

namespace eng { struct AnimatorController; }

// The horse's animator: "horse_standing" (breathing, blinking), "horse_walking" (a four-beat
// walk whose pace follows the float "walkingSpeed"), "horse_running" (a gallop) and the
// trigger "jump". The float "speed" chooses the gait: above kWalkAbove the horse walks,
// above kRunAbove it gallops; it slows down again below the lower thresholds.
// Only the parts below the root move, so screens keep the root wherever they put it.
struct HorseAnimations {
    static constexpr float kWalkAbove = 0.45f;
    static constexpr float kStandBelow = 0.4f;
    static constexpr float kRunAbove = 0.7f;
    static constexpr float kWalkBelow = 0.65f;

    static constexpr float kStandLength = 4.f;
    static constexpr float kWalkLength = 1.2f;
    static constexpr float kGallopLength = 0.6f;
    // As long as a riding jump: take-off at 0.125 s, landing at 1.375 s.
    static constexpr float kJumpLength = 1.5625f;

    // Where in its cycle (0..1) a leg ("leg1".."leg4"; 1 and 2 in front) sets its hoof down.
    static float hoofDownPhase(bool gallop, const std::string& leg);
    static bool isFrontLeg(const std::string& leg);

    // Built once per rig and shared by every horse.
    static std::shared_ptr<eng::AnimatorController> controllerFor(const std::shared_ptr<const HorseRig>& rig);
    static std::shared_ptr<eng::AnimatorController> build(const HorseRig& rig);
};
