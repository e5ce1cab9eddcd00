/*
 * Gives the things on the parents' pages their behaviour. The tappable ones hook up message
 * handlers in their constructors, and start() then fits the object to the saved setting or the
 * known address. The sibling-app button takes a longer way: a tap opens a reading check, and the
 * store page opens once ParentAccepted comes back to the button.
 */
#include "parents/parent_menu_items.h"

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "parents/parent_links.h"
#include "parents/parent_menu.h"

using namespace eng;

namespace {
// Only the alpha goes to 0. The object stays active and keeps its sprite, so it can go on taking
// taps. Without a SpriteRenderer nothing changes.
void makeTransparent(GameObject* o) {
    if (auto* r = o->getComponent<SpriteRenderer>()) {
        Color c = r->color();
        c.a = 0;
        r->setColor(c);
    }
}
}  // namespace

// ---- voice switch ---------------------------------------------------------------

ParentMenuSpeechCheckbox::ParentMenuSpeechCheckbox() {
    on("ButtonPressed", [this] { toggle(); });
}

void ParentMenuSpeechCheckbox::start() {
    auto* c = LumoControl::control;
    isChecked = c && c->saveData && c->saveData->speechActive;
    if (check) check->setActive(isChecked);
}

void ParentMenuSpeechCheckbox::toggle() {
    isChecked = !isChecked;
    // Without a loaded save the tick still flips but nothing is stored; start() shows the switch
    // as off in that case.
    if (auto* c = LumoControl::control; c && c->saveData) {
        c->saveData->speechActive = isChecked;
        c->Save();
    }
    if (check) check->setActive(isChecked);
}

// ---- link areas -----------------------------------------------------------------

ParentMenuOverlay::ParentMenuOverlay() {
    on("ButtonPressed", [this] {
        const std::string url = target();
        if (!url.empty()) PlatformServices::openURL(url);
    });
}

void ParentMenuOverlay::start() {
    makeTransparent(gameObject());
    if (target().empty()) gameObject()->setActive(false);
}

// ---- opt-out line ---------------------------------------------------------------

OptOutButton::OptOutButton() {
    on("ButtonPressed", [] {});
}

void OptOutButton::start() { makeTransparent(gameObject()); }

// ---- sibling app ----------------------------------------------------------------

GetKRButton::GetKRButton() {
    on("ButtonPressed", [this] {
        if (parentCheck) return;  // one check at a time
        parentCheck = world().instantiate("Prefabs/General/ParentCheckDialog");
        if (parentCheck) parentCheck->sendMessage("getNewNumber", gameObject());
    });
    on("ParentAccepted", [this] {
        // The check goes first, so the pointer is clear and the overlay is back before the browser
        // opens.
        dropCheck();
        const std::string url = storeAddress();
        if (!url.empty()) PlatformServices::openURL(url);
    });
    on("ParentDenied", [this] { dropCheck(); });
}

std::string GetKRButton::storeAddress() { return ParentLinks::load().address(ParentLinks::kSiblingAppStore); }

void GetKRButton::start() {
    if (storeAddress().empty()) gameObject()->setActive(false);
}

void GetKRButton::dropCheck() {
    if (parentCheck) world().destroy(parentCheck);
    parentCheck = nullptr;
    // The check took the overlay away; the panel is still open over the map.
    if (auto* menu = gameObject()->getComponentInParent<ParentMenu>()) menu->restoreOverlay();
}

// ---- platform texts -------------------------------------------------------------

void PrivacyContainer::awake() {
    for (GameObject* o : androidObjects)
        if (o) o->setActive(true);
    // This loop runs second, so an object that is in both lists ends up switched off.
    for (GameObject* o : iosObjects)
        if (o) o->setActive(false);
}
