#pragma once
// The screen before each stage: the discipline's sign, the stage's name, how hard it is (one
// to three stars on each side) and which stage of three it is, while a host announces the
// stage. Its continue button opens the horse box to get the horse ready.
#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"

namespace eng { class GameObject; }
class ExplainBadge;

class PreGameScreenManager : public eng::Component {
public:
    eng::GameObject* difficultyText = nullptr;
    std::vector<eng::GameObject*> leftStars;
    std::vector<eng::GameObject*> rightStars;
    std::vector<eng::GameObject*> icons;
    eng::GameObject* nameLabel = nullptr;
    eng::GameObject* trackNumber = nullptr;
    ExplainBadge* explainBadge = nullptr;

    static const std::array<std::array<const char*, 3>, 3> trackNames;

    static std::string DifficultyText(int difficulty);
    // "2 von 3" for stage index 1.
    static std::string TrackNumberText(int stage);

    void start() override;

private:
    eng::Routine announce(int stage);
};

class PreGameScreenContinueBtn : public eng::Component {
public:
    PreGameScreenContinueBtn();
};
