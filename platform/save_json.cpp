/*
 * Converts a save tree to JSON text and back, with one set of functions for each direction.
 * Writing walks the records once and appends to a single string through JsonOut, whose comma flag
 * is the state shared between calls. Reading first parses the whole text into a JSON tree, then
 * checks and copies it field by field, passing along a path such as "horses[0].accessories[2]" for
 * messages. The first mismatch throws, and SaveDataFromJson turns that into null and a reason. A
 * field name added or changed in the writer must also change in the reader's key list and lookup,
 * since unknown and missing fields are both refused.
 */
#include "platform/save_json.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

// ---- writing ------------------------------------------------------------------------

class JsonOut {
public:
    // The output so far. Every call appends to it, so the order of calls is the order of the text,
    // and nothing checks that opens and closes match.
    std::string s;

    // Must be followed by exactly one value or one open. The name is copied without escaping, so
    // it has to be plain text without quotes or backslashes. For example key("id"), number(3),
    // key("done"), boolean(true) inside braces gives {"id":3,"done":true}.
    void key(const char* k) {
        comma();
        s += '"';
        s += k;
        s += "\":";
        first_ = true;  // the value that follows needs no comma
    }
    void open(char c) {
        comma();
        s += c;
        first_ = true;
    }
    // Writes no comma before the bracket, and clears the flag even after an empty list, so that
    // whatever follows "[]" at the outer level is still separated from it.
    void close(char c) {
        s += c;
        first_ = false;
    }
    void number(int64_t v) {
        comma();
        s += std::to_string(v);
        first_ = false;
    }
    void boolean(bool v) {
        comma();
        s += v ? "true" : "false";
        first_ = false;
    }
    void null() {
        comma();
        s += "null";
        first_ = false;
    }
    void text(const std::string& t) {
        comma();
        s += '"';
        size_t i = 0;
        while (i < t.size()) {
            // Read as unsigned, because a plain char may be signed and bytes from 0x80 up would
            // then compare as negative.
            const auto b = static_cast<unsigned char>(t[i]);
            if (b >= 0x20 && b < 0x7f) {
                if (b == '"' || b == '\\') s += '\\';
                s += static_cast<char>(b);
                ++i;
                continue;
            }
            // Strings of the graph are valid UTF-8 (the reader makes them so).
            size_t len = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : 4;
            // A sequence cut short by the end of the string is reduced to the bytes that remain,
            // so the loop below does not read beyond it.
            if (i + len > t.size()) len = t.size() - i;
            // The shift leaves just the payload bits of the lead byte: 0x1f for two bytes, 0x0f
            // for three, 0x07 for four. For C3 A9 this gives 3, and the next line adds six bits
            // from A9, making 0xe9.
            uint32_t cp = len == 1 ? b : b & (0x7f >> len);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3f);
            i += len;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                unit(0xd800 + (cp >> 10));
                unit(0xdc00 + (cp & 0x3ff));
            } else {
                unit(cp);
            }
        }
        s += '"';
        first_ = false;
    }
    void optText(const std::optional<std::string>& t) {
        if (t) text(*t);
        else null();
    }

private:
    void comma() {
        if (!first_) s += ',';
        first_ = false;
    }
    void unit(uint32_t u) {
        static constexpr char kHex[] = "0123456789abcdef";
        s += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(u >> shift) & 0xf];
    }
    // True at the start, after an opening bracket and after a key, the places where the next item
    // takes no comma.
    bool first_ = true;
};

void accessories(JsonOut& o, const char* k, const AccessoryList& list) {
    o.key(k);
    o.open('[');
    for (const auto& a : list) {
        // Empty entries are left out, as the reader accepts only objects here; the list read back
        // is then shorter than the one written.
        if (!a) continue;
        o.open('{');
        o.key("itemType");
        o.number(static_cast<int32_t>(a->itemType));
        o.key("itemID");
        o.number(a->itemID);
        o.close('}');
    }
    o.close(']');
}

