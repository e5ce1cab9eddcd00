#include "support/test_content.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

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

}  // namespace testcontent
