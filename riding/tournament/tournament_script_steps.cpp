// Script steps for playthroughs of the tournament screens:
//   tournament-setup DISCIPLINE DIFFICULTY LENGTH STAGE   what the map and the stages hand on
//   set-standings ID:SCORE ...                             the standings as the last stage left them
//   expect-saved-trophy DISCIPLINE DIFFICULTY MEDAL N      the active horse in the save file on disk
//                                                          holds N of that medal (0 bronze, 2 gold)
//   expect-saved-level LEVEL PROGRESS                      ... and is at that level and progress
//   expect-saved-cub DISCIPLINE true|false                 ... has (not) ridden a tournament through
//   open-scene NAME                                        goes there the way the game does
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/script_driver.h"
#include "platform/save_file.h"
#include "riding/tournament/tournament_rules.h"

namespace {

// Appends to `out` without clearing it, so callers pass an empty vector. After a failure it may
// hold the numbers read so far.
bool toInts(const std::vector<std::string>& args, std::vector<int>& out) {
    try {
        for (const auto& a : args) {
            size_t used = 0;
            out.push_back(std::stoi(a, &used));
            // std::stoi stops at the first character that does not fit: "12x" gives 12 with 2 of 3
            // characters used, and is refused here.
            if (used != a.size()) return false;
        }
    } catch (...) {
        // std::stoi throws on text without a number, on an empty argument and on values too large
        // for an int.
        return false;
    }
    return true;
}

// Reads the file afresh on each call, so the checks see what was really written and not the game
// in memory. A null result comes with `error` filled in.
std::shared_ptr<HorseInfo> savedActiveHorse(std::string& error) {
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return nullptr;
    }
    auto h = r.data->ActiveHorseInfo();
    if (!h) error = "the saved game has no active horse";
    return h;
}

bool tournamentSetup(const std::vector<std::string>& args, std::string& error) {
    std::vector<int> v;
    if (args.size() != 4 || !toInts(args, v)) {
        error = "usage: tournament-setup DISCIPLINE DIFFICULTY LENGTH STAGE";
        return false;
    }
    auto* c = LumoControl::control;
    // Arguments and controller are both checked before the first write, so a failed step leaves
    // the previous setup whole.
    if (!c) {
        error = "no game controller";
        return false;
    }
    c->tournament = v[0];
    c->tournamentDifficulty = v[1];
    c->tournamentLength = v[2];
    c->tournamentCurrentTrack = v[3];
    return true;
}

// The list is built completely before it replaces the old one, so one bad entry changes nothing.
// Without arguments the standings become empty.
bool setStandings(const std::vector<std::string>& args, std::string& error) {
    std::vector<StandingEntry> s;
    for (const auto& a : args) {
        const size_t colon = a.find(':');
        // Fresh for each entry because toInts appends; a shared vector would leave the first
        // entry's numbers at 0 and 1.
        std::vector<int> v;
        // "7:250" is cut into "7" and "250". The colon test must come first: without a colon, npos
        // + 1 wraps round to 0 and "7" would be read as the pair 7 and 7.
        if (colon == std::string::npos || !toInts({a.substr(0, colon), a.substr(colon + 1)}, v)) {
            error = "usage: set-standings ID:SCORE ...";
            return false;
        }
        s.push_back(StandingEntry{v[0], v[1]});
    }
    if (!LumoControl::control) {
        error = "no game controller";
        return false;
    }
    LumoControl::control->tournamentStandings = s;
    return true;
}

bool expectSavedTrophy(const std::vector<std::string>& args, std::string& error) {
    std::vector<int> v;
    if (args.size() != 4 || !toInts(args, v)) {
        error = "usage: expect-saved-trophy DISCIPLINE DIFFICULTY MEDAL N";
        return false;
    }
    auto h = savedActiveHorse(error);
    if (!h) return false;
    const int got = tournament::trophyAmount(*h, v[0], v[1], v[2]);
    // The amount must match exactly; holding more than N fails as well, and the message tells the
    // number found.
    if (got != v[3]) error = "the saved horse holds " + std::to_string(got) + " of that trophy";
    return got == v[3];
}

bool expectSavedLevel(const std::vector<std::string>& args, std::string& error) {
    std::vector<int> v;
    if (args.size() != 2 || !toInts(args, v)) {
        error = "usage: expect-saved-level LEVEL PROGRESS";
        return false;
    }
    auto h = savedActiveHorse(error);
    if (!h) return false;
    // Both numbers have to match; otherwise the message gives the two saved values.
    if (h->level == v[0] && h->levelProgress == v[1]) return true;
    error = "the saved horse is at level " + std::to_string(h->level) + " with progress " +
            std::to_string(h->levelProgress);
    return false;
}

bool expectSavedCub(const std::vector<std::string>& args, std::string& error) {
    std::vector<int> v;
    // The count is tested first because the later conditions index `args`. The range 0 to 2 guards
    // the index into finishedCub below, and only the lower-case words are accepted, so a typing
    // slip does not pass as false.
    if (args.size() != 2 || !toInts({args[0]}, v) || v[0] < 0 || v[0] > 2 || (args[1] != "true" && args[1] != "false")) {
        error = "usage: expect-saved-cub DISCIPLINE true|false";
        return false;
    }
    auto h = savedActiveHorse(error);
    if (!h) return false;
    const bool want = args[1] == "true";
    if (h->finishedCub[v[0]] == want) return true;
    error = std::string("the saved horse's finished flag is ") + (h->finishedCub[v[0]] ? "true" : "false");
    return false;
}

bool openScene(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 1) {
        error = "usage: open-scene NAME";
        return false;
    }
    // The step succeeds as soon as the change has been asked for; it does not look at which scene
    // is open afterwards.
    sceneflow::changeScene(args[0], true);
    return true;
}

// The constructor of the one static object registers the commands while the program's statics are
// initialized, so no other code has to call this file. A new step needs its line here to be known
// to scripts.
struct Register {
    Register() {
        eng::ScriptDriver::registerCommand("tournament-setup", tournamentSetup);
        eng::ScriptDriver::registerCommand("set-standings", setStandings);
        eng::ScriptDriver::registerCommand("expect-saved-trophy", expectSavedTrophy);
        eng::ScriptDriver::registerCommand("expect-saved-level", expectSavedLevel);
        eng::ScriptDriver::registerCommand("open-scene", openScene);
        eng::ScriptDriver::registerCommand("expect-saved-cub", expectSavedCub);
    }
} registerSteps;

}  // namespace
