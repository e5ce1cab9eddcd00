/*
 * Turns press and release gestures into button messages, with a shrink effect and a click sound.
 * Enabling the button starts a short wait, after which arm() subscribes to both gestures;
 * disabling it drops the subscriptions and undoes a press still in progress. pressed() records
 * where the finger went down and shrinks the button, and released() restores it and compares the
 * two places to decide whether it was a tap. A nonzero pressSub_ marks the button as armed.
 */
#include "ui/button.h"

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/press_look.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"

using namespace eng;

Button::Button() {
    // Button answers its own two messages, so they always have a receiver.
    on("ButtonTouchedDown", [] {});
    on("ButtonPressed", [] {});
}

// Adds whatever the object lacks, since subscribe() gives up when either gesture is missing.
void Button::awake() {
    if (!getComponent<BoxCollider2D>()) gameObject()->addComponent<BoxCollider2D>();
    if (!getComponent<PressGesture>()) gameObject()->addComponent<PressGesture>();
    if (!getComponent<ReleaseGesture>()) gameObject()->addComponent<ReleaseGesture>();
}

void Button::start() {
    // The resting scale is read here once, so a scale set later by other code is replaced at the
    // next press or release. The position is read afresh at each press.
    initialScale = transform().localScale();
    initialPosition = transform().localPosition();
}

void Button::onEnable() { startRoutine(arm()); }

void Button::onDestroy() { removePressLook(gameObject()); }

void Button::onDisable() {
    removePressLook(gameObject());
    unsubscribe();
    if (held_) {
        // Leaving while held: come back to full size for the next time.
        held_ = false;
        transform().setLocalScale(initialScale);
        transform().setLocalPosition(initialPosition);
    }
}

Routine Button::arm() {
    co_await waitSeconds(kArmDelay);
    subscribe();
    // From now on a press may come: its smaller look is made ready ahead.
    addPressLook(gameObject(), scaleMultiplier);
}

void Button::subscribe() {
    // A second subscription would handle each press twice and lose the first id, which
    // unsubscribe() needs.
    if (pressSub_) return;
    auto* press = getComponent<PressGesture>();
    auto* release = getComponent<ReleaseGesture>();
    if (!press || !release) return;
    pressSub_ = press->onCompleted([this](Gesture& g) { pressed(g.screenPosition()); });
    releaseSub_ = release->onCompleted([this](Gesture& g) { released(g.screenPosition()); });
}

void Button::unsubscribe() {
    if (auto* press = getComponent<PressGesture>(); press && pressSub_) press->unsubscribe(pressSub_);
    if (auto* release = getComponent<ReleaseGesture>(); release && releaseSub_) release->unsubscribe(releaseSub_);
    // Zero means not subscribed, so armed() is false again and the next subscribe() can go ahead.
    pressSub_ = releaseSub_ = 0;
}

namespace {
// Without a main camera the screen position is used as it is; press and release both come through
// here, so their distance stays comparable.
Vec3 screenToWorld(Vec2 screen) {
    Camera* cam = Camera::main();
    return cam ? cam->screenToWorld({screen.x, screen.y, 0}) : Vec3(screen.x, screen.y, 0);
}
}  // namespace

void Button::pressed(Vec2 screen) {
    touchedDownPosition = screenToWorld(screen);
    initialPosition = transform().localPosition();
    float w = 0, h = 0;
    if (auto* r = getComponent<SpriteRenderer>()) {
        // Measured before the shrink, because the shift below needs the full size.
        Vec3 s = r->bounds().size();
        w = s.x;
        h = s.y;
    }
    const float m = scaleMultiplier;
    transform().setLocalScale(initialScale * m);
    Vec3 p = transform().localPosition();
    // Shrinking happens around the centre, so the button moves by half the lost size to hold one
    // edge still. With w = 2 and m = 0.9 a Left button moves by 0.1 to the left. Without a
    // SpriteRenderer the size is zero and nothing shifts.
    switch (attachedSide) {
        case ButtonAttachmentPosition::Left: p.x -= (w - w * m) / 2; break;
        case ButtonAttachmentPosition::Right: p.x += (w - w * m) / 2; break;
        case ButtonAttachmentPosition::Top: p.y += (h - h * m) / 2; break;
        case ButtonAttachmentPosition::Bottom: p.y -= (h - h * m) / 2; break;
        case ButtonAttachmentPosition::Middle: break;
    }
    transform().setLocalPosition(p);
    held_ = true;
    removePressLook(gameObject());  // it is shown now; back once released
    gameObject()->sendMessage("ButtonTouchedDown");
}

void Button::released(Vec2 screen) {
    held_ = false;
    transform().setLocalScale(initialScale);
    transform().setLocalPosition(initialPosition);
    if (armed()) addPressLook(gameObject(), scaleMultiplier);
    if (!sound.empty()) {
        if (GameObject* mgr = world().findWithTag("SceneManager")) {
            if (auto* src = mgr->getComponent<AudioSource>()) {
                src->setClip(Resources::get().clip("Audio/SFX/" + sound));
                src->loop = false;
                src->play();
            }
        }
    }
    Vec3 at = screenToWorld(screen);
    // The object may be gone after a handler ran: keep it alive through the calls below
    // by reading what we need first.
    GameObject* self = gameObject();
    // A finger that slid 0.4 units or more away still gets the sound and "ButtonReleased", but no
    // "ButtonPressed".
    if (Vec3::distance(at, touchedDownPosition) < kTapDistance) self->sendMessage("ButtonPressed");
    if (!self->destroyed()) self->sendMessage("ButtonReleased", {}, false);
}
