// A script step for playthroughs of the catching games: it reads the save file back from
// disk and compares one care value of the active horse or one badge counter.
//   expect-saved FIELD OP N     FIELD: hunger horseshoeStatus collectedApples
//                                      collectedCarrots smithVisits;  OP: = > >= < <=
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "engine/script_driver.h"
#include "platform/save_file.h"

namespace {

// The out flag known separates an operator that does not exist from a comparison that simply
// fails; both return false, so the caller must look at known first.
bool compare(long long v, const std::string& op, long long n, bool& known) {
    known = true;
    if (op == "=") return v == n;
    if (op == ">") return v > n;
    if (op == ">=") return v >= n;
    if (op == "<") return v < n;
    if (op == "<=") return v <= n;
    known = false;
    return false;
}

// Takes FIELD, OP and N in that order. Each path that returns false first sets error, while
// success leaves it untouched.
bool expectSaved(const std::vector<std::string>& args, std::string& error) {
    long long n = 0;
    bool numberOk = args.size() == 3;
    if (numberOk) {
        // stoll throws both for text without a leading number and for a value too large for long
        // long; either ends in the usage message.
        try {
            n = std::stoll(args[2]);
        } catch (...) {
            numberOk = false;
        }
    }
    if (!numberOk) {
        error = "usage: expect-saved FIELD OP N";
        return false;
    }
    // r.data is dereferenced further down, so any status but Loaded has to leave here.
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return false;
    }
    const std::string& field = args[0];
    long long v = 0;
    if (field == "hunger" || field == "horseshoeStatus") {
        auto h = r.data->ActiveHorseInfo();
        if (!h) {
            error = "the saved game has no active horse";
            return false;
        }
        v = field == "hunger" ? h->hunger : h->horseshoeStatus;
    } else if (r.data->audiobookBadgeProgress && field == "collectedApples") {
        v = r.data->audiobookBadgeProgress->collectedApples;
    } else if (r.data->audiobookBadgeProgress && field == "collectedCarrots") {
        v = r.data->audiobookBadgeProgress->collectedCarrots;
    } else if (r.data->audiobookBadgeProgress && field == "smithVisits") {
        v = r.data->audiobookBadgeProgress->smithVisits;
    } else {
        error = "unknown field '" + field + "'";
        return false;
    }
    bool known = false;
    const bool holds = compare(v, args[1], n, known);
    if (!known) {
        error = "unknown comparison '" + args[1] + "'";
        return false;
    }
    // Reports the value found, not the one expected: with 40 saved, "expect-saved hunger >= 50"
    // gives "the saved hunger is 40".
    if (!holds) error = "the saved " + field + " is " + std::to_string(v);
    return holds;
}

// The constructor of the global registerSteps adds the command during static initialisation, so no
// other code has to call it.
struct Register {
    Register() { eng::ScriptDriver::registerCommand("expect-saved", expectSaved); }
} registerSteps;

}  // namespace
