#pragma once
#include <memory>
#include <string>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng { class GameObject; }

// A small picture of a horse. `horse` starts as a placeholder whose parent, position and
// scale say where and how large the horse is drawn; the first setHorseInfo replaces it by
// a horse from "Prefabs/Horse/Horse", later ones dress that horse as the new one.
class HorsePortrait : public eng::Component {
public:
    std::shared_ptr<HorseInfo> horseInfo;
    eng::GameObject* horse = nullptr;

    // Sorting order the portrait's horse starts at.
    static constexpr int kHorseSortingIndex = 52;

    void setHorseInfo(std::shared_ptr<HorseInfo> info);
    // Every sprite renderer of the portrait and of its horse onto `layer`.
    void putOnSortingLayer(const std::string& layer);
};
