// Script steps for rides: choose the tournament a track is ridden in (as the tournament
// screen would have), and check what the ride saved.
//   tournament DISCIPLINE DIFFICULTY LENGTH [STAGE]   (0-based; reloads the current track)
//   expect-saved-ride hunger|horseshoeStatus|finishedRaces N
//   expect-saved-flag jumpingWithoutCrash|pickedUpAllPickups|finishedLongTournament true|false
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "engine/script_driver.h"
#include "engine/world.h"
#include "platform/save_file.h"

namespace {

// True only when the whole string is one number: "2x" stops after one of its two characters and is
// refused, and stoi's exceptions for text or a too large value end here as false. The out value
// counts only after true, since "2x" still leaves 2 in it.
bool toInt(const std::string& s, int& out) {
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool tournament(const std::vector<std::string>& args, std::string& error) {
    int v[4] = {0, 0, 0, 0};
    if (args.size() < 3 || args.size() > 4) return error = "usage: tournament DISCIPLINE DIFFICULTY LENGTH [STAGE]", false;
    // Every value is checked before the controller is touched, so a refused step changes nothing.
    // A missing STAGE keeps its 0 from the array above.
    for (size_t i = 0; i < args.size(); ++i)
        if (!toInt(args[i], v[i]) || v[i] < 0 || v[i] > 2) return error = "each value is 0, 1 or 2: " + args[i], false;
    LumoControl* c = LumoControl::control;
    if (!c) return error = "no game controller", false;
    c->tournament = v[0];
    c->tournamentDifficulty = v[1];
    c->tournamentLength = v[2];
    c->tournamentCurrentTrack = v[3];
    c->tournamentStandings.clear();
    // Five rows with zero points, ids -1, 0, 1, 2 and 3; 0 to 3 are the range of the opponents'
    // looks.
    for (int id = -1; id < 4; ++id) c->tournamentStandings.push_back(StandingEntry{id, 0});
    // The scene is loaded again last, so that its objects start with the values just written.
    eng::World::get().loadScene(eng::World::get().activeSceneName());
    return true;
}

// Reads the file from disk instead of the running game's data, so a change that was never saved
// makes the check fail. On null the error is already set, and the callers pass it on untouched.
std::shared_ptr<LumoSaveData> savedData(std::string& error) {
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath();
        return nullptr;
    }
    return r.data;
}

// Runs as expect-saved-ride. It looks at the horse that is active in the saved file, which need
// not be the one active in memory.
bool expectSavedHorse(const std::vector<std::string>& args, std::string& error) {
    int want = 0;
    if (args.size() != 2 || !toInt(args[1], want)) return error = "usage: expect-saved-ride FIELD N", false;
    auto d = savedData(error);
    if (!d) return false;
    auto h = d->ActiveHorseInfo();
    if (!h) return error = "the saved game has no active horse", false;
    int got = 0;
    if (args[0] == "hunger")
        got = h->hunger;
    else if (args[0] == "horseshoeStatus")
        got = h->horseshoeStatus;
    else if (args[0] == "finishedRaces")
        got = h->finishedRaces;
    else
        return error = "unknown field '" + args[0] + "'", false;
    if (got != want) return error = "the saved " + args[0] + " is " + std::to_string(got), false;
    return true;
}

bool expectSavedFlag(const std::vector<std::string>& args, std::string& error) {
    // Only the exact words are accepted; otherwise a typing slip such as "True" would count as
    // false in the comparison below.
    if (args.size() != 2 || (args[1] != "true" && args[1] != "false"))
        return error = "usage: expect-saved-flag NAME true|false", false;
    auto d = savedData(error);
    if (!d) return false;
    const AudiobookBadgeProgress& p = *d->audiobookBadgeProgress;
    bool got = false;
    if (args[0] == "jumpingWithoutCrash")
        got = p.jumpingWithoutCrash;
    else if (args[0] == "pickedUpAllPickups")
        got = p.pickedUpAllPickups;
    else if (args[0] == "finishedLongTournament")
        got = p.finishedLongTournament;
    else
        return error = "unknown flag '" + args[0] + "'", false;
    if (got != (args[1] == "true")) return error = "the saved " + args[0] + " is " + (got ? "true" : "false"), false;
    return true;
}

// The constructor runs while the program's static objects are set up, so the steps are known
// without anyone calling this file.
struct Register {
    Register() {
        eng::ScriptDriver::registerCommand("tournament", tournament);
        eng::ScriptDriver::registerCommand("expect-saved-ride", expectSavedHorse);
        eng::ScriptDriver::registerCommand("expect-saved-flag", expectSavedFlag);
    }
} registerSteps;

}  // namespace
