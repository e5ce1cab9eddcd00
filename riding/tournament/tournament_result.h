#pragma once
// The prize-giving after the third stage. The final place gives a gold, silver or bronze
// trophy and up to two new accessories (places 1 to 3); every place brings level progress.
// A new level lets the child give one star to stamina, jumping or speed before everything
// is saved and the map opens again. A fourth or fifth place gets a warm word, no trophy.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace eng { class GameObject; }
class ExplainBadge;
class LevelBar;

class TrournamentResultManager : public eng::Component {
public:
    TrournamentResultManager();

    // The place dialog.
    std::vector<eng::GameObject*> bgs;
    eng::GameObject* placeDialog = nullptr;
    eng::GameObject* placeHorseProfile = nullptr;
    eng::GameObject* placeLabel = nullptr;
    eng::GameObject* gold = nullptr;
    eng::GameObject* silver = nullptr;
    eng::GameObject* bronze = nullptr;
    eng::GameObject* winMessage = nullptr;
    eng::GameObject* star = nullptr;
    eng::GameObject* item = nullptr;
    eng::GameObject* secondStar = nullptr;
    eng::GameObject* secondItem = nullptr;
    ExplainBadge* placeBadge = nullptr;
    // The level-up dialog.
    eng::GameObject* levelUpDialog = nullptr;
    eng::GameObject* levelUpHorseProfile = nullptr;
    eng::GameObject* level = nullptr;
    LevelBar* staminaLevelBar = nullptr;
    LevelBar* jumpingLevelBar = nullptr;
    LevelBar* speedLevelBar = nullptr;
    eng::GameObject* levelUpContinueBtn = nullptr;
    // What makes the moment feel like a win: confetti and stars, and a sparkle on a new star.
    eng::GameObject* celebration = nullptr;
    eng::GameObject* levelSparkle = nullptr;
    // Shown instead of the rewards when a horse owns everything there is to win.
    eng::GameObject* noRewardsMessage = nullptr;
    // The winners' podium, shown for places 1 to 3.
    eng::GameObject* podium = nullptr;
    // The warm word under a fourth or fifth place.
    eng::GameObject* consolationMessage = nullptr;

    std::shared_ptr<HorseInfo> horseInfo;
    bool newLevel = false;
    // The place index of this prize-giving (0 the winner), -1 when there were no standings.
    int placeIndex = -1;
    // The accessories won here, in order.
    std::vector<std::shared_ptr<HorseAccessory>> wonItems;

    // speeches[discipline][place]: the clips one of which the host says.
    static const std::array<std::array<std::vector<std::string>, 3>, 3> speeches;

    void OpenNewLevelDialogOrMap();
    void NewLevelChosen(eng::GameObject* levelBar);
    void SaveAndGotoMap();

    void start() override;

private:
    void award(int discipline, int difficulty);
    std::shared_ptr<HorseAccessory> proposeItem(bool firstTournament, TrophyType trophy);
    void showItem(eng::GameObject* holder, const std::shared_ptr<HorseAccessory>& a);
    eng::Routine consolation();
    eng::Routine celebrateWin();
    bool leaving_ = false;
};

class PlaceContinueBtn : public eng::Component {
public:
    PlaceContinueBtn();
};

// On each of the three level bars of the level-up dialog.
class AddNewLevelBtn : public eng::Component {
public:
    AddNewLevelBtn();
};

class LevelUpContinueBtn : public eng::Component {
public:
    LevelUpContinueBtn();
};
