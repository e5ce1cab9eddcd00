/*
 * Holds one horse recipe, horseInfo_, from the first frame to the save, and turns taps, colour
 * drags and buttons into changes to it. Changes to the look go through redrawHorse(), which hands
 * the recipe back to the Horse. The button components at the end keep no pointer to the manager
 * but find it by tag when pressed. The name moves between recipe and input field as the dialog
 * opens and closes. saveAndExit() runs to its end once, then celebrate() waits and changes the
 * scene.
 */
#include "creator/horse_creator_manager.h"

#include <algorithm>

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "creator/horse_creator_container.h"
#include "creator/horse_creator_item.h"
#include "creator/horse_name_input.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse.h"
#include "horse/horse_portrait.h"
#include "engine/input.h"
#include "engine/animator.h"
#include "engine/particles.h"
#include "horse/item_unlock_logic.h"
#include "map/default_buttons.h"
#include "ui/pink_of_death.h"
#include "ui/tab.h"

using namespace eng;

namespace {
// Null while there is no control object or no loaded save data, so callers test the result before
// use.
LumoSaveData* save() {
    auto* c = LumoControl::control;
    return c && c->saveData ? c->saveData.get() : nullptr;
}

HorseCreatorManager* managerOfScene() {
    GameObject* m = World::get().findWithTag("SceneManager");
    return m ? m->getComponent<HorseCreatorManager>() : nullptr;
}


// An empty string gives true as well, because all_of holds for an empty range. Only the space
// character counts as blank.
bool onlyBlanks(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}
}  // namespace

HorseCreatorManager::HorseCreatorManager() {
    on("BadgeFinishedTalking", [this](const MsgArg& a) { badgeFinishedTalking(a.asObject()); });
    on("ShowHelp", [this] { showHelp(); });
    // Does nothing in the manager; the same message refills the drawer in HorseCreatorTabManager.
    on("OpenTab", [] {});
}

void HorseCreatorManager::awake() {
    // The creator only shows its horse: no physics, no riding.
    if (!horse) return;
    if (auto* h = horse->getComponent<Horse>()) h->DisableCollider();
    if (Component* riding = horse->getComponentByName("RidingGameHorse")) riding->setEnabled(false);
}

// Reuses the tapper's gesture if it has one. The subscription id is kept so that onDisable() can
// remove exactly this handler; without that, each new enabling would add another call per tap.
void HorseCreatorManager::onEnable() {
    if (!tapper) return;
    auto* tap = tapper->getComponent<TapGesture>();
    if (!tap) tap = tapper->addComponent<TapGesture>();
    tapSub_ = tap->onCompleted([this](Gesture& g) { tappedHandler(g); });
}

void HorseCreatorManager::onDisable() {
    // The tapper can be gone before the manager when the scene is torn down, so destroyed() is
    // asked before its components are touched.
    if (tapper && !tapper->destroyed())
        if (auto* tap = tapper->getComponent<TapGesture>(); tap && tapSub_) tap->unsubscribe(tapSub_);
    tapSub_ = 0;
}

// The recipe gets its trophies and accessories before the Horse receives it. The outlines and tags
// come after that, since tappedHandler() recognises the horse by them alone.
void HorseCreatorManager::start() {
    horseInfo_->trophies = NewTrophyTable();
    ItemUnlockLogic::GiveHorseStandardAccessories(*horseInfo_);
    if (Horse* h = horse ? horse->getComponent<Horse>() : nullptr) {
        h->setHorseInfo(horseInfo_);
        h->addPolygonCollider2D();
        h->setTag("Horse");
        for (GameObject* part : {h->maneNeck, h->maneHead, h->tail, h->maneNeckLine, h->maneHeadLine, h->tailLine})
            if (part) part->setTag("HorseManeTail");
    }
    if (firstHorse()) {
        // The first horse must be named and saved: there is no way out before that.
        hideDefaultButtons();
        if (backBtn) backBtn->setActive(false);
    }
    startRoutine(firstSound());
}

