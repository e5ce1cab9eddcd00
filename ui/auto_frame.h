#pragma once
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace eng { class GameObject; }

// A frame of four corner and four one-pixel edge pieces that can be stretched around a
// rectangle of any size (the item cards' selection frame).
class AutoFrame : public eng::Component {
public:
    eng::GameObject* bottomRight = nullptr;
    eng::GameObject* bottomLeft = nullptr;
    eng::GameObject* topRight = nullptr;
    eng::GameObject* topLeft = nullptr;
    eng::GameObject* bottom = nullptr;
    eng::GameObject* top = nullptr;
    eng::GameObject* right = nullptr;
    eng::GameObject* left = nullptr;
    eng::Vec2 offset;

    void setSize(float width, float height);
    void setSorting(const std::string& sortingLayerName, int sortingOrder);
};
