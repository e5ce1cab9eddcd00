#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/save_data.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace eng {
class GameObject;
class Gesture;
}  // namespace eng
class HorseCreatorItem;
class HorseCreatorContainer;
class Tutorial;

// The horse creator's screen manager (on the scene manager object): the horse being made,
// the taps on it, colour previews while a colour is dragged, the name dialog, and storing
// the new horse. Nothing is saved until the child names the horse and presses OK.
class HorseCreatorManager : public eng::Component {
public:
    HorseCreatorManager();

    eng::GameObject* horse = nullptr;
    eng::GameObject* horseNameDialog = nullptr;
    eng::GameObject* horseNameInput = nullptr;
    eng::GameObject* horseNameInputBadge = nullptr;
    eng::GameObject* okBtn = nullptr;
    eng::GameObject* backBtn = nullptr;
    eng::GameObject* pinkOfDeath = nullptr;
    eng::GameObject* tapper = nullptr;
    eng::GameObject* helpBadge = nullptr;
    eng::GameObject* diceBtn = nullptr;       // the name dialog's dice
    eng::GameObject* namePortrait = nullptr;  // the horse's picture in the name dialog
    eng::GameObject* stars = nullptr;         // the star shower over a finished horse
    Tutorial* tutorial = nullptr;
    eng::GameObject* menu = nullptr;  // kept for the scene; the manager does not use it

    static constexpr const char* kNoManeName = "Tobel Wunni";

    // Remembers the colours at the start of a colour drag, so a preview can be undone.
    void startDraggingColor();
    // Shows or sets a coat colour; "" puts back the one remembered at the drag's start.
    void setHorseFurColor(const std::string& colorHex);
    // The same for mane and tail together.
    void setHorseManeTailColor(const std::string& colorHex);
    // A dropped or selected style or accessory: manes and tails change the horse.
    void addItemToHorse(HorseCreatorItem& item);
    void openHorseNameDialog();
    void closeHorseNameDialog();
    bool nameDialogOpen() const;
    // Back: closes the name dialog, or leaves without saving.
    void backBtnPressed();
    // Stores the named horse as the active one and goes back where the child came from.
    void saveAndExit();

    const std::shared_ptr<HorseInfo>& horseInfo() const { return horseInfo_; }

    // The player has no horse yet (or gets the starter horse): the creator runs its first
    // tutorial and offers no way out but saving, whatever the tour state says.
    bool firstHorse() const;

    void awake() override;
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

private:
    eng::Routine firstSound();
    eng::Routine celebrate(std::string nextScene);
    void tappedHandler(eng::Gesture& g);
    void badgeFinishedTalking(eng::GameObject* badge);
    void showHelp();
    void redrawHorse(bool rebuildOutlines);
    void hideDefaultButtons();
    HorseCreatorContainer* drawer() const;
    void playSound(const std::string& clip);

    std::shared_ptr<HorseInfo> horseInfo_ = std::make_shared<HorseInfo>();
    std::optional<std::string> oldFurColor;
    std::optional<std::string> oldManeTailColor;
    int tapSub_ = 0;
    bool stored_ = false;
    int framesShown_ = 0;  // the name dialog's portrait is made ahead after a few
    bool celebrating_ = false;
};

// The big OK under the horse: opens the name dialog.
class HorseCreatorOKBtn : public eng::Component {
public:
    HorseCreatorOKBtn();
};

// OK in the name dialog: stores the horse.
class HorseNameOKBtn : public eng::Component {
public:
    HorseNameOKBtn();
};

// Back: closes the name dialog, or leaves the creator without saving.
class HorseCreatorBackBtn : public eng::Component {
public:
    HorseCreatorBackBtn();
};

// Beside the drawer's TabManager: refills the drawer whenever a tab opens (also at start).
class HorseCreatorTabManager : public eng::Component {
public:
    HorseCreatorTabManager();
};
