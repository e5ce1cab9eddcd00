/*
 * Looks up the words of a voice clip in a table that is read on first use and then kept in memory.
 * The lookups go through table(), which loads the file and hands its text to parse; reload swaps
 * in an empty table, so the next lookup reads the file again.
 */
#include "guidance/voice_lines.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/log.h"
#include "engine/resources.h"

namespace {
struct Table {
    bool loaded = false;
    std::unordered_map<std::string, std::string> text;
};
Table& table() {
    static Table t;
    if (!t.loaded) {
        // Set before reading, so a missing or damaged file is logged once and not retried on each
        // lookup.
        t.loaded = true;
        const std::string file = eng::Resources::get().contentDir() + "/Data/voice_lines.tsv";
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        if (!in) eng::log("Voice lines: no " + file);
        else if (!VoiceLines::parse(ss.str(), t.text, error)) eng::log("Voice lines: the file " + file + " is damaged: " + error);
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

bool VoiceLines::parse(const std::string& text, std::unordered_map<std::string, std::string>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The file is opened in binary mode, so Windows line ends still carry their carriage
        // return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto a = line.find('\t');
        // A missing first tab makes b npos as well, so the test below covers both missing tabs.
        const auto b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos || a == 0) {
            error = "line " + std::to_string(lineNo) + " is not a clip name, a speaker and a text";
            return false;
        }
        const auto c = line.find('\t', b + 1);
        // For "a_y", tab, "y", tab, "Hi" the tabs are at 3 and 5 and the text starts at 6. A third
        // tab ends the text, and what follows it is ignored.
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
        // A clip listed twice keeps its later text.
        out[line.substr(0, a)] = std::move(txt);
    }
    return true;
}
