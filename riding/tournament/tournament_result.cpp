/*
 * Ends a tournament: it works out the player's place from the standings, gives trophy, items and
 * level progress to the active horse, saves, and shows the place dialog. The first three places go
 * through award, the others get a consolation. Continue then leads to the map, or first to the
 * level dialog, where the child gives one star to stamina, speed or jumping. The level bars hold
 * that choice until SaveAndGotoMap copies it into the horse. All ways out share leaving_, so the
 * scene is changed once however often a button is pressed.
 */
#include "riding/tournament/tournament_result.h"

#include <algorithm>
#include <functional>

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "creator/horse_creator_item.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_profile.h"
#include "horse/item_unlock_logic.h"
#include "horse/level_bar.h"
#include "riding/tournament/tournament_rules.h"
#include "riding/tournament/tournament_scene_parts.h"

using namespace eng;
namespace tp = tournamentparts;

namespace {

// Each line is spoken by both hosts before the next one: a_y, a_i, b_y, b_i.
std::vector<std::string> both(const std::string& a, const std::string& b) {
    return {a + "_y", a + "_i", b + "_y", b + "_i"};
}

TrournamentResultManager* findManager() {
    GameObject* o = World::get().findWithTag("SceneManager");
    return o ? o->getComponent<TrournamentResultManager>() : nullptr;
}

void setShown(GameObject* o, bool shown) {
    if (o) o->setActive(shown);
}

void setText(GameObject* o, const std::string& s) {
    if (auto* t = o ? o->getComponent<TextRenderer>() : nullptr) t->setText(s);
}

std::string textOf(GameObject* o) {
    auto* t = o ? o->getComponent<TextRenderer>() : nullptr;
    return t ? t->text() : std::string();
}

// Visits the object itself and then everything below it; it must not be given null.
void walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (GameObject* c : o->children()) walk(c, fn);
}

}  // namespace

// Indexed by discipline, then by place 0 to 2. There is no entry for a fourth place, so award must
// not be called for one.
const std::array<std::array<std::vector<std::string>, 3>, 3> TrournamentResultManager::speeches = {{
    {both("bettingride_gold_01", "bettingride_gold_02"),
     {"bettingride_silver_01_y", "bettingride_silver_01_i", "bettingride_silver_02_y"},
     both("bettingride_bronze_01", "bettingride_bronze_02")},
    {both("terrainriding_gold_01", "terrainriding_gold_02"), both("terrainriding_silver_01", "terrainriding_silver_02"),
     both("terrainriding_bronze_01", "terrainriding_bronze_02")},
    {both("showjumping_gold_01", "showjumping_gold_02"), both("showjumping_silver_01", "showjumping_silver_02"),
     both("showjumping_bronze_01", "showjumping_bronze_02")},
}};

TrournamentResultManager::TrournamentResultManager() = default;

// The order matters: award looks at the horse's level and progress to recognise its first
// tournament, so the progress for this one is added only afterwards. The cards get the horse last,
// when it has its new values.
void TrournamentResultManager::start() {
    auto* c = LumoControl::control;
    const int discipline = c ? std::clamp(c->tournament, 0, 2) : 0;
    const int difficulty = c ? std::clamp(c->tournamentDifficulty, 0, 2) : 0;
    horseInfo = c && c->saveData ? c->saveData->ActiveHorseInfo() : nullptr;
    for (size_t i = 0; i < bgs.size(); ++i) setShown(bgs[i], static_cast<int>(i) == discipline);
    // Everything that depends on the place starts hidden; award or the consolation branch then
    // shows what applies.
    for (GameObject* o : {gold, silver, bronze, noRewardsMessage, consolationMessage}) setShown(o, false);
    setShown(levelUpDialog, false);
    setShown(levelUpContinueBtn, false);

    placeIndex = c ? tournament::playerPlaceIndex(c->tournamentStandings) : -1;
    if (placeIndex < 0 || !horseInfo) {
        // Opened without a tournament behind it (started directly, or the game was restarted
        // between stages): there is nothing to award.
        log(std::string("TournamentResult: ") + (horseInfo ? "no standings" : "no active horse") +
            ", no trophy is awarded; back to the map");
        setShown(placeDialog, false);
        // Keeps a press on continue from starting a second scene change while this one is under
        // way.
        leaving_ = true;
        sceneflow::changeScene("Map", true);
        return;
    }

    const int p = placeIndex;
    if (p <= 2) {
        award(discipline, difficulty);
    } else {
        // The place is appended to this label further down, so any text from the scene has to go
        // first.
        setText(placeLabel, "");
        setShown(winMessage, false);
        setShown(star, false);
        setShown(secondStar, false);
        setShown(consolationMessage, true);
        setShown(podium, false);
        startRoutine(consolation());
    }

    // The result decides later whether continue opens the level dialog or goes straight to the
    // map.
    newLevel = tournament::addLevelProgress(*horseInfo, difficulty, p);

    for (GameObject* card : {placeHorseProfile, levelUpHorseProfile})
        if (auto* prof = card ? card->getComponent<HorseProfile>() : nullptr) prof->setHorseInfo(horseInfo);
    if (placeHorseProfile) {
        // Off and on again, so the card becomes active with the horse it was just given.
        placeHorseProfile->setActive(false);
        placeHorseProfile->setActive(true);
    }
    if (c) c->Save();
    // Adds to the text set above: index 3 gives "4. Platz", and index 0 gives "1. Platz" behind
    // the spaces from award.
    setText(placeLabel, textOf(placeLabel) + std::to_string(p + 1) + ". Platz");
}

