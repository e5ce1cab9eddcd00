#pragma once
// Keeps the first-run tour moving on the map (on the scene manager object, beside the map's
// manager). Once the map has fallen quiet — no tour step running, no host talking, the
// horse archive closed, no place chosen — it starts the map's dialogue with a short
// app-name line whose end hands over to the map manager, once per tour state and visit.
// And while the child has to find the next place by itself, the pointing hand keeps
// showing it: the stable while there is no horse, then the race track, the trophy hall, the
// feeding station and the audiobook tent as the tour reaches them.
#include <string>
#include <vector>

#include "engine/component.h"

namespace eng { class Animator; }
class ExplainBadge;
class MapManager;

class MapTourGuide : public eng::Component {
public:
    MapTourGuide();

    MapManager* mapManager = nullptr;
    ExplainBadge* helpBadge = nullptr;
    // The animator of the object tagged "Tutorial" (the map's pointing hand).
    eng::Animator* pointer = nullptr;
    // One of these starts the dialogue (each name contains "app_name_").
    std::vector<std::string> appNameLines{"app_name_map_yi"};
    // How long the map must stay quiet before the guide speaks or points.
    float settleSeconds = 0.3f;
    bool horseArchiveOpen = false;

    // The tour states for which the map has a dialogue line.
    static bool hasDialog(int tutorialState);
    // The pointer animation that shows the next place by itself ("" for none).
    static std::string hintFor(int tutorialState, bool hasHorse);
    static constexpr const char* kNoPointer = "nothing";

    void update() override;

private:
    bool quiet() const;
    bool busy() const;
    float quietFor_ = 0;
};
