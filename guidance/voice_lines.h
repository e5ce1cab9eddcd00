#pragma once
#include <string>
#include <unordered_map>

// The spoken text of each voice clip, for the captions beside a talking badge. Read once
// from the generated content ("Data/voice_lines.tsv": clip name, speaker key, text).
class VoiceLines {
public:
    // The text of a clip, or "" when the table has none.
    static std::string text(const std::string& clipName);
    // True when the table lists the clip.
    static bool has(const std::string& clipName);
    // Forgets the table (tests that change the content folder).
    static void reload();
    // Reads the table's text into `out` (clip name -> text). A line that is neither empty,
    // a comment nor three tab-separated fields makes the table damaged: false, with the
    // line in `error`. The lines before it are kept.
    static bool parse(const std::string& text, std::unordered_map<std::string, std::string>& out, std::string& error);
};
