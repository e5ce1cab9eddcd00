#pragma once
#include <string>
#include <unordered_map>

#include "engine/math.h"

namespace eng {

// Keys the game and the script driver know by name.
enum class Key { Left, Right, Up, Down, W, A, S, D, Space, Shift, Escape, Enter, Backspace, Back, P, Count };
// "left" "right" "up" "down" "w" "a" "s" "d" "space" "shift" "escape" "enter" "backspace" "back" "p"
bool keyFromName(const std::string& name, Key& out);

// Keyboard, game pad and text input, gathered once per frame by the app.
// The stick is the arrows/WASD or the pad's left stick; jump is space or pad A; boost is
// shift or pad X / right shoulder; the back key is escape, the Android back key or pad B/Back.
class Input {
public:
    static Input& get();

    bool key(Key k) const { return held_[static_cast<int>(k)]; }
    bool keyDown(Key k) const { return down_[static_cast<int>(k)]; }  // pressed this frame
    bool keyUp(Key k) const { return up_[static_cast<int>(k)]; }      // released this frame
    bool backPressed() const { return !backConsumed_ && (keyDown(Key::Escape) || keyDown(Key::Back) || padBack_); }
    // A screen that answered the back key itself (closing its dialog) keeps it from the
    // screen-wide handlers for the rest of the frame.
    void consumeBack() { backConsumed_ = true; }

    Vec2 stick() const;       // each axis in -1..1
    bool jumpHeld() const;
    bool jumpPressed() const;
    bool boostHeld() const;

    // Text typed this frame (UTF-8), while text input is on.
    const std::string& text() const { return text_; }
    void startTextInput();
    void stopTextInput();
    bool textInputActive() const { return textInput_; }

    // ---- fed by the app / script driver ----
    void beginFrame();                 // clears the per-frame edges
    void setKey(Key k, bool down);
    void addText(const std::string& utf8);
    void setPadAxes(Vec2 v) { pad_ = v; }
    void setPadButtons(bool jump, bool boost, bool backEdge) { padJump_ = jump; padBoost_ = boost; padBack_ = padBack_ || backEdge; }
    void reset();

private:
    bool held_[static_cast<int>(Key::Count)] = {};
    bool down_[static_cast<int>(Key::Count)] = {};
    bool up_[static_cast<int>(Key::Count)] = {};
    Vec2 pad_;
    bool padJump_ = false, padJumpPrev_ = false, padBoost_ = false, padBack_ = false;
    std::string text_;
    bool textInput_ = false;
    bool backConsumed_ = false;
};

}  // namespace eng
