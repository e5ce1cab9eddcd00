/*
 * Runs the tournament screen as a set of panels of which the manager shows the fitting ones:
 * difficulty, then length, then either the first stage or the dialog for a hungry or badly shod
 * horse. The buttons hold no state of the tournament; they write the choice to LumoControl and
 * then call the manager, which they find by its scene tag. The manager keeps the active horse in
 * horseInfo and must refresh it when another horse is chosen. Tutorials follow the panels while
 * the saved tutorial state is 2.
 */
#include "riding/tournament/tournament_manager.h"

#include "ads/ad_placements.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse_profile.h"
#include "riding/tournament/tournament_rules.h"
#include "ui/pink_of_death.h"

using namespace eng;

namespace {

// Looked up at each press, so the buttons need no wiring. Without a manager the press only stores
// its choice.
TournamentManager* findManager() {
    GameObject* o = World::get().findWithTag("SceneManager");
    return o ? o->getComponent<TournamentManager>() : nullptr;
}

void setShown(GameObject* o, bool shown) {
    if (o) o->setActive(shown);
}

}  // namespace

TournamentManager::TournamentManager() {
    on("ShowHelp", [this] { showHelp(); });
    on("HorseArchiveOpens", [this] {
        OpenDifficultySelector();
        // Has to come after OpenDifficultySelector, which shows the card again.
        setShown(horseProfile, false);
    });
    // Another horse may be active now: this reads it anew, sets the locks for it and brings back
    // the card hidden on opening.
    on("HorseArchiveClosed", [this] { UpdateHorseProfile(); });
}

int TournamentManager::tutorialState() const {
    auto* c = LumoControl::control;
    return c && c->saveData ? c->saveData->tutorialState : 0;
}

void TournamentManager::start() {
    const int discipline = LumoControl::control ? LumoControl::control->tournament : 0;
    // The check keeps a discipline outside 0 to 2 from asking for a banner.
    if (discipline >= 0 && discipline <= 2) adplacements::ShowBannerIfAllowed(adplacements::TournamentBanner(discipline));
    UpdateHorseProfile();
    for (size_t i = 0; i < bgs.size(); ++i) setShown(bgs[i], static_cast<int>(i) == discipline);
    for (size_t i = 0; i < difficultySelectorImages.size(); ++i)
        setShown(difficultySelectorImages[i], static_cast<int>(i) == discipline);
    if (tutorialState() == 2) startTutorial(0);
}

void TournamentManager::onDestroy() { adplacements::ClearBanner(); }

void TournamentManager::UpdateHorseProfile() {
    auto* c = LumoControl::control;
    // StartTournament judges this stored horse, so a change of the active horse counts only after
    // this method has run.
    horseInfo = c && c->saveData ? c->saveData->ActiveHorseInfo() : nullptr;
    if (horseProfile) {
        horseProfile->setActive(true);
        if (auto* card = horseProfile->getComponent<HorseProfile>(); card && horseInfo) card->setHorseInfo(horseInfo);
        // Switched off and on after the new horse is set, so whatever the card does on becoming
        // active happens with that horse. The card ends up visible even if it was hidden before.
        horseProfile->setActive(false);
        horseProfile->setActive(true);
    }
    const int discipline = c ? c->tournament : 0;
    const bool allItems = c && c->CM();
    // The order is the difficulty number, and kDifficulties must not exceed these three entries.
    GameObject* buttons[] = {difficultyBtnEasy, difficultyBtnMedium, difficultyBtnHard};
    for (int d = 0; d < tournament::kDifficulties; ++d) {
        if (!buttons[d]) continue;
        auto* btn = buttons[d]->getComponent<TournamentDifficultyBtn>();
        if (!btn) continue;
        // Without a horse only easy is offered; the map does not open this screen then.
        const bool open = horseInfo ? tournament::difficultyUnlocked(*horseInfo, discipline, d, allItems) : d == 0;
        btn->SetLocked(!open);
    }
}

// The way back from the length menu and the power dialog: it closes both, whichever was open, and
// ends the length tutorial before the difficulty one may begin.
void TournamentManager::OpenDifficultySelector() {
    if (auto* pod = PinkOfDeath::find()) pod->hide();
    setShown(difficultySelector, true);
    setShown(hungryHorseshoeDialog, false);
    setShown(lengthDialog, false);
    setShown(horseProfile, true);
    setShown(horseArchive, true);
    stopTutorial(1);
    if (tutorialState() == 2) startTutorial(0);
}

void TournamentManager::OpenLengthMenu() {
    setShown(horseProfile, false);
    setShown(horseArchive, false);
    if (auto* pod = PinkOfDeath::findOrCreate()) pod->show();
    setShown(difficultySelector, false);
    setShown(lengthDialog, true);
    stopTutorial(0);
    // The help may still be talking about the panel that was just closed.
    stopTutorial(2);
    if (tutorialState() == 2) startTutorial(1);
}

