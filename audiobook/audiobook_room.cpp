/*
 * Runs the audiobook room: the chapter list, the drawer of badges, the dialog for a badge and the
 * picture on the stage. The lists fill themselves from the save in start(). A tap on an entry then
 * goes to the AudiobookManager on the object tagged SceneManager, which starts the player for an
 * open chapter or opens the drawer for a locked one. Drawer and player panel make way for each
 * other through the switch's toggle event and messages to the DefaultButtons object. The two
 * managers share the save's tutorialState, so the order in which they read and advance it matters.
 */
#include "audiobook/audiobook_room.h"

#include <algorithm>
#include <cstdio>

#include "ads/ad_placements.h"
#include "audiobook/audiobook_badges.h"
#include "audiobook/audiobook_kit.h"
#include "core/lumo_control.h"
#include "core/save_data.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "map/default_buttons.h"
#include "ui/menu_container.h"
#include "ui/pink_of_death.h"
#include "ui/tab.h"

using namespace eng;

namespace {

// Returns a shared pointer, so the save stays alive while a caller holds raw pointers into it.
// Null without a LumoControl, and callers then treat the lists as empty or do nothing.
std::shared_ptr<LumoSaveData> save() { return LumoControl::control ? LumoControl::control->saveData : nullptr; }

// Half sizes in world units. The defaults apply when there is no main camera; 7.68 gives a screen
// 15.36 high.
struct CamSizes {
    float halfWidth = kReferenceHalfWidth, halfHeight = 7.68f;
};
CamSizes camSizes() {
    CamSizes c;
    if (const Camera* cam = Camera::main()) {
        c.halfWidth = cam->halfWidth();
        c.halfHeight = cam->halfHeight();
    }
    return c;
}

AudiobookManager* sceneAudiobookManager() {
    GameObject* mgr = World::get().findWithTag("SceneManager");
    return mgr ? mgr->getComponent<AudiobookManager>() : nullptr;
}

// Content of height c on a screen of half height H: the container may move by c/2 - H
// either way, and starts at its lowest place, so the first row shows at the top.
void fitScrollArea(GameObject* area, float c, float halfHeight, float x) {
    // With c = 20 and a half height of 7.68 the bounds become -2.32 and 2.32. At -2.32 the
    // content's top edge is at -2.32 + 10 = 7.68, exactly the top of the screen. Content no taller
    // than the screen gives 0 for both, so it cannot move.
    if (auto* box = area->getComponent<BoxCollider2D>()) box->setSize({box->size().x, c});
    if (auto* mc = area->getComponent<MenuContainer>()) {
        mc->max.y = std::max(0.f, c / 2 - halfHeight);
        mc->min.y = -mc->max.y;
        area->transform().setLocalPosition({x, mc->min.y, 0});
    }
}

}  // namespace

// ---- AudiobookBadge -----------------------------------------------------------------------

AudiobookBadge::AudiobookBadge() { on("ButtonPressed", [this] { pressed(); }); }

// Both icon paths are built from badgeID, so the ID must be set before this call.
void AudiobookBadge::SetLocked(bool l) {
    locked = l;
    audiobookkit::setSprite(unlockedIcon, audiobookbadges::badgeIconPath(badgeID, false));
    audiobookkit::setSprite(lockedIcon, audiobookbadges::badgeIconPath(badgeID, true));
    if (lockedIcon) lockedIcon->setActive(locked);
    if (unlockedIcon) unlockedIcon->setActive(!locked);
}

void AudiobookBadge::pressed() {
    if (auto* m = sceneAudiobookManager()) m->openDialogWithBadgeID(badgeID);
}

// ---- AudiobookBadgesMenu ------------------------------------------------------------------

Vec3 AudiobookBadgesMenu::badgePosition(int i) {
    // Two columns filled row by row, even numbers on the left. Badge 5 goes to the right column
    // and, as 5 / 2 is 2, two steps below the first row.
    return {i % 2 == 0 ? -kColumnX : kColumnX, kFirstRowY - kRowStep * static_cast<float>(i / 2), 0};
}

