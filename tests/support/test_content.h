#pragma once
#include <string>

namespace testcontent {

// Writes a silent mono 16-bit WAV of `seconds` at 22050 Hz.
void writeWav(const std::string& file, float seconds);

// A content folder of its own for a test: returns its path. `clips` maps resource paths
// without extension ("Audio/Speech/x_y") to lengths in seconds.
std::string makeContentDir(const std::string& name, const std::initializer_list<std::pair<const char*, float>>& clips);

}  // namespace testcontent