// The archive is shown first, then its button gets the same message as a real press, so both ways
// of opening it run the same code.
void TournamentManager::ChooseOtherHorse() {
    setShown(horseArchive, true);
    if (chooseHorseBtn) chooseHorseBtn->sendMessage("ButtonPressed");
}

void TournamentManager::StartTournament() {
    auto* c = LumoControl::control;
    if (!c) return;
    adplacements::ClearBanner();
    // One number, taken from the chosen length, is the need for both food and horseshoes.
    const int needed = tournament::neededToPlay(c->tournamentLength);
    c->horseshoeNeededToPlay = needed;
    c->hungerNeededToPlay = needed;
    if (!horseInfo) {
        log("Tournament: no active horse, the tournament cannot start");
        return;
    }
    const tournament::PowerNeed need = tournament::powerNeed(*horseInfo, needed);
    if (need == tournament::PowerNeed::None) {
        // Moves the tutorial on from 2 to 3 and saves at once, so these panels do not start their
        // tutorials by themselves next time.
        if (c->saveData && c->saveData->tutorialState == 2) {
            c->saveData->tutorialState = 3;
            c->Save();
        }
        // Both resets must come before the scene change, because the pre-game screen reads the
        // stage when it starts.
        c->tournamentStandings = tournament::freshStandings();
        c->tournamentCurrentTrack = 0;
        sceneflow::changeScene("PreGameScreen", true);
        return;
    }
    stopTutorial(1);
    setShown(lengthDialog, false);
    setShown(hungryHorseshoeDialog, true);
    // Food gets the hungry texts; any other need is shown as horseshoes, so a new kind of need
    // would require its own branch here.
    const bool hungry = need == tournament::PowerNeed::Food;
    for (GameObject* o : {hungryText, hungryBtn, hungryIcon}) setShown(o, hungry);
    for (GameObject* o : {horseshoeText, horseshoeBtn, horseshoeIcon}) setShown(o, !hungry);
    if (hungryHorseshoeDialogBadge) {
        const std::string clip = hungry ? "horse_powerstation_food" : "horse_powerstation_horseshoe";
        hungryHorseshoeDialogBadge->talk(std::vector<std::string>{clip + "_y", clip + "_i"}, gameObject(), false);
    }
}

void TournamentManager::showHelp() {
    // Step 2 explains the difficulty panel; with that panel closed, step 1 about the length is
    // used. It is made quittable before it starts, because the child asked for it.
    const size_t step = difficultySelector && difficultySelector->activeSelf() ? 2 : 1;
    if (step >= tutorials.size() || !tutorials[step]) return;
    tutorials[step]->quittable = true;
    tutorials[step]->StartTutorial();
}

void TournamentManager::startTutorial(size_t i) {
    if (i < tutorials.size() && tutorials[i]) tutorials[i]->StartTutorial();
}

void TournamentManager::stopTutorial(size_t i) {
    // Only a step that talks is stopped, so no finished step is reported twice.
    if (i < tutorials.size() && tutorials[i] && tutorials[i]->running) tutorials[i]->StopTutorial();
}

// ---- the buttons ---------------------------------------------------------------------

TournamentDifficultyBtn::TournamentDifficultyBtn() {
    on("ButtonPressed", [this] {
        if (!unlocked) return;
        if (auto* c = LumoControl::control) c->tournamentDifficulty = difficulty;
        if (auto* m = findManager()) m->OpenLengthMenu();
    });
}

void TournamentDifficultyBtn::SetLocked(bool locked) {
    unlocked = !locked;
    setShown(normalBG, unlocked);
    setShown(lockedBG, !unlocked);
}

// Applies the current state to the pictures without changing it, so the right one shows even if
// SetLocked was never called.
void TournamentDifficultyBtn::awake() { SetLocked(!unlocked); }

TournamentLengthBtn::TournamentLengthBtn() {
    on("ButtonPressed", [this] {
        // The length must be stored first, since StartTournament reads it to work out what the
        // horse needs.
        if (auto* c = LumoControl::control) c->tournamentLength = length;
        if (auto* m = findManager()) m->StartTournament();
    });
}

LengthDialogBackBtn::LengthDialogBackBtn() {
    on("ButtonPressed", [] {
        if (auto* m = findManager()) m->OpenDifficultySelector();
    });
}

ChooseOtherHorseBtn::ChooseOtherHorseBtn() {
    on("ButtonPressed", [] {
        if (auto* m = findManager()) m->ChooseOtherHorse();
    });
}

GoToFeedingBtn::GoToFeedingBtn() {
    // Passes this screen's name along, so the station knows where to come back to.
    on("ButtonPressed", [this] { sceneflow::changeScene("FoodStation", true, world().activeSceneName()); });
}

GoToHorseshoeBtn::GoToHorseshoeBtn() {
    on("ButtonPressed", [this] { sceneflow::changeScene("Horseshoegame", true, world().activeSceneName()); });
}
