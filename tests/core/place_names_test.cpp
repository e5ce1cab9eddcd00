// One name for each place: the map's plates come from the same words as the code's table,
// and no text of the game (voice lines, screens, parents' pages) uses another name for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/place_names.h"

namespace fs = std::filesystem;

namespace {
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(PlaceNames, TheMapPlatesSayTheTablesNames) {
    const auto j = nlohmann::json::parse(readAll(fs::path(LUMO_SOURCE_DIR) / "assets/map/places.json"));
    const std::map<std::string, std::string> want = {
        {"race", placenames::kRace},           {"cross_country", placenames::kCrossCountry},
        {"show_jumping", placenames::kShowJumping}, {"food_station", placenames::kFoodStation},
        {"farrier", placenames::kFarrier},     {"audiobook", placenames::kAudiobookTent},
        {"trophy_room", placenames::kTrophyRoom}};
    for (const auto& p : j["places"]) EXPECT_EQ(p["label"].get<std::string>(), want.at(p["key"].get<std::string>()));
    EXPECT_EQ(j["horseArchive"]["label"].get<std::string>(), placenames::kStable);
}

TEST(PlaceNames, NoTextCallsAPlaceByAnotherName) {
    // The other names that crept in over time, each of a place the table names.
    const std::regex other(R"((Futterstelle|Futterstation|Pokalhalle|Pokalsaal|Hufschmiede\b|Hörbuch-Zelt|Hörbuchzelt|Hörspiel-Zelt))");
    const fs::path src(LUMO_SOURCE_DIR);
    std::vector<fs::path> files;
    for (const char* dir : {"core", "horse", "ui", "map", "guidance", "creator", "horsebox", "riding", "powerstation",
                            "archive", "audiobook", "trophies", "parents", "ads"}) {
        if (!fs::exists(src / dir)) continue;
        for (auto& e : fs::recursive_directory_iterator(src / dir))
            if (e.path().extension() == ".cpp" || e.path().extension() == ".h") files.push_back(e.path());
    }
    for (auto& e : fs::directory_iterator(src / "assets/voice"))
        if (e.path().extension() == ".tsv") files.push_back(e.path());
    files.push_back(src / "assets/map/places.json");
    for (const auto& f : files) {
        const std::string text = readAll(f);
        std::smatch m;
        if (std::regex_search(text, m, other)) ADD_FAILURE() << f.lexically_relative(src) << " says \"" << m.str() << "\"";
    }
}