// Asked afresh on each call, so the answer can change while the screen is open. With tutorialState
// 1 and no horses it is true; with state 3 and one horse it is false unless the fallback flag is
// set. Without save data only that flag counts.
bool HorseCreatorManager::firstHorse() const {
    LumoControl* c = LumoControl::control;
    LumoSaveData* s = save();
    return (s && (s->tutorialState == 0 || s->horses.empty())) || (c && c->generateFallbackHorse);
}

void HorseCreatorManager::update() {
    // The name dialog's portrait gets its horse ahead, hidden, so the dialog opens without
    // building one (opening dresses it as the horse is by then).
    if (++framesShown_ == 10 && namePortrait && !nameDialogOpen())
        if (auto* p = namePortrait->getComponent<HorsePortrait>(); p && !p->horseInfo) {
            // A copy, so later changes to the horse do not reach the portrait until the dialog
            // opens and copies again.
            p->setHorseInfo(std::make_shared<HorseInfo>(*horseInfo_));
            p->putOnSortingLayer("UI");
        }
    // The back key closes the name dialog and stays on this screen, as the back button does.
    if (nameDialogOpen() && Input::get().backPressed()) {
        // Consumed first, so the same press is not also taken as a wish to leave the screen.
        Input::get().consumeBack();
        closeHorseNameDialog();
    }
}

void HorseCreatorManager::hideDefaultButtons() {
    if (DefaultButtons* bar = DefaultButtons::find())
        for (GameObject* b : {bar->homeBtn, bar->helpBtn, bar->audiobookBtn})
            if (b) b->setActive(false);
}

// Chooses between the two openings: a child who already has a horse hears the badge, one without
// gets the tutorial.
Routine HorseCreatorManager::firstSound() {
    co_await waitFrames(2);
    LumoSaveData* s = save();
    if (!s) co_return;
    const bool noHorseYet = s->tutorialState == 0 || s->horses.empty();
    if (!noHorseYet) {
        if (helpBadge)
            if (auto* b = helpBadge->getComponent<ExplainBadge>())
                b->talk(std::vector<std::string>{"newhorse_badge_y", "newhorse_badge_i"}, gameObject(), false);
    } else {
        // However long the child listened on the map first: no horse, so show how it goes.
        if (tutorial) tutorial->StartTutorial();
        // Moves only from 0 to 1. A child who comes with a later state but no horse sees the
        // tutorial too and keeps that state.
        if (s->tutorialState == 0) s->tutorialState = 1;
    }
}

void HorseCreatorManager::badgeFinishedTalking(GameObject* b) {
    if (!b) return;
    if (b == helpBadge) {
        if (auto* badge = b->getComponent<ExplainBadge>()) badge->hideBadge();
    } else if (b == horseNameInputBadge) {
        // The name test ends the chain. After "newhorse_feedback02_y" the request follows; after
        // "newhorse_name_y" or "newhorse_name_empty_y" the text "newhorse_name" is found and the
        // badge stays quiet.
        auto* badge = b->getComponent<ExplainBadge>();
        // Each praise is followed by the request for a name, once.
        if (badge && badge->currentSoundFile.find("newhorse_name") == std::string::npos)
            badge->talk(std::vector<std::string>{"newhorse_name_y", "newhorse_name_i"}, gameObject(), false);
    }
}

// Only a tutorial asked for by the child is made quittable here; the automatic one in firstSound()
// leaves that setting alone.
void HorseCreatorManager::showHelp() {
    if (!tutorial) return;
    tutorial->quittable = true;
    tutorial->StartTutorial();
}

HorseCreatorContainer* HorseCreatorManager::drawer() const {
    GameObject* o = world().findWithTag("StickerMenuContainer");
    return o ? o->getComponent<HorseCreatorContainer>() : nullptr;
}