float AudiobookBadgesMenu::contentHeight(int n, float halfHeight) {
    // The row of the last badge: for n = 5, (5 - 1) / 2 = 2 steps below the first. Subtracting it
    // from -kFirstRowY leaves the same margin under the last row as above the first, and the
    // result is never less than one screen.
    const float lowest = n > 0 ? kFirstRowY - kRowStep * static_cast<float>((n - 1) / 2) : kFirstRowY;
    return std::max(-kFirstRowY - lowest, 2 * halfHeight);
}

void AudiobookBadgesMenu::start() {
    const CamSizes cam = camSizes();
    camHalfHeight = cam.halfHeight;
    camHeight = 2 * cam.halfHeight;
    camHalfWidth = cam.halfWidth;
    // Done before the scrollArea check, so the drawer is placed at the right edge even when there
    // is no list to fill.
    if (GameObject* p = gameObject()->parent()) p->transform().setLocalPosition({camHalfWidth - kEdgeInset, 0, 0});
    if (!scrollArea) return;
    auto s = save();
    const int n = s ? static_cast<int>(s->audiobookBadgeInfos.size()) : 0;
    for (int i = 0; i < n; ++i) {
        const auto& info = s->audiobookBadgeInfos[i];
        GameObject* o = world().instantiate("Prefabs/Audiobook/AudiobookBadge", scrollArea);
        if (!o) continue;
        if (auto* b = o->getComponent<AudiobookBadge>()) {
            // An empty slot in the save still gets a badge: it takes its position as ID and stays
            // locked.
            b->badgeID = info ? info->id : i;
            b->SetLocked(!(info && info->done));
        }
        o->transform().setLocalPosition(badgePosition(i));
    }
    const float c = contentHeight(n, camHalfHeight);
    // badgePosition() counts down from the top of the content, but the container is placed by its
    // middle, so the children move up by half the height. With c = 20, a row at -2 ends up at 8.
    // This covers each child of the area, including any that were there before the badges.
    for (GameObject* ch : scrollArea->children()) {
        Vec3 p = ch->transform().localPosition();
        p.y += c / 2;
        ch->transform().setLocalPosition(p);
    }
    fitScrollArea(scrollArea, c, camHalfHeight, scrollArea->transform().localPosition().x);
}

// ---- AudiobookUnlockableChapter -----------------------------------------------------------

void AudiobookUnlockableChapter::SetValues(const std::string& name, bool l, int i) {
    index = i;
    if (nameLabel)
        if (auto* t = nameLabel->getComponent<TextRenderer>()) t->setText("Kapitel " + std::to_string(i + 1) + ": " + name);
    locked = l;
    if (lockedIcon) lockedIcon->setActive(locked);
    if (playIcon) playIcon->setActive(!locked);
    if (picture) {
        audiobookkit::setSprite(picture, audiobookbadges::chapterPicturePath(i));
        // A chapter still to earn shows its picture faded, behind the lock.
        if (auto* r = picture->getComponent<SpriteRenderer>())
            r->setColor(locked ? Color{0.72f, 0.72f, 0.72f, 0.55f} : Color::white());
    }
}

void AudiobookUnlockableChapter::setHighlighted(bool on) {
    // The highlight is the entry's own sprite. Making it transparent instead of switching the
    // object off keeps the entry's tap gesture working.
    if (auto* r = getComponent<SpriteRenderer>()) r->setColor(on ? Color::white() : Color{1, 1, 1, 0});
}

void AudiobookUnlockableChapter::onEnable() {
    if (auto* tap = getComponent<TapGesture>()) sub_ = tap->onCompleted([this](Gesture&) { tapped(); });
}

