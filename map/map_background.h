#pragma once
// The painted landscape the child drags around with one finger. A fling keeps it sliding
// and slowing down for a moment; it never moves so far that an edge of the drawing shows
// above or below the screen.
#include "engine/component.h"
#include "engine/math.h"

namespace eng { class PanGesture; }

class MapBackground : public eng::Component {
public:
    // Size of the whole drawing; left at zero, the object's sprite gives it.
    eng::Vec2 mapSize;
    bool inertia = false;
    eng::Vec2 velocity;  // world units per second while sliding

    // A fling starts no faster than this on each axis, and slows by kSlowDownPerFrame each
    // frame (a fixed step per frame, whatever the frame's length).
    static constexpr float kMaxFlingSpeed = 50.f;
    static constexpr float kSlowDownPerFrame = 2.f;

    // The nearest position at which no edge shows (vertically; sideways the map may move
    // within the margin on screens wider than the drawing).
    eng::Vec3 clampPosition(eng::Vec3 p) const;
    // How far the map may move from the centre on each axis.
    eng::Vec2 travel() const;
    eng::Vec2 drawingSize() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void panStarted();
    void panMoved();
    void panEnded();
    eng::Vec2 firstTouchWorld() const;

    eng::PanGesture* pan_ = nullptr;
    int subStart_ = 0, subMove_ = 0, subEnd_ = 0;
    eng::Vec2 offset_;
};
