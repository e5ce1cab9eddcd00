// Script steps for playthroughs of the horse box.
//   expect-saved-worn SPEED JUMPING STAMINA [ITEM...]
//     reads the save file back from disk and checks what the active horse wears and its
//     bonus totals. ITEM is the category name and the id, as the accessory keys write them
//     ("Saddle1", "Decoration30"); the horse must wear exactly these, in this order.
//   horsebox-prepare TOURNAMENT STAGE
//     opens the box to prepare that stage of that discipline, the way the pre-game
//     screen's continue button does.
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/world.h"
#include "engine/script_driver.h"
#include "platform/save_file.h"

namespace {

std::string key(const HorseAccessory& a) { return std::string(ItemTypeName(a.itemType)) + std::to_string(a.itemID); }

bool expectSavedWorn(const std::vector<std::string>& args, std::string& error) {
    if (args.size() < 3) {
        error = "usage: expect-saved-worn SPEED JUMPING STAMINA [ITEM...]";
        return false;
    }
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    if (r.status != SaveFileReadResult::Status::Loaded) {
        error = "no readable save file at " + LumoControl::saveFilePath() + " " + r.error;
        return false;
    }
    std::shared_ptr<HorseInfo> h = r.data->ActiveHorseInfo();
    if (!h) {
        error = "the saved game has no active horse";
        return false;
    }
    std::string worn, want;
    for (const auto& a : h->accessories) worn += (worn.empty() ? "" : " ") + key(*a);
    for (size_t i = 3; i < args.size(); ++i) want += (want.empty() ? "" : " ") + args[i];
    std::string diff;
    if (worn != want) diff += " wears '" + worn + "' not '" + want + "';";
    const int got[3] = {h->speedPlus, h->jumpingPlus, h->staminaPlus};
    const char* names[3] = {"speedPlus", "jumpingPlus", "staminaPlus"};
    for (int i = 0; i < 3; ++i)
        if (std::to_string(got[i]) != args[i]) diff += std::string(" ") + names[i] + " is " + std::to_string(got[i]) + " not " + args[i] + ";";
    if (!diff.empty()) {
        error = "saved horse " + h->name + ":" + diff;
        return false;
    }
    return true;
}

bool prepare(const std::vector<std::string>& args, std::string& error) {
    LumoControl* c = LumoControl::control;
    if (args.size() != 2 || !c) {
        error = c ? "usage: horsebox-prepare TOURNAMENT STAGE" : "no game controller";
        return false;
    }
    try {
        c->tournament = std::stoi(args[0]);
        c->tournamentCurrentTrack = std::stoi(args[1]);
    } catch (const std::exception&) {
        error = "horsebox-prepare needs two numbers";
        return false;
    }
    c->horseBoxSetup = 1;
    sceneflow::changeScene("HorseBox", false, eng::World::get().activeSceneName());
    return true;
}

struct Register {
    Register() {
        eng::ScriptDriver::registerCommand("expect-saved-worn", expectSavedWorn);
        eng::ScriptDriver::registerCommand("horsebox-prepare", prepare);
    }
} registerSteps;

}  // namespace
