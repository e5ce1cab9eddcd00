// A script step for playthroughs of the creator: it reads the save file back from disk and
// checks that it holds exactly one horse, the active one, looking as the script made it.
//   expect-saved-horse FUR MANECOLOR MANEID TAILID NAME...
// (colours as stored, RRGGBB; the name may contain blanks).
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "engine/script_driver.h"
#include "platform/save_file.h"

namespace {

bool expectSavedHorse(const std::vector<std::string>& args, std::string& error) {
    if (args.size() < 5) {
        error = "usage: expect-saved-horse FUR MANECOLOR MANEID TAILID NAME";
        return false;
    }
    std::string name = args[4];
    for (size_t i = 5; i < args.size(); ++i) name += " " + args[i];

    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return false;
    }
    const LumoSaveData& s = *r.data;
    if (s.horses.size() != 1) {
        error = "the save holds " + std::to_string(s.horses.size()) + " horses, not one";
        return false;
    }
    const HorseInfo& h = *s.horses.front();
    auto str = [](const std::optional<std::string>& o) { return o ? *o : std::string("(none)"); };
    std::string diff;
    auto check = [&](const char* what, const std::string& got, const std::string& want) {
        if (got == want) return;
        diff.append(" ").append(what).append(" is '").append(got).append("' not '").append(want).append("';");
    };
    check("name", h.name, name);
    check("furColor", str(h.furColor), args[0]);
    check("maneColor", str(h.maneColor), args[1]);
    check("tailColor", str(h.tailColor), args[1]);
    check("maneID", std::to_string(h.maneID), args[2]);
    check("tailID", std::to_string(h.tailID), args[3]);
    if (s.activeHorse != h.horseID) diff += " it is not the active horse;";
    if (!diff.empty()) {
        error = "saved horse:" + diff;
        return false;
    }
    return true;
}

struct Register {
    Register() { eng::ScriptDriver::registerCommand("expect-saved-horse", expectSavedHorse); }
} registerSteps;

}  // namespace
