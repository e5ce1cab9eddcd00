#pragma once
// Objects drawn smaller while a finger holds them (buttons shrink when pressed). What they
// look like at that size (their pictures' copies, their texts at the smaller size) is made
// ready in a drawn frame's spare time, so the frame a press begins in does not make it.
namespace eng {
class GameObject;

void addPressLook(const GameObject* o, float scale);
void removePressLook(const GameObject* o);
}  // namespace eng
