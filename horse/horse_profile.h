#pragma once
#include <memory>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng {
class GameObject;
class TapGesture;
}  // namespace eng
class LevelBar;

// A horse's card: its picture, name, level with progress, the two care bars and the three
// ability star bars with their "+N" accessory bonus badges. `profileMode` says which
// sections show (0 nothing, 1 name, 2 + picture, 3 + level, 4 + care and abilities, 5 the
// marked card: all on a white background, with the delete button when there is more than
// one horse, 6 care and abilities only).
//
// A card in the horse archive has `horseArchive` set; it tells the archive object with the
// messages "MarkHorseProfile" (when tapped) and "DeleteHorseProfile" (from its delete
// button), each carrying the card's object.
class HorseProfile : public eng::Component {
public:
    int profileMode = 4;
    bool selectable = false;
    eng::GameObject* deleteBtn = nullptr;
    eng::GameObject* name = nullptr;
    eng::GameObject* top = nullptr;
    eng::GameObject* level = nullptr;
    eng::GameObject* bottom = nullptr;
    eng::GameObject* portrait = nullptr;
    eng::GameObject* nameField = nullptr;
    eng::GameObject* hungerBar = nullptr;
    eng::GameObject* horseshoeBar = nullptr;
    eng::GameObject* levelCounter = nullptr;
    eng::GameObject* levelProgressBar = nullptr;
    LevelBar* staminaLevelBar = nullptr;
    LevelBar* jumpingLevelBar = nullptr;
    LevelBar* speedLevelBar = nullptr;
    eng::GameObject* staminaLevelPlus = nullptr;
    eng::GameObject* jumpingLevelPlus = nullptr;
    eng::GameObject* speedLevelPlus = nullptr;
    eng::GameObject* horseArchive = nullptr;
    std::shared_ptr<HorseInfo> horseInfo;
    int lowestIndex = 0;

    // Where the portrait's horse sits in drawing order on a freshly filled card.
    static constexpr int kHorseSortingIndex = 8;

    void setHorseInfo(std::shared_ptr<HorseInfo> info);
    void setProfileMode(int mode);
    void applyProfileMode();
    // Moves the card in drawing order so its lowest part has order `index`; returns the
    // next free order above the card.
    int sortToIndex(int index);
    void deleteHorse();

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void tapped();
    eng::TapGesture* tapGesture() const;
    int tapSub_ = 0;
    eng::TapGesture* subscribedTo_ = nullptr;
};
