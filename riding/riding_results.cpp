/*
 * Fills one row of the results or standings list and turns the two continue buttons into calls on
 * the stage's manager. Both row kinds share fillRider, which shows either a horse portrait or an
 * opponent's icon, and then add their own time or score. A portrait can be built ahead with
 * prepareRider; otherwise the first fill with a horse builds it.
 */
#include "riding/riding_results.h"

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "horse/horse_portrait.h"
#include "riding/riding_game_manager.h"

using namespace eng;

namespace {
void setText(GameObject* o, const std::string& t) {
    if (o)
        if (auto* tr = o->getComponent<TextRenderer>()) tr->setText(t);
}
RidingGameManager* ridingGame(World& w) {
    GameObject* sm = w.findWithTag("SceneManager");
    return sm ? sm->getComponent<RidingGameManager>() : nullptr;
}
}  // namespace

// Callers must check that horsePortrait is set, since it is dereferenced at once.
void RidingGameRowBase::dressPortrait(const std::shared_ptr<HorseInfo>& horseInfo) {
    GameObject* old = horsePortrait;
    // The row's spot is replaced by a real portrait once; later riders dress that one.
    auto* p = old->getComponent<HorsePortrait>();
    if (!p) {
        GameObject* fresh = world().instantiate("Prefabs/Horse/HorsePortrait", old->parent());
        if (!fresh) return;
        // Position and scale are copied before the old object is destroyed, so the portrait lands
        // in the same spot.
        fresh->transform().setLocalPosition(old->transform().localPosition());
        fresh->transform().setLocalScale(old->transform().localScale());
        world().destroy(old);
        horsePortrait = fresh;
        p = fresh->getComponent<HorsePortrait>();
    }
    if (p) {
        p->setHorseInfo(horseInfo);
        p->putOnSortingLayer("UI");
    }
}

// Does nothing once a portrait exists, so a filled row is not hidden again.
void RidingGameRowBase::prepareRider(const std::shared_ptr<HorseInfo>& horseInfo) {
    if (!horsePortrait || !horseInfo || horsePortrait->getComponent<HorsePortrait>()) return;
    dressPortrait(horseInfo);
    horsePortrait->setActive(false);
}

// A row with no portrait spot counts as prepared, having nothing to build.
bool RidingGameRowBase::riderPrepared() const { return !horsePortrait || horsePortrait->getComponent<HorsePortrait>(); }

void RidingGameRowBase::fillRider(int opponentIndex, const std::shared_ptr<HorseInfo>& horseInfo) {
    for (GameObject* icon : opponentIcons)
        if (icon) icon->setActive(false);
    // A horse takes precedence: opponentIndex is then ignored.
    if (horseInfo) {
        if (horsePortrait) {
            dressPortrait(horseInfo);
            horsePortrait->setActive(true);
        }
        if (bg) bg->setActive(true);
        setText(name, horseInfo->name);
        return;
    }
    if (horsePortrait) horsePortrait->setActive(false);
    if (bg) bg->setActive(false);
    // An index outside the list, such as -1 without a horse, leaves every icon hidden and the name
    // blank.
    if (opponentIndex >= 0 && opponentIndex < static_cast<int>(opponentIcons.size()) && opponentIcons[opponentIndex])
        opponentIcons[opponentIndex]->setActive(true);
    setText(name, opponentIndex >= 0 && opponentIndex < static_cast<int>(opponents.size()) ? opponents[opponentIndex] : "");
}

void RidingGameResultsEntry::FillEntry(int opponentIndex, const std::shared_ptr<HorseInfo>& horseInfo, float t) {
    fillRider(opponentIndex, horseInfo);
    // 75.9 seconds reads "01:15".
    setText(time, RidingGameManager::clockText(t));
}

void RidingGameStandingsEntry::FillEntry(int opponentIndex, const std::shared_ptr<HorseInfo>& horseInfo, int s) {
    fillRider(opponentIndex, horseInfo);
    setText(score, std::to_string(s));
}

ResultsContinueBtn::ResultsContinueBtn() {
    on("ButtonPressed", [this] {
        // The manager is looked up at each press, and without one the press does nothing.
        if (auto* m = ridingGame(world())) m->ShowStandings();
    });
}

StandingsContinueBtn::StandingsContinueBtn() {
    on("ButtonPressed", [this] {
        if (auto* m = ridingGame(world())) m->ContinueTournament();
    });
}
