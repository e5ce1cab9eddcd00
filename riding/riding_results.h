#pragma once
// The rows of the stage results (by time) and of the tournament standings (by points), and
// the two continue buttons under them.
#include <memory>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng {
class GameObject;
}

// One row: the player's horse portrait and name, or an opponent's icon and name.
class RidingGameRowBase : public eng::Component {
public:
    eng::GameObject* name = nullptr;           // text
    eng::GameObject* horsePortrait = nullptr;  // a spot, replaced by a portrait for the player
    std::vector<eng::GameObject*> opponentIcons;
    eng::GameObject* bg = nullptr;             // the highlight, only behind the player's row
    std::vector<std::string> opponents{"Yola", "Ilvy", "Tarvin", "Wendo"};

    // Makes the row's portrait of the player's horse ahead, hidden, while the ride runs:
    // the row that turns out to be the player's shows it without building a horse then.
    void prepareRider(const std::shared_ptr<HorseInfo>& horseInfo);
    bool riderPrepared() const;

protected:
    void fillRider(int opponentIndex, const std::shared_ptr<HorseInfo>& horseInfo);

private:
    void dressPortrait(const std::shared_ptr<HorseInfo>& horseInfo);
};

class RidingGameResultsEntry : public RidingGameRowBase {
public:
    eng::GameObject* time = nullptr;  // text "MM:SS"
    void FillEntry(int opponentIndex, const std::shared_ptr<HorseInfo>& horseInfo, float timeInSeconds);
};

class RidingGameStandingsEntry : public RidingGameRowBase {
public:
    eng::GameObject* score = nullptr;  // text, the points
    void FillEntry(int opponentIndex, const std::shared_ptr<HorseInfo>& horseInfo, int _score);
};

// Under the results: on to the standings.
class ResultsContinueBtn : public eng::Component {
public:
    ResultsContinueBtn();
};

// Under the standings: on to the next stage or the tournament's end.
class StandingsContinueBtn : public eng::Component {
public:
    StandingsContinueBtn();
};