// Looks at everything under the finger before deciding, because mane or tail and body can overlap
// at one point. For a colour the mane or tail then wins. Without an active item in the drawer a
// tap changes nothing.
void HorseCreatorManager::tappedHandler(Gesture& g) {
    Camera* cam = Camera::main();
    const Vec2 s = g.screenPosition();
    const Vec2 p = cam ? cam->screenToWorld({s.x, s.y, 0}).xy() : s;
    bool onHorse = false, onManeTail = false;
    for (Collider2D* c : Physics::get().overlapPointAll(p)) {
        onHorse = onHorse || c->gameObject()->compareTag("Horse");
        onManeTail = onManeTail || c->gameObject()->compareTag("HorseManeTail");
    }
    if (!onHorse && !onManeTail) return;
    HorseCreatorContainer* d = drawer();
    HorseCreatorItem* item = d ? d->activeItem : nullptr;
    if (!item) return;
    if (item->itemType == HorseCreatorItemType::Color) {
        if (onManeTail)
            setHorseManeTailColor(item->colorHex);
        else
            setHorseFurColor(item->colorHex);
    } else {
        // A style may be tapped onto any part of the horse; its own type decides what changes.
        addItemToHorse(*item);
    }
}

// Must run before "" is passed to either colour setter; until then the remembered values are
// empty. The tail's colour is not remembered separately, as mane and tail are coloured together.
void HorseCreatorManager::startDraggingColor() {
    oldManeTailColor = horseInfo_->maneColor;
    oldFurColor = horseInfo_->furColor;
}

// Redraws only on a real change, so a drag may call this repeatedly. Starting from colour A, the
// first B redraws, a second B does nothing, and "" brings back A. A colour set by a tap does not
// update the remembered one; the next drag start does.
void HorseCreatorManager::setHorseFurColor(const std::string& colorHex) {
    HorseInfo& h = *horseInfo_;
    if (colorHex.empty()) {
        if (h.furColor != oldFurColor) {
            h.furColor = oldFurColor;
            redrawHorse(false);
        }
    } else if (h.furColor != colorHex) {
        h.furColor = colorHex;
        redrawHorse(false);
    }
}

// Only the mane's colour is compared, and the tail follows it. Undoing therefore gives the tail
// the mane's remembered colour.
void HorseCreatorManager::setHorseManeTailColor(const std::string& colorHex) {
    HorseInfo& h = *horseInfo_;
    if (colorHex.empty()) {
        if (h.maneColor != oldManeTailColor) {
            h.maneColor = oldManeTailColor;
            h.tailColor = oldManeTailColor;
            redrawHorse(false);
        }
    } else if (h.maneColor != colorHex) {
        h.maneColor = colorHex;
        h.tailColor = colorHex;
        redrawHorse(false);
    }
}

// Types other than mane and tail leave the recipe as it is, though the sound still plays and the
// horse is redrawn.
void HorseCreatorManager::addItemToHorse(HorseCreatorItem& item) {
    playSound("Audio/SFX/placeiz");
    if (item.itemType == HorseCreatorItemType::Tail) horseInfo_->tailID = item.itemID;
    if (item.itemType == HorseCreatorItemType::Mane) horseInfo_->maneID = item.itemID;
    redrawHorse(true);
}

// Pass true when a mane or tail shape changed, so that the tap outlines fit the new shape. A
// colour leaves the shape alone and skips that work.
void HorseCreatorManager::redrawHorse(bool rebuildOutlines) {
    Horse* h = horse ? horse->getComponent<Horse>() : nullptr;
    if (!h) return;
    h->setHorseInfo(horseInfo_);
    if (rebuildOutlines) h->addPolygonCollider2D();
}

void HorseCreatorManager::playSound(const std::string& clip) {
    if (auto* src = getComponent<AudioSource>()) {
        src->setClip(Resources::get().clip(clip));
        src->loop = false;
        src->play();
    }
}

bool HorseCreatorManager::nameDialogOpen() const { return horseNameDialog && horseNameDialog->activeSelf(); }

