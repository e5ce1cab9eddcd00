/*
 * Runs a small state machine per object and writes the current state's clip onto the object and
 * its descendants. In a frame, advance moves the state's time on, lets at most one transition
 * fire, and then apply samples the tracks at the resulting time. The controller is shared between
 * animators and only read here; the current state, its time, the parameters and the cached track
 * targets belong to the single animator. Times within a state are kept in seconds and converted to
 * a fraction of the clip's length for callers and exit times.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/time.h"

namespace eng {

// The result points into the states vector, so it must not be kept across addState, which can move
// the elements. With duplicate names the first one wins.
const AnimState* AnimatorController::state(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

// Keys must be in ascending time order. Outside their range the first or last value holds. With
// keys (0, 1) and (2, 3), t = 0.5 is a quarter of the way and gives 1.5.
float sampleKeys(const std::vector<AnimKey>& keys, float t) {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const AnimKey& a = keys[i - 1];
            const AnimKey& b = keys[i];
            float span = b.time - a.time;
            // The check keeps a zero span out of the division.
            return span <= 0 ? b.value : lerpf(a.value, b.value, (t - a.time) / span);
        }
    }
    return keys.back().value;
}

// Picks the last sprite whose time has been reached, or the first one before that. The early break
// needs ascending times.
const std::string* sampleSprite(const std::vector<std::pair<float, std::string>>& sprites, float t) {
    if (sprites.empty()) return nullptr;
    const std::string* cur = &sprites.front().second;
    for (auto& [time, path] : sprites) {
        if (time > t) break;
        cur = &path;
    }
    return cur;
}

// The candidate may be a stale pointer, so it is compared but must not be dereferenced.
bool isChildOf(const GameObject* parent, const GameObject* candidate) {
    const auto& ch = parent->children();
    return std::find(ch.begin(), ch.end(), candidate) != ch.end();
}

}  // namespace

// Neither checks the name nor writes the pose; callers do both as needed. A state without a usable
// clip counts as one second long, the same fallback as in normalizedTime, so the two conversions
// agree.
void Animator::enter(const std::string& state, float normalizedTime) {
    current_ = state;
    entered_ = true;
    const AnimState* st = controller ? controller->state(state) : nullptr;
    float len = (st && st->clip && st->clip->length > 0) ? st->clip->length : 1.f;
    stateTime_ = normalizedTime * len;
}

// Marks the animator as entered, so a call before the first frame is not replaced by the default
// state in start. The pose is written at once rather than at the next lateUpdate.
void Animator::play(const std::string& state, float normalizedTime) {
    if (!controller || !controller->state(state)) return;
    enter(state, normalizedTime);
    apply();
}

// A trigger stays set until a transition uses it or resetTrigger clears it, even if nothing waits
// for it yet.
void Animator::setTrigger(const std::string& name) { triggers_[name] = true; }
void Animator::resetTrigger(const std::string& name) { triggers_[name] = false; }
void Animator::setFloat(const std::string& name, float v) { floats_[name] = v; }

float Animator::getFloat(const std::string& name) const {
    if (auto it = floats_.find(name); it != floats_.end()) return it->second;
    if (controller)
        if (auto it = controller->defaultFloats.find(name); it != controller->defaultFloats.end()) return it->second;
    return 0.f;
}

float Animator::normalizedTime() const {
    const AnimState* st = controller ? controller->state(current_) : nullptr;
    float len = (st && st->clip && st->clip->length > 0) ? st->clip->length : 1.f;
    // Not wrapped for looping clips: after 5 s of a 2 s loop this is 2.5.
    return stateTime_ / len;
}

void Animator::start() {
    if (!controller) return;
    // Values set by a builder before the first frame win over the defaults.
    for (auto& [k, v] : controller->defaultFloats) floats_.emplace(k, v);
    if (!entered_) {
        enter(controller->defaultState, 0.f);
        apply();
    }
}

void Animator::lateUpdate() { advance(Time::get().deltaTime()); }

void Animator::advance(float dt) {
    if (!controller) return;
    // Covers an animator that is advanced before start, or whose controller was set after it.
    if (!entered_) {
        for (auto& [k, v] : controller->defaultFloats) floats_.emplace(k, v);
        enter(controller->defaultState, 0.f);
    }
    if (const AnimState* st = controller->state(current_)) {
        float speed = st->speed * (st->speedParam.empty() ? 1.f : getFloat(st->speedParam));
        // A negative speed plays backwards and stops at the beginning; the time does not wrap
        // there, even for a loop.
        stateTime_ = std::max(0.f, stateTime_ + dt * speed);
    }

    // The first transition whose conditions all hold fires; the triggers it used are consumed.
    for (const AnimTransition& tr : controller->transitions) {
        if (!tr.from.empty() && tr.from != current_) continue;
        // A transition to an unknown state is passed over, so a later one in the list still gets
        // its chance.
        if (!controller->state(tr.to)) continue;
        bool usesTrigger = std::any_of(tr.conditions.begin(), tr.conditions.end(),
                                       [](const AnimCondition& c) { return c.kind == AnimCondition::Kind::Trigger; });
        // From any state into the current one only on a trigger, or it would restart every frame.
        if (tr.from.empty() && tr.to == current_ && !usesTrigger) continue;
        if (tr.hasExitTime && normalizedTime() < tr.exitTime) continue;
        // Stays true when there are no conditions, so such a transition depends on its exit time
        // alone, if it has one.
        bool ok = true;
        for (const AnimCondition& c : tr.conditions) {
            switch (c.kind) {
                case AnimCondition::Kind::Trigger: {
                    auto it = triggers_.find(c.param);
                    ok = it != triggers_.end() && it->second;
                    break;
                }
                // Both comparisons are strict: a value equal to the threshold meets neither.
                case AnimCondition::Kind::FloatGreater: ok = getFloat(c.param) > c.threshold; break;
                case AnimCondition::Kind::FloatLess: ok = getFloat(c.param) < c.threshold; break;
            }
            if (!ok) break;
        }
        if (!ok) continue;
        // Triggers are cleared only once the whole transition fires. Clearing them during the
        // check would lose a trigger whose transition fails on another condition.
        for (const AnimCondition& c : tr.conditions)
            if (c.kind == AnimCondition::Kind::Trigger) triggers_[c.param] = false;
        enter(tr.to, 0.f);
        break;
    }
    apply();
}

GameObject* Animator::target(const std::string& path) {
    GameObject* self = gameObject();
    if (path.empty() || !self) return self;
    // The cached chain is trusted only while each link is still a child of the one before
    // (compared as pointers, so a destroyed object is never touched).
    auto& chain = targets_[path];
    // An empty chain means the path was not found before, so it is searched again and children
    // added later are picked up.
    bool valid = !chain.empty();
    const GameObject* parent = self;
    for (GameObject* link : chain) {
        // Each link is confirmed before it serves as the next parent, so children() is called only
        // on objects still in the tree.
        if (!isChildOf(parent, link)) {
            valid = false;
            break;
        }
        parent = link;
    }
    if (valid) return chain.back();
    chain.clear();
    GameObject* o = self;
    size_t start = 0;
    // Walks one name per level: "legs/front" looks for "legs" among the children, then for "front"
    // among the children of "legs".
    while (o && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view step(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
        GameObject* next = nullptr;
        for (GameObject* ch : o->children())
            if (ch->name() == step && !ch->destroyed()) {
                next = ch;
                break;
            }
        o = next;
        if (o) chain.push_back(o);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // A half-found chain must not stay cached: its links would pass the check next time, and the
    // last object reached would be returned as the target.
    if (!o) chain.clear();
    return o;
}

void Animator::apply() {
    if (!controller) return;
    const AnimState* st = controller->state(current_);
    // Without a clip, properties keep the values they last had.
    if (!st || !st->clip) return;
    const AnimClip& clip = *st->clip;
    float t = stateTime_;
    // stateTime_ itself runs on past the end; only this copy is folded. At 5 s in a 2 s clip, a
    // loop samples 1 s and a clip played once holds at 2 s. A length of 0 is left out because fmod
    // cannot divide by it.
    if (clip.length > 0) {
        if (clip.loop) {
            t = std::fmod(t, clip.length);
            if (t < 0) t += clip.length;
        } else {
            t = std::min(t, clip.length);
        }
    }
    for (const AnimTrack& tr : clip.tracks) {
        GameObject* o = target(tr.path);
        if (!o) continue;
        Transform& tf = o->transform();
        if (tr.prop == AnimProp::Sprite) {
            const std::string* p = sampleSprite(tr.sprites, t);
            auto* sr = o->getComponent<SpriteRenderer>();
            if (!p || !sr) continue;
            SpritePtr s = Resources::get().sprite(*p);
            if (s != sr->sprite()) sr->setSprite(std::move(s));
            continue;
        }
        // sampleKeys returns 0 for no keys, which would otherwise be written as a real value.
        if (tr.keys.empty()) continue;
        float v = sampleKeys(tr.keys, t);
        switch (tr.prop) {
            case AnimProp::PosX: case AnimProp::PosY: case AnimProp::PosZ: {
                // Reads the whole vector and replaces one axis, so the axes without a track keep
                // what other code set.
                Vec3 p = tf.localPosition();
                (tr.prop == AnimProp::PosX ? p.x : tr.prop == AnimProp::PosY ? p.y : p.z) = v;
                tf.setLocalPosition(p);
                break;
            }
            case AnimProp::ScaleX: case AnimProp::ScaleY: case AnimProp::ScaleZ: {
                Vec3 s = tf.localScale();
                (tr.prop == AnimProp::ScaleX ? s.x : tr.prop == AnimProp::ScaleY ? s.y : s.z) = v;
                tf.setLocalScale(s);
                break;
            }
            case AnimProp::Rotation: tf.setLocalRotation(v); break;
            case AnimProp::ColorR: case AnimProp::ColorG: case AnimProp::ColorB: case AnimProp::ColorA: {
                auto pick = [&](Color& c) -> float& {
                    return tr.prop == AnimProp::ColorR ? c.r : tr.prop == AnimProp::ColorG ? c.g
                                                           : tr.prop == AnimProp::ColorB ? c.b : c.a;
                };
                // An object with both renderers has only its sprite tinted.
                if (auto* sr = o->getComponent<SpriteRenderer>()) {
                    Color c = sr->color();
                    pick(c) = v;
                    sr->setColor(c);
                } else if (auto* tx = o->getComponent<TextRenderer>()) {
                    pick(tx->color) = v;
                }
                break;
            }
            case AnimProp::Active: {
                // Keys are interpolated here too: from 0 at 0 s to 1 at 1 s, the object switches
                // on just after 0.5 s.
                bool a = v > 0.5f;
                if (o->activeSelf() != a) o->setActive(a);
                break;
            }
            case AnimProp::Sprite: break;
        }
    }
}

}  // namespace eng