void horse(JsonOut& o, const HorseInfo& h) {
    o.open('{');
    // The comma operator runs the key before the value, so each such line appends one complete
    // field.
    o.key("horseID"), o.number(h.horseID);
    o.key("name"), o.text(h.name);
    o.key("furColor"), o.optText(h.furColor);
    o.key("hunger"), o.number(h.hunger);
    o.key("horseshoeStatus"), o.number(h.horseshoeStatus);
    o.key("level"), o.number(h.level);
    o.key("levelProgress"), o.number(h.levelProgress);
    o.key("jumpingLevel"), o.number(h.jumpingLevel);
    o.key("jumpingPlus"), o.number(h.jumpingPlus);
    o.key("speedLevel"), o.number(h.speedLevel);
    o.key("speedPlus"), o.number(h.speedPlus);
    o.key("staminaLevel"), o.number(h.staminaLevel);
    o.key("staminaPlus"), o.number(h.staminaPlus);
    o.key("maneID"), o.number(h.maneID);
    o.key("maneColor"), o.optText(h.maneColor);
    o.key("tailID"), o.number(h.tailID);
    o.key("tailColor"), o.optText(h.tailColor);
    o.key("creationDate"), o.number(h.creationDate);
    o.key("trophies");
    o.open('[');
    for (const auto& byDifficulty : h.trophies) {
        o.open('[');
        for (const auto& slots : byDifficulty) {
            o.open('[');
            for (const auto& t : slots) {
                o.open('{');
                // An empty slot is still written, as amount 0 and type Any, because a trophy's
                // place in the nested arrays is what tells which one it is.
                o.key("amount"), o.number(t ? t->amount : 0);
                o.key("type"), o.number(static_cast<int32_t>(t ? t->type : TrophyType::Any));
                o.close('}');
            }
            o.close(']');
        }
        o.close(']');
    }
    o.close(']');
    o.key("finishedRaces"), o.number(h.finishedRaces);
    o.key("finishedCub");
    o.open('[');
    for (bool b : h.finishedCub) o.boolean(b);
    o.close(']');
    accessories(o, "accessories", h.accessories);
    accessories(o, "unlockedAccessories", h.unlockedAccessories);
    o.close('}');
}

// ---- reading ------------------------------------------------------------------------

using nlohmann::json;

// Kept apart from the library's own exceptions, so that a well-formed text with wrong content is
// not reported as malformed JSON.
struct JsonError {
    std::string message;
};

[[noreturn]] void fail(const std::string& m) { throw JsonError{m}; }

