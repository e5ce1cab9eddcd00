#include "guidance/voice_lines.h"

#include <fstream>
#include <unordered_map>

#include "engine/resources.h"

namespace {
struct Table {
    bool loaded = false;
    std::unordered_map<std::string, std::string> text;
};
Table& table() {
    static Table t;
    if (!t.loaded) {
        t.loaded = true;
        std::ifstream in(eng::Resources::get().contentDir() + "/Data/voice_lines.tsv");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            auto a = line.find('\t');
            if (a == std::string::npos) continue;
            auto b = line.find('\t', a + 1);
            if (b == std::string::npos) continue;
            auto c = line.find('\t', b + 1);
            const std::string raw = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
            // The table writes line breaks as a backslash and "n".
            std::string txt;
            txt.reserve(raw.size());
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                    txt += '\n';
                    ++i;
                } else {
                    txt += raw[i];
                }
            }
            t.text[line.substr(0, a)] = txt;
        }
    }
    return t;
}
}  // namespace

std::string VoiceLines::text(const std::string& clip) {
    auto& t = table().text;
    auto it = t.find(clip);
    return it == t.end() ? std::string() : it->second;
}

bool VoiceLines::has(const std::string& clip) { return table().text.count(clip) > 0; }

void VoiceLines::reload() { table() = Table{}; }
