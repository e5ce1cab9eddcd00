/*
 * Runs a row of tabs and a sliding sticker drawer, and places both relative to the window's edges.
 * Tabs register with their manager when enabled; a tap goes to the manager, which repaints every
 * registered tab and then announces the change with an "OpenTab" message. The drawer's switch
 * instead plays an animation and raises its own event. Both subscribe to their tap gesture on
 * enable and unsubscribe on disable, so taps are not handled twice after re-enabling.
 */
#include "ui/tab.h"

#include <algorithm>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"

using namespace eng;

// At 16:9 this gives 7.68 * 1.778 = 13.65, which matches kReferenceHalfWidth, so positions there
// barely shift.
float currentHalfWidth() {
    Camera* cam = Camera::main();
    return (cam ? cam->orthographicSize : 7.68f) * Screen::aspect();
}

// Replaces whatever clip the scene manager's source held, and does nothing when the manager or its
// source is absent.
void playClickSound() {
    GameObject* mgr = World::get().findWithTag("SceneManager");
    if (!mgr) return;
    if (auto* src = mgr->getComponent<AudioSource>()) {
        src->setClip(Resources::get().clip("Audio/SFX/button"));
        src->loop = false;
        src->play();
    }
}

// ---- Tab ----

void Tab::onEnable() {
    // addTab() ignores a tab it already lists, so enabling again adds no duplicate.
    if (tabManager)
        if (auto* m = tabManager->getComponent<TabManager>()) m->addTab(this);
    for (GameObject* bg : {tabBackground, selectedTabBackground})
        if (bg && !bg->getComponent<BoxCollider2D>()) bg->addComponent<BoxCollider2D>();
    auto* tap = getComponent<TapGesture>();
    if (!tap) tap = gameObject()->addComponent<TapGesture>();
    sub_ = tap->onCompleted([this](Gesture&) { tappedHandler(); });
}

void Tab::onDisable() {
    if (auto* tap = getComponent<TapGesture>(); tap && sub_) tap->unsubscribe(sub_);
    sub_ = 0;
}

void Tab::start() {
    if (correctX) {
        Vec3 p = transform().localPosition();
        // Keeps the distance to the left edge. With a half width of 12, x = -10 becomes -8.345,
        // still 3.655 from the edge. The shift is relative, so applying it twice would move the
        // tab twice.
        p.x = p.x + kReferenceHalfWidth - currentHalfWidth();
        transform().setLocalPosition(p);
    }
}

void Tab::tappedHandler() {
    playClickSound();
    if (tabManager)
        if (auto* m = tabManager->getComponent<TabManager>()) m->selectStickerWithIndex(tabIndex, true);
}

void Tab::setSelected(bool selected) {
    auto show = [](GameObject* o, bool on) {
        if (!o) return;
        if (auto* r = o->getComponent<SpriteRenderer>()) r->setEnabled(on);
    };
    // Only the renderers are switched; the objects and the colliders added in onEnable() stay as
    // they are.
    show(selectedTabBackground, selected);
    show(tabBackground, !selected);
}

// ---- TabManager ----

TabManager::TabManager() {
    // Gives the message that selectStickerWithIndex() sends to its own object a receiver there.
    on("OpenTab", [] {});
}

void TabManager::addTab(Tab* t) {
    if (std::find(tabs.begin(), tabs.end(), t) == tabs.end()) tabs.push_back(t);
}

void TabManager::selectStickerWithIndex(int index, bool useSendMessage) {
    // Stored before any message goes out, so handlers can read the new selection. Tabs are matched
    // by tabIndex, not by their place in the list, so registration order does not matter.
    selectedTabIndex = index;
    for (Tab* t : tabs) t->setSelected(t->tabIndex == index);
    // The flag governs only the scene manager; the manager's own object gets the message either
    // way.
    if (useSendMessage)
        if (GameObject* mgr = world().findWithTag("SceneManager")) mgr->sendMessage("OpenTab");
    gameObject()->sendMessage("OpenTab");
}

// Paints the initial selection without telling the scene manager, as no one has tapped yet.
void TabManager::start() { selectStickerWithIndex(selectedTabIndex, false); }

// ---- StickerMenuSwitch ----

void StickerMenuSwitch::awake() {
    // onEnable() subscribes only to a gesture that already exists, so it has to be added here
    // first.
    if (!getComponent<TapGesture>()) gameObject()->addComponent<TapGesture>();
}

void StickerMenuSwitch::onEnable() {
    if (auto* tap = getComponent<TapGesture>()) sub_ = tap->onCompleted([this](Gesture&) { tappedHandler(); });
}

void StickerMenuSwitch::onDisable() {
    if (auto* tap = getComponent<TapGesture>(); tap && sub_) tap->unsubscribe(sub_);
    sub_ = 0;
}

void StickerMenuSwitch::start() {
    if (needsPositioning) {
        Vec3 p = transform().localPosition();
        // Mirrors the tab's correction for the right edge: with a half width of 12, x = 12 becomes
        // 10.345, still 1.655 from the edge.
        p.x = currentHalfWidth() + (p.x - kReferenceHalfWidth);
        transform().setLocalPosition(p);
    }
}

void StickerMenuSwitch::tappedHandler() {
    playClickSound();
    if (arrow) {
        Vec3 s = arrow->transform().localScale();
        s.y = -s.y;
        arrow->transform().setLocalScale(s);
    }
    // Reads isUp before it flips: an open drawer plays "StickerMenuDown", and listeners then
    // receive false. The state flips even when there is no animator.
    if (stickerMenu)
        if (auto* a = stickerMenu->getComponent<Animator>()) a->play(isUp ? "StickerMenuDown" : "StickerMenuUp");
    isUp = !isUp;
    EventStickerMenuToggled.raise(isUp);
}
