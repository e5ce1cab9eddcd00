#include "engine/time.h"

namespace eng {

Time& Time::get() {
    static Time t;
    return t;
}

void Time::beginFrame(float dt) {
    dt_ = dt;
    if (frames_ > 0) {
        time_ += static_cast<double>(dt) * timeScale_;
        unscaledTime_ += dt;
    }
    fixedAccum_ += static_cast<double>(dt) * timeScale_;
    ++frames_;
}

int Time::fixedStepsDue() {
    int n = 0;
    // A small epsilon keeps 1/60 s frames giving exactly 3 steps per 5 frames.
    while (fixedAccum_ + 1e-9 >= fixedDt_ && n < 8) {
        fixedAccum_ -= fixedDt_;
        ++n;
    }
    if (n == 8) fixedAccum_ = 0;  // far behind: drop the backlog instead of spiralling
    return n;
}

void Time::reset() { *this = Time(); }

}  // namespace eng
