/*
 * Turns the text of the link settings into two lookup tables, one of plain addresses and one of
 * link areas. load reads the file and hands its text to parse; each address passes through usable
 * there, so the lookups return what is stored without checking again.
 */
#include "parents/parent_links.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform_services.h"
#include "engine/resources.h"

using eng::PlatformServices;

namespace {
// Only addresses the system browser may open count; anything else reads as empty.
std::string usable(const nlohmann::json& v) {
    if (!v.is_string()) return {};
    std::string s = v.get<std::string>();
    return PlatformServices::isOpenableURL(s) ? s : std::string();
}
}  // namespace

ParentLinks ParentLinks::load() {
    std::ifstream in(eng::Resources::get().contentDir() + "/Data/links.json");
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

ParentLinks ParentLinks::parse(const std::string& text) {
    ParentLinks links;
    // With these arguments broken text yields a discarded value instead of an exception, and the
    // result stays empty.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return links;
    // The kind of value picks the table: a string is an address, an object an area; numbers, lists
    // and null are skipped.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string()) {
            links.addresses_[it.key()] = usable(*it);
        } else if (it->is_object()) {
            ParentLinkArea a;
            if (auto f = it->find("iosURL"); f != it->end()) a.iosURL = usable(*f);
            if (auto f = it->find("androidURL"); f != it->end()) a.androidURL = usable(*f);
            if (auto f = it->find("amazonURL"); f != it->end()) a.amazonURL = usable(*f);
            links.areas_[it.key()] = a;
        }
    }
    return links;
}

std::string ParentLinks::address(const std::string& key) const {
    auto it = addresses_.find(key);
    return it == addresses_.end() ? std::string() : it->second;
}

ParentLinkArea ParentLinks::area(const std::string& key) const {
    auto it = areas_.find(key);
    return it == areas_.end() ? ParentLinkArea{} : it->second;
}
