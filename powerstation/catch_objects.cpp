/*
 * Handles what falling items touch: the cart's catch zone, the barrel and the ground each trace a
 * trigger contact back to the object behind it, then remember, count or destroy that object.
 * Caught items go into the static list objectsInCollider, which the game's manager reads to move
 * the load, so an item must leave that list when its object goes. The drag handle writes the same
 * shared horizontal input that drives the cart.
 */
#include "powerstation/catch_objects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "powerstation/food_station_manager.h"
#include "riding/custom_axis_input.h"

using namespace eng;

namespace {
// A collider may sit on a child, so the attached body's object, when there is one, stands for the
// whole item. Anything destroyed or without the tag gives null, which the trigger handlers take as
// no item.
FallingObject* itemOf(Collider2D* c) {
    if (!c) return nullptr;
    GameObject* o = c->gameObject();
    if (Rigidbody2D* rb = c->attachedRigidbody()) o = rb->gameObject();
    if (!o || o->destroyed() || !o->compareTag("FallingObject")) return nullptr;
    return o->getComponent<FallingObject>();
}
}  // namespace

// ---- FallingObject ----------------------------------------------------------------

void FallingObject::awake() {
    if (!audio) audio = gameObject()->getComponent<AudioSource>();
    if (!audio) audio = gameObject()->addComponent<AudioSource>();
}

void FallingObject::fixedUpdate() {
    if (transform().position().y < kLostBelowY) world().destroy(gameObject());
}

// The shared list holds raw pointers, so an item destroyed inside a catch zone has to be taken out
// here.
void FallingObject::onDestroy() { PushCart::forget(gameObject()); }

void FallingObject::removeAfter(float seconds) {
    // The item and the delay are passed as arguments because a coroutine keeps its parameters in
    // its own frame, while lambda captures would be gone with the temporary lambda.
    startRoutine([](FallingObject* self, float s) -> Routine {
        co_await waitSeconds(s);
        self->world().destroy(self->gameObject());
    }(this, seconds));
}

void FallingObject::playSound(const std::string& sfxName) {
    if (!audio) return;
    if (auto clip = Resources::get().clip("Audio/SFX/" + sfxName)) {
        audio->setClip(clip);
        audio->play();
    }
}

// ---- PushCart -----------------------------------------------------------------------

std::vector<GameObject*> PushCart::GetObjectsInPushCartTrigger() {
    std::vector<GameObject*> out;
    out.reserve(objectsInCollider.size());
    for (GameObject* o : objectsInCollider)
        if (o && !o->destroyed()) out.push_back(o);
    return out;
}

void PushCart::forget(GameObject* item) {
    objectsInCollider.erase(std::remove(objectsInCollider.begin(), objectsInCollider.end(), item),
                            objectsInCollider.end());
}

void PushCart::onTriggerEnter(Collider2D* other) {
    FallingObject* item = itemOf(other);
    if (!item) return;
    GameObject* o = item->gameObject();
    // An item whose colliders enter one after another is listed and heard only once.
    if (std::find(objectsInCollider.begin(), objectsInCollider.end(), o) == objectsInCollider.end()) {
        objectsInCollider.push_back(o);
        item->playSound(isFruit ? "pick_positive" : "clank_" + std::to_string(Random::get().range(0, 2)));
    }
    // Caught items settle slowly into the cart.
    if (auto* rb = o->getComponent<Rigidbody2D>()) rb->gravityScale = 1;
}

void PushCart::onTriggerExit(Collider2D* other) {
    if (FallingObject* item = itemOf(other)) forget(item->gameObject());
}

// ---- Barrel -------------------------------------------------------------------------

void Barrel::start() { WriteScoreToScreen(); }

bool Barrel::Count(GameObject* o) {
    auto* item = o ? o->getComponent<FallingObject>() : nullptr;
    if (!item || item->counted) return false;
    item->counted = true;
    // Any type other than apple or carrot goes to the buckets. With a bonus of -2, a counter of 3
    // becomes 1 and a counter of 1 becomes 0.
    int* counter = item->type == FallingObject::Type::apple    ? &apples
                   : item->type == FallingObject::Type::carrot ? &carrots
                                                               : &buckets;
    // A bad item takes away, but a counter that has nothing keeps nothing.
    if (item->bonus > 0 || *counter > 0) *counter = std::max(0, *counter + item->bonus);
    return true;
}

