/*
 * Builds the archive board from the save and keeps the two in step. start() measures the camera,
 * parks the board off screen, fills the list and replaces the big card; update() then switches
 * list objects on only near the screen. Deleting and importing change the save first, then set and
 * refresh the big card, then clear and refill the list. Choosing a card only changes modes and the
 * big card. The save's horses and its activeHorse are the state that all of these steps share.
 */
#include "archive/horse_archive.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/clipboard_horse_reader.h"
#include "archive/horse_archive_buttons.h"
#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_profile.h"
#include "ui/button.h"
#include "ui/menu_container.h"
#include "ui/pink_of_death.h"

using namespace eng;

namespace {

// The layer exists from program start, so nothing drawn on it ever falls back to "Default".
const bool kArchiveLayerRegistered = [] {
    SortingLayers::add(HorseArchive::kLayer, "UI");
    return true;
}();

// Null when there is no control or it holds no save; callers have to check.
LumoSaveData* saveData() {
    return LumoControl::control && LumoControl::control->saveData ? LumoControl::control->saveData.get() : nullptr;
}

// Visits `o` itself first, then its descendants. `fn` must not add or remove children while the
// walk is under way.
void walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (GameObject* c : o->children()) walk(c, fn);
}

// Leaves out horseID, so two horses with the same name and looks count as the same one whatever
// their ids are.
bool sameHorse(const HorseInfo& h, const BasicHorseInfo& b) {
    return h.name == b.name && h.furColor == b.furColor && h.maneID == b.maneID && h.maneColor == b.maneColor &&
           h.tailID == b.tailID && h.tailColor == b.tailColor;
}

// The pencil on the big card says that tapping it opens the horse for care and dressing.
void addEditSign(GameObject* card) {
    GameObject* sign = World::get().create("EditSign", card);
    auto* r = sign->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite("Sprites/UI/btn_edit-half"));
    r->setSortingOrder(90);
    sign->transform().setLocalPosition({2.45f, 3.45f, 0});
    sign->transform().setLocalScale({0.9f, 0.9f, 1});
}

// Counts UTF-8 code points, to keep a very long name out of a dialog sentence.
size_t codePoints(const std::string& s) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so "Jörg" counts as 4 although it
    // takes 5 bytes.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

HorseArchive::HorseArchive() {
    (void)kArchiveLayerRegistered;
    on("MarkHorseProfile", [this](const MsgArg& a) { MarkHorseProfile(a.asObject()); });
    on("DeleteHorseProfile", [this](const MsgArg& a) { DeleteHorseProfile(a.asObject()); });
    // The dialogs' badges report here when they have finished; nothing follows from it.
    on("BadgeFinishedTalking", [] {});
}

void HorseArchive::putOnArchiveLayer(GameObject* o) {
    if (!o) return;
    // Reaches only renderers that exist now, so it has to run again whenever a tree may have
    // gained new ones.
    walk(o, [](GameObject* g) {
        for (auto* r : g->getComponents<Renderer>()) r->setSortingLayer(kLayer);
    });
}

void HorseArchive::start() {
    // Comes first because the holder's position, the list's minimum height and the switching range
    // all depend on these sizes.
    if (Camera* cam = Camera::main()) {
        camHalfHeight = cam->orthographicSize;
        camHalfWidth = cam->halfWidth();
    }
    // With the default half width the holder goes to -6.835 - 13.655 = -20.49, which puts the
    // board's right edge exactly on the screen's left edge.
    if (GameObject* holder = gameObject()->parent())
        holder->transform().setLocalPosition({-kPanelHalfWidth - camHalfWidth, 0, 0});

    fillWithHorses();

    // The big card: a fresh card that opens the horse box when tapped, in the place the
    // scene keeps for it.
    if (GameObject* old = activeHorseProfile) {
        if (GameObject* card = world().instantiate("Prefabs/Horse/HorseProfile", old->parent())) {
            card->setName("ActiveHorseProfile");
            card->addComponent<Button>();
            card->addComponent<HorseArchiveEditBtn>();
            card->transform().setLocalPosition(old->transform().localPosition());
            card->transform().setLocalScale(old->transform().localScale());
            addEditSign(card);
            // The old card's parent, position and scale have been copied by now, so it can go. The
            // pointer moves to the new card straight away, as the old object no longer exists.
            world().destroyImmediate(old);
            activeHorseProfile = card;
            putOnArchiveLayer(card);
        }
    }

    LumoSaveData* save = saveData();
    if (save)
        if (auto h = save->ActiveHorseInfo()) {
            showOnBigCard(h);
            if (auto* p = activeHorseProfile ? activeHorseProfile->getComponent<HorseProfile>() : nullptr)
                p->setProfileMode(3);
        }
    // Unless alwaysShowProfile is set, the big card stays hidden until openClose() shows it.
    // Without a horse it is hidden in either case.
    if (activeHorseProfile) activeHorseProfile->setActive(alwaysShowProfile && save && !save->horses.empty());
}

