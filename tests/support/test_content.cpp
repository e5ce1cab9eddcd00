/*
 * Gives a test a content folder whose sounds have known lengths, by writing silent WAV files into
 * a fresh temp folder. Scope goes further: it links the build's art and sound effects beside the
 * generated clips, then clears the resources and points them at that folder. Its destructor clears
 * them again and points them at the build's content, so a Scope has to outlive whatever loads
 * through it. The resources are shared by the whole process, and when Scopes are nested, the end
 * of the inner one restores the build's folder and not the outer one's.
 */
#include "support/test_content.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/resources.h"
#include "support/game_harness.h"

namespace fs = std::filesystem;

namespace testcontent {

void writeWav(const std::string& file, float seconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = samples * 2;
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream o(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    o.write("RIFF", 4);
    // The size field leaves out its own 8 bytes of header: half a second is 11025 samples, so
    // 22050 data bytes and 22086 here.
    u32(36 + dataBytes);
    o.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    o.write("data", 4);
    u32(dataBytes);
    std::vector<char> zeros(dataBytes, 0);
    o.write(zeros.data(), zeros.size());
}

std::string makeContentDir(const std::string& name, const std::initializer_list<std::pair<const char*, float>>& clips) {
    std::string dir = harness::tempDir(name);
    for (auto& [path, len] : clips) writeWav(dir + "/" + path + ".wav", len);
    return dir;
}

Scope::Scope(const ScopeSpec& spec) {
    harness::initApp();  // the app sets its own content folder when it first opens
    const fs::path dir = harness::tempDir(spec.name);
    const fs::path real = LUMO_CONTENT_DIR;
    for (const char* sub : {"Sprites", "Fonts", "Audio/SFX"}) {
        fs::create_directories((dir / sub).parent_path());
        if (fs::exists(real / sub)) fs::create_directory_symlink(real / sub, dir / sub);
    }
    fs::create_directories(dir / "Data");
    // Data is a real folder with one link per file, so the test's links.json lands in the temp
    // folder and not in the build's content.
    if (spec.realData && fs::exists(real / "Data"))
        for (auto& e : fs::directory_iterator(real / "Data"))
            if (e.path().filename() != "links.json") fs::create_symlink(e.path(), dir / "Data" / e.path().filename());
    for (size_t i = 0; i < spec.chapterLengths.size(); ++i)
        writeWav((dir / ("Audio/Audiobook/chapter_" + std::to_string(i) + ".wav")).string(), spec.chapterLengths[i]);
    for (auto& [clip, len] : spec.speech) writeWav((dir / ("Audio/Speech/" + clip + ".wav")).string(), len);
    if (!spec.linksJson.empty()) std::ofstream(dir / "Data/links.json") << spec.linksJson;
    dir_ = dir.string();
    eng::Resources::get().clear();
    eng::Resources::get().setContentDir(dir_);
}

Scope::~Scope() {
    eng::Resources::get().clear();
    eng::Resources::get().setContentDir(LUMO_CONTENT_DIR);
}

}  // namespace testcontent
