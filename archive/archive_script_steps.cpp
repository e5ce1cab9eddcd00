// Script steps for playthroughs of the horse archive:
//   expect-horses N            the save file on disk holds N horses
//   expect-marked-horse NAME   the archive marks the card of NAME, which is the active horse
// (the name may contain blanks).
#include <string>
#include <vector>

#include "archive/horse_archive.h"
#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/script_driver.h"
#include "engine/world.h"
#include "horse/horse_profile.h"
#include "platform/save_file.h"

namespace {

// Puts a single blank between words, so {"Star", "Light"} from 0 gives "Star Light". A `from` at
// or past the end gives an empty string.
std::string joined(const std::vector<std::string>& args, size_t from) {
    std::string s;
    for (size_t i = from; i < args.size(); ++i) s += (i > from ? " " : "") + args[i];
    return s;
}

bool expectHorses(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 1) {
        error = "usage: expect-horses N";
        return false;
    }
    // Reads the file, not the save in memory, so a change that has not been written yet does not
    // count.
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return false;
    }
    // The numbers are compared as text: "3" matches three horses, "03" does not.
    const std::string got = std::to_string(r.data->horses.size());
    if (got != args[0]) error = "the save holds " + got + " horses, not " + args[0];
    return got == args[0];
}

bool expectMarkedHorse(const std::vector<std::string>& args, std::string& error) {
    const std::string name = joined(args, 0);
    eng::GameObject* o = eng::World::get().findWithTag("HorseArchive");
    auto* archive = o ? o->getComponent<HorseArchive>() : nullptr;
    if (!archive || !archive->scrollArea) {
        error = "no horse archive in this scene";
        return false;
    }
    // The save's active horse is checked before the cards, so a wrong choice of horse and a wrong
    // mark give different errors.
    auto* save = LumoControl::control ? LumoControl::control->saveData.get() : nullptr;
    auto active = save ? save->ActiveHorseInfo() : nullptr;
    if (!active || active->name != name) {
        error = "the active horse is '" + (active ? active->name : std::string("(none)")) + "'";
        return false;
    }
    // Cards that are switched off because they lie outside the screen are counted too. Mode 5 is
    // the one fillWithHorses() gives the active horse's card.
    std::vector<std::string> marked;
    for (eng::GameObject* c : archive->scrollArea->children())
        if (auto* card = c->getComponent<HorseProfile>(); card && card->profileMode == 5 && card->horseInfo)
            marked.push_back(card->horseInfo->name);
    // Exactly one mark is required, so an old mark left standing beside the new one fails the
    // step.
    if (marked.size() != 1 || marked.front() != name) {
        error = "marked cards: " + std::to_string(marked.size()) + (marked.empty() ? "" : ", first '" + marked.front() + "'");
        return false;
    }
    return true;
}

// The static object's constructor registers both steps during static initialisation, so no other
// code has to call anything here.
struct Register {
    Register() {
        eng::ScriptDriver::registerCommand("expect-horses", expectHorses);
        eng::ScriptDriver::registerCommand("expect-marked-horse", expectMarkedHorse);
    }
} registerSteps;

}  // namespace
