/*
 * Turns key, pad and text events into held states and one-frame edges; beginFrame must run before
 * a frame's events are fed in, as it clears the edges and text but leaves held keys down.
 */
#include "engine/input.h"

#include <SDL.h>

namespace eng {

bool keyFromName(const std::string& n, Key& out) {
    static const std::unordered_map<std::string, Key> names{
        {"left", Key::Left},   {"right", Key::Right},   {"up", Key::Up},         {"down", Key::Down},
        {"w", Key::W},         {"a", Key::A},           {"s", Key::S},           {"d", Key::D},
        {"space", Key::Space}, {"shift", Key::Shift},   {"escape", Key::Escape}, {"enter", Key::Enter},
        {"backspace", Key::Backspace}, {"back", Key::Back}, {"p", Key::P}};
    auto it = names.find(n);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

Input& Input::get() {
    static Input i;
    return i;
}

void Input::beginFrame() {
    for (auto& d : down_) d = false;
    for (auto& u : up_) u = false;
    text_.clear();
    padJumpPrev_ = padJump_;
    padBack_ = false;
    backConsumed_ = false;
}

void Input::setKey(Key k, bool down) {
    int i = static_cast<int>(k);
    // Key repeats while held give no new press. A press and release within one frame set both
    // edges and leave held_ false.
    if (down && !held_[i]) down_[i] = true;
    if (!down && held_[i]) up_[i] = true;
    held_[i] = down;
}

void Input::addText(const std::string& utf8) { text_ += utf8; }

Vec2 Input::stick() const {
    // Keys add to the pad axis: 0.5 with right held makes 1.5, clamped to 1, and left with right
    // cancel out.
    Vec2 v = pad_;
    if (key(Key::Left) || key(Key::A)) v.x -= 1;
    if (key(Key::Right) || key(Key::D)) v.x += 1;
    if (key(Key::Up) || key(Key::W)) v.y += 1;
    if (key(Key::Down) || key(Key::S)) v.y -= 1;
    v.x = clampf(v.x, -1, 1);
    v.y = clampf(v.y, -1, 1);
    return v;
}

bool Input::jumpHeld() const { return key(Key::Space) || padJump_; }
bool Input::jumpPressed() const { return keyDown(Key::Space) || (padJump_ && !padJumpPrev_); }
bool Input::boostHeld() const { return key(Key::Shift) || padBoost_; }

void Input::startTextInput() {
    textInput_ = true;
    // Only the flag changes when SDL video is not initialised.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void Input::stopTextInput() {
    textInput_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

void Input::reset() { *this = Input(); }

}  // namespace eng
