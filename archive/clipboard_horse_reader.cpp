#include "archive/clipboard_horse_reader.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "horse/horse.h"
#include "platform/save_file.h"

namespace {

using nlohmann::json;

// A present key must hold a string; an absent one leaves `out` as it is.
bool takeString(const json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool takeString(const json& o, const char* key, std::optional<std::string>& out) {
    std::string s;
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!takeString(o, key, s)) return false;
    out = std::move(s);
    return true;
}

// A present key must hold a whole JSON number (not 2.0, not "2") that fits an int32.
bool takeInt(const json& o, const char* key, int32_t& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    return false;
}

bool isBlank(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// Six hexadecimal digits, RRGGBB, either case.
bool isColour(const std::string& s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::optional<BasicHorseInfo> ClipboardHorseReader::read(std::string_view text) {
    if (text.empty() || text.size() > kMaxTextBytes) return std::nullopt;
    // No exceptions: a parse error gives a discarded value. The parser checks UTF-8 and
    // builds nested values without recursion, so deep brackets cannot blow the stack.
    const json j = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;

    BasicHorseInfo h;
    if (!takeString(j, "name", h.name) || !takeString(j, "furColor", h.furColor) ||
        !takeInt(j, "maneID", h.maneID) || !takeString(j, "maneColor", h.maneColor) ||
        !takeInt(j, "tailID", h.tailID) || !takeString(j, "tailColor", h.tailColor))
        return std::nullopt;
    // A horse the game can show: a name, styles there is artwork for, real colours.
    if (isBlank(h.name)) return std::nullopt;
    if (h.maneID < 0 || h.maneID > kManeStyleCount || h.tailID < 1 || h.tailID > kTailStyleCount) return std::nullopt;
    for (const auto* c : {&h.furColor, &h.maneColor, &h.tailColor})
        if (*c && !isColour(**c)) return std::nullopt;
    h.name = LimitHorseName(h.name);
    return h;
}
