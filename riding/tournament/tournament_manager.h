#pragma once
// The tournament screen: the child sees the active horse's card, may choose another horse
// from the horse archive, picks a difficulty (the harder ones open with a gold trophy at the
// one before) and a length. A horse that is too hungry or whose horseshoes are worn for the
// whole tournament is sent to the feeding station or the farrier first; otherwise the
// standings start at zero and the pre-game screen of the first stage opens.
#include <memory>
#include <vector>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng { class GameObject; }
class ExplainBadge;
class Tutorial;

class TournamentManager : public eng::Component {
public:
    TournamentManager();

    eng::GameObject* horseProfile = nullptr;
    eng::GameObject* horseArchive = nullptr;
    std::vector<eng::GameObject*> bgs;
    eng::GameObject* difficultySelector = nullptr;
    std::vector<eng::GameObject*> difficultySelectorImages;
    eng::GameObject* difficultyBtnEasy = nullptr;
    eng::GameObject* difficultyBtnMedium = nullptr;
    eng::GameObject* difficultyBtnHard = nullptr;
    eng::GameObject* hungryHorseshoeDialog = nullptr;
    eng::GameObject* hungryText = nullptr;
    eng::GameObject* horseshoeText = nullptr;
    eng::GameObject* hungryBtn = nullptr;
    eng::GameObject* horseshoeBtn = nullptr;
    eng::GameObject* hungryIcon = nullptr;
    eng::GameObject* horseshoeIcon = nullptr;
    ExplainBadge* hungryHorseshoeDialogBadge = nullptr;
    eng::GameObject* lengthDialog = nullptr;
    ExplainBadge* lengthDialogBadge = nullptr;
    eng::GameObject* chooseHorseBtn = nullptr;
    std::vector<Tutorial*> tutorials;  // 0 difficulty, 1 length, 2 help on the difficulty panel
    std::shared_ptr<HorseInfo> horseInfo;

    void UpdateHorseProfile();
    void OpenDifficultySelector();
    void OpenLengthMenu();
    void ChooseOtherHorse();
    void StartTournament();

    void start() override;
    void onDestroy() override;

private:
    void showHelp();
    void startTutorial(size_t i);
    void stopTutorial(size_t i);
    int tutorialState() const;
};

// One of the three difficulty buttons; a locked one shows its lock and does nothing.
class TournamentDifficultyBtn : public eng::Component {
public:
    TournamentDifficultyBtn();
    int difficulty = 0;
    eng::GameObject* normalBG = nullptr;
    eng::GameObject* lockedBG = nullptr;
    bool unlocked = true;
    void SetLocked(bool locked);
    void awake() override;
};

class TournamentLengthBtn : public eng::Component {
public:
    TournamentLengthBtn();
    int length = 0;
};

class LengthDialogBackBtn : public eng::Component {
public:
    LengthDialogBackBtn();
};

class ChooseOtherHorseBtn : public eng::Component {
public:
    ChooseOtherHorseBtn();
};

// The hungry/horseshoe dialog's buttons: off to the power station, which comes back here.
class GoToFeedingBtn : public eng::Component {
public:
    GoToFeedingBtn();
};

class GoToHorseshoeBtn : public eng::Component {
public:
    GoToHorseshoeBtn();
};
