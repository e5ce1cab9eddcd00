/*
 * Runs the stable box around one shared HorseInfo record. start() finds the active horse in the
 * save data and keeps that same record, so everything the dressing methods change is changed in
 * the save held in memory. Taps, drawer drops and buttons mostly arrive as messages whose handlers
 * are registered in the constructors. Each change to what the horse wears ends in
 * UpdateHorseInfo(), which totals the bonuses and then redraws horse and card. Save() is called
 * only on the way out, by the back button through saveAndExit() and by the start button in
 * pressed().
 */
#include "horsebox/horse_box_manager.h"

#include <algorithm>

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "creator/horse_creator_container.h"
#include "creator/horse_creator_item.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse.h"
#include "horse/horse_accessory_attribute_table.h"
#include "horse/horse_profile.h"
#include "horsebox/horse_box_hoof_cleaning.h"
#include "horsebox/horse_box_stencil.h"
#include "ui/tab.h"

using namespace eng;

namespace {
// Null while there is no controller or no save data, so callers have to test the result.
LumoSaveData* save() {
    auto* c = LumoControl::control;
    return c && c->saveData ? c->saveData.get() : nullptr;
}

// Looked up by tag at each press, so the buttons hold no pointer to the manager and do nothing
// when there is none.
HorseBoxManager* boxManager() {
    GameObject* m = World::get().findWithTag("SceneManager");
    return m ? m->getComponent<HorseBoxManager>() : nullptr;
}

// The highest decoration number that belongs on the mane. With the fallback of 27, number 27 goes
// on the mane and 28 on the tail.
int threshold() { return LumoControl::control ? LumoControl::control->decorationThreshold : 27; }

// The two kinds that cannot be worn with a blanket. They do not exclude each other.
bool isSaddleKind(HorseCreatorItemType t) {
    return t == HorseCreatorItemType::Saddle || t == HorseCreatorItemType::SaddlePad;
}
}  // namespace

HorseBoxManager::HorseBoxManager() {
    on("TutorialFinished", [this](const MsgArg& a) { tutorialFinished(a.asObject()); });
    on("BadgeFinishedTalking", [this](const MsgArg& a) { badgeFinishedTalking(a.asObject()); });
    on("ShowHelp", [this] { showHelp(); });
    on("OpenTab", [this] { openTab(); });
    // A card dropped on the horse by the drawer; the object lives only during the call.
    on("addItemToHorse", [this](const MsgArg& a) {
        GameObject* o = a.asObject();
        if (auto* item = o ? o->getComponent<HorseCreatorItem>() : nullptr) addItemToHorse(*item);
    });
}

void HorseBoxManager::awake() {
    // The box only shows its horse: no physics, no riding.
    if (horse) {
        if (auto* h = horse->getComponent<Horse>()) h->DisableCollider();
        if (Component* riding = horse->getComponentByName("RidingGameHorse")) riding->setEnabled(false);
    }
    // Without a controller the box takes the care role. The null check on the start button is
    // nested, so a missing one cannot fall through to the branch that hides the back button.
    const bool care = !LumoControl::control || LumoControl::control->horseBoxSetup == 0;
    if (care) {
        if (startBtn) startBtn->setActive(false);
    } else if (backBtn) {
        backBtn->setActive(false);
    }
}

