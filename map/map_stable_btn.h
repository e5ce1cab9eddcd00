#pragma once
// The stable on the map, where the child's horses live. Tapping it opens the horse archive
// (the archive's own button does the same). Until the game has its horse archive, the
// stable opens a small board of its own with just the door to a new horse, and tells the
// map when it opens and closes, as the archive will.
#include "engine/component.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

class MapStableBtn : public eng::Component {
public:
    MapStableBtn();

    // The stand-in board; null once the real horse archive is in the scene.
    eng::GameObject* standInPanel = nullptr;
    bool open = false;

    void pressed();
    void openClose();

    // The stand-in board (hidden), laid out for a screen of this half width; its buttons
    // call back into `stable`.
    static eng::GameObject* buildStandInPanel(eng::World& w, MapStableBtn* stable, float halfWidth);
};

// On the stand-in board: a new horse, made in the horse creator, then back to the map.
class MapStandInNewHorseBtn : public eng::Component {
public:
    MapStandInNewHorseBtn();
};

// On the stand-in board: closes it.
class MapStandInCloseBtn : public eng::Component {
public:
    MapStandInCloseBtn();
    MapStableBtn* stable = nullptr;
};
