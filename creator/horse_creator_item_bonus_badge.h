#pragma once
#include <string>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng { class GameObject; }

// The small pill on an item card that tells what the item adds to the horse: a speed,
// jumping or stamina icon and "+N". Made from "Prefabs/HorseBox/ItemBadge".
class HorseCreatorItemBonusBadge : public eng::Component {
public:
    int bonus = 0;
    HorseCreatorItemBonusType type = HorseCreatorItemBonusType::Speed;
    eng::GameObject* bonusText = nullptr;
    eng::GameObject* iconSpeed = nullptr;
    eng::GameObject* iconJumping = nullptr;
    eng::GameObject* iconStamina = nullptr;

    // Shows "+bonus" and exactly the icon of `type`.
    void setTypeAndBonus(HorseCreatorItemBonusType type, int bonus);
    // Puts the pill at `order` on `layer` and its icon and text just above it.
    void setSorting(const std::string& layer, int order);
};