void HorseCreatorManager::openHorseNameDialog() {
    // The dialog is activated first because its input, badge and portrait are children of it and
    // stay inactive until it is.
    if (horseNameDialog) horseNameDialog->setActive(true);
    if (horseNameInputBadge)
        if (auto* b = horseNameInputBadge->getComponent<ExplainBadge>()) {
            // Builds eight keys, from "newhorse_feedback01_y" and "newhorse_feedback01_i" up to
            // "newhorse_feedback04_i".
            std::vector<std::string> praise;
            for (int n = 1; n <= 4; ++n)
                for (const char* key : {"_y", "_i"}) praise.push_back("newhorse_feedback0" + std::to_string(n) + key);
            b->talk(praise, gameObject(), false);
        }
    if (horseNameInput) {
        horseNameInput->setActive(true);
        // The recipe holds what was typed before the last close, so reopening the dialog shows
        // that name again.
        if (auto* in = horseNameInput->getComponent<HorseNameInput>()) in->setText(horseInfo_->name);
    }
    if (namePortrait)
        if (auto* p = namePortrait->getComponent<HorsePortrait>()) {
            p->setHorseInfo(std::make_shared<HorseInfo>(*horseInfo_));
            p->putOnSortingLayer("UI");
        }
    if (pinkOfDeath)
        if (auto* pod = pinkOfDeath->getComponent<PinkOfDeath>()) pod->show();
    if (okBtn) okBtn->setActive(false);
    // Back returns from the dialog to the horse, for the very first horse too.
    if (backBtn) backBtn->setActive(true);
}

// Keeps the typed name in the recipe without checking it; blanks are refused only on saving.
void HorseCreatorManager::closeHorseNameDialog() {
    if (horseNameDialog) horseNameDialog->setActive(false);
    if (horseNameInput) {
        horseNameInput->setActive(false);
        if (auto* in = horseNameInput->getComponent<HorseNameInput>()) horseInfo_->name = in->text();
    }
    if (pinkOfDeath)
        if (auto* pod = pinkOfDeath->getComponent<PinkOfDeath>()) pod->hide();
    if (okBtn) okBtn->setActive(true);
    // Undoes what opening did to the back button, but only for a first horse; later horses keep it
    // as their way out.
    if (backBtn && firstHorse()) backBtn->setActive(false);
    // This one name, matched exactly, takes the mane away. The outlines are rebuilt so that taps
    // no longer find it.
    if (horseInfo_->name == kNoManeName) {
        horseInfo_->maneID = 0;
        redrawHorse(true);
    }
}

void HorseCreatorManager::backBtnPressed() {
    // Asked before firstHorse(), otherwise the first horse's dialog could not be closed with this
    // button.
    if (nameDialogOpen()) {
        closeHorseNameDialog();
        return;
    }
    if (firstHorse()) return;  // no way out before the first horse is saved
    // Leaving drops the horse being made; nothing is written.
    LumoControl* c = LumoControl::control;
    sceneflow::changeScene(c ? c->previousScene : std::string(), false);
}

// Can be pressed repeatedly: a blank name returns early and leaves stored_ false for another try,
// while after a successful save further presses do nothing.
void HorseCreatorManager::saveAndExit() {
    LumoControl* c = LumoControl::control;
    LumoSaveData* s = save();
    if (stored_ || !c || !s) return;
    // Happens before the name check, so a refused blank name still moves 2 to 3; the next press
    // finds 3 and leaves it.
    if (s->tutorialState == 2) s->tutorialState = 3;
    if (horseNameInput)
        if (auto* in = horseNameInput->getComponent<HorseNameInput>()) horseInfo_->name = in->text();
    // A horse needs a name the child can see on its card: blanks alone do not count. The
    // dice shows the way while Yola or Ilvy ask for a name.
    if (onlyBlanks(horseInfo_->name)) {
        if (diceBtn)
            if (auto* dice = diceBtn->getComponent<HorseNameDiceBtn>()) dice->pulse(4.f);
        if (horseNameInputBadge)
            if (auto* b = horseNameInputBadge->getComponent<ExplainBadge>())
                b->talk(std::vector<std::string>{"newhorse_name_empty_y", "newhorse_name_empty_i"}, gameObject(), false);
        return;
    }
    // Set before storing, because the dialog's OK could otherwise store the same horse again
    // during the celebration.
    stored_ = true;
    // The recipe hands out the standard accessories itself; the set given while the horse
    // was being made only stood in for it.
    horseInfo_->unlockedAccessories.clear();
    // Read once before storing, since the callback clears the flag in the control object.
    const bool fallback = c->generateFallbackHorse;
    StoreNewHorse(*s, horseInfo_, [c, fallback](HorseInfo& h) {
        if (!fallback) return;
        // The starter horse after a damaged save: strong enough for the harder tournaments.
        h.level = 6;
        h.jumpingLevel = 2;
        h.speedLevel = 2;
        h.staminaLevel = 2;
        ItemUnlockLogic::GiveHorseBonusAccessories(h, 1);
        // Cleared so that the next horse made is an ordinary one.
        c->generateFallbackHorse = false;
    });
    startRoutine(celebrate(c->previousScene));
}