// Expects an active horse and a place index from 0 to 2; start checks both before calling.
void TrournamentResultManager::award(int discipline, int difficulty) {
    auto* c = LumoControl::control;
    const int p = placeIndex;
    const TrophyType trophy = tournament::trophyForPlace(p);
    setShown(p == 0 ? gold : p == 1 ? silver : bronze, true);
    tournament::awardTrophy(*horseInfo, discipline, difficulty, p);
    // The spaces stay in front of the place when start appends it, which moves the words to the
    // right.
    setText(placeLabel, "       ");
    if (placeBadge) placeBadge->talk(speeches[discipline][p], gameObject(), false);

    // A horse in its very first tournament (no level, no progress yet) gets the beginner's
    // reward; the place's reward otherwise. The second draw sees the first one as owned.
    const bool firstTournament = horseInfo->level == 0 && horseInfo->levelProgress == 0;
    auto first = proposeItem(firstTournament, trophy);
    if (first) {
        // The horse's list and wonItems share the same item. It must be on the list before the
        // second draw, or the same item could be drawn twice.
        horseInfo->unlockedAccessories.push_back(first);
        wonItems.push_back(first);
        showItem(item, first);
    } else {
        setShown(star, false);
    }
    auto second = proposeItem(firstTournament, trophy);
    if (second) {
        horseInfo->unlockedAccessories.push_back(second);
        wonItems.push_back(second);
        showItem(secondItem, second);
    } else {
        setShown(secondStar, false);
        // With no second item, the first star moves to the middle. Its height and depth stay as
        // they were.
        if (star) {
            Vec3 at = star->transform().position();
            star->transform().setPosition({0, at.y, at.z});
        }
        // Reached only when neither draw found anything, so the text about a win makes room for
        // the one about no rewards.
        if (!first) {
            setShown(winMessage, false);
            setShown(noRewardsMessage, true);
        }
    }
    if (c) c->Save();
    startRoutine(celebrateWin());
}

// Null means there is nothing left to give, and the caller hides the star.
std::shared_ptr<HorseAccessory> TrournamentResultManager::proposeItem(bool firstTournament, TrophyType trophy) {
    if (firstTournament) return ItemUnlockLogic::ReturnPinkItemForHorseInfo(*horseInfo);
    return ItemUnlockLogic::ReturnItemForHorseInfo(*horseInfo, static_cast<int>(trophy));
}

void TrournamentResultManager::showItem(GameObject* holder, const std::shared_ptr<HorseAccessory>& a) {
    auto* card = holder ? holder->getComponent<HorseCreatorItem>() : nullptr;
    if (!card || !a) return;
    // Type and id must be set before initialize, which makes the card from them.
    card->itemType = a->itemType;
    card->itemID = a->itemID;
    card->initialize();
    // The card is made for the drawer; here it lies on the dialog, above the reward star.
    walk(holder, [](GameObject* o) {
        // Run after initialize, so parts it has made are included. Adding the same 40 keeps their
        // order among themselves: 1 and 5 become 41 and 45. A second run on the same card would
        // lift it by another 40.
        for (auto* r : o->getComponents<Renderer>()) {
            r->setSortingLayer("UI");
            r->setSortingOrder(r->sortingOrder() + 40);
        }
    });
}

Routine TrournamentResultManager::celebrateWin() {
    co_await waitFrames(2);
    tp::celebrate(celebration, 3.5f);
    tp::playSound(world(), "tournament_fanfare");
}

Routine TrournamentResultManager::consolation() {
    co_await waitFrames(2);
    if (!placeBadge) co_return;
    std::vector<std::string> clips;
    // Builds ten names, 01 to 05 for one host and 06 to 10 for the other; the zero is added below
    // 10 so that 7 becomes "07".
    for (int i = 1; i <= 10; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        clips.push_back("misc_motivation_nr" + n + (i <= 5 ? "_y" : "_i"));
    }
    placeBadge->talk(clips, gameObject(), false);
}

