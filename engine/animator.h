#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"

namespace eng {

// Keyframed tracks of child objects' properties. Paths are relative to the animator's
// object ("" = itself, "legs/front" = a descendant).
enum class AnimProp { PosX, PosY, PosZ, ScaleX, ScaleY, ScaleZ, Rotation, ColorR, ColorG, ColorB, ColorA, Active, Sprite };

struct AnimKey {
    float time;
    float value;
};
struct AnimTrack {
    std::string path;
    AnimProp prop;
    std::vector<AnimKey> keys;                          // linear interpolation; Active: value > 0.5
    std::vector<std::pair<float, std::string>> sprites; // Sprite: (time, resource path), stepped
};
struct AnimClip {
    std::string name;
    float length = 1.f;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    // Convenience for builders.
    AnimClip& track(std::string path, AnimProp p, std::vector<AnimKey> keys) {
        tracks.push_back({std::move(path), p, std::move(keys), {}});
        return *this;
    }
};

struct AnimCondition {
    enum class Kind { Trigger, FloatGreater, FloatLess } kind = Kind::Trigger;
    std::string param;
    float threshold = 0;
};
struct AnimTransition {
    std::string from;  // "" = any state
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold; none + exitTime = at the end
    bool hasExitTime = false;
    float exitTime = 1.f;  // normalised time of the source state
};
struct AnimState {
    std::string name;
    std::shared_ptr<AnimClip> clip;  // may be null: a state that changes nothing
    float speed = 1.f;
    std::string speedParam;  // non-empty: speed is multiplied by this float parameter
};

// States, parameters and transitions; shared by every animator that uses it.
struct AnimatorController {
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string defaultState;
    std::map<std::string, float> defaultFloats;
    AnimState& addState(std::string name, std::shared_ptr<AnimClip> clip) {
        states.push_back({std::move(name), std::move(clip), 1.f, {}});
        if (defaultState.empty()) defaultState = states.back().name;
        return states.back();
    }
    const AnimState* state(const std::string& name) const;
};

// Plays an AnimatorController on its object. Runs after every update (in lateUpdate), so
// what it animates overrides what scripts set on the same properties.
class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;

    // Jumps to `state` at normalised time t (unknown names are ignored).
    void play(const std::string& state, float normalizedTime = 0.f);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    void setFloat(const std::string& name, float v);
    float getFloat(const std::string& name) const;
    // The current state of the (single) layer; "" before the first state.
    const std::string& currentStateName() const { return current_; }
    float normalizedTime() const;
    bool isInState(const std::string& s) const { return current_ == s; }
    // Advances by dt and applies the pose (the engine calls it; tests may too).
    void advance(float dt);

    void start() override;
    void lateUpdate() override;

private:
    void enter(const std::string& state, float normalizedTime);
    void apply();
    std::string current_;
    float stateTime_ = 0;
    std::map<std::string, float> floats_;
    std::map<std::string, bool> triggers_;
    bool entered_ = false;
    // Track targets by path, each as its chain of objects from this one (checked each use).
    std::map<std::string, std::vector<GameObject*>> targets_;
    GameObject* target(const std::string& path);
};

}  // namespace eng
