// Every voice clip the game's code names has a line in the voice table and a recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The voice table: lines.tsv and the screens' own lines_<screen>.tsv beside it.
std::set<std::string> tableClips() {
    std::set<std::string> out;
    const fs::path dir = fs::path(LUMO_SOURCE_DIR) / "assets" / "voice";
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (e.path().extension() != ".tsv" || (n != "lines.tsv" && n.rfind("lines_", 0) != 0)) continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            out.insert(line.substr(0, line.find('\t')));
        }
    }
    return out;
}

// String literals in the game's sources that have the form of a clip name: words joined by
// "_" ending in a speaker key (suffix form) or starting with one (prefix form).
std::set<std::string> clipsInCode() {
    static const std::regex literal("\"((?:[a-z0-9]+_)+(?:y|i|yi)|(?:y|i|yi)_[a-z0-9]+(?:_[A-Za-z0-9]+)*)\"");
    std::set<std::string> out;
    for (const char* dir : {"core", "horse", "ui", "map", "guidance", "creator", "horsebox", "riding", "powerstation",
                            "archive", "audiobook", "trophies", "parents", "ads"}) {
        fs::path root = fs::path(LUMO_SOURCE_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (auto& e : fs::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            std::ifstream f(e.path());
            std::stringstream ss;
            ss << f.rdbuf();
            std::string text = ss.str();
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
                out.insert((*it)[1].str());
        }
    }
    return out;
}
}  // namespace

TEST(VoiceClips, EveryClipNamedInCodeHasALineAndAudio) {
    const auto table = tableClips();
    const auto used = clipsInCode();
    ASSERT_FALSE(used.empty()) << "the scan found no clip names at all";
    for (const auto& clip : used) {
        EXPECT_TRUE(table.count(clip)) << clip << " is used in code but has no line in assets/voice/lines*.tsv";
        EXPECT_TRUE(fs::exists(std::string(LUMO_CONTENT_DIR) + "/Audio/Speech/" + clip + ".wav"))
            << clip << " has no generated recording";
    }
}

TEST(VoiceClips, EveryLineOfTheTableWasRecorded) {
    for (const auto& clip : tableClips())
        EXPECT_TRUE(fs::exists(std::string(LUMO_CONTENT_DIR) + "/Audio/Speech/" + clip + ".wav")) << clip;
}