void HorseArchive::fillWithHorses() {
    if (!scrollArea) return;
    LumoSaveData* save = saveData();
    // Gives the reference below something to bind to when there is no save; the list then holds
    // just the new-horse slot.
    static const std::vector<std::shared_ptr<HorseInfo>> kNone;
    const auto& horses = save ? save->horses : kNone;

    // Even indices go left, odd ones right, two to a row: 0 lies at (-3.055, -5.54), 1 at (3.055,
    // -5.54) and 2 at (-3.055, -15.62).
    auto cell = [](size_t k) {
        return Vec3{k % 2 == 0 ? -kColumnX : kColumnX, kFirstRowY - kRowStep * static_cast<float>(k / 2), 0};
    };
    for (size_t k = 0; k < horses.size(); ++k) {
        GameObject* c = world().instantiate("Prefabs/Horse/HorseProfile", scrollArea);
        // Positions come from k, so a card that could not be made leaves its cell empty and the
        // others keep their places.
        if (!c) continue;
        // Switched on by update() once it is near the screen, from the next frame on.
        c->setActive(false);
        auto* card = c->getComponent<HorseProfile>();
        card->setHorseInfo(horses[k]);
        card->sortToIndex(4);
        card->selectable = true;
        card->horseArchive = gameObject();
        // `save` cannot be null here: without one, `horses` is empty and the loop does not run.
        if (horses[k] && horses[k]->horseID == save->activeHorse) card->setProfileMode(5);
        if (card->deleteBtn) card->deleteBtn->addComponent<HorseDeleteBtn>()->horseProfile = card;
        // Follows the calls that set up the card and its bin, so that renderers they may have
        // added change layer as well.
        putOnArchiveLayer(c);
        c->transform().setLocalPosition(cell(k));
    }
    // The slot takes the cell after the last horse: with three horses that is index 3, on the
    // right at y -15.62.
    const Vec3 slotAt = cell(horses.size());
    if (GameObject* slot = world().instantiate("Prefabs/Horse/HorseArchiveNewSlot", scrollArea)) {
        slot->setActive(false);
        slot->transform().setLocalPosition(slotAt);
        putOnArchiveLayer(slot);
    }

    // Leaves the same 5.54 below the last row as above the first, but is at least one screen high.
    // Three horses give 5.54 + 15.62 = 21.16; one horse gives 11.08, raised to 15.36 at the
    // default camera size.
    const float height = std::max(-kFirstRowY - slotAt.y, 2 * camHalfHeight);
    if (auto* r = scrollArea->getComponent<SpriteRenderer>()) r->size = {kListWidth, height};
    if (auto* box = scrollArea->getComponent<BoxCollider2D>()) box->setSize({kListWidth, height});
    // The cells were counted down from the list's top edge, while its origin is its middle, so
    // everything moves up by half the height. This shifts each child present, which is why clear()
    // has to run before a refill.
    for (GameObject* c : scrollArea->children()) {
        Vec3 p = c->transform().localPosition();
        c->transform().setLocalPosition({p.x, p.y + height / 2, p.z});
    }
    float minY = 0;
    if (auto* list = scrollArea->getComponent<MenuContainer>()) {
        list->setVerticalListBounds(height, camHalfHeight);
        minY = list->min.y;
    } else {
        // The position at which the list's top meets the screen's top: for a height of 21.16,
        // -(10.58 - 7.68) = -2.9. A list no higher than the screen stays at 0.
        minY = -std::max(0.f, height / 2 - camHalfHeight);
    }
    const Vec3 at = scrollArea->transform().localPosition();
    // A refill therefore also scrolls the list back to its first row.
    scrollArea->transform().setLocalPosition({at.x, minY, 0});
}

