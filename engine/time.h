#pragma once
#include <cstdint>

namespace eng {

// Game time. The app advances it once per frame; headless runs use a fixed 1/60 s.
class Time {
public:
    static Time& get();
    float deltaTime() const { return dt_ * timeScale_; }       // scaled frame time
    float unscaledDeltaTime() const { return dt_; }
    float fixedDeltaTime() const { return fixedDt_; }          // 0.02 s
    double time() const { return time_; }                     // scaled, at the start of this frame
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    uint64_t frameCount() const { return frames_; }
    bool inFixedStep() const { return inFixed_; }

    // App side.
    void beginFrame(float dt);
    // Number of fixed steps due this frame (keeps the remainder).
    int fixedStepsDue();
    void setInFixed(bool b) { inFixed_ = b; }
    void reset();

private:
    float dt_ = 1.f / 60.f;
    float fixedDt_ = 0.02f;
    float timeScale_ = 1.f;
    double time_ = 0, unscaledTime_ = 0;
    double fixedAccum_ = 0;
    uint64_t frames_ = 0;
    bool inFixed_ = false;
};

}  // namespace eng
