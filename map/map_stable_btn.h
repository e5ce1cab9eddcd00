#pragma once
// The stable on the map, where the child's horses live: tapping it slides the horse archive
// in or out, as the archive's own button at the screen's edge does.
#include "engine/component.h"

class MapStableBtn : public eng::Component {
public:
    MapStableBtn();
    void pressed();
};