void HorseArchive::update() {
    if (!scrollArea) return;
    const float limit = camHalfHeight + kActiveMargin;
    // A copy, so code that runs when a card is switched on or off cannot disturb the loop by
    // changing the child list.
    const std::vector<GameObject*> children = scrollArea->children();
    for (GameObject* c : children) {
        // World position includes the scrolling. At the default size the limit is 7.68 + 5.46 =
        // 13.14 from y 0, so cards are switched on before they scroll into view.
        const bool near = std::abs(c->transform().position().y) < limit;
        if (c->activeSelf() != near) c->setActive(near);
    }
}

void HorseArchive::clear() {
    if (scrollArea) {
        // Destroying a child changes the list of children, so the loop runs over a copy.
        const std::vector<GameObject*> children = scrollArea->children();
        for (GameObject* c : children) world().destroyImmediate(c);
    }
    // Has to follow the destruction, since resources still held by living cards are not unused.
    Resources::get().releaseUnused();
}

// Toggles on `open`, which changes at once; the work that must wait for the board to slide out is
// left to finishClosing().
void HorseArchive::openClose() {
    auto* animator = getComponent<Animator>();
    if (!open) {
        // Opening again while the board is still sliding out: that close never finishes.
        if (closing_) {
            // Left running, it would hide the big card and report "HorseArchiveClosed" while the
            // board is open again.
            stopRoutine(closing_);
            closing_ = {};
        }
        if (animator) animator->play("horse_archive_open");
        tellSceneManager("HorseArchiveOpens");
        if (auto* pod = PinkOfDeath::findOrCreate()) pod->show();
        open = true;
        LumoSaveData* save = saveData();
        if (activeHorseProfile && save && !save->horses.empty()) activeHorseProfile->setActive(true);
    } else {
        if (animator) animator->play("horse_archive_close");
        open = false;
        // A dialog never stays behind over a closed board (the back key closes the board).
        for (GameObject* d : {deleteHorseDialog, importHorseDialog})
            if (d) d->setActive(false);
        if (auto* pod = PinkOfDeath::find()) pod->hide();
        // The handle is kept so that opening again within the quarter second can cancel the rest
        // of the close.
        closing_ = startRoutine(finishClosing());
    }
}

Routine HorseArchive::finishClosing() {
    co_await waitSeconds(kCloseSeconds);
    // Cleared before the message goes out, so a receiver that opens the board again finds no close
    // to stop.
    closing_ = {};
    if (activeHorseProfile && !alwaysShowProfile) activeHorseProfile->setActive(false);
    tellSceneManager("HorseArchiveClosed");
}

void HorseArchive::tellSceneManager(const char* message) {
    if (GameObject* sm = world().findWithTag("SceneManager")) sm->sendMessage(message, {}, false);
}

void HorseArchive::showOnBigCard(const std::shared_ptr<HorseInfo>& horse) {
    if (!activeHorseProfile || !horse) return;
    if (auto* p = activeHorseProfile->getComponent<HorseProfile>()) {
        p->setHorseInfo(horse);
        // Setting the horse may bring in renderers on another layer, so the layer is applied again
        // each time.
        putOnArchiveLayer(activeHorseProfile);
    }
}

void HorseArchive::refreshBigCard() {
    if (!activeHorseProfile) return;
    // Switching off first makes the next call a real change even for a visible card, so its enable
    // hooks run with the new horse.
    activeHorseProfile->setActive(false);
    // A board that was closed meanwhile (the back key) keeps its big card hidden.
    activeHorseProfile->setActive(open || alwaysShowProfile);
}

