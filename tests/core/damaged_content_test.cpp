// Damaged content files: a data file cut short is reported with its name instead of the
// game going on as if it were empty (a map with no places, hosts with no captions).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"
#include "guidance/voice_lines.h"
#include "map/map_layout.h"
#include "support/test_content.h"

namespace fs = std::filesystem;

namespace {
// The scope's folder links to the build's content: a file of the test's own replaces the
// link first, so the build's content is never written through it.
void writeOwn(const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(file).parent_path());
    fs::remove(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The build's file `name` cut to its first `keep` bytes, in the scope's content folder.
void truncateCopy(const testcontent::Scope& scope, const std::string& name, size_t keep) {
    std::ifstream in(std::string(LUMO_CONTENT_DIR) + "/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(text.size(), keep) << name;
    writeOwn(scope.dir() + "/" + name, text.substr(0, keep));
}
}  // namespace

TEST(DamagedContent, CutDataFilesAreReportedByName) {
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    auto logged = [&](const std::string& what) {
        for (const auto& l : lines)
            if (l.find(what) != std::string::npos) return true;
        return false;
    };
    {
        testcontent::Scope scope({"damaged-map", {}, {}, "", /*realData=*/true});
        truncateCopy(scope, "Data/map_places.json", 300);
        EXPECT_EQ(MapLayout::fromContent(), nullptr) << "no map of no places";
        EXPECT_TRUE(logged(scope.dir() + "/Data/map_places.json is damaged")) << (lines.empty() ? "" : lines.back());

        // A voice table cut in the middle of a row.
        writeOwn(scope.dir() + "/Data/voice_lines.tsv", "# comment\nhello_y\ty\tHallo!\nwelcome_nr01_y\ty");
        VoiceLines::reload();
        EXPECT_EQ(VoiceLines::text("hello_y"), "Hallo!") << "the rows before the damage still speak";
        EXPECT_TRUE(logged(scope.dir() + "/Data/voice_lines.tsv is damaged: line 3")) << (lines.empty() ? "" : lines.back());

        // Sprite pivots that are no JSON any more (a folder of the scope's own, beside the
        // linked "Sprites").
        const std::string cut = scope.dir() + "/Cut";
        fs::create_directories(cut);
        fs::copy_file(std::string(LUMO_CONTENT_DIR) + "/Sprites/UI/save_warning-half.png", cut + "/sign-half.png");
        writeOwn(cut + "/_pivots.json", "{\"sign-half\": [1, 2");
        EXPECT_TRUE(eng::Resources::get().sprite("Cut/sign-half")) << "the picture itself still shows";
        EXPECT_TRUE(logged(cut + "/_pivots.json is damaged")) << (lines.empty() ? "" : lines.back());
    }
    VoiceLines::reload();
    eng::setLogSink(nullptr);
}

TEST(DamagedContent, TheVoiceTableReaderTellsWhichLine) {
    std::unordered_map<std::string, std::string> table;
    std::string error;
    EXPECT_TRUE(VoiceLines::parse("# head\n\na_y\ty\tEins\\nZwei\r\nb_i\ti\tDrei\textra\n", table, error)) << error;
    EXPECT_EQ(table["a_y"], "Eins\nZwei");
    EXPECT_EQ(table["b_i"], "Drei");
    for (const char* bad : {"a_y\ty\tEins\nnur ein Feld\n", "a_y\ty\tEins\n\tohne Namen\tx\n"}) {
        table.clear();
        EXPECT_FALSE(VoiceLines::parse(bad, table, error)) << bad;
        EXPECT_EQ(error.rfind("line 2", 0), 0u) << error;
    }
}

TEST(DamagedContent, MapPlacesOfTheWrongKindAreADamagedFileNotACrash) {
    const char* files[] = {
        R"({"map":{"width":10,"height":10},"places":[5]})",
        R"({"map":{"width":10,"height":10},"places":[{"key":7}]})",
        R"({"map":{"width":"wide","height":10},"places":[{"key":"a"}]})",
        R"({"map":{"width":10,"height":10},"places":[{"key":"a","collider":[1,2]}]})",
    };
    for (const char* f : files) {
        MapLayout l;
        std::string error;
        EXPECT_FALSE(MapLayout::parse(f, l, error)) << f;
        EXPECT_FALSE(error.empty()) << f;
    }
}
