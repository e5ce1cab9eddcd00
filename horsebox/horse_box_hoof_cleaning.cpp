/*
 * Turns a drag of the pick into fading dirt, a looping scrape and one celebration. Each pan
 * movement places the pick, fades the clods its collider's box overlaps, starts or stops the
 * sound, and then tests whether any clod is still visible. The dirt's state lives in the alpha of
 * the clod sprites themselves. The celebrated_ flag keeps the finish from repeating on later
 * movements until resetHoof clears it.
 */
#include "horsebox/horse_box_hoof_cleaning.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horsebox/horse_box_manager.h"

using namespace eng;

namespace {
Vec2 touchWorld(const Gesture& g) {
    // With no finger down, the gesture's own position stands in for the first touch.
    Vec2 s = g.activeTouches().empty() ? g.screenPosition() : g.activeTouches().front();
    Camera* cam = Camera::main();
    return cam ? cam->screenToWorld({s.x, s.y, 0}).xy() : s;
}

std::vector<SpriteRenderer*> clods(GameObject* container) {
    std::vector<SpriteRenderer*> out;
    if (!container) return out;
    for (GameObject* c : container->children())
        if (auto* r = c->getComponent<SpriteRenderer>()) out.push_back(r);
    return out;
}
}  // namespace

HorseBoxHoofCleaning::HorseBoxHoofCleaning() {
    on("BadgeFinishedTalking", [this](const MsgArg& a) {
        // The message may come from another badge, so its sender is compared first. The null test
        // keeps a message without an object from matching an unset praiseBadge.
        if (a.asObject() && a.asObject() == praiseBadge)
            if (auto* b = praiseBadge->getComponent<ExplainBadge>()) b->hideBadge();
    });
}

void HorseBoxHoofCleaning::explain() {
    if (praiseBadge)
        if (auto* b = praiseBadge->getComponent<ExplainBadge>())
            b->talk(std::vector<std::string>{"horsebox_hoof_open_y", "horsebox_hoof_open_i"}, gameObject(), false);
}

float HorseBoxHoofCleaning::fadedAlpha(float a) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode; the
    // product is taken in double so 0.125 stays exactly 12.5.
    const double r = std::nearbyint(static_cast<double>(a) * 100.0);
    // Full colour goes 1, 0.95, 0.90 and so on, reaching 0 after twenty movements. Rounding to
    // whole percents stops float errors from piling up, and the clamp gives the exact 0 that
    // clean() relies on.
    return static_cast<float>(std::max(0.0, r - 5.0) / 100.0);
}

void HorseBoxHoofCleaning::awake() {
    if (!getComponent<PanGesture>()) gameObject()->addComponent<PanGesture>();
    if (!getComponent<AudioSource>()) gameObject()->addComponent<AudioSource>();
    // Taken before any drag moves the pick. It is a local position, and resetHoof puts it back as
    // one.
    if (tool) toolRestPosition = tool->transform().localPosition();
}

void HorseBoxHoofCleaning::onEnable() {
    auto* pan = getComponent<PanGesture>();
    if (!pan) return;
    subs_[0] = pan->onChanged([this](Gesture& g) { panned(g); });
    subs_[1] = pan->onCompleted([this](Gesture& g) { panCompleted(g); });
}

void HorseBoxHoofCleaning::onDisable() {
    if (auto* pan = getComponent<PanGesture>())
        for (int& s : subs_)
            if (s) pan->unsubscribe(s);
    // Zero marks a free slot, so a second disable does not unsubscribe old ids again. The sound is
    // stopped here as well, because a panel closed in mid-drag may not see the pan complete.
    subs_[0] = subs_[1] = 0;
    stopSound();
}

void HorseBoxHoofCleaning::panned(Gesture& g) {
    if (!tool) return;
    const Vec2 p = touchWorld(g);
    tool->transform().setPosition({p.x, p.y, 0});

    bool onHoof = false;
    if (auto* pick = tool->getComponent<PolygonCollider2D>()) {
        // The overlap test uses the box around the polygon, so dirt just outside the pick's
        // outline but inside that box fades too.
        const Bounds b = pick->bounds();
        for (Collider2D* c : Physics::get().overlapAreaAll(b.min().xy(), b.max().xy())) {
            GameObject* o = c->gameObject();
            if (o->compareTag("HoofDirt")) {
                if (auto* r = o->getComponent<SpriteRenderer>()) {
                    Color col = r->color();
                    // Fading goes by movement events, not by time: a pick held still removes
                    // nothing.
                    col.a = fadedAlpha(col.a);
                    r->setColor(col);
                }
            } else if (o->compareTag("Hoof")) {
                onHoof = true;
            }
        }
    }
    auto* src = getComponent<AudioSource>();
    if (onHoof) {
        // Starting only a silent source lets the loop run on instead of beginning again with every
        // movement.
        if (src && !src->isPlaying()) {
            src->setClip(Resources::get().clip("Audio/SFX/inside_box_hoof_pick"));
            src->loop = true;
            src->play();
        }
    } else {
        stopSound();
    }
    if (clean()) celebrate();
}

void HorseBoxHoofCleaning::panCompleted(Gesture&) { stopSound(); }

void HorseBoxHoofCleaning::stopSound() {
    if (auto* src = getComponent<AudioSource>(); src && src->isPlaying()) src->stop();
}

bool HorseBoxHoofCleaning::clean() const {
    // A missing or empty container counts as clean, so after hideDirt the next pan movement
    // celebrates.
    for (SpriteRenderer* r : clods(hoofDirtContainer))
        if (r->color().a > 0) return false;
    return true;
}

void HorseBoxHoofCleaning::celebrate() {
    if (celebrated_) return;
    celebrated_ = true;
    if (shine) shine->setActive(true);
    // The sound plays on the scene manager's source, as the panel's own one carries the scrape
    // that stopSound cuts when the drag ends.
    if (GameObject* mgr = world().findWithTag("SceneManager"))
        if (auto* src = mgr->getComponent<AudioSource>()) src->playOneShot(Resources::get().clip("Audio/SFX/inside_box_hoof_shine"));
    if (praiseBadge)
        if (auto* b = praiseBadge->getComponent<ExplainBadge>())
            b->talk(std::vector<std::string>{"horsebox_hoof_clean_y", "horsebox_hoof_clean_i"}, gameObject(), false);
}

void HorseBoxHoofCleaning::hideDirt() {
    if (!hoofDirtContainer) return;
    // Works on a copy of the child list, since destroying a child while walking the live list
    // could upset the loop.
    const std::vector<GameObject*> kids = hoofDirtContainer->children();
    for (GameObject* c : kids) world().destroyImmediate(c);
}

void HorseBoxHoofCleaning::resetHoof() {
    // Restores the alpha of clods that still exist; those destroyed by hideDirt do not come back.
    for (SpriteRenderer* r : clods(hoofDirtContainer)) {
        Color c = r->color();
        c.a = 1.f;
        r->setColor(c);
    }
    if (tool) tool->transform().setLocalPosition(toolRestPosition);
    if (shine) shine->setActive(false);
    celebrated_ = false;
    stopSound();
}

HorseBoxHoofCloseBtn::HorseBoxHoofCloseBtn() {
    on("ButtonPressed", [] {
        GameObject* m = World::get().findWithTag("SceneManager");
        if (auto* box = m ? m->getComponent<HorseBoxManager>() : nullptr) box->closeHoofCleaning();
    });
}
