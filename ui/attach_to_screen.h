#pragma once
#include "engine/component.h"
#include "engine/math.h"

enum class LayoutPosition { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// Sticks an object to a screen edge once, when it starts. Note the vertical pair:
// Top puts the object at the lower screen edge and Bottom at the upper one.
class AttachToScreen : public eng::Component {
public:
    bool useSpriteRenderer = true;
    LayoutPosition attachToSide = LayoutPosition::Left;
    eng::Vec3 offset;
    void start() override;
};

// Shifts an object once at start; objects not available on this platform are switched off.
class AndroidCorrector : public eng::Component {
public:
    eng::Vec3 correction;
    bool available = true;
    void start() override;
};
