// Script steps for playthroughs of the task badges: they read the save file back from disk
// and check which badges are done and which chapters are open, so a script shows that an
// announcement was saved.
//   expect-saved-badges ID...      exactly these badge ids are done ("-" for none)
//   expect-saved-chapters N...     exactly these chapters (0-based) are open
#include <algorithm>
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "engine/script_driver.h"
#include "platform/save_file.h"

namespace {

bool parseList(const std::vector<std::string>& args, std::vector<int>& out) {
    out.clear();
    if (args.size() == 1 && args[0] == "-") return true;
    if (args.empty()) return false;
    for (const auto& a : args) {
        try {
            size_t used = 0;
            const int v = std::stoi(a, &used);
            if (used != a.size()) return false;
            out.push_back(v);
        } catch (...) {
            return false;
        }
    }
    std::sort(out.begin(), out.end());
    return true;
}

std::string listText(const std::vector<int>& v) {
    std::string s;
    for (int i : v) s += (s.empty() ? "" : " ") + std::to_string(i);
    return s.empty() ? "-" : s;
}

template <class Collect>
bool expectSaved(const std::vector<std::string>& args, std::string& error, const char* usage, const char* what,
                 Collect collect) {
    std::vector<int> want;
    if (!parseList(args, want)) {
        error = usage;
        return false;
    }
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return false;
    }
    std::vector<int> have = collect(*r.data);
    std::sort(have.begin(), have.end());
    if (have != want) {
        error = std::string("the saved ") + what + " are " + listText(have);
        return false;
    }
    return true;
}

bool expectSavedBadges(const std::vector<std::string>& args, std::string& error) {
    return expectSaved(args, error, "usage: expect-saved-badges ID... (or -)", "done badges", [](const LumoSaveData& d) {
        std::vector<int> v;
        for (const auto& b : d.audiobookBadgeInfos)
            if (b && b->done) v.push_back(b->id);
        return v;
    });
}

bool expectSavedChapters(const std::vector<std::string>& args, std::string& error) {
    return expectSaved(args, error, "usage: expect-saved-chapters N...", "open chapters", [](const LumoSaveData& d) {
        std::vector<int> v;
        for (size_t i = 0; i < d.audiobookChapters.size(); ++i)
            if (d.audiobookChapters[i] && d.audiobookChapters[i]->unlocked) v.push_back(static_cast<int>(i));
        return v;
    });
}

struct Register {
    Register() {
        eng::ScriptDriver::registerCommand("expect-saved-badges", expectSavedBadges);
        eng::ScriptDriver::registerCommand("expect-saved-chapters", expectSavedChapters);
    }
} registerSteps;

}  // namespace