void HorseBoxManager::start() {
    LumoSaveData* s = save();
    if (s) {
        for (const auto& h : s->horses) {
            if (!h || h->horseID != s->activeHorse) continue;
            horseInfo = h;  // the last match wins
            if (auto* p = horseProfile ? horseProfile->getComponent<HorseProfile>() : nullptr) p->setHorseInfo(h);
            if (auto* t = horseName ? horseName->getComponent<TextRenderer>() : nullptr) t->setText(h->name);
        }
    }
    // This also catches missing save data, logged as number -1. Returning here leaves horseInfo
    // null, and the dressing methods then do nothing until the map has loaded.
    if (!horseInfo) {
        log("HorseBox: no horse with the active number " + std::to_string(s ? s->activeHorse : -1) +
            " in the save; going to the map");
        if (LumoControl::control) LumoControl::control->sceneToLoad = "Map";
        world().loadScene("Map");
        return;
    }
    if (Horse* h = horse ? horse->getComponent<Horse>() : nullptr) {
        h->setHorseInfo(horseInfo);
        h->putHorseOnSortingLayer("BG");
        h->sortHorseToIndex(1);
        h->addPolygonCollider2D();
        // "Horse" marks the body with its hair, "HorseManeTail" the accessory slots and the rest.
        h->setTag("HorseManeTail");
        // The order matters: the broad tag goes on first, then these parts get "Horse" in its
        // place. A part may be null.
        for (GameObject* part : {h->gameObject(), h->front, h->back, h->tail, h->maneNeck, h->maneHead, h->hoof1,
                                 h->hoof2, h->hoof3, h->hoof4, h->eye})
            if (part) part->setTag("Horse");
        HorseBoxStencil::rebuild(*h);
    }
    hideEmptyTabs();
    started_ = true;
    // The tour starts by itself only in state 3. The start button moves that state on to 4, and
    // from then on the tour is reached through showHelp().
    if (s && s->tutorialState == 3 && tutorials[0]) tutorials[0]->StartTutorial();
}

void HorseBoxManager::hideEmptyTabs() {
    // A tab of a kind the horse owns nothing of would open an empty drawer: it is left out
    // and the tabs after it close up (the all-items mode shows everything).
    GameObject* strip = world().findWithTag("StickerMenuContainer");
    auto* drawer = strip ? strip->getComponent<HorseCreatorContainer>() : nullptr;
    GameObject* tabsObj = menu ? menu->find("Tabs") : nullptr;
    // In the all-items mode the whole row stays. A missing controller does not count as that mode,
    // so the tabs are then still filtered.
    if (!drawer || !tabsObj || !horseInfo || (LumoControl::control && LumoControl::control->CM())) return;
    std::vector<Tab*> tabs;
    for (GameObject* c : tabsObj->children())
        if (auto* t = c->getComponent<Tab>()) tabs.push_back(t);
    // Places are read and handed out in tabIndex order, whatever the order of the children.
    std::sort(tabs.begin(), tabs.end(), [](Tab* a, Tab* b) { return a->tabIndex < b->tabIndex; });
    // The places are copied before any tab moves, because tabs take over each other's. If only the
    // tab at index 2 has nothing to show, it is hidden, index 3 moves to slots[2] and index 4 to
    // slots[3].
    std::vector<Vec3> slots;
    for (Tab* t : tabs) slots.push_back(t->transform().localPosition());
    size_t next = 0;
    for (Tab* t : tabs) {
        bool owned = false;
        // A tab whose index has no entry in the drawer counts as not owned and is hidden. An
        // unlocked item counts only if its number lies within 1 to kind.count: with a count of 12,
        // item 13 does not keep the tab.
        if (t->tabIndex >= 0 && t->tabIndex < static_cast<int>(drawer->tabs.size())) {
            const ItemTypeCountRelation& kind = drawer->tabs[t->tabIndex];
            for (const auto& a : horseInfo->unlockedAccessories)
                owned = owned || (a && a->itemType == kind.itemType && a->itemID >= 1 && a->itemID <= kind.count);
        }
        if (!owned) {
            t->gameObject()->setActive(false);
            continue;
        }
        t->transform().setLocalPosition(slots[next++]);
    }
    // The drawer opens on the first kind that is left.
    auto* manager = tabsObj->getComponent<TabManager>();
    if (!manager) return;
    // The list is still sorted, so this finds the leftmost kind in tabIndex order. If every tab
    // was hidden, the selection stays as it was.
    for (Tab* t : tabs)
        if (t->gameObject()->activeSelf()) {
            if (t->tabIndex != manager->selectedTabIndex) manager->selectStickerWithIndex(t->tabIndex, false);
            break;
        }
}

