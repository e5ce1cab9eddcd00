/*
 * Turns a horse rig into an animator controller with four clips and the transitions between them.
 * Each clip builder walks the rig's parts, picks a movement by part name and writes it as key
 * tracks, using the swing ranges and rest positions stored in the rig. Gait curves are sampled
 * from sines and cosines, while the jump uses hand-set keys. A property that one clip moves is
 * often held at its rest value in another, so that a change of clip leaves no pose behind. The
 * finished controller is cached for the latest rig.
 */
#include "horse/horse_animations.h"

#include <cmath>
#include <functional>
#include <string>

#include "engine/animator.h"

using namespace eng;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Where in the cycle each leg starts its forward swing. Walk: the four-beat order near
// hind, near front, far hind, far front. Gallop: hinds close together, then the fronts.
float walkPhase(const std::string& leg) {
    // Phases are fractions of the clip, here a quarter apart: leg1 at 0.25 of the 1.2 s walk is
    // 0.3 s. An unknown name gets 0.
    if (leg == "leg3") return 0.f;
    if (leg == "leg1") return 0.25f;
    if (leg == "leg4") return 0.5f;
    if (leg == "leg2") return 0.75f;
    return 0.f;
}
float gallopPhase(const std::string& leg) {
    if (leg == "leg4") return 0.f;
    if (leg == "leg3") return 0.12f;
    if (leg == "leg2") return 0.38f;
    if (leg == "leg1") return 0.5f;
    return 0.f;
}
// Tests only the length and the prefix, so the phase functions and isFrontLeg still have to know
// the number that follows.
bool isLeg(const std::string& n) { return n.size() == 4 && n.rfind("leg", 0) == 0; }
bool isHoof(const std::string& n) { return n.size() == 5 && n.rfind("hoof", 0) == 0; }
std::string legOfHoof(const std::string& hoof) { return "leg" + hoof.substr(4); }
bool isFrontLeg(const std::string& leg) { return leg == "leg1" || leg == "leg2"; }

float between(std::pair<float, float> r, float k) { return r.first + (r.second - r.first) * k; }
// 0..1..0 over one period, starting at 0.5 going up.
float wave(float t, float period, float phase = 0.f) { return 0.5f + 0.5f * std::sin(kTwoPi * (t / period - phase)); }

void sampled(AnimClip& clip, const std::string& path, AnimProp prop, const std::function<float(float)>& f, int steps) {
    std::vector<AnimKey> keys;
    // Runs up to and including `steps`, which puts a key on both ends of the clip. For a curve
    // with a whole number of periods the first and last values agree, and the loop closes without
    // a jump.
    for (int i = 0; i <= steps; ++i) {
        float t = clip.length * static_cast<float>(i) / static_cast<float>(steps);
        keys.push_back({t, f(t)});
    }
    clip.track(path, prop, std::move(keys));
}

void constant(AnimClip& clip, const std::string& path, AnimProp prop, float v) {
    clip.track(path, prop, {{0.f, v}, {clip.length, v}});
}

// The eye is in every clip, so a gait change in the middle of a blink cannot leave it shut.
void eye(AnimClip& clip, const HorseRig& rig, bool blink) {
    if (!rig.part("eye")) return;
    std::string p = rig.pathOf("eye");
    if (!blink) return constant(clip, p, AnimProp::ScaleY, 1.f);
    // One blink per clip: the eye closes within 0.06 s, stays at 0.15 height until 2.08 s and is
    // open again at 2.14 s. The keys stay in time order only if the clip is longer than that, as
    // the 4 s standing clip is.
    clip.track(p, AnimProp::ScaleY, {{0.f, 1.f}, {1.94f, 1.f}, {2.f, 0.15f}, {2.08f, 0.15f}, {2.14f, 1.f}, {clip.length, 1.f}});
}

