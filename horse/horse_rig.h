#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"

// The horse's object tree as the artwork draws it: every part with its parent, joint
// position, relative drawing order, default sprite, which colour tints it and how far it
// swings in each gait. Read from <content>/Data/horse_rig.json, which the horse artwork
// generator writes next to the sprites so both always agree.
struct HorseRig {
    struct Part {
        std::string name;
        std::string parent;
        eng::Vec2 position;
        int order = 0;
        std::string sprite;  // fixed parts only; "" for slots
        std::string tint;    // "fur", "mane" or ""
        std::string slot;
        // Rotation ranges in degrees by gait ("walk", "gallop", "jump", "stand").
        std::map<std::string, std::pair<float, float>> swing;
        // Up-down travel in world units by gait.
        std::map<std::string, float> bob;

        bool hasSwing(const std::string& gait) const { return swing.count(gait) > 0; }
        std::pair<float, float> swingOf(const std::string& gait) const {
            auto it = swing.find(gait);
            return it == swing.end() ? std::pair<float, float>{0.f, 0.f} : it->second;
        }
        float bobOf(const std::string& gait) const {
            auto it = bob.find(gait);
            return it == bob.end() ? 0.f : it->second;
        }
    };

    std::string root = "Horse";
    std::vector<Part> parts;  // parents before their children

    const Part* part(const std::string& name) const;
    // Path of a part from the root ("back/front/eye"), "" for the root itself.
    std::string pathOf(const std::string& name) const;

    // Parses the rig; false (and `error`) when the text is not a usable rig.
    static bool parse(const std::string& text, HorseRig& out, std::string& error);
    // The rig of the current content folder (read once per folder); null when missing.
    static std::shared_ptr<const HorseRig> current();

private:
    static bool parseObjects(const nlohmann::json& j, HorseRig& out, std::string& error);
};