// Pairs with onEnable(), so switching the entry off and on again doesn't leave two subscriptions
// and answer one tap twice. A sub_ of 0 means none is held.
void AudiobookUnlockableChapter::onDisable() {
    if (auto* tap = getComponent<TapGesture>(); tap && sub_) tap->unsubscribe(sub_);
    sub_ = 0;
}

void AudiobookUnlockableChapter::tapped() {
    playClickSound();
    setHighlighted(true);
    // The manager passes the choice on to the menu as well as acting on it. Without a manager the
    // menu is told directly, which only moves the highlight.
    if (auto* m = sceneAudiobookManager())
        m->ChapterChosen(this);
    else if (auto* menu = gameObject()->getComponentInParent<AudiobookChaptersMenu>())
        menu->ChapterChosen(this);
}

// ---- AudiobookChaptersMenu ----------------------------------------------------------------

void AudiobookChaptersMenu::ChapterChosen(AudiobookUnlockableChapter* chosen) {
    // Goes through the whole list, so choosing one entry also clears the highlight of the one
    // before.
    for (GameObject* o : unlockableChapters)
        if (auto* e = o ? o->getComponent<AudiobookUnlockableChapter>() : nullptr) e->setHighlighted(e == chosen);
}

void AudiobookChaptersMenu::start() {
    const CamSizes cam = camSizes();
    camHalfHeight = cam.halfHeight;
    camHeight = 2 * cam.halfHeight;
    camHalfWidth = cam.halfWidth;
    // The menu itself moves down by the room kept free, and the container may go that much
    // lower too (its bounds are on the screen), so the first row begins below the panel
    // while the last one still stops at the bottom of the screen.
    shownInset_ = topInset;
    transform().setLocalPosition({kEdgeInset - camHalfWidth, -topInset, 0});
    if (!chaptersMenuContainer) return;

    unlockableChapters.clear();
    for (GameObject* ch : chaptersMenuContainer->children())
        if (ch->getComponent<AudiobookUnlockableChapter>()) unlockableChapters.push_back(ch);
    // The chapter number comes from an entry's height on the screen, not from its order among the
    // children: the topmost is index 0. Moving an entry in the scene therefore changes which
    // chapter it plays. Entries at equal height keep their child order.
    std::stable_sort(unlockableChapters.begin(), unlockableChapters.end(), [](GameObject* a, GameObject* b) {
        return a->transform().localPosition().y > b->transform().localPosition().y;
    });
    auto s = save();
    const int n = s ? static_cast<int>(s->audiobookChapters.size()) : 0;
    for (int i = 0; i < static_cast<int>(unlockableChapters.size()); ++i) {
        auto* e = unlockableChapters[i]->getComponent<AudiobookUnlockableChapter>();
        // An entry beyond the save's chapters stays a lock: there is nothing to play.
        const auto& ch = i < n ? s->audiobookChapters[i] : nullptr;
        e->SetValues(ch ? ch->name : std::string(), !(ch && ch->unlocked), i);
    }

    // Measures the direct children that have a text or a sprite, text first. The box starts from
    // the first one found, because growing a default box could pull in a point that belongs to no
    // entry.
    Bounds box;
    bool any = false;
    for (GameObject* ch : chaptersMenuContainer->children()) {
        const Renderer* r = ch->getComponent<TextRenderer>();
        if (!r) r = ch->getComponent<SpriteRenderer>();
        if (!r) continue;
        const Bounds b = r->bounds();
        if (!any) box = b;
        box.encapsulate(b.min());
        box.encapsulate(b.max());
        any = true;
    }
    const float h = any ? box.size().y : 0.f;
    // Two units of spare room around the entries, but at least a full screen. Entries 30 high give
    // c = 32, and with a half height of 7.68 the bounds are -8.32 and 8.32; an inset of 3 then
    // lowers the first to -11.32.
    const float c = std::max(h + 2.f, camHeight);
    fitScrollArea(chaptersMenuContainer, c, camHalfHeight, 0.f);
    if (auto* mc = chaptersMenuContainer->getComponent<MenuContainer>()) {
        // Kept without the inset, so update() can work out the bound afresh each time instead of
        // adding small changes to it.
        lowestWithoutInset_ = mc->min.y;
        mc->min.y -= shownInset_;
    }
    // Sized for the full inset once, since update() moves the list and its bound but leaves the
    // collider alone.
    if (auto* area = chaptersMenuContainer->getComponent<BoxCollider2D>()) area->setSize({area->size().x, c + topInset});
}