std::shared_ptr<AnimClip> standing(const HorseRig& rig) {
    auto c = std::make_shared<AnimClip>();
    c->name = "horse_standing";
    c->length = HorseAnimations::kStandLength;
    c->loop = true;
    const float T = c->length;
    for (const HorseRig::Part& p : rig.parts) {
        std::string path = rig.pathOf(p.name);
        if (p.name == "back") {
            // Breathing: the barrel swells upwards while the hooves stay on the ground.
            auto s = [T](float t) { return 1.f + 0.012f * (0.5f - 0.5f * std::cos(kTwoPi * t / T)); };
            float y = p.position.y;
            sampled(*c, path, AnimProp::ScaleY, s, 16);
            // The height grows by the same factor as the scale, so the two curves must stay in
            // step: with y = 2, half way through the clip the scale is 1.012 and the height 2.024.
            sampled(*c, path, AnimProp::PosY, [=](float t) { return y * s(t); }, 16);
            // The gaits and the jump tilt this part, so standing has to set it level again.
            constant(*c, path, AnimProp::Rotation, 0.f);
        } else if (p.name == "front") {
            auto r = p.hasSwing("stand") ? p.swingOf("stand") : std::pair<float, float>{-1.f, 1.f};
            sampled(*c, path, AnimProp::Rotation, [=](float t) { return between(r, wave(t, T, 0.1f)); }, 16);
        } else if (p.name == "tail" || p.name == "maneHead") {
            // A lazy swish.
            auto w = p.swingOf("walk");
            // About a third of the walk's swing, taken to either side of zero: a range of -10 to
            // 10 gives 0.35 * 20 / 2 = 3.5.
            float amp = 0.35f * (w.second - w.first) / 2.f;
            // Two full swishes per clip; a whole number is needed for the loop to join up.
            sampled(*c, path, AnimProp::Rotation, [=](float t) { return amp * std::sin(kTwoPi * 2.f * t / T); }, 24);
        } else if (!p.swing.empty()) {
            // Other swinging parts, such as the legs and hooves, have no idle movement but must
            // return to zero after a gait.
            constant(*c, path, AnimProp::Rotation, 0.f);
        }
    }
    eye(*c, rig, true);
    return c;
}

std::shared_ptr<AnimClip> cycle(const HorseRig& rig, const char* name, const char* gait, float length) {
    auto c = std::make_shared<AnimClip>();
    c->name = name;
    c->length = length;
    c->loop = true;
    const float T = length;
    const bool gallop = std::string(gait) == "gallop";
    auto phaseOf = [&](const std::string& leg) { return gallop ? gallopPhase(leg) : walkPhase(leg); };
    for (const HorseRig::Part& p : rig.parts) {
        std::string path = rig.pathOf(p.name);
        auto r = p.swingOf(gait);
        if (isLeg(p.name)) {
            float ph = phaseOf(p.name);
            // The leg passes the middle of its range at its phase, reaches r.second a quarter of a
            // cycle later and r.first after three quarters.
            sampled(*c, path, AnimProp::Rotation, [=](float t) { return between(r, wave(t, T, ph)); }, 24);
        } else if (isHoof(p.name)) {
            // The hoof folds back while its leg swings forwards and stays flat while it pushes.
            float ph = phaseOf(legOfHoof(p.name));
            // A cosine instead of the leg's sine: the hoof is at r.first at the leg's phase and at
            // r.second half a cycle later. In the walk hoof1 therefore has its ends at 0.3 s and
            // 0.9 s.
            sampled(*c, path, AnimProp::Rotation,
                    [=](float t) { return between(r, 0.5f - 0.5f * std::cos(kTwoPi * (t / T - ph))); }, 24);
        } else if (p.name == "back") {
            float y = p.position.y, bob = p.bobOf(gait);
            // The walk rises twice a stride, the gallop once, with its suspension.
            float beats = gallop ? 1.f : 2.f;
            // Rises from y to y + bob and never dips below y. The walk peaks at 0.3 s and 0.9 s,
            // the gallop once at 0.3 s.
            sampled(*c, path, AnimProp::PosY,
                    [=](float t) { return y + bob * (0.5f - 0.5f * std::cos(kTwoPi * beats * t / T)); }, 24);
            sampled(*c, path, AnimProp::Rotation, [=](float t) { return between(r, wave(t, T, gallop ? 0.3f : 0.f)); }, 24);
            // Undoes the breathing swell of the standing clip.
            constant(*c, path, AnimProp::ScaleY, 1.f);
        } else if (p.name == "front") {
            float beats = gallop ? 1.f : 2.f;
            // Multiplying the time by 2 nods the part twice per walk cycle; beats must stay whole
            // for the loop to close.
            sampled(*c, path, AnimProp::Rotation, [=](float t) { return between(r, wave(t * beats, T, gallop ? 0.8f : 0.2f)); }, 24);
        } else if (!p.swing.empty()) {
            // Hair and anything else loose: swings behind the body's movement.
            sampled(*c, path, AnimProp::Rotation, [=](float t) { return between(r, wave(t, T, 0.25f)); }, 24);
        }
    }
    eye(*c, rig, false);
    return c;
}