// Puts the other cards into mode 4 and leaves the tapped card's own mode alone. The save is not
// changed here. With a null card, all cards go to mode 4 and the big card keeps its horse.
void HorseArchive::MarkHorseProfile(GameObject* card) {
    if (scrollArea)
        for (GameObject* c : scrollArea->children())
            if (c != card)
                if (auto* p = c->getComponent<HorseProfile>()) p->setProfileMode(4);
    auto* tapped = card ? card->getComponent<HorseProfile>() : nullptr;
    if (tapped && tapped->horseInfo) showOnBigCard(tapped->horseInfo);
    refreshBigCard();
}

// Only asks; the dialog's button calls DeleteSelectedHorse(). The card is ignored because question
// and deletion both concern the save's active horse.
void HorseArchive::DeleteHorseProfile(GameObject* /*card*/) {
    if (deleteHorseDialog) {
        deleteHorseDialog->setActive(true);
        if (GameObject* q = deleteHorseDialog->findDeep("Question"))
            if (auto* t = q->getComponent<TextRenderer>()) {
                LumoSaveData* save = saveData();
                auto h = save ? save->ActiveHorseInfo() : nullptr;
                // A missing, empty or longer than 20 character name gets the neutral sentence
                // instead.
                const bool named = h && !h->name.empty() && codePoints(h->name) <= 20;
                t->setText(named ? "Soll " + h->name + " wirklich gehen?" : std::string("Soll dieses Pferd wirklich gehen?"));
            }
    }
    if (auto* badge = deleteHorseBadge ? deleteHorseBadge->getComponent<ExplainBadge>() : nullptr)
        badge->talk(std::vector<std::string>{"horse_delete_y", "horse_delete_i"}, gameObject(), false);
}

void HorseArchive::DeleteSelectedHorse() {
    LumoSaveData* save = saveData();
    if (!save) return;
    auto& horses = save->horses;
    // The bin shows only while there is more than one horse: the last horse always stays.
    if (horses.size() <= 1) return;
    // Searches from the back, so if an id occurred twice, the later entry would go.
    for (auto it = horses.rbegin(); it != horses.rend(); ++it)
        if (*it && (*it)->horseID == save->activeHorse) {
            // erase() needs a forward iterator, and base() points one element further on. For a
            // match at index 2, it.base() is index 3 and std::next(it).base() is index 2. The loop
            // must end here, as erasing invalidates `it`.
            horses.erase(std::next(it).base());
            break;
        }
    // At least one horse is left after the size check above. The new choice is made before Save()
    // and the refill, so the file and the marked card both follow it.
    save->activeHorse = horses.front()->horseID;
    LumoControl::control->Save();
    showOnBigCard(horses.front());
    refreshBigCard();
    clear();
    fillWithHorses();
}

void HorseArchive::OpenHorseImportDialog() {
    if (importHorseDialog) importHorseDialog->setActive(true);
    if (auto* badge = importHorseBadge ? importHorseBadge->getComponent<ExplainBadge>() : nullptr)
        badge->talk("02_horse_import_05_y", gameObject(), false);
}

HorseImportResult HorseArchive::ImportHorseFromClipboard() {
    LumoSaveData* save = saveData();
    // A missing save is reported like an unreadable clipboard, and the clipboard is not read.
    if (!save) return HorseImportResult::NothingReadable;
    const std::optional<BasicHorseInfo> found = ClipboardHorseReader::read(PlatformServices::clipboardText());
    if (!found) return HorseImportResult::NothingReadable;
    // The reader has already shortened the name, so an overlong name copied twice is still
    // recognised the second time.
    for (const auto& h : save->horses)
        if (h && sameHorse(*h, *found)) return HorseImportResult::AlreadyThere;

    auto horse = std::make_shared<HorseInfo>();
    horse->name = found->name;
    horse->furColor = found->furColor;
    horse->maneID = found->maneID;
    horse->maneColor = found->maneColor;
    horse->tailID = found->tailID;
    horse->tailColor = found->tailColor;
    // Must come before the refill, which builds its cards from the save. The horse gets no id in
    // this method before it is handed over.
    StoreNewHorse(*save, horse);
    // The big card is the active horse's: it opens that horse in the horse box, so it has
    // to show the newcomer, not the horse chosen before.
    showOnBigCard(horse);
    refreshBigCard();
    clear();
    fillWithHorses();
    return HorseImportResult::Added;
}
