// Hoof beats follow the gait's own cycle: how often they come at each speed, which clips
// sound for the walk and the gallop, and the silences (held still, entering a gait, a stall).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "horse/hoof_beats.h"
#include "horse/horse_animations.h"

namespace {

// Runs a gait for `seconds` at `fps` with the animator's speed factor `speed`; returns the
// beats and the times they came at.
struct Beats {
    std::vector<std::string> clips;
    std::vector<float> times;
};
Beats run(const std::string& state, float cycleLength, float speed, float seconds, float fps = 60.f) {
    HoofBeats beats;
    Beats r;
    float t = 0;
    const float dt = 1.f / fps;
    beats.advance(state, 0.f);
    for (int i = 1; i * dt <= seconds + 1e-4f; ++i) {
        t += dt * speed / cycleLength;
        for (const std::string& c : beats.advance(state, t)) {
            r.clips.push_back(c);
            r.times.push_back(i * dt);
        }
    }
    return r;
}

}  // namespace

TEST(HoofBeats, FasterGaitsBeatMoreOftenAndStridesShortenWithSpeed) {
    struct Case {
        const char* state;
        float length, speed, fps;
    };
    // The track's slowest and fastest horse, with a boost; the walk at its usual pace and
    // slower; a slow frame rate.
    const Case cases[] = {
        {"horse_running", HorseAnimations::kGallopLength, 0.825f, 60},
        {"horse_running", HorseAnimations::kGallopLength, 2.3f, 60},
        {"horse_running", HorseAnimations::kGallopLength, 3.3f, 60},
        {"horse_running", HorseAnimations::kGallopLength, 2.3f, 30},
        {"horse_walking", HorseAnimations::kWalkLength, 1.f, 60},
        {"horse_walking", HorseAnimations::kWalkLength, 0.6f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.speed) + ", " + std::to_string(c.fps) + " fps");
        const float seconds = 6.f;
        const Beats r = run(c.state, c.length, c.speed, seconds, c.fps);
        const float stride = c.length / c.speed;  // seconds per cycle: four hooves each
        EXPECT_NEAR(static_cast<float>(r.clips.size()), 4.f * seconds / stride, 1.5f);
        // The same hoof comes round once a stride.
        ASSERT_GE(r.times.size(), 9u);
        EXPECT_NEAR(r.times[8] - r.times[4], stride, 1.5f / c.fps);
    }
}

TEST(HoofBeats, EachGaitSoundsItsOwnHoovesInTheOrderOfItsLegs) {
    struct Case {
        const char* state;
        float length;
        std::vector<std::string> stride;  // from the first beat after entering
    };
    const Case cases[] = {
        {"horse_running", HorseAnimations::kGallopLength,
         {"hoof_gallop_hind", "hoof_gallop_fore", "hoof_gallop_fore", "hoof_gallop_hind"}},
        {"horse_walking", HorseAnimations::kWalkLength,
         {"hoof_walk_fore", "hoof_walk_hind", "hoof_walk_fore", "hoof_walk_hind"}},
    };
    for (const Case& c : cases) {
        const Beats r = run(c.state, c.length, 1.f, 2.f * c.length + 0.05f);
        ASSERT_EQ(r.clips.size(), 8u) << c.state;
        EXPECT_EQ(std::vector<std::string>(r.clips.begin(), r.clips.begin() + 4), c.stride) << c.state;
        EXPECT_EQ(std::vector<std::string>(r.clips.begin() + 4, r.clips.end()), c.stride) << c.state;
    }
    // A gallop's hooves come in a quick pair, a pair, then the pause of the leap; a walk's evenly.
    const Beats g = run("horse_running", HorseAnimations::kGallopLength, 1.f, 2.f);
    EXPECT_LT(g.times[2] - g.times[1], 0.5f * (g.times[3] - g.times[2])) << "a pair, then the leap";
    const Beats w = run("horse_walking", HorseAnimations::kWalkLength, 1.f, 3.f);
    for (size_t i = 1; i + 1 < w.times.size(); ++i)
        EXPECT_NEAR(w.times[i + 1] - w.times[i], HorseAnimations::kWalkLength / 4, 1.5f / 60) << i;
}

TEST(HoofBeats, SilentWhenHeldStillOutOfAGaitAndAtMostOneBeatAfterAStall) {
    HoofBeats b;
    EXPECT_TRUE(b.advance("horse_running", 3.05f).empty()) << "entering sounds nothing";
    EXPECT_TRUE(b.advance("horse_running", 3.05f).empty()) << "held still mid-stride";
    EXPECT_EQ(b.advance("horse_running", 3.2f).size(), 1u) << "the hoof at 0.12";
    for (const char* s : {"horse_standing", "horse_jump", ""}) {
        EXPECT_TRUE(b.advance(s, 0.5f).empty()) << s;
        EXPECT_TRUE(b.advance(s, 2.5f).empty()) << s;
    }
    // Back into the gallop after the jump: its cycle starts over, and nothing catches up.
    EXPECT_TRUE(b.advance("horse_running", 0.02f).empty());
    EXPECT_EQ(b.advance("horse_running", 0.13f).size(), 1u);
    // A hitch of many strides sounds one hoof, not a burst.
    EXPECT_EQ(b.advance("horse_running", 9.f).size(), 1u);
    // A state restarted from its beginning counts as entered afresh.
    EXPECT_TRUE(b.advance("horse_running", 0.3f).empty());
    b.reset();
    EXPECT_TRUE(b.advance("horse_running", 0.45f).empty());
    EXPECT_EQ(b.advance("horse_running", 0.55f).size(), 1u);
}
