#pragma once
// The trophy hall of the active horse: three tabs choose the discipline, and its shelf shows
// nine trophies, one row per difficulty with bronze, silver and gold. A trophy never won is
// drawn faded; one won more than once wears a counter badge ("3x").
#include <array>
#include <memory>
#include <string>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng { class GameObject; }
class Tutorial;

class TrophyRoomManager : public eng::Component {
public:
    TrophyRoomManager();

    eng::GameObject* horseProfile = nullptr;
    eng::GameObject* tournamentName = nullptr;
    // Per difficulty, the count labels of bronze, silver and gold. A label's parent is the
    // counter badge, its grandparent carries the trophy's sprite.
    std::array<eng::GameObject*, 3> trophiesEasy{};
    std::array<eng::GameObject*, 3> trophiesMedium{};
    std::array<eng::GameObject*, 3> trophiesHard{};
    Tutorial* tutorial = nullptr;

    // The faded look of a trophy not won yet.
    static constexpr float kFadedAlpha = 0.3f;

    // The cup of a discipline and medal slot (0 bronze, 1 silver, 2 gold), with "-half".
    static std::string trophySprite(int discipline, int medal);

    void awake() override;
    void start() override;
    void OpenTab();

    const std::shared_ptr<HorseInfo>& shownHorse() const { return horseInfo_; }

private:
    void showHelp();
    std::shared_ptr<HorseInfo> horseInfo_;
    std::array<std::string, 3> tournamentNames_;
};
