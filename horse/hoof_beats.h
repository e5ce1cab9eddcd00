#pragma once
#include <string>
#include <vector>

// The hoof beats of a walking or galloping horse, timed from its animation: the animator's
// normalised time says where in the stride the legs are, and each hoof that is set down
// sounds one short beat. A faster horse runs through its stride sooner, so its beats come
// closer together; a standing horse, one in the air and one held still mid-stride are silent.
class HoofBeats {
public:
    struct Beat {
        float phase;       // where in the cycle (0..1) the hoof is set down
        std::string clip;  // under "Audio/SFX/"
    };
    // The beats of one cycle of the animator state, in order; none for a state that is no gait.
    static const std::vector<Beat>& beatsOf(const std::string& state);

    // The clips of the beats passed since the last call, in order. `normalizedTime` is the
    // state's time in cycles, growing while it plays. Entering a gait sounds nothing until its
    // next hoof; after a gap of more than half a stride (a stall) only the latest beat sounds.
    std::vector<std::string> advance(const std::string& state, float normalizedTime);
    // Forgets the last position: the next call enters its gait afresh.
    void reset();

private:
    std::string state_;
    float last_ = 0;
};
