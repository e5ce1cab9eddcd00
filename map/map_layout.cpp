/*
 * Turns the JSON text of the map layout into a MapLayout and keeps one shared result per content
 * folder. fromContent reads the file and hands its text to parse, which checks the outer shape and
 * leaves the fields to parseLayout. Reasons for a failure travel back up as text and end in the
 * log, so a caller of fromContent sees only a null pointer.
 */
#include "map/map_layout.h"

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/resources.h"

using nlohmann::json;

namespace {
// A missing key counts as 0, while a key holding something other than a number throws, which parse
// catches.
eng::Vec2 vec(const json& o, const char* x = "x", const char* y = "y") {
    return {o.value(x, 0.f), o.value(y, 0.f)};
}

MapPlaceInfo readPlace(const json& p) {
    MapPlaceInfo info;
    info.key = p.value("key", "");
    info.scene = p.value("scene", "");
    info.tournament = p.value("tournament", 0);
    info.label = p.value("label", "");
    info.sprite = p.value("sprite", "");
    info.highlight = p.value("highlight", "");
    info.pos = vec(p);
    if (p.contains("collider")) {
        const json& c = p["collider"];
        info.colliderOffset = vec(c);
        info.colliderSize = vec(c, "width", "height");
    }
    if (p.contains("labelOffset")) info.labelOffset = vec(p["labelOffset"]);
    return info;
}
// Expects j to hold an object under "map", since [] on a const json must not be asked for a
// missing key; parse checks this first.
bool parseLayout(const json& j, MapLayout& out, std::string& error) {
    const json& m = j["map"];
    MapLayout l;
    l.size = vec(m, "width", "height");
    // Catches absent sizes too: {"width": 60} alone is read as (60, 0) and refused.
    if (l.size.x <= 0 || l.size.y <= 0) {
        error = "the map has no size";
        return false;
    }
    if (m.contains("start")) l.start = vec(m["start"]);
    for (const json& t : m.value("tiles", json::array()))
        l.tiles.push_back({t.value("sprite", ""), vec(t), vec(t, "width", "height")});
    for (const json& p : j.value("places", json::array())) l.places.push_back(readPlace(p));
    if (l.places.empty()) {
        error = "no places";
        return false;
    }
    if (j.contains("horseArchive")) l.horseArchive = readPlace(j["horseArchive"]);
    for (const json& d : j.value("decorations", json::array()))
        l.decorations.push_back({d.value("sprite", ""), vec(d), {}});
    l.labelBanner = j.value("labelBanner", "");
    // Filled in only now, so a failure or an exception further up leaves the caller's layout as it
    // was.
    out = std::move(l);
    return true;
}

}  // namespace

// The pointer leads into this layout and lasts only while the layout lives and its places stay
// unchanged.
const MapPlaceInfo* MapLayout::place(const std::string& key) const {
    for (auto& p : places)
        if (p.key == key) return &p;
    return key == horseArchive.key ? &horseArchive : nullptr;
}

bool MapLayout::parse(const std::string& text, MapLayout& out, std::string& error) {
    // With false as the third argument, broken text gives a discarded value instead of an
    // exception.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    if (!j.contains("map") || !j["map"].is_object()) {
        error = "no \"map\"";
        return false;
    }
    // A value of the wrong kind (a place that is a number, a name that is a list) makes
    // the reader throw: that file is damaged too, not a reason to stop the game.
    try {
        return parseLayout(j, out, error);
    } catch (const json::exception& e) {
        error = std::string("a value of the wrong kind (") + e.what() + ")";
        return false;
    }
}

const MapLayout* MapLayout::fromContent() {
    // One parsed copy per content folder (tests switch folders).
    static std::map<std::string, std::unique_ptr<MapLayout>> cache;
    const std::string dir = eng::Resources::get().contentDir();
    auto it = cache.find(dir);
    if (it != cache.end()) return it->second.get();
    std::ifstream in(dir + "/Data/map_places.json");
    std::unique_ptr<MapLayout> layout;
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        auto l = std::make_unique<MapLayout>();
        std::string error;
        if (parse(ss.str(), *l, error))
            layout = std::move(l);
        else
            eng::log("Map layout: the file " + dir + "/Data/map_places.json is damaged: " + error);
    } else {
        eng::log("Map layout: no " + dir + "/Data/map_places.json");
    }
    // A failure is stored as null as well, so a missing or damaged file is logged once and not
    // read again in this run.
    return (cache[dir] = std::move(layout)).get();
}