std::shared_ptr<AnimClip> jump(const HorseRig& rig) {
    auto c = std::make_shared<AnimClip>();
    c->name = "horse_jump";
    c->length = HorseAnimations::kJumpLength;
    c->loop = false;
    // Crouch, take-off, over the top, reaching down, landing, standing again.
    const float times[7] = {0.f, 0.125f, 0.45f, 0.75f, 1.05f, 1.375f, HorseAnimations::kJumpLength};
    // Pairs the values with `times` by position, so a list may hold at most seven. The lists below
    // start and end at the rest pose.
    auto keys = [&](std::initializer_list<float> v) {
        std::vector<AnimKey> k;
        int i = 0;
        for (float x : v) k.push_back({times[i++], x});
        return k;
    };
    for (const HorseRig::Part& p : rig.parts) {
        std::string path = rig.pathOf(p.name);
        if (p.name == "back") {
            float y = p.position.y;
            c->track(path, AnimProp::Rotation, keys({0, 8, 6, 0, -8, -3, 0}));
            // Dips by 0.08 before the take-off, peaks 0.35 above rest at 0.75 s and sinks by 0.1
            // on landing.
            c->track(path, AnimProp::PosY, keys({y, y - 0.08f, y + 0.25f, y + 0.35f, y + 0.25f, y - 0.1f, y}));
            constant(*c, path, AnimProp::ScaleY, 1.f);
        } else if (isLeg(p.name)) {
            if (isFrontLeg(p.name))
                c->track(path, AnimProp::Rotation, keys({0, 30, 42, 40, 25, 5, 0}));
            else
                c->track(path, AnimProp::Rotation, keys({0, -20, -36, -20, 15, 5, 0}));
        } else if (isHoof(p.name)) {
            if (isFrontLeg(legOfHoof(p.name)))
                c->track(path, AnimProp::Rotation, keys({0, -20, -20, -20, -5, 0, 0}));
            else
                c->track(path, AnimProp::Rotation, keys({0, 10, 20, 0, -15, 0, 0}));
        } else if (p.name == "front") {
            c->track(path, AnimProp::Rotation, keys({0, 4, 2, 0, -5, -2, 0}));
        } else if (p.name == "tail") {
            auto r = p.hasSwing("jump") ? p.swingOf("jump") : std::pair<float, float>{-40.f, -20.f};
            // With the fallback range of -40 to -20 the keys are 0, -20, -40, -35, -25, -10, 0.
            c->track(path, AnimProp::Rotation, keys({0, r.second, r.first, r.first + 5, r.second - 5, r.second / 2, 0}));
        } else if (!p.swing.empty()) {
            // Remaining loose parts have no jump range of their own here and borrow the gallop's.
            auto r = p.swingOf("gallop");
            c->track(path, AnimProp::Rotation, keys({0, r.first, r.second, 0, r.first, 0, 0}));
        }
    }
    eye(*c, rig, false);
    return c;
}