// Returns a reference into the parsed tree, valid only while that tree lives. Callers check with
// expectObject first that they hold an object.
const json& field(const json& obj, const char* k, const std::string& where) {
    auto it = obj.find(k);
    if (it == obj.end()) fail(where + ": field \"" + k + "\" is missing");
    return *it;
}
// Refuses fields outside `keys`, so a misspelt name is reported instead of dropped. It does not
// notice absent ones; the lookups through field() do that.
void expectObject(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
    if (!j.is_object()) fail(where + " is not an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) fail(where + ": unknown field \"" + it.key() + "\"");
    }
}
// Both bounds are inclusive. A number written with a fraction or exponent, such as 3.0, counts as
// floating point and is refused.
int64_t integer(const json& obj, const char* k, const std::string& where, int64_t lo, int64_t hi) {
    const json& v = field(obj, k, where);
    if (!v.is_number_integer()) fail(where + "." + k + " is not an integer");
    // Has to come before the conversion to int64_t: 18446744073709551615 would turn into -1 there
    // and pass the range check.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        fail(where + "." + k + " is out of range");
    const int64_t n = v.get<int64_t>();
    if (n < lo || n > hi) fail(where + "." + k + " is out of range");
    return n;
}
int32_t int32(const json& obj, const char* k, const std::string& where) {
    // The cast loses nothing, as the bounds have already been enforced: 2147483648 is refused, not
    // wrapped.
    return static_cast<int32_t>(integer(obj, k, where, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
int64_t int64(const json& obj, const char* k, const std::string& where) {
    return integer(obj, k, where, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}
bool boolean(const json& obj, const char* k, const std::string& where) {
    const json& v = field(obj, k, where);
    if (!v.is_boolean()) fail(where + "." + k + " is not true or false");
    return v.get<bool>();
}
std::string text(const json& obj, const char* k, const std::string& where) {
    const json& v = field(obj, k, where);
    if (!v.is_string()) fail(where + "." + k + " is not a string");
    return v.get<std::string>();
}
// Null means there is no string, which differs from an empty one. The key itself must still be
// present.
std::optional<std::string> optText(const json& obj, const char* k, const std::string& where) {
    const json& v = field(obj, k, where);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) fail(where + "." + k + " is not a string or null");
    return v.get<std::string>();
}
// With the default of -1 any length is accepted. Callers that index fixed positions pass the exact
// length, so their loops stay within the array.
const json& array(const json& obj, const char* k, const std::string& where, int64_t exactLength = -1) {
    const json& v = field(obj, k, where);
    if (!v.is_array()) fail(where + "." + k + " is not an array");
    if (exactLength >= 0 && static_cast<int64_t>(v.size()) != exactLength)
        fail(where + "." + k + " does not hold " + std::to_string(exactLength) + " elements");
    return v;
}

AccessoryList accessoryList(const json& obj, const char* k, const std::string& where) {
    AccessoryList out;
    const json& a = array(obj, k, where);
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string w = where + "." + k + "[" + std::to_string(i) + "]";
        expectObject(a[i], w, {"itemType", "itemID"});
        out.push_back(std::make_shared<HorseAccessory>(
            static_cast<HorseCreatorItemType>(integer(a[i], "itemType", w, 0, kHorseCreatorItemTypeCount - 1)),
            int32(a[i], "itemID", w)));
    }
    return out;
}

std::shared_ptr<HorseInfo> horseFrom(const json& j, const std::string& w) {
    expectObject(j, w,
                 {"horseID", "name", "furColor", "hunger", "horseshoeStatus", "level", "levelProgress", "jumpingLevel",
                  "jumpingPlus", "speedLevel", "speedPlus", "staminaLevel", "staminaPlus", "maneID", "maneColor", "tailID",
                  "tailColor", "creationDate", "trophies", "finishedRaces", "finishedCub", "accessories",
                  "unlockedAccessories"});
    auto h = std::make_shared<HorseInfo>();
    h->horseID = int32(j, "horseID", w);
    h->name = text(j, "name", w);
    h->furColor = optText(j, "furColor", w);
    h->hunger = int32(j, "hunger", w);
    h->horseshoeStatus = int32(j, "horseshoeStatus", w);
    h->level = int32(j, "level", w);
    h->levelProgress = int32(j, "levelProgress", w);
    h->jumpingLevel = int32(j, "jumpingLevel", w);
    h->jumpingPlus = int32(j, "jumpingPlus", w);
    h->speedLevel = int32(j, "speedLevel", w);
    h->speedPlus = int32(j, "speedPlus", w);
    h->staminaLevel = int32(j, "staminaLevel", w);
    h->staminaPlus = int32(j, "staminaPlus", w);
    h->maneID = int32(j, "maneID", w);
    h->maneColor = optText(j, "maneColor", w);
    h->tailID = int32(j, "tailID", w);
    h->tailColor = optText(j, "tailColor", w);
    h->creationDate = int64(j, "creationDate", w);
    // The table must be three by three by three. array() checks the outer level, while the inner
    // ones have no key to look up and are checked by hand in the loops.
    const json& t = array(j, "trophies", w, 3);
    for (size_t d = 0; d < 3; ++d) {
        const std::string wd = w + ".trophies[" + std::to_string(d) + "]";
        if (!t[d].is_array() || t[d].size() != 3) fail(wd + " does not hold 3 elements");
        // Appends one level and fills it through the reference, which stays valid because the
        // outer list does not grow again until the next round.
        auto& byDifficulty = h->trophies.emplace_back();
        for (size_t k = 0; k < 3; ++k) {
            const std::string wk = wd + "[" + std::to_string(k) + "]";
            if (!t[d][k].is_array() || t[d][k].size() != 3) fail(wk + " does not hold 3 elements");
            auto& slots = byDifficulty.emplace_back();
            for (size_t s = 0; s < 3; ++s) {
                const std::string ws = wk + "[" + std::to_string(s) + "]";
                expectObject(t[d][k][s], ws, {"amount", "type"});
                auto tr = std::make_shared<Trophy>();
                tr->amount = int32(t[d][k][s], "amount", ws);
                tr->type = static_cast<TrophyType>(integer(t[d][k][s], "type", ws, 0, 3));
                slots.push_back(std::move(tr));
            }
        }
    }
    h->finishedRaces = int32(j, "finishedRaces", w);
    const json& cub = array(j, "finishedCub", w, 3);
    for (size_t i = 0; i < 3; ++i) {
        if (!cub[i].is_boolean()) fail(w + ".finishedCub[" + std::to_string(i) + "] is not true or false");
        h->finishedCub[i] = cub[i].get<bool>();
    }
    h->accessories = accessoryList(j, "accessories", w);
    h->unlockedAccessories = accessoryList(j, "unlockedAccessories", w);
    return h;
}

// Fills a default-constructed record from the root object. A failure part way throws, so a
// half-filled record is never returned.
std::shared_ptr<LumoSaveData> saveFrom(const json& j) {
    const std::string w = "save";
    expectObject(j, w,
                 {"horses", "activeHorse", "tutorialState", "lastHorseID", "lastSave", "speechActive", "audiobookChapters",
                  "audiobookBadgeInfos", "audiobookBadgeProgress"});
    auto d = std::make_shared<LumoSaveData>();
    const json& horses = array(j, "horses", w);
    for (size_t i = 0; i < horses.size(); ++i) d->horses.push_back(horseFrom(horses[i], "horses[" + std::to_string(i) + "]"));
    d->activeHorse = int32(j, "activeHorse", w);
    d->tutorialState = int32(j, "tutorialState", w);
    d->lastHorseID = int32(j, "lastHorseID", w);
    d->lastSave = int64(j, "lastSave", w);
    d->speechActive = boolean(j, "speechActive", w);
    const json& chapters = array(j, "audiobookChapters", w, kAudiobookChapterCount);
    for (int i = 0; i < kAudiobookChapterCount; ++i) {
        const std::string wc = "audiobookChapters[" + std::to_string(i) + "]";
        expectObject(chapters[i], wc, {"name", "unlocked"});
        // Writes through the pointer already in the slot, so this relies on a new LumoSaveData
        // having an object in each chapter slot; the badges and the progress record below rely on
        // the same.
        d->audiobookChapters[i]->name = text(chapters[i], "name", wc);
        d->audiobookChapters[i]->unlocked = boolean(chapters[i], "unlocked", wc);
    }
    const json& badges = array(j, "audiobookBadgeInfos", w, kAudiobookBadgeCount);
    for (int i = 0; i < kAudiobookBadgeCount; ++i) {
        const std::string wb = "audiobookBadgeInfos[" + std::to_string(i) + "]";
        expectObject(badges[i], wb, {"id", "summary", "done"});
        d->audiobookBadgeInfos[i]->id = int32(badges[i], "id", wb);
        d->audiobookBadgeInfos[i]->summary = text(badges[i], "summary", wb);
        d->audiobookBadgeInfos[i]->done = boolean(badges[i], "done", wb);
    }
    const json& p = field(j, "audiobookBadgeProgress", w);
    const std::string wp = "audiobookBadgeProgress";
    expectObject(p, wp,
                 {"collectedApples", "collectedCarrots", "smithVisits", "jumpingWithoutCrash", "finishedLongTournament",
                  "pickedUpAllPickups"});
    auto& pr = *d->audiobookBadgeProgress;
    pr.collectedApples = int32(p, "collectedApples", wp);
    pr.collectedCarrots = int32(p, "collectedCarrots", wp);
    pr.smithVisits = int32(p, "smithVisits", wp);
    pr.jumpingWithoutCrash = boolean(p, "jumpingWithoutCrash", wp);
    pr.finishedLongTournament = boolean(p, "finishedLongTournament", wp);
    pr.pickedUpAllPickups = boolean(p, "pickedUpAllPickups", wp);
    return d;
}

}  // namespace

std::string SaveDataToJson(const LumoSaveData& d) {
    JsonOut o;
    o.open('{');
    o.key("horses");
    o.open('[');
    for (const auto& h : d.horses)
        if (h) horse(o, *h);
    o.close(']');
    o.key("activeHorse"), o.number(d.activeHorse);
    o.key("tutorialState"), o.number(d.tutorialState);
    o.key("lastHorseID"), o.number(d.lastHorseID);
    o.key("lastSave"), o.number(d.lastSave);
    o.key("speechActive"), o.boolean(d.speechActive);
    o.key("audiobookChapters");
    o.open('[');
    for (const auto& c : d.audiobookChapters) {
        o.open('{');
        o.key("name"), o.text(c ? c->name : std::string());
        o.key("unlocked"), o.boolean(c && c->unlocked);
        o.close('}');
    }
    o.close(']');
    o.key("audiobookBadgeInfos");
    o.open('[');
    for (const auto& b : d.audiobookBadgeInfos) {
        o.open('{');
        o.key("id"), o.number(b ? b->id : 0);
        o.key("summary"), o.text(b ? b->summary : std::string());
        o.key("done"), o.boolean(b && b->done);
        o.close('}');
    }
    o.close(']');
    // Works on a copy, so that a missing progress record comes out as a default one with all its
    // fields, as the reader requires.
    const AudiobookBadgeProgress p = d.audiobookBadgeProgress ? *d.audiobookBadgeProgress : AudiobookBadgeProgress{};
    o.key("audiobookBadgeProgress");
    o.open('{');
    o.key("collectedApples"), o.number(p.collectedApples);
    o.key("collectedCarrots"), o.number(p.collectedCarrots);
    o.key("smithVisits"), o.number(p.smithVisits);
    o.key("jumpingWithoutCrash"), o.boolean(p.jumpingWithoutCrash);
    o.key("finishedLongTournament"), o.boolean(p.finishedLongTournament);
    o.key("pickedUpAllPickups"), o.boolean(p.pickedUpAllPickups);
    o.close('}');
    o.close('}');
    o.s += '\n';
    return o.s;
}

// On success `error` is left as it was, so callers should test the returned pointer. Empty text is
// not valid JSON and gives null.
std::shared_ptr<LumoSaveData> SaveDataFromJson(std::string_view text, std::string& error) {
    try {
        const json j = json::parse(text.begin(), text.end());
        return saveFrom(j);
    } catch (const JsonError& e) {
        error = e.message;
    } catch (const json::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
    }
    return nullptr;
}
