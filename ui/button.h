#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

// Which edge of a button stays in place while it is held down and shrunk.
enum class ButtonAttachmentPosition { Middle = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };

// Turns a finger on a sprite into the messages "ButtonTouchedDown", "ButtonPressed" and
// "ButtonReleased" for the other components of its object. It shrinks the sprite while
// held and plays the click sound on the scene manager's audio source at every release.
// A button that has just appeared ignores touches for half a second, so the tap that
// opened a screen cannot also press a button of the new screen. Once armed, its look
// while held is made ready ahead (addPressLook), so a press never stalls a frame.
class Button : public eng::Component {
public:
    Button();

    float scaleMultiplier = 0.9f;
    ButtonAttachmentPosition attachedSide = ButtonAttachmentPosition::Middle;
    std::string sound = "button";  // base name under "Audio/SFX/"; empty: silent

    eng::Vec3 initialScale{1, 1, 1};
    eng::Vec3 initialPosition;
    eng::Vec3 touchedDownPosition;

    // A press counts as a tap when it is released closer than this (world units).
    static constexpr float kTapDistance = 0.4f;
    static constexpr float kArmDelay = 0.5f;

    bool armed() const { return pressSub_ != 0; }

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    eng::Routine arm();
    void subscribe();
    void unsubscribe();
    void pressed(eng::Vec2 screen);
    void released(eng::Vec2 screen);

    int pressSub_ = 0;
    int releaseSub_ = 0;
    bool held_ = false;
};
