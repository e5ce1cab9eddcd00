#pragma once
// The touch area over the horse in the box. A tap on the horse puts the selected drawer
// item on; a worn accessory dragged away from the horse comes off (dropped on the horse
// again, it goes back on); and the grooming tools on the wall are used by dragging them.
//
// Grooming tools: a finger put on a tool and moved lifts a copy of it off its hook (the
// hook shows empty) and the copy follows the finger; lifting the finger puts it back on
// its hook. The brush ("brush_1") and the comb ("brush_2") leave shiny strands where they
// go over the coat and the mane, each with its own sound; the water bucket grows while it
// is held at the horse and the horse drinks when it is let go there; the carrot let go at
// the horse is eaten (it is back on its hook straight after).
#include <memory>

#include "core/save_data.h"
#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class GameObject;
class Gesture;
}  // namespace eng

class HorseBoxInteractiveArea : public eng::Component {
public:
    // Parent of the hair strands.
    eng::GameObject* hairs = nullptr;
    eng::Vec2 currentTouchPoint;
    eng::Vec2 directionVector;

    static constexpr const char* kHairTemplate = "Prefabs/HorseBox/Hair";
    static constexpr float kBucketScale = 1.44f;

    eng::GameObject* heldTool() const { return tool; }
    eng::GameObject* draggedAccessory() const { return newAccessory; }
    // Destroys the held tool at once and hangs the original back on its hook.
    void destroyTool();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void tapped(eng::Gesture& g);
    void panStarted(eng::Gesture& g);
    void panned(eng::Gesture& g);
    void panCompleted(eng::Gesture& g);

private:
    void pickUpTool(eng::GameObject* original, eng::Vec2 p);
    void groom(eng::Vec2 p, eng::Vec2 q);
    void toolLetGo();
    void playOnce(const std::string& clip);

    eng::GameObject* newAccessory = nullptr;
    std::shared_ptr<HorseAccessory> accessoryAtPan;
    eng::GameObject* itemAtPan = nullptr;
    eng::GameObject* tool = nullptr;
    eng::GameObject* toolOriginal_ = nullptr;
    eng::GameObject* particle = nullptr;
    float timeToNextHair = 0;
    float frameTime_ = 0;
    int subs_[4] = {0, 0, 0, 0};
};

// A heart rising from the horse when it enjoys its water or its carrot; it fades and goes.
class HorseBoxJoy : public eng::Component {
public:
    float age = 0;
    static constexpr float kLifetime = 1.4f;
    void update() override;
};

// One shiny strand left by the brush or the comb: it stretches after the finger, turns
// with the movement and fades away after a while.
class Hair : public eng::Component {
public:
    float previousYScale = 0;
    float opacity = 1;
    float timeToFadeOut = 2;
    bool fadeOut = false;

    // Turning toward the movement, at most this many degrees per frame.
    static constexpr float kMaxTurn = 6.f;
    static constexpr float kFadeStep = 0.05f;

    void start() override;
    void update() override;
    void fixedUpdate() override;

private:
    void follow(bool first);
    HorseBoxInteractiveArea* area_ = nullptr;
};
