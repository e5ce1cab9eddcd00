#pragma once
// The horse box: the stable box of the active horse. The child dresses the horse from the
// item drawer (what it wears changes its riding bonuses), grooms it with the tools on the
// wall and cleans its hooves. The box works on the very record of the save data, so every
// change is a change of the save in memory; back and start write the file.
//
// Two roles, chosen by the controller's horseBoxSetup before the scene opens:
//   0 care (from the archive's pencil): back shown, start hidden, back returns to previousScene
//   1 preparation for a tournament stage: start shown, back hidden, start opens the stage's track
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng { class GameObject; }
class HorseCreatorItem;
class Tutorial;

class HorseBoxManager : public eng::Component {
public:
    HorseBoxManager();

    // The active horse: the record in the save data's horses list.
    std::shared_ptr<HorseInfo> horseInfo;
    eng::GameObject* horse = nullptr;
    eng::GameObject* horseProfile = nullptr;
    eng::GameObject* horseName = nullptr;
    eng::GameObject* backBtn = nullptr;
    eng::GameObject* startBtn = nullptr;
    eng::GameObject* helpBadge = nullptr;
    // The box tutorial and its follow-up.
    std::array<Tutorial*, 2> tutorials{nullptr, nullptr};
    eng::GameObject* interactiveArea = nullptr;
    // The drawer's parent; "OpenTab" slides a closed drawer up through its switches.
    eng::GameObject* menu = nullptr;
    bool menuOpen = true;
    eng::GameObject* pinkOfDeath = nullptr;  // kept for the scene; not used
    std::vector<eng::GameObject*> accessories;  // kept for the scene; not used
    // The hoof-cleaning panel, opened by the hoof button.
    eng::GameObject* hoofCleaning = nullptr;

    // Puts a drawer card's item on the horse, taking off what it excludes.
    void addItemToHorse(HorseCreatorItem& item);
    void addItemToHorse(HorseCreatorItemType type, int itemID);
    // Takes a worn accessory off (by the record itself).
    void removeItemFromHorse(const std::shared_ptr<HorseAccessory>& accessory);
    // Recomputes the bonus totals from what the horse wears and redraws horse and card.
    void UpdateHorseInfo();
    // Saves and returns to previousScene.
    void saveAndExit();

    // The worn accessories a new one of this kind would replace.
    static AccessoryList excludedBy(const HorseInfo& horse, HorseCreatorItemType type, int itemID,
                                    int decorationThreshold);
    // Bonus totals of a list of worn accessories, from the attribute table.
    struct Bonus {
        int speed = 0, jumping = 0, stamina = 0;
    };
    static Bonus bonusOf(const AccessoryList& worn);

    void openHoofCleaning();
    void closeHoofCleaning();
    bool hoofCleaningOpen() const;

    void awake() override;
    void start() override;
    void update() override;

private:
    void tutorialFinished(eng::GameObject* tutorial);
    void badgeFinishedTalking(eng::GameObject* badge);
    void showHelp();
    void openTab();
    void hideEmptyTabs();
    void playSound(const std::string& clip);
    void redraw();
    bool started_ = false;
};

// Back (care role): the loading overlay, then save and return.
class HorseBoxBackBtn : public eng::Component {
public:
    HorseBoxBackBtn();
};

// Start (preparation role): the tour moves on, the save is written and the stage's riding
// track opens. Rows of trackScenes are the discipline, columns the stage.
class HorseBoxStartBtn : public eng::Component {
public:
    HorseBoxStartBtn();
    std::array<std::array<std::string, 3>, 3> trackScenes;
    // The track of this discipline and stage; "" outside the table.
    std::string trackScene(int tournament, int stage) const;
    void pressed();
};

// The drawer's handle: slides the drawer down out of the way and up again.
class HorseBoxMenuSwitch : public eng::Component {
public:
    eng::GameObject* arrow = nullptr;
    eng::GameObject* menu = nullptr;
    bool isUp = true;

    void tapped();
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    int sub_ = 0;
};

// The big hoof on the box wall: opens the hoof-cleaning panel.
class HorseBoxHoofBtn : public eng::Component {
public:
    HorseBoxHoofBtn();
};

// Markers on scene objects.
class HorseBoxDirt : public eng::Component {};
class HorseBoxFoodItem : public eng::Component {};
class HorseBoxTool : public eng::Component {};
