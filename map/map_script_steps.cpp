// A script step for playthroughs of the first-run tour: it reads the save file back from
// disk and checks the tour state, so a script shows that a step of the tour was saved.
//   expect-saved-tour N
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "engine/script_driver.h"
#include "platform/save_file.h"

namespace {

bool expectSavedTour(const std::vector<std::string>& args, std::string& error) {
    int want = -1;
    try {
        if (args.size() == 1) want = std::stoi(args[0]);
    } catch (...) {
        want = -1;
    }
    if (want < 0) {
        error = "usage: expect-saved-tour N";
        return false;
    }
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return false;
    }
    if (r.data->tutorialState != want) {
        error = "the saved tour state is " + std::to_string(r.data->tutorialState);
        return false;
    }
    return true;
}

struct Register {
    Register() { eng::ScriptDriver::registerCommand("expect-saved-tour", expectSavedTour); }
} registerSteps;

}  // namespace
