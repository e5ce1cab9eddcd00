/*
 * Switches a screen-wide veil on and off behind dialogs, builds the prefab for it, and applies
 * initial settings to two kinds of text object. Callers reach the overlay through a tag lookup,
 * which can fall back to instantiating the prefab registered at the end. The two text components
 * do their work in awake(), so a field changed afterwards has no effect through them.
 */
#include "ui/pink_of_death.h"

#include <string>

#include "app/version.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"

using namespace eng;

void PinkOfDeath::show() {
    if (pinkOfDeathPink) pinkOfDeathPink->setActive(true);
    // The name picks the receiver among the objects tagged "UIElement", and the loop stops at the
    // first match. Without one, only the veil appears.
    for (GameObject* o : world().findAllWithTag("UIElement")) {
        if (o->name() == "DefaultButtons") {
            o->sendMessage("closeAudiobookPlayer", {}, false);
            break;
        }
    }
}

void PinkOfDeath::hide() {
    if (pinkOfDeathPink) pinkOfDeathPink->setActive(false);
}

bool PinkOfDeath::shown() const { return pinkOfDeathPink && pinkOfDeathPink->activeSelf(); }

PinkOfDeath* PinkOfDeath::find() {
    GameObject* o = World::get().findWithTag("PinkOfDeath");
    return o ? o->getComponent<PinkOfDeath>() : nullptr;
}

// The built root carries the tag find() looks for, so later calls can reuse it. The result is null
// when the prefab yields no object or no such component.
PinkOfDeath* PinkOfDeath::findOrCreate() {
    if (auto* p = find()) return p;
    GameObject* o = World::get().instantiate("Prefabs/UI/PinkOfDeath");
    return o ? o->getComponent<PinkOfDeath>() : nullptr;
}

void UIText::awake() {
    if (auto* t = getComponent<TextRenderer>()) {
        if (!sortingLayerName.empty()) t->setSortingLayer(sortingLayerName);
        t->setSortingOrder(sortingOrder);
    }
}

namespace {
// The search resumes behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. `what` must not be empty, because an empty string matches at every position
// and the loop would not end.
std::string replaceAll(std::string s, const std::string& what, const std::string& with) {
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size()))
        s.replace(p, what.size(), with);
    return s;
}
}  // namespace

void VersionViewerGitCommit::awake() {
    if (!text) text = getComponent<TextRenderer>();
    // "{0}" is required and its absence leaves the text untouched, while "{1}" is optional. With
    // version "1.2" the default format gives "Version: 1.2 - 2025080803".
    if (versionStringFormat.find("{0}") == std::string::npos) {
        log("Invalid version string format. It must contain '{0}'!");
        return;
    }
    std::string s = replaceAll(versionStringFormat, "{0}", lumoVersionText());
    if (s.find("{1}") != std::string::npos) s = replaceAll(s, "{1}", kBuildNumber);
    if (text) text->setText(s);
}

namespace {
// A pink veil over the whole screen (generously oversized for wide windows). Its collider
// and tap gesture take the touches, so nothing behind a dialog can be pressed.
GameObject* buildPinkOfDeath(World& w, GameObject* parent) {
    GameObject* root = w.create("PinkOfDeath", parent);
    root->setTag("PinkOfDeath");
    auto* pod = root->addComponent<PinkOfDeath>();
    GameObject* pink = w.create("Pink", root);
    auto* r = pink->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite("Sprites/UI/pod_square-half"));
    // A light, clean rosy veil: it calms the screen behind a dialog without muddying its colours.
    r->setColor(Color::rgb8(255, 232, 244, 178));
    r->setSortingLayer("POD");
    // A one-unit square stretched far past any window's edges.
    pink->transform().setLocalScale({80, 40, 1});
    pink->addComponent<BoxCollider2D>();
    pink->addComponent<TapGesture>();
    pod->pinkOfDeathPink = pink;
    // Only this child is switched by show() and hide(); the tagged root is left alone. The veil
    // starts hidden.
    pink->setActive(false);
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/UI/PinkOfDeath", buildPinkOfDeath);