// The scene name is taken by value: the routine lives on across its waits, after the caller has
// returned.
Routine HorseCreatorManager::celebrate(std::string next) {
    // The new horse is stored; before the map opens it jumps for joy under a shower of
    // stars while Yola or Ilvy cheer.
    if (horseNameDialog) horseNameDialog->setActive(false);
    if (horseNameInput) horseNameInput->setActive(false);
    if (pinkOfDeath)
        if (auto* pod = pinkOfDeath->getComponent<PinkOfDeath>()) pod->hide();
    if (backBtn) backBtn->setActive(false);
    if (okBtn) okBtn->setActive(false);
    celebrating_ = true;
    if (horse)
        if (auto* a = horse->getComponent<Animator>()) a->setTrigger("jump");
    if (stars) {
        stars->setActive(true);
        if (auto* p = stars->getComponent<ParticleSystem>()) p->play();
    }
    playSound("Audio/SFX/horse_cheer");
    // Stays false without a badge, or if it did not start to talk, which shortens the last wait.
    bool talking = false;
    if (helpBadge)
        if (auto* b = helpBadge->getComponent<ExplainBadge>()) {
            b->talk(std::vector<std::string>{"newhorse_done_y", "newhorse_done_i"}, gameObject(), false);
            talking = b->talking;
        }
    co_await waitSeconds(0.5f);
    if (stars)
        if (auto* p = stars->getComponent<ParticleSystem>()) p->stop();
    // Long enough to see the jump; the cheer may finish on the way to the map.
    co_await waitSeconds(talking ? 1.7f : 1.2f);
    sceneflow::showLoadingOverlay();
    sceneflow::changeScene(next, false);
}

// ---- buttons ---------------------------------------------------------------

HorseCreatorOKBtn::HorseCreatorOKBtn() {
    on("ButtonPressed", [] {
        if (auto* m = managerOfScene()) m->openHorseNameDialog();
    });
}

HorseNameOKBtn::HorseNameOKBtn() {
    // Safe to send on every press, as saveAndExit() itself refuses blank names and repeated saves.
    on("ButtonPressed", [] {
        if (auto* m = managerOfScene()) m->saveAndExit();
    });
}

HorseCreatorBackBtn::HorseCreatorBackBtn() {
    on("ButtonPressed", [] {
        if (auto* m = managerOfScene()) m->backBtnPressed();
    });
}

// The drawer sits on another object, so it is found by tag at each message. The tab index is
// passed straight on and must match the order of the container's tabs: 0 colours, 1 manes, 2
// tails.
HorseCreatorTabManager::HorseCreatorTabManager() {
    on("OpenTab", [this] {
        auto* tabs = getComponent<TabManager>();
        GameObject* o = world().findWithTag("StickerMenuContainer");
        auto* d = o ? o->getComponent<HorseCreatorContainer>() : nullptr;
        if (tabs && d) d->fillWithItems(tabs->selectedTabIndex);
    });
}