void HorseBoxManager::update() {
    // While the hoof panel is open the back key only closes it (the home button, which
    // otherwise takes the key, looks after every update).
    if (hoofCleaningOpen() && Input::get().backPressed()) {
        Input::get().consumeBack();
        closeHoofCleaning();
    }
}

// Only the end of the first tutorial starts the follow-up. The follow-up's own end does not match,
// so the chain stops there.
void HorseBoxManager::tutorialFinished(GameObject* t) {
    if (t && tutorials[0] && t == tutorials[0]->gameObject() && tutorials[1]) {
        tutorials[1]->StartTutorial();
    }
}

// The hoof panel has a badge of its own, so only the help badge is hidden here.
void HorseBoxManager::badgeFinishedTalking(GameObject* b) {
    if (b && b == helpBadge)
        if (auto* badge = b->getComponent<ExplainBadge>()) badge->hideBadge();
}

// Both tutorials are made quittable up front, because the second is started later by
// tutorialFinished(), which does not set this.
void HorseBoxManager::showHelp() {
    for (Tutorial* t : tutorials)
        if (t) t->quittable = true;
    if (tutorials[0]) tutorials[0]->StartTutorial();
}

// tapped() on a drawer handle toggles, so a handle is tapped only while its isUp is false. Tapping
// one that is up would put the drawer away.
void HorseBoxManager::openTab() {
    // The drawer is refilled by the tab handler in any case.
    if (!menu) return;
    if (!menuOpen)
        for (GameObject* c : menu->children())
            if (auto* sw = c->getComponent<StickerMenuSwitch>()) sw->tappedHandler();
    // The tabs stay in sight while the drawer is put away: a tap on one brings it back up.
    for (GameObject* c : menu->children())
        if (auto* sw = c->getComponent<HorseBoxMenuSwitch>(); sw && !sw->isUp) sw->tapped();
}

// The drawer handle plays through this same AudioSource, so the clip and the loop flag are set
// anew for each sound.
void HorseBoxManager::playSound(const std::string& clip) {
    if (auto* src = getComponent<AudioSource>()) {
        src->setClip(Resources::get().clip(clip));
        src->loop = false;
        src->play();
    }
}

// Only collects the matches and leaves the horse unchanged. The result holds the worn records
// themselves, so the caller can erase them by pointer. For a horse in saddle, pad and bandage, a
// new blanket returns saddle and pad, while a new saddle returns only the old saddle.
AccessoryList HorseBoxManager::excludedBy(const HorseInfo& horse, HorseCreatorItemType type, int itemID,
                                          int decorationThreshold) {
    AccessoryList out;
    for (const auto& a : horse.accessories) {
        if (!a) continue;
        bool excluded = false;
        if (type == HorseCreatorItemType::Blanket && isSaddleKind(a->itemType)) excluded = true;
        if (isSaddleKind(type) && a->itemType == HorseCreatorItemType::Blanket) excluded = true;
        // One item per kind, except decorations, which have two places and are decided below.
        if (type != HorseCreatorItemType::Decoration && a->itemType == type) excluded = true;
        if (type == HorseCreatorItemType::Decoration && a->itemType == HorseCreatorItemType::Decoration) {
            // One on the mane and one on the tail.
            const bool newOnMane = itemID <= decorationThreshold;
            const bool wornOnMane = a->itemID <= decorationThreshold;
            // With a threshold of 27, a new decoration 30 replaces a worn 40, as both are for the
            // tail, and leaves a worn 10 on the mane.
            excluded = newOnMane == wornOnMane;
        }
        if (excluded) out.push_back(a);
    }
    return out;
}

// Only the kind and number are passed on, so nothing refers to the card after the call.
void HorseBoxManager::addItemToHorse(HorseCreatorItem& item) { addItemToHorse(item.itemType, item.itemID); }

