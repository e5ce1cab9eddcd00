/*
 * Draws uniform numbers from gen_, so the order of calls shapes the results as much as the seed
 * does.
 */
#include "engine/random.h"

namespace eng {

Random& Random::get() {
    static Random r;
    return r;
}

float Random::value() { return std::uniform_real_distribution<float>(0.f, 1.f)(gen_); }

float Random::range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(gen_);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // Both ends are inclusive here, hence max - 1.
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
}

}  // namespace eng
