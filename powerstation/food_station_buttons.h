#pragma once
// The two buttons of the catching games' end dialog.
#include <string>

#include "engine/component.h"

// "Nochmal": a new game in the same scene.
class FoodStationAgainButton : public eng::Component {
public:
    FoodStationAgainButton();
};

// "Weiter": back to where the child came from.
class FoodStationContinueButton : public eng::Component {
public:
    FoodStationContinueButton();
    // Where continue goes: previousScene, or the map when there is none or no horse to care for.
    static std::string Target();
};
