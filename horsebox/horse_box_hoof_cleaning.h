#pragma once
// The hoof-cleaning panel of the horse box: a big hoof seen from below, covered with
// clods of dirt, and a hoof pick. The child drags the pick over the hoof; every movement
// fades the dirt under the pick a little, and a scraping sound loops while the pick
// touches the hoof. When every clod is gone the hoof shines. Nothing is kept: the next
// opening shows a dirty hoof again and the horse's values do not change.
#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class GameObject;
class Gesture;
}  // namespace eng

class HorseBoxHoofCleaning : public eng::Component {
public:
    HorseBoxHoofCleaning();
    eng::GameObject* tool = nullptr;               // the pick; it has a polygon collider
    eng::GameObject* hoofDirtContainer = nullptr;  // the clods, each tagged "HoofDirt"
    eng::GameObject* hoof = nullptr;               // found by its collider's tag "Hoof"
    eng::GameObject* shine = nullptr;              // sparkles shown once the hoof is clean
    eng::GameObject* praiseBadge = nullptr;        // the host who cheers for a clean hoof
    eng::Vec3 toolRestPosition;                    // where the pick lies when not held

    // One movement's fading of a clod: alpha a becomes max(0, R(100 a) - 5) / 100, R
    // rounding to the nearest integer and a half to the even neighbour.
    static float fadedAlpha(float a);

    // Destroys every clod at once.
    void hideDirt();
    // A fresh dirty hoof: every clod back at full colour, the pick on its place.
    void resetHoof();
    bool clean() const;
    // The host says what to do (when the panel opens).
    void explain();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void panned(eng::Gesture& g);
    void panCompleted(eng::Gesture& g);

private:
    void stopSound();
    void celebrate();
    int subs_[2] = {0, 0};
    bool celebrated_ = false;
};

// The cross on the panel (the back key does the same): closes the panel.
class HorseBoxHoofCloseBtn : public eng::Component {
public:
    HorseBoxHoofCloseBtn();
};