void AudiobookChaptersMenu::update() {
    if (topInset <= 0) return;
    const DefaultButtons* bar = world().findObjectOfType<DefaultButtons>();
    // Only a bar whose panel is closed frees the space. Without a bar the list stays lowered, as
    // start() left it.
    const float target = bar && !bar->playerOpen ? 0.f : topInset;
    if (shownInset_ == target) return;
    // About a third of a second to glide, whichever way.
    const float step = topInset * 3.f * Time::get().deltaTime();
    const float was = shownInset_;
    // Clamped to the target, so the values become exactly equal and the check above ends the
    // glide. With an inset of 3 at 60 frames a second a step is 0.15, which takes about 20 frames.
    shownInset_ = target > shownInset_ ? std::min(target, shownInset_ + step) : std::max(target, shownInset_ - step);
    Vec3 p = transform().localPosition();
    p.y = -shownInset_;
    transform().setLocalPosition(p);
    auto* mc = chaptersMenuContainer ? chaptersMenuContainer->getComponent<MenuContainer>() : nullptr;
    if (!mc) return;
    mc->min.y = lowestWithoutInset_ - shownInset_;
    // The list rises with the closing panel, but a list scrolled to its end keeps its last
    // row at the bottom of the screen instead of rising past it.
    const float rise = was - shownInset_;
    // How far the container now stands above its upper bound on the screen. If the menu rose by
    // 0.15 and the container is 0.08 too high, it is lowered by 0.08. Taking the smaller value
    // means it is never lowered by more than this frame's rise.
    const float over = chaptersMenuContainer->transform().position().y - mc->max.y;
    if (rise > 0 && over > 0) {
        Vec3 l = chaptersMenuContainer->transform().localPosition();
        l.y -= std::min(over, rise);
        chaptersMenuContainer->transform().setLocalPosition(l);
    }
}

// ---- AudiobookManager ---------------------------------------------------------------------

AudiobookManager::AudiobookManager() {
    on("ShowHelp", [this] { ShowHelp(); });
    on("TutorialFinished", [] {});
}

// The clip names count from 1 with two digits: badge 0 gives "tasks_audiobook_nr01_i".
std::string AudiobookManager::taskClip(int badgeID) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "tasks_audiobook_nr%02d_i", badgeID + 1);
    return buf;
}

bool AudiobookManager::holdsAudiobookPlayback() const { return tutorial && tutorial->running; }

StickerMenuSwitch* AudiobookManager::drawerSwitch() const {
    return badgesMenuSwitch ? badgesMenuSwitch->getComponent<StickerMenuSwitch>() : nullptr;
}

void AudiobookManager::start() {
    const CamSizes cam = camSizes();
    camHalfHeight = cam.halfHeight;
    camHeight = 2 * cam.halfHeight;
    camHalfWidth = cam.halfWidth;
    auto s = save();
    if (s && s->tutorialState == 9) {
        if (tutorial) tutorial->StartTutorial();
        // Advanced and saved as soon as the step starts, not when it ends, so leaving halfway
        // doesn't start it again on the next visit. It moves on even if the room has no tutorial.
        s->tutorialState += 1;
        // No check on control is needed: save() returns a save only when control exists.
        LumoControl::control->Save();
    }
    if (auto* sw = drawerSwitch()) {
        toggleSub_ = sw->EventStickerMenuToggled.add([this](bool up) { drawerToggled(up); });
        // Either may go first when the screen ends; the link tells the manager whether the
        // switch is still there to unsubscribe from.
        switchLink_ = std::make_shared<StickerMenuSwitch*>(sw);
        sw->gameObject()->addComponent<SwitchWatch>()->link = switchLink_;
    }
    showBanner();
    currCooldown = bannerCooldown;
}

