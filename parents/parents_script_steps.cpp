// A script step for playthroughs of the parents' area: it reads the save file back from disk
// and checks the voice switch, so a script shows that switching it saved at once.
//   expect-saved-speech on|off
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "engine/script_driver.h"
#include "platform/save_file.h"

namespace {

bool expectSavedSpeech(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) {
        error = "usage: expect-saved-speech on|off";
        return false;
    }
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return false;
    }
    const bool want = args[0] == "on";
    if (r.data->speechActive != want) {
        error = std::string("the saved voices are ") + (r.data->speechActive ? "on" : "off");
        return false;
    }
    return true;
}

struct Register {
    Register() { eng::ScriptDriver::registerCommand("expect-saved-speech", expectSavedSpeech); }
} registerSteps;

}  // namespace
