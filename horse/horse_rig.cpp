/*
 * Reads the horse's part tree from JSON and answers lookups in it. current finds the file in the
 * content folder and hands its text to parse, which checks the outer shape and turns library
 * exceptions into an error text, while parseObjects reads the parts and puts parents before
 * children. The finished rig is cached and shared as read-only.
 */
#include "horse/horse_rig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/resources.h"

// The first match wins if a name occurs twice. The pointer leads into parts, so it is valid only
// while that list is unchanged.
const HorseRig::Part* HorseRig::part(const std::string& name) const {
    for (const Part& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// Climbs from the part towards the root, putting each name in front: "eye", "front/eye",
// "back/front/eye". It stops at a parent that is not in parts. An unknown name also gives "".
std::string HorseRig::pathOf(const std::string& name) const {
    std::string path;
    for (const Part* p = part(name); p; p = part(p->parent)) path = path.empty() ? p->name : p->name + "/" + path;
    return path;
}

namespace {
// A coordinate or range end that is not a number counts as 0 instead of throwing.
float num(const nlohmann::json& v) { return v.is_number() ? v.get<float>() : 0.f; }
}  // namespace

bool HorseRig::parse(const std::string& text, HorseRig& out, std::string& error) {
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        error = "not a horse rig";
        return false;
    }
    // A field of the wrong kind makes the library throw; that is a broken rig, not a crash.
    try {
        return parseObjects(j, out, error);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
}

bool HorseRig::parseObjects(const nlohmann::json& j, HorseRig& out, std::string& error) {
    // Built in a local rig and moved out at the very end, so a failed parse leaves the caller's
    // rig untouched.
    HorseRig rig;
    rig.root = j.value("root", std::string("Horse"));
    std::vector<Part> pending;
    for (const auto& o : j["objects"]) {
        if (!o.is_object()) continue;
        Part p;
        p.name = o.value("name", std::string());
        p.parent = o.value("parent", rig.root);
        if (auto pos = o.find("position"); pos != o.end() && pos->is_array() && pos->size() >= 2)
            p.position = {num((*pos)[0]), num((*pos)[1])};
        p.order = o.value("order", 0);
        p.sprite = o.value("sprite", std::string());
        p.tint = o.value("tint", std::string());
        p.slot = o.value("slot", std::string());
        if (auto s = o.find("swing"); s != o.end() && s->is_object())
            for (auto& [gait, range] : s->items())
                if (range.is_array() && range.size() == 2) p.swing[gait] = {num(range[0]), num(range[1])};
        if (auto b = o.find("bob"); b != o.end() && b->is_object())
            for (auto& [gait, v] : b->items())
                if (v.is_number()) p.bob[gait] = v.get<float>();
        if (p.name.empty()) {
            error = "a part without a name";
            return false;
        }
        pending.push_back(std::move(p));
    }
    // Parents first, whatever order the file lists them in.
    while (!pending.empty()) {
        // Each pass places the parts whose parent is already placed. Listed as eye, front, back,
        // the first pass places back, the second front, the third eye. A pass that places nothing
        // means a missing parent or a cycle, and stopping there keeps the loop from running
        // forever.
        bool moved = false;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->parent == rig.root || rig.part(it->parent)) {
                rig.parts.push_back(std::move(*it));
                it = pending.erase(it);
                moved = true;
            } else {
                ++it;
            }
        }
        if (!moved) {
            error = "part '" + pending.front().name + "' has no parent '" + pending.front().parent + "'";
            return false;
        }
    }
    out = std::move(rig);
    return true;
}

std::shared_ptr<const HorseRig> HorseRig::current() {
    static std::string loadedFrom;
    static std::shared_ptr<const HorseRig> cached;
    const std::string dir = eng::Resources::get().contentDir();
    // A failed load leaves the cache null, so the next call tries the file again. After a change
    // of folder, holders of the old rig keep it alive through their own pointer.
    if (cached && loadedFrom == dir) return cached;
    loadedFrom = dir;
    cached = nullptr;
    std::ifstream in(dir + "/Data/horse_rig.json");
    if (!in) {
        eng::log("The horse rig is missing from the content folder: " + dir + "/Data/horse_rig.json");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto rig = std::make_shared<HorseRig>();
    std::string error;
    if (!parse(ss.str(), *rig, error)) {
        eng::log("The horse rig could not be read: " + error);
        return nullptr;
    }
    cached = rig;
    return cached;
}