// The switch is touched only while the shared link still holds its pointer; sw itself could
// already be gone by now.
void AudiobookManager::onDestroy() {
    if (switchLink_ && *switchLink_ && toggleSub_) (*switchLink_)->EventStickerMenuToggled.remove(toggleSub_);
    toggleSub_ = 0;
    switchLink_.reset();
}

void AudiobookManager::update() {
    currCooldown -= Time::get().deltaTime();
    // The countdown goes on while the drawer is up, only the banner waits. If the time ran out
    // meanwhile, the banner comes back on the first update after the drawer closes.
    if (currCooldown <= 0 && !_isUp) {
        showBanner();
        currCooldown = bannerCooldown;
    }
}

void AudiobookManager::showBanner() { adplacements::ShowBannerIfAllowed("Turnier_Hörspiel"); }

void AudiobookManager::drawerToggled(bool isUp) {
    _isUp = isUp;
    // Clears on closing too, so after a quick open and close the banner stays away for the rest of
    // the cooldown.
    adplacements::ClearBanner();
    // The open drawer and the player panel would cover each other: the panel steps aside.
    if (isUp) sendToDefaultButtons("closeAudiobookPlayer");
}

void AudiobookManager::sendToDefaultButtons(const char* message) {
    for (GameObject* o : world().findAllWithTag("UIElement"))
        if (o->name() == "DefaultButtons") {
            o->sendMessage(message, {}, false);
            return;
        }
}

void AudiobookManager::openDialogWithBadgeID(int badgeID) {
    auto s = save();
    if (!s) return;
    const AudiobookBadgeInfo* info = nullptr;
    // Looks up by ID, not by position in the list. Should two entries share an ID, the later one
    // counts; an unknown ID leaves the dialog closed.
    for (const auto& b : s->audiobookBadgeInfos)
        if (b && b->id == badgeID) info = b.get();
    if (!info) return;
    if (unlockedIcon) {
        audiobookkit::setSprite(unlockedIcon, audiobookbadges::badgeIconPath(badgeID, false));
        unlockedIcon->setActive(info->done);
    }
    if (lockedIcon) {
        audiobookkit::setSprite(lockedIcon, audiobookbadges::badgeIconPath(badgeID, true));
        lockedIcon->setActive(!info->done);
    }
    if (dialogText)
        if (auto* t = dialogText->getComponent<TextRenderer>()) t->setText(info->summary);
    if (auto* pod = PinkOfDeath::findOrCreate()) pod->show();
    if (dialog) dialog->setActive(true);
    if (explainBadge)
        if (auto* eb = explainBadge->getComponent<ExplainBadge>()) eb->talk(taskClip(badgeID), gameObject(), false);
}

void AudiobookManager::ChapterChosen(AudiobookUnlockableChapter* chapter) {
    if (!chapter) return;
    // The highlight follows the tap for locked chapters as well.
    if (chaptersMenu)
        if (auto* m = chaptersMenu->getComponent<AudiobookChaptersMenu>()) m->ChapterChosen(chapter);
    if (!chapter->locked) {
        // The child sees what plays: the drawer goes back and the panel comes in.
        if (_isUp)
            if (auto* sw = drawerSwitch()) sw->tappedHandler();
        sendToDefaultButtons("openAudiobookPlayer");
        // As with the play button: the story has the floor, a host who still talks stops;
        // but not the tent's own tour step, which holds the story back until it is done.
        if (LumoControl::control && !holdsAudiobookPlayback())
            LumoControl::control->forceExplainBadgesToQuit(nullptr, true, false);
        if (GameObject* p = world().findWithTag("AudiobookPlayer"))
            if (auto* player = p->getComponent<AudiobookPlayer>()) {
                // The chapter is set before play(). While the tutorial holds playback back, play()
                // does nothing, but the chosen chapter is already in place for the play button.
                player->setChapter(chapter->index);
                player->play();
            }
    } else if (!_isUp) {
        // A chapter still to earn: the drawer opens, so the child sees the tasks.
        if (auto* sw = drawerSwitch()) sw->tappedHandler();
    }
}