AnimCondition above(float v) { return {AnimCondition::Kind::FloatGreater, "speed", v}; }
AnimCondition below(float v) { return {AnimCondition::Kind::FloatLess, "speed", v}; }

}  // namespace

std::shared_ptr<AnimatorController> HorseAnimations::build(const HorseRig& rig) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->addState("horse_standing", standing(rig));
    // Only this state has its pace tied to a float, so walkingSpeed leaves the gallop's tempo
    // alone.
    ctl->addState("horse_walking", cycle(rig, "horse_walking", "walk", kWalkLength)).speedParam = "walkingSpeed";
    ctl->addState("horse_running", cycle(rig, "horse_running", "gallop", kGallopLength));
    ctl->addState("horse_jump", jump(rig));
    ctl->defaultState = "horse_standing";
    ctl->defaultFloats = {{"speed", 0.f}, {"walkingSpeed", 1.f}};

    using T = AnimTransition;
    auto& tr = ctl->transitions;
    // The only way into the jump. The source name is empty because a jump can begin in any gait.
    tr.push_back(T{"", "horse_jump", {{AnimCondition::Kind::Trigger, "jump", 0}}, false, 1.f});
    // Must come before the walk: a speed of 1.2 passes both tests, and the horse should go
    // straight to the gallop.
    tr.push_back(T{"horse_standing", "horse_running", {above(kRunAbove)}, false, 1.f});
    tr.push_back(T{"horse_standing", "horse_walking", {above(kWalkAbove)}, false, 1.f});
    tr.push_back(T{"horse_walking", "horse_running", {above(kRunAbove)}, false, 1.f});
    // The gap between the thresholds stops flickering: at 0.42 a walking horse walks on while a
    // standing one stays put.
    tr.push_back(T{"horse_walking", "horse_standing", {below(kStandBelow)}, false, 1.f});
    // Tested before the walk, since a speed below 0.4 is also below 0.65.
    tr.push_back(T{"horse_running", "horse_standing", {below(kStandBelow)}, false, 1.f});
    tr.push_back(T{"horse_running", "horse_walking", {below(kWalkBelow)}, false, 1.f});
    // After the landing, back to the gait the speed asks for.
    tr.push_back(T{"horse_jump", "horse_running", {above(kWalkBelow)}, true, 1.f});
    // The jump's exits use the lower thresholds, from fastest to slowest: 0.67 leads to the
    // gallop, 0.42 to the walk. The last exit has no condition and catches the rest, so it must
    // stay last.
    tr.push_back(T{"horse_jump", "horse_walking", {above(kStandBelow)}, true, 1.f});
    tr.push_back(T{"horse_jump", "horse_standing", {}, true, 1.f});
    return ctl;
}

std::shared_ptr<AnimatorController> HorseAnimations::controllerFor(const std::shared_ptr<const HorseRig>& rig) {
    // Weak, so the cache does not keep a rig alive. Only the latest rig is remembered, and
    // alternating between two rigs would rebuild each time.
    static std::weak_ptr<const HorseRig> builtFor;
    static std::shared_ptr<AnimatorController> cached;
    if (!rig) return nullptr;
    // An expired rig locks to null, which cannot equal the non-null `rig`, so a stale controller
    // is not returned.
    if (cached && builtFor.lock() == rig) return cached;
    builtFor = rig;
    cached = build(*rig);
    return cached;
}

// Reads the same phases as the leg curves, so changing one there moves the reported beat too.
float HorseAnimations::hoofDownPhase(bool gallop, const std::string& leg) { return gallop ? gallopPhase(leg) : walkPhase(leg); }
// The leading :: picks the file's helper; without it the method would call itself endlessly.
bool HorseAnimations::isFrontLeg(const std::string& leg) { return ::isFrontLeg(leg); }
