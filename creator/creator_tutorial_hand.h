#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace eng { class GameObject; }

// A pointing hand of the creator's tutorial. It finds its targets by object name when it
// shows up (the drawer's cards are laid out for the window's width), then either taps on
// the first target again and again, or drags from the first target to the second, with a
// colour blob under the finger, like the child should.
class CreatorTutorialHand : public eng::Component {
public:
    std::string fromTarget;
    eng::Vec3 fromOffset;
    std::string toTarget;  // empty: the hand only taps
    eng::Vec3 toOffset;
    eng::GameObject* hand = nullptr;
    eng::GameObject* ring = nullptr;
    eng::GameObject* blob = nullptr;  // dragged along; optional

    static constexpr float kTapPeriod = 1.0f;
    static constexpr float kDragPeriod = 2.4f;

    void onEnable() override;
    void update() override;

    eng::Vec3 fromPosition() const { return from_; }
    eng::Vec3 toPosition() const { return to_; }

private:
    void place(eng::Vec3 at, float lift, float ringPhase, bool blobShown);
    eng::Vec3 from_, to_;
    float t_ = 0;
};