void AudiobookManager::ShowHelp() {
    if (!tutorial) return;
    // Set only for a replay asked for through help; the first run in start() leaves the flag as it
    // is.
    tutorial->quittable = true;
    tutorial->StartTutorial();
}

// ---- AudiobookRoomManager -----------------------------------------------------------------

AudiobookRoomManager::AudiobookRoomManager() {
    on("BadgeFinishedTalking", [this] {
        if (helpBadge) helpBadge->hideBadge();
    });
    on("ShowHelp", [this] {
        // Where the tent's own tour step can be replayed, that step is the help (it shows
        // where to tap as well); the short spoken hint is for a tent without one.
        if (auto* m = getComponent<AudiobookManager>(); m && m->tutorial) return;
        if (helpBadge) helpBadge->talk("y_questionmark_audiobook02", gameObject(), false);
    });
}

void AudiobookRoomManager::awake() {
    auto s = save();
    // Noted in awake(), before AudiobookManager::start() can move the state from 9 to 10 during
    // the same visit.
    arrivalState_ = s ? s->tutorialState : -1;
}

void AudiobookRoomManager::start() {
    auto s = save();
    // Both values must be 10. A visit that began at 9 has the tour step talking, so this hint
    // waits for the next visit, which begins at 10, and then moves the state to 11 so it is spoken
    // once.
    if (s && arrivalState_ == 10 && s->tutorialState == 10) {
        s->tutorialState = 11;
        LumoControl::control->Save();
        if (helpBadge) helpBadge->talk("i_tutorial_19_audiobook01", gameObject(), false);
    }
    if (defaultButtons) defaultButtons->sendMessage("openAudiobookPlayer", {}, false);
}

// ---- AudiobookRoomStage -------------------------------------------------------------------

void AudiobookRoomStage::update() {
    // Searches again on each update until a player turns up, then keeps it. Until then, and while
    // the player's chapter is still -1, the stage shows chapter 0.
    if (!player_)
        if (GameObject* p = world().findWithTag("AudiobookPlayer")) player_ = p->getComponent<AudiobookPlayer>();
    const int chapter = player_ ? std::max(player_->currentChapter, 0) : 0;
    const bool open = AudiobookPlayer::chapterUnlocked(chapter);
    // Folds chapter and lock into one number, so a chapter that is unlocked while shown is redrawn
    // too. Chapter 2 gives 2 when open and -5 when locked; locked keys start at -3, so they never
    // meet an open one.
    const int key = open ? chapter : -3 - chapter;
    if (key == shownChapter) return;
    shownChapter = key;
    audiobookkit::setSprite(picture, audiobookbadges::chapterPicturePath(chapter));
    if (picture)
        if (auto* r = picture->getComponent<SpriteRenderer>())
            r->setColor(open ? Color::white() : Color{0.72f, 0.72f, 0.72f, 0.6f});
    if (lock) lock->setActive(!open);
}

// ---- AudiobookDrawerArrow -----------------------------------------------------------------

void AudiobookDrawerArrow::update() {
    // Set on each update from the switch's own flag, so the arrow follows however the drawer was
    // moved.
    if (drawerSwitch) transform().setLocalRotation(drawerSwitch->isUp ? -90.f : 90.f);
}