void HorseBoxManager::addItemToHorse(HorseCreatorItemType type, int itemID) {
    if (!horseInfo) return;
    if (type == HorseCreatorItemType::Color) return;  // the box offers no colours
    // Mane and tail are single numbers in the record, not entries in the accessory list. A new one
    // overwrites the old, excludes nothing and leaves the bonuses as they are.
    if (type == HorseCreatorItemType::Tail || type == HorseCreatorItemType::Mane) {
        (type == HorseCreatorItemType::Tail ? horseInfo->tailID : horseInfo->maneID) = itemID;
        playSound("Audio/SFX/placeiz");
        UpdateHorseInfo();
        return;
    }
    playSound("Audio/SFX/equip");
    // This has to run before the new item is added, or the item would be found as one of its own
    // kind and removed again. Putting on an item already worn swaps its record and leaves no
    // duplicate.
    const AccessoryList gone = excludedBy(*horseInfo, type, itemID, threshold());
    auto& worn = horseInfo->accessories;
    for (const auto& g : gone) std::erase(worn, g);
    worn.push_back(std::make_shared<HorseAccessory>(type, itemID));
    UpdateHorseInfo();
}

// Compares pointers, not kind and number, so the caller must pass the record taken from the worn
// list. An equal copy would remove nothing.
void HorseBoxManager::removeItemFromHorse(const std::shared_ptr<HorseAccessory>& accessory) {
    if (!horseInfo) return;
    std::erase(horseInfo->accessories, accessory);
    UpdateHorseInfo();
}

HorseBoxManager::Bonus HorseBoxManager::bonusOf(const AccessoryList& worn) {
    using B = HorseCreatorItemBonusType;
    Bonus b;
    for (const auto& a : worn) {
        if (!a) continue;
        const std::string key = HorseAccessoryAttributeTable::Key(a->itemType, a->itemID);
        // An item without an entry in the table is worn for its looks and adds nothing.
        if (!HorseAccessoryAttributeTable::Contains(key)) continue;
        b.stamina += HorseAccessoryAttributeTable::Amount(key, B::Stamina);
        b.speed += HorseAccessoryAttributeTable::Amount(key, B::Speed);
        b.jumping += HorseAccessoryAttributeTable::Amount(key, B::Jumping);
    }
    return b;
}

// The totals are computed from zero and overwrite the old ones, so repeated calls give the same
// result and a removed item leaves no bonus behind.
void HorseBoxManager::UpdateHorseInfo() {
    if (!horseInfo) return;
    const Bonus b = bonusOf(horseInfo->accessories);
    horseInfo->staminaPlus = b.stamina;
    horseInfo->speedPlus = b.speed;
    horseInfo->jumpingPlus = b.jumping;
    redraw();
}

// The record is applied before the collider and the stencil are rebuilt, the same order as in
// start(). The card is updated even when there is no horse object.
void HorseBoxManager::redraw() {
    if (Horse* h = horse ? horse->getComponent<Horse>() : nullptr) {
        h->setHorseInfo(horseInfo);
        h->addPolygonCollider2D();
        HorseBoxStencil::rebuild(*h);
    }
    if (auto* p = horseProfile ? horseProfile->getComponent<HorseProfile>() : nullptr) p->setHorseInfo(horseInfo);
}

// Without a controller there is nothing to save, and the map is the way out.
void HorseBoxManager::saveAndExit() {
    LumoControl* c = LumoControl::control;
    if (c) c->Save();
    sceneflow::changeScene(c ? c->previousScene : std::string("Map"), false);
}

void HorseBoxManager::openHoofCleaning() {
    // A second press while the panel is open must not reach resetHoof(), which would undo the
    // cleaning done so far.
    if (!hoofCleaning || hoofCleaning->activeSelf()) return;
    hoofCleaning->setActive(true);
    if (auto* panel = hoofCleaning->getComponentInChildren<HorseBoxHoofCleaning>()) {
        panel->resetHoof();
        panel->explain();
    }
}

// Only hides the panel. The hoof is reset the next time it is opened.
void HorseBoxManager::closeHoofCleaning() {
    if (hoofCleaning) hoofCleaning->setActive(false);
}

bool HorseBoxManager::hoofCleaningOpen() const { return hoofCleaning && hoofCleaning->activeSelf(); }

// ---- buttons ---------------------------------------------------------------

