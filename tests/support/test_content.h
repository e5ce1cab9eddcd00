#pragma once
#include <string>
#include <utility>
#include <vector>

namespace testcontent {

// Writes a silent mono 16-bit WAV of `seconds` at 22050 Hz.
void writeWav(const std::string& file, float seconds);

// A content folder of its own for a test: returns its path. `clips` maps resource paths
// without extension ("Audio/Speech/x_y") to lengths in seconds.
std::string makeContentDir(const std::string& name, const std::initializer_list<std::pair<const char*, float>>& clips);

// A content folder for one test: the game's real sprites, fonts and sound effects, plus
// silent voice clips and audiobook chapters of known lengths and a links file of the test's
// own. While it lives the resources load from it; afterwards from the build's content again.
struct ScopeSpec {
    std::string name = "content";
    std::vector<std::pair<std::string, float>> speech;  // voice clip name, seconds
    std::vector<float> chapterLengths;                  // Audio/Audiobook/chapter_<i>
    std::string linksJson;                              // Data/links.json; empty: none
    bool realData = false;                              // also the build's Data files (but links.json)
};
class Scope {
public:
    explicit Scope(const ScopeSpec& spec);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

}  // namespace testcontent
