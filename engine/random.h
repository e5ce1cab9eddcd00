#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The game's one random generator; seedable from the command line (--seed) and by tests.
class Random {
public:
    static Random& get();
    void seed(uint64_t s) { gen_.seed(s); }
    // Uniform in [0, 1].
    float value();
    // Uniform float in [min, max].
    float range(float min, float max);
    // Uniform int in [min, max) (max exclusive); returns min when max <= min.
    int range(int min, int max);
    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_{0x5eedu};
};

}  // namespace eng