// Called by the place dialog's button. Without a new level the map opens at once, as start has
// already saved everything.
void TrournamentResultManager::OpenNewLevelDialogOrMap() {
    if (leaving_) return;
    if (!newLevel || !horseInfo) {
        leaving_ = true;
        sceneflow::changeScene("Map", true);
        return;
    }
    if (placeBadge) placeBadge->talk("star_distribution_y", gameObject(), false);
    setShown(placeDialog, false);
    setShown(levelUpDialog, true);
    setText(level, std::to_string(horseInfo->level));
    // A stored level above the maximum is cut to it, so the bar is never asked for more than it
    // can show. The bar's value is what gets saved later.
    if (staminaLevelBar) staminaLevelBar->setLevel(std::min(horseInfo->staminaLevel, LevelBar::kMaxLevel));
    if (speedLevelBar) speedLevelBar->setLevel(std::min(horseInfo->speedLevel, LevelBar::kMaxLevel));
    if (jumpingLevelBar) jumpingLevelBar->setLevel(std::min(horseInfo->jumpingLevel, LevelBar::kMaxLevel));
    // A horse whose three abilities are already full has no star to give: it may go on.
    bool anyRoom = false;
    // Normally the continue button appears only after a star is given. With no bar that has room,
    // no star could be given and the child would be stuck, so it is shown right away. A missing
    // bar counts as having no room.
    for (LevelBar* b : {staminaLevelBar, speedLevelBar, jumpingLevelBar})
        if (b && b->level < LevelBar::kMaxLevel) anyRoom = true;
    if (!anyRoom) setShown(levelUpContinueBtn, true);
    tp::playSound(world(), "tournament_sparkle");
}

void TrournamentResultManager::NewLevelChosen(GameObject* bar) {
    setShown(levelUpContinueBtn, true);
    // Takes the star back from the other bars, so the child may change its mind but only one
    // ability gains from the level.
    for (LevelBar* b : {staminaLevelBar, jumpingLevelBar, speedLevelBar})
        if (b && b->gameObject() != bar) b->SetNewLevel(false);
    const char* clip = nullptr;
    // The clip numbers follow stamina, speed, jumping, which is not the order of these lines.
    if (staminaLevelBar && bar == staminaLevelBar->gameObject()) clip = "level_up_01_y";
    if (jumpingLevelBar && bar == jumpingLevelBar->gameObject()) clip = "level_up_03_y";
    if (speedLevelBar && bar == speedLevelBar->gameObject()) clip = "level_up_02_y";
    if (clip && placeBadge) placeBadge->talk(clip, gameObject(), false);
    if (levelSparkle && bar) {
        levelSparkle->transform().setPosition(bar->transform().position());
        if (auto* p = levelSparkle->getComponent<ParticleSystem>()) {
            p->play();
            // The particle system is passed as a parameter, not captured: the routine keeps its
            // own copy of a parameter, while captures would be gone with the temporary lambda at
            // the first wait.
            startRoutine([](ParticleSystem* ps) -> Routine {
                co_await waitSeconds(0.45);
                ps->stop();
            }(p));
        }
    }
    tp::playSound(world(), "tournament_sparkle");
}

void TrournamentResultManager::SaveAndGotoMap() {
    if (leaving_) return;
    leaving_ = true;
    if (horseInfo) {
        // Copied before saving, because until now the new star exists only in the bar. A missing
        // bar leaves the horse's old value.
        if (staminaLevelBar) horseInfo->staminaLevel = staminaLevelBar->level;
        if (speedLevelBar) horseInfo->speedLevel = speedLevelBar->level;
        if (jumpingLevelBar) horseInfo->jumpingLevel = jumpingLevelBar->level;
    }
    if (auto* c = LumoControl::control) c->Save();
    sceneflow::changeScene("Map", true);
}

PlaceContinueBtn::PlaceContinueBtn() {
    on("ButtonPressed", [] {
        if (auto* m = findManager()) m->OpenNewLevelDialogOrMap();
    });
}

AddNewLevelBtn::AddNewLevelBtn() {
    on("ButtonPressed", [this] {
        auto* bar = getComponent<LevelBar>();
        // The button sits on the same object as its bar. If the bar refuses the star, the manager
        // hears nothing, so the other bars keep theirs. That shared object is also how
        // NewLevelChosen recognises the bar.
        if (!bar || !bar->SetNewLevel(true)) return;
        if (auto* m = findManager()) m->NewLevelChosen(gameObject());
    });
}

LevelUpContinueBtn::LevelUpContinueBtn() {
    on("ButtonPressed", [] {
        if (auto* m = findManager()) m->SaveAndGotoMap();
    });
}
