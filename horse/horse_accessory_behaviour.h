#pragma once
#include <memory>

#include "core/save_data.h"
#include "engine/component.h"

// Marks an accessory slot of a horse with the accessory it shows right now, so a touch on
// the slot can tell which accessory was hit. None while the slot is empty.
class HorseAccessoryBehaviour : public eng::Component {
public:
    std::shared_ptr<HorseAccessory> accessory;
};