void Barrel::onTriggerEnter(Collider2D* other) {
    FallingObject* item = itemOf(other);
    // A counted item lingers until removeAfter() ends, so a second contact must not repeat the
    // sound, the burst or the removal.
    if (!item || item->counted) return;
    if (item->bonus > 0) {
        item->playSound("glass_ping");
        if (boom) {
            // One burst where the item went in.
            boom->transform().setPosition(Vec3(item->transform().position().xy(), 0));
            boom->maxParticles = std::max(boom->maxParticles, kBurst);
            // 110 particles over 0.12 seconds make a rate of about 917 per second; the routine
            // below stops the emission when that time is up.
            boom->rate = kBurst / kBurstSeconds;
            boom->play();
            // The routine of an earlier burst would otherwise stop this new one too soon.
            if (burst_) stopRoutine(burst_);
            burst_ = startRoutine([](ParticleSystem* p) -> Routine {
                co_await waitSeconds(kBurstSeconds);
                p->stop();
            }(boom));
        }
    } else {
        bool farrier = false;
        if (GameObject* mgr = world().findWithTag("SceneManager"))
            if (auto* m = mgr->getComponent<FoodStationManager>()) farrier = m->isHorseShoeGame;
        item->playSound(farrier ? "tool_thud" : "food_thud");
    }
    Count(item->gameObject());
    WriteScoreToScreen();
    item->removeAfter(kRemoveAfter);
}

void Barrel::WriteScoreToScreen() {
    auto put = [](TextRenderer* t, int n) {
        if (t) t->setText(std::to_string(n) + "x");
    };
    put(appleCounter, apples);
    put(carrotCounter, carrots);
    put(bucketCounter, buckets);
    put(appleCounterDia, apples);
    put(carrotCounterDia, carrots);
    put(bucketCounterDia, buckets);
}

void Barrel::ResetCounts() {
    apples = carrots = buckets = 0;
    WriteScoreToScreen();
}

// ---- GroundTerrain --------------------------------------------------------------------

void GroundTerrain::onTriggerEnter(Collider2D* other) {
    if (!other) return;
    GameObject* o = other->gameObject();
    if (Rigidbody2D* rb = other->attachedRigidbody()) o = rb->gameObject();
    // Only what fell: the cart passing over it stays.
    if (o && !o->destroyed() && o->compareTag("FallingObject")) world().destroy(o);
}

// ---- Puller ---------------------------------------------------------------------------

void Puller::onEnable() {
    if (auto* pan = gameObject()->getComponent<PanGesture>()) {
        // Sideways as the child sees it: the grip tips with the cart, so its parent's own
        // axes would turn a drag to the right into a drag upwards at the barrel.
        changedSub_ = pan->onChanged([this](Gesture& g) { xpos += g.deltaWorld().x; });
        // xpos adds up the steps of the drag, so the push grows with the distance from where the
        // drag began, and ending the drag sets it back to zero.
        completedSub_ = pan->onCompleted([this](Gesture&) { xpos = 0; });
    }
}

void Puller::onDisable() {
    if (auto* pan = gameObject()->getComponent<PanGesture>()) {
        pan->unsubscribe(changedSub_);
        pan->unsubscribe(completedSub_);
    }
    changedSub_ = completedSub_ = 0;
    xpos = 0;
}

void Puller::lateUpdate() {
    // The on-screen stick writes the shared input every frame too; while the grip is not
    // held it leaves the input to the stick (after the stick's own update, so a held grip wins).
    auto* pan = gameObject()->getComponent<PanGesture>();
    const bool held = pan && !pan->activeTouches().empty();
    // Without an on-screen stick the zero is written, so the cart stops once the grip is let go.
    if (!held && xpos == 0 && world().findWithTag("AnalogStick")) return;
    CustomAxisInput::horizontal = xpos * 0.1f;
}

// ---- DragHint -------------------------------------------------------------------------

void DragHint::onEnable() {
    // Home is taken only once: a hint switched off in mid-swing would otherwise come back with its
    // shifted place as the new centre.
    if (!homeSet_) home_ = transform().localPosition();
    homeSet_ = true;
    t_ = 0;
    transform().setLocalPosition(home_);
}

void DragHint::update() {
    t_ += Time::get().deltaTime();
    Vec3 p = home_;
    // With a period of 1.6 a quarter swing takes 0.4 seconds; there the sine is 1 and the hand
    // stands the full reach of 1.2 from home.
    p.x += reach * std::sin(t_ * 6.2831853f / period);
    transform().setLocalPosition(p);
}