HorseBoxBackBtn::HorseBoxBackBtn() {
    on("ButtonPressed", [] {
        sceneflow::showLoadingOverlay();
        if (auto* m = boxManager()) m->saveAndExit();
    });
}

HorseBoxStartBtn::HorseBoxStartBtn() {
    trackScenes = {{{"Yola_Ilvy_Wiese_01", "Yola_Ilvy_Wiese_02", "Yola_Ilvy_Wiese_03"},
                    {"Yola_Ilvy_Wald_01", "Yola_Ilvy_Wald_02", "Yola_Ilvy_Wald_03"},
                    {"Yola_Ilvy_Springreiten_01", "Yola_Ilvy_Springreiten_02", "Yola_Ilvy_Springreiten_03"}}};
    on("ButtonPressed", [this] { pressed(); });
}

std::string HorseBoxStartBtn::trackScene(int tournament, int stage) const {
    // The empty string is the signal for pressed() to choose a fallback track.
    if (tournament < 0 || tournament >= 3 || stage < 0 || stage >= 3) return "";
    return trackScenes[tournament][stage];
}

void HorseBoxStartBtn::pressed() {
    LumoControl* c = LumoControl::control;
    if (!c) return;
    // The state is moved on before Save(), so the save includes it. Other states are left alone.
    if (LumoSaveData* s = save(); s && s->tutorialState == 3) s->tutorialState = 4;
    c->Save();
    std::string track = trackScene(c->tournament, c->tournamentCurrentTrack);
    if (track.empty()) {
        // A stage outside the table would leave the child on a blank screen: ride the
        // first stage of the discipline (or the first race) instead.
        log("HorseBox: no track for tournament " + std::to_string(c->tournament) + " stage " +
            std::to_string(c->tournamentCurrentTrack) + "; riding the discipline's first stage");
        // Tournament 1 with stage 5 falls back to the first track of row 1. Tournament 7 has no
        // row, so the second lookup is empty too and the very first track is used.
        track = trackScene(c->tournament, 0);
        if (track.empty()) track = trackScenes[0][0];
    }
    sceneflow::changeScene(track, false);
}

void HorseBoxMenuSwitch::awake() {
    // onEnable() subscribes only to a gesture that is already there, so one is added here if the
    // scene gave the handle none.
    if (!getComponent<TapGesture>()) gameObject()->addComponent<TapGesture>();
}

void HorseBoxMenuSwitch::onEnable() {
    if (auto* tap = getComponent<TapGesture>()) sub_ = tap->onCompleted([this](Gesture&) { tapped(); });
}

// Zero means not subscribed. Clearing the number keeps a later disable from unsubscribing the same
// one twice.
void HorseBoxMenuSwitch::onDisable() {
    if (auto* tap = getComponent<TapGesture>(); tap && sub_) tap->unsubscribe(sub_);
    sub_ = 0;
}

void HorseBoxMenuSwitch::tapped() {
    if (GameObject* mgr = world().findWithTag("SceneManager"))
        if (auto* src = mgr->getComponent<AudioSource>()) {
            src->setClip(Resources::get().clip("Audio/SFX/button"));
            src->loop = false;
            src->play();
        }
    // Mirrors the arrow and keeps its size, for example from -0.8 to 0.8 and back. Its direction
    // stays right only if it starts out matching isUp.
    if (arrow) {
        Vec3 s = arrow->transform().localScale();
        s.y = -s.y;
        arrow->transform().setLocalScale(s);
    }
    // The clip is chosen from the state before the flip: a raised drawer plays "MenuDown". isUp
    // then changes at once, not when the slide ends, so openTab() already sees the new state
    // during the movement.
    if (menu)
        if (auto* a = menu->getComponent<Animator>()) a->play(isUp ? "MenuDown" : "MenuUp");
    isUp = !isUp;
}

HorseBoxHoofBtn::HorseBoxHoofBtn() {
    on("ButtonPressed", [] {
        if (auto* m = boxManager()) m->openHoofCleaning();
    });
}
