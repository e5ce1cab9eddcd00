#pragma once
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

// Touch gestures attached to objects. A touch begins on the front-most collider under it
// (by camera depth, then sorting layer, then order of the object's renderer — an object
// without a renderer takes its nearest ancestor's — then later-created first) whose object
// or an ancestor carries a gesture; it is then offered to the gestures on that object and
// on all its ancestors, so a tap on a card and a pan of the strip holding it coexist.
// The mouse is one touch. Screen positions are pixels, origin bottom-left.
class Gesture : public Component {
public:
    enum class State { Idle, Began, Changed, Ended, Failed };
    using Callback = std::function<void(Gesture&)>;

    int onStarted(Callback cb);
    int onChanged(Callback cb);
    int onCompleted(Callback cb);
    void unsubscribe(int id);

    State state() const { return state_; }
    // Screen position of the (first) active touch, or of the touch that just ended.
    Vec2 screenPosition() const { return screenPos_; }
    Vec2 previousScreenPosition() const { return prevScreenPos_; }
    const std::vector<Vec2>& activeTouches() const { return touches_; }
    // The last movement, in world units of the main camera and in the object's parent's
    // local units.
    Vec3 deltaWorld() const { return deltaWorld_; }
    Vec3 deltaLocal() const { return deltaLocal_; }

    // Movement in pixels past which a pan starts and a tap fails: 1 % of the screen's
    // height, at least 6 pixels.
    static float moveThreshold();

    // ---- called by the touch router ----
    virtual void touchBegan(int id, Vec2 screen) = 0;
    virtual void touchMoved(int id, Vec2 screen) = 0;
    virtual void touchEnded(int id, Vec2 screen) = 0;
    virtual void touchCancelled(int id);
    void onDisable() override;

protected:
    void fire(int which);  // 0 started, 1 changed, 2 completed
    void setState(State s) { state_ = s; }
    void trackBegin(int id, Vec2 p);
    void trackMove(int id, Vec2 p);
    void trackEnd(int id, Vec2 p);
    std::vector<int> ids_;
    std::vector<Vec2> touches_;
    std::vector<Vec2> startPositions_;
    Vec2 screenPos_, prevScreenPos_;
    Vec3 deltaWorld_, deltaLocal_;

private:
    State state_ = State::Idle;
    struct Sub { int id; int which; Callback cb; };
    std::vector<Sub> subs_;
    int nextSub_ = 1;
};

// Completes at once when a touch begins on the object.
class PressGesture : public Gesture {
public:
    void touchBegan(int id, Vec2 screen) override;
    void touchMoved(int id, Vec2 screen) override;
    void touchEnded(int id, Vec2 screen) override;
};

// Completes when the touches that began on the object have all ended.
class ReleaseGesture : public Gesture {
public:
    void touchBegan(int id, Vec2 screen) override;
    void touchMoved(int id, Vec2 screen) override;
    void touchEnded(int id, Vec2 screen) override;
};

// Completes at release when the touch moved less than the threshold; fails once it has.
class TapGesture : public Gesture {
public:
    void touchBegan(int id, Vec2 screen) override;
    void touchMoved(int id, Vec2 screen) override;
    void touchEnded(int id, Vec2 screen) override;
private:
    bool failed_ = false;
};

// Starts once a touch has moved past the threshold, changes on every movement after that,
// completes when the last touch ends.
class PanGesture : public Gesture {
public:
    void touchBegan(int id, Vec2 screen) override;
    void touchMoved(int id, Vec2 screen) override;
    void touchEnded(int id, Vec2 screen) override;
private:
    bool panning_ = false;
};

// Routes raw touches to gestures (the app feeds it from SDL events or the script driver).
class TouchRouter {
public:
    static TouchRouter& get();
    void touchDown(int id, Vec2 screen);
    void touchMove(int id, Vec2 screen);
    void touchUp(int id, Vec2 screen);
    void cancelAll();
    // The object a touch at this screen point would begin on (for tests and the driver).
    GameObject* hitTest(Vec2 screen) const;
    size_t activeTouchCount() const;
};

}  // namespace eng
