#pragma once
#include <memory>

namespace eng {
struct AnimatorController;
}

// The horse's animations on a track: the gallop runs at the animator float "speed" (so a
// faster horse gallops faster and 0.0001 freezes it mid-stride), and it never falls back to
// a walk or a stand while the speed is low — a paused ride keeps its galloping pose. Built
// once from the horse's usual controller and shared.
std::shared_ptr<eng::AnimatorController> ridingHorseController(const std::shared_ptr<eng::AnimatorController>& base);
