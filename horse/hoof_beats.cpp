/*
 * Turns the animator's running time into the clips of the hooves that came down since the last
 * call. The beat tables are built once per gait from the leg phases in HorseAnimations, and
 * advance moves a time window over them, remembering the state and where the window ended.
 */
#include "horse/hoof_beats.h"

#include <algorithm>
#include <cmath>

#include "horse/horse_animations.h"

namespace {

std::vector<HoofBeats::Beat> gaitBeats(bool gallop, const char* hind, const char* fore) {
    // The legs in the order they are set down in the cycle.
    const char* legs[] = {"leg1", "leg2", "leg3", "leg4"};
    std::vector<HoofBeats::Beat> beats;
    for (const char* leg : legs)
        beats.push_back({HorseAnimations::hoofDownPhase(gallop, leg), HorseAnimations::isFrontLeg(leg) ? fore : hind});
    // advance relies on this order to return the beats in sequence and to keep the latest one
    // after a stall.
    std::sort(beats.begin(), beats.end(), [](const HoofBeats::Beat& a, const HoofBeats::Beat& b) { return a.phase < b.phase; });
    return beats;
}

}  // namespace

const std::vector<HoofBeats::Beat>& HoofBeats::beatsOf(const std::string& state) {
    static const std::vector<Beat> gallop = gaitBeats(true, "hoof_gallop_hind", "hoof_gallop_fore");
    static const std::vector<Beat> walk = gaitBeats(false, "hoof_walk_hind", "hoof_walk_fore");
    static const std::vector<Beat> none;
    if (state == "horse_running") return gallop;
    if (state == "horse_walking") return walk;
    return none;
}

void HoofBeats::reset() { state_.clear(); }

std::vector<std::string> HoofBeats::advance(const std::string& state, float now) {
    std::vector<std::string> out;
    const std::vector<Beat>& beats = beatsOf(state);
    // A new state or a time that runs backwards only sets the starting point. A state that is no
    // gait is stored as "", so the next gait counts as newly entered.
    if (state != state_ || beats.empty() || now < last_) {
        state_ = beats.empty() ? std::string() : state;
        last_ = now;
        return out;
    }
    const float from = std::max(last_, now - 1.f);  // a stall of many strides counts as one
    last_ = now;
    // Every hoof set down in (from, now], cycle by cycle.
    for (float cycle = std::floor(from); cycle <= now; cycle += 1.f)
        for (const Beat& b : beats) {
            const float t = cycle + b.phase;
            // From 1.9 to 2.1, a phase of 0.95 sounds at 1.95 and one of 0.05 at 2.05. The open
            // start keeps a beat exactly on the last call's time from sounding twice.
            if (t > from && t <= now) out.push_back(b.clip);
        }
    if (now - from > 0.5f && out.size() > 1) out.erase(out.begin(), out.end() - 1);
    return out;
}
