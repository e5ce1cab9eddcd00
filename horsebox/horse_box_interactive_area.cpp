/*
 * Handles touches on the horse: a tap puts on the item selected in the drawer, and a pan carries
 * either a worn accessory or a tool. panStarted decides which of the two is held, panned moves it,
 * and panCompleted applies and destroys it; onDisable clears up a drag that was cut short. While
 * grooming, the area publishes currentTouchPoint and directionVector, and the hairs it spawns read
 * them each update to stretch towards the finger. Sounds share one audio source, so the order of
 * stopping and starting matters.
 */
#include "horsebox/horse_box_interactive_area.h"

#include <algorithm>
#include <cmath>

#include "creator/horse_creator_container.h"
#include "creator/horse_creator_item.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "horse/horse_accessory_behaviour.h"
#include "horsebox/horse_box_manager.h"

using namespace eng;

namespace {
Vec2 toWorld(Vec2 s) {
    Camera* cam = Camera::main();
    return cam ? cam->screenToWorld({s.x, s.y, 0}).xy() : s;
}

Vec2 touchWorld(const Gesture& g) {
    return toWorld(g.activeTouches().empty() ? g.screenPosition() : g.activeTouches().front());
}

bool hitsTag(const std::vector<Collider2D*>& hits, std::string_view tag) {
    for (Collider2D* c : hits)
        if (c->gameObject()->compareTag(tag)) return true;
    return false;
}

// Worn items have the tag HorseManeTail, so a touch on one of them counts as on the horse too.
bool onHorse(const std::vector<Collider2D*>& hits) { return hitsTag(hits, "Horse") || hitsTag(hits, "HorseManeTail"); }

HorseBoxManager* manager() {
    GameObject* m = World::get().findWithTag("SceneManager");
    return m ? m->getComponent<HorseBoxManager>() : nullptr;
}

HorseCreatorItem* drawerSelection() {
    GameObject* o = World::get().findWithTag("StickerMenuContainer");
    auto* d = o ? o->getComponent<HorseCreatorContainer>() : nullptr;
    return d ? d->activeItem : nullptr;
}

// A tool that grows at the horse and is enjoyed when let go there, instead of grooming.
bool isRefreshment(const GameObject* original) {
    // Tests the original on its hook, because the copy in the hand has the name and sprite but no
    // HorseBoxFoodItem.
    return original && (original->name().find("bucket") != std::string::npos ||
                        original->getComponent<HorseBoxFoodItem>() != nullptr);
}

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}  // namespace

void HorseBoxInteractiveArea::awake() {
    if (!getComponent<TapGesture>()) gameObject()->addComponent<TapGesture>();
    if (!getComponent<PanGesture>()) gameObject()->addComponent<PanGesture>();
    if (!getComponent<AudioSource>()) gameObject()->addComponent<AudioSource>();
}

void HorseBoxInteractiveArea::onEnable() {
    if (auto* tap = getComponent<TapGesture>()) subs_[0] = tap->onCompleted([this](Gesture& g) { tapped(g); });
    if (auto* pan = getComponent<PanGesture>()) {
        subs_[1] = pan->onStarted([this](Gesture& g) { panStarted(g); });
        subs_[2] = pan->onChanged([this](Gesture& g) { panned(g); });
        subs_[3] = pan->onCompleted([this](Gesture& g) { panCompleted(g); });
    }
}

void HorseBoxInteractiveArea::onDisable() {
    if (auto* tap = getComponent<TapGesture>(); tap && subs_[0]) tap->unsubscribe(subs_[0]);
    if (auto* pan = getComponent<PanGesture>())
        for (int i = 1; i < 4; ++i)
            if (subs_[i]) pan->unsubscribe(subs_[i]);
    // Slot 0 belongs to the tap and 1 to 3 to the pan; zero means not subscribed.
    for (int& s : subs_) s = 0;
    // Nothing may stay in the air when the area goes away in the middle of a drag.
    if (newAccessory) world().destroyImmediate(newAccessory);
    newAccessory = nullptr;
    destroyTool();
}

// Kept for groom, which runs from gesture callbacks and counts down the hair timer with it.
void HorseBoxInteractiveArea::update() { frameTime_ = Time::get().deltaTime(); }

void HorseBoxInteractiveArea::playOnce(const std::string& clip) {
    if (auto* src = getComponent<AudioSource>()) {
        src->setClip(Resources::get().clip(clip));
        src->loop = false;
        src->play();
    }
}

void HorseBoxInteractiveArea::tapped(Gesture& g) {
    const auto hits = Physics::get().overlapPointAll(toWorld(g.screenPosition()));
    if (!onHorse(hits)) return;
    HorseCreatorItem* item = drawerSelection();
    if (!item) return;
    if (auto* m = manager()) m->addItemToHorse(*item);
}

void HorseBoxInteractiveArea::panStarted(Gesture& g) {
    accessoryAtPan = nullptr;
    itemAtPan = nullptr;
    const Vec2 p = touchWorld(g);
    const auto hits = Physics::get().overlapPointAll(p);
    // Where slots overlap (the saddle lies on its pad) the finger takes the one drawn on
    // top, the one the child sees under it.
    GameObject* slot = nullptr;
    int slotOrder = 0;
    for (Collider2D* c : hits) {
        GameObject* o = c->gameObject();
        if (!o->compareTag("HorseManeTail")) continue;
        auto* r = o->getComponent<SpriteRenderer>();
        const int order = r ? r->sortingOrder() : 0;
        // The strict comparison keeps the first slot found when two have the same sorting order. A
        // slot without a sprite counts as order 0.
        if (!slot || order > slotOrder) slot = o, slotOrder = order;
    }
    // A slot under the finger wins over a tool. Even one without an accessory ends the search, and
    // nothing is picked up then.
    if (slot) {
        if (auto* b = slot->getComponent<HorseAccessoryBehaviour>()) accessoryAtPan = b->accessory;
    } else {
        for (Collider2D* c : hits)
            if (c->gameObject()->compareTag("HorseBoxTool")) {
                itemAtPan = c->gameObject();
                break;
            }
    }

    if (accessoryAtPan) {
        playOnce("Audio/SFX/pickup");
        // This shared pointer keeps the accessory alive while the manager takes it off the horse;
        // its type and id are still needed for the card below.
        const std::shared_ptr<HorseAccessory> a = accessoryAtPan;
        if (auto* m = manager()) m->removeItemFromHorse(a);
        newAccessory = world().instantiate(HorseCreatorContainer::kCardTemplate);
        if (newAccessory) {
            newAccessory->setName("DraggedAccessory");
            auto* card = newAccessory->getComponent<HorseCreatorItem>();
            card->itemType = a->itemType;
            card->itemID = a->itemID;
            card->isDragging = true;
            card->initialize();
            newAccessory->transform().setPosition({p.x, p.y, 0});
        }
    } else if (itemAtPan) {
        pickUpTool(itemAtPan, p);
    }
}

void HorseBoxInteractiveArea::pickUpTool(GameObject* original, Vec2 p) {
    // Puts back a tool still in the hand before toolOriginal_ is overwritten; otherwise its
    // original would stay hidden.
    destroyTool();
    auto* r = original->getComponent<SpriteRenderer>();
    // The copy takes over the name, which groom later uses to choose the sound. It gets no
    // collider here, so it does not turn up in the overlap tests under the finger.
    tool = world().create(original->name());
    auto* copy = tool->addComponent<SpriteRenderer>();
    if (r) {
        copy->setSprite(r->sprite());
        copy->setColor(r->color());
    }
    copy->setSortingLayer("UI");
    copy->setSortingOrder(50);
    tool->transform().setPosition({p.x, p.y, 0});
    toolOriginal_ = original;
    // The hook shows empty while its tool is in the hand.
    original->setActive(false);
    // At zero, the first movement over the coat may draw a hair without waiting.
    timeToNextHair = 0;
    playOnce("Audio/SFX/pickup");
}

void HorseBoxInteractiveArea::panned(Gesture& g) {
    const Vec2 p = touchWorld(g);
    if (newAccessory) newAccessory->transform().setPosition({p.x, p.y, 0});
    if (!tool) return;
    groom(p, toWorld(g.previousScreenPosition()));
}

void HorseBoxInteractiveArea::groom(Vec2 p, Vec2 q) {
    tool->transform().setPosition({p.x, p.y, 0});
    const auto hits = Physics::get().overlapPointAll(p);
    // Buckets and food leave here, so they draw no hairs and make no grooming sound. The scale
    // returns to 1 as soon as they leave the horse.
    if (isRefreshment(toolOriginal_)) {
        const float k = onHorse(hits) ? kBucketScale : 1.f;
        tool->transform().setLocalScale({k, k, 1});
        return;
    }
    auto* src = getComponent<AudioSource>();
    // Off the coat the shared touch point is left as it was, so living hairs keep reaching for the
    // last point on it.
    if (!hitsTag(hits, "HorseDirtStencil")) {
        if (src && src->isPlaying()) src->stop();
        return;
    }
    // Set before a hair is created, since the hair's first follow reads both values.
    currentTouchPoint = p;
    directionVector = p - q;
    const float moved = length(directionVector);
    // A fast stroke draws a hair on every call, a slow one when the timer has run out. At 60
    // frames a second, one slow call takes 0.005 down to about -0.012, so the next one draws
    // again.
    if (timeToNextHair <= 0 || moved > 0.1f) {
        timeToNextHair = 0.005f;
        // Across the stroke: a point on the line of length 1 through q, at right angles.
        Vec2 across = moved > 0 ? Vec2{-directionVector.y / moved, directionVector.x / moved} : Vec2{0, 1};
        const float along = Random::get().range(-0.5f, 0.5f);
        const Vec2 at = q + across * along;
        // The shifted point can lie beside the coat even though the finger is on it. That hair is
        // dropped, and the timer has already been reset.
        if (hitsTag(Physics::get().overlapPointAll(at), "HorseDirtStencil"))
            if (GameObject* h = world().instantiate(kHairTemplate, hairs)) h->transform().setPosition({at.x, at.y, 0});
    } else {
        timeToNextHair -= frameTime_;
    }
    const std::string& name = tool->name();
    // Waiting for silence lets the pickup sound finish before the loop begins, and keeps a running
    // loop from restarting.
    if (src && !src->isPlaying() && name != "hand") {
        const char* clip = name == "brush_1" ? "Audio/SFX/inside_box_brush"
                           : name == "brush_2" ? "Audio/SFX/inside_box_comb"
                                               : nullptr;
        if (clip) {
            src->setClip(Resources::get().clip(clip));
            src->loop = true;
            src->play();
        }
    }
}

void HorseBoxInteractiveArea::panCompleted(Gesture&) {
    // Must come before toolLetGo, which starts the munching or drinking sound on this same source.
    if (auto* src = getComponent<AudioSource>()) src->stop();
    if (newAccessory) {
        const auto hits = Physics::get().overlapPointAll(newAccessory->transform().position().xy());
        // The accessory left the horse when the drag began, so letting the card go elsewhere
        // leaves it off. On the horse, the card's type and id put it back on.
        if (onHorse(hits))
            if (auto* card = newAccessory->getComponent<HorseCreatorItem>())
                if (auto* m = manager()) m->addItemToHorse(*card);
        world().destroyImmediate(newAccessory);
        newAccessory = nullptr;
    }
    if (particle) {
        world().destroyImmediate(particle);
        particle = nullptr;
    }
    if (tool) {
        // Has to run before destroyTool, as it reads the tool's position and its original.
        toolLetGo();
        destroyTool();
    }
    accessoryAtPan = nullptr;
    itemAtPan = nullptr;
}

void HorseBoxInteractiveArea::toolLetGo() {
    if (!isRefreshment(toolOriginal_)) return;
    if (!onHorse(Physics::get().overlapPointAll(tool->transform().position().xy()))) return;
    const bool food = toolOriginal_->getComponent<HorseBoxFoodItem>() != nullptr;
    playOnce(food ? "Audio/SFX/inside_box_munch" : "Audio/SFX/inside_box_drink");
    // Three hearts rise where the tool was let go.
    const Vec3 at = tool->transform().position();
    for (int i = 0; i < 3; ++i) {
        GameObject* h = world().create("Joy");
        auto* r = h->addComponent<SpriteRenderer>();
        r->setSprite(Resources::get().sprite("Sprites/HorseBox/heart-half"));
        r->setSortingLayer("UI");
        r->setSortingOrder(30);
        // The hearts stand at -0.7, 0 and 0.7 beside the tool, the middle one 0.4 higher.
        h->transform().setPosition({at.x - 0.7f + 0.7f * i, at.y + 0.4f * (i % 2), 0});
        // Starting ages of 0, -0.15 and -0.3 seconds make the hearts set off one after another,
        // since HorseBoxJoy does not move them before age 0.
        h->addComponent<HorseBoxJoy>()->age = -0.15f * i;
    }
}

void HorseBoxJoy::update() {
    age += Time::get().deltaTime();
    if (age < 0) return;
    Vec3 p = transform().position();
    transform().setPosition({p.x, p.y + 1.2f * Time::get().deltaTime(), 0});
    // Alpha falls evenly from 1 at age 0 to 0 at kLifetime; the clamp covers a last frame that
    // overshoots.
    if (auto* r = getComponent<SpriteRenderer>()) r->setColor({1, 1, 1, std::max(0.f, 1.f - age / kLifetime)});
    if (age >= kLifetime) world().destroy(gameObject());
}

// Can be called with nothing in the hand. The original may have been destroyed during the drag, so
// that is checked before it is shown again.
void HorseBoxInteractiveArea::destroyTool() {
    if (tool) world().destroyImmediate(tool);
    tool = nullptr;
    if (toolOriginal_ && !toolOriginal_->destroyed()) toolOriginal_->setActive(true);
    toolOriginal_ = nullptr;
}

// ---- Hair ------------------------------------------------------------------

namespace {
HorseBoxInteractiveArea* area() { return World::get().findObjectOfType<HorseBoxInteractiveArea>(); }

// Degrees from a to b the shorter way round, in (-180, 180].
float shortestTurn(float a, float b) {
    // fmod leaves a value between -360 and 360, so one correction is enough. From 350 to 10 it
    // gives -340, which becomes 20; from 10 to 350 it gives 340, which becomes -20.
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}
}  // namespace

void Hair::start() { follow(true); }

void Hair::update() {
    // Once fadeOut is set, the hair stops following and fixedUpdate takes over its scale. The
    // timer sets it even while the finger keeps stroking.
    if (!fadeOut) follow(false);
    timeToFadeOut -= Time::get().deltaTime();
    if (timeToFadeOut <= 0) fadeOut = true;
}

void Hair::follow(bool first) {
    if (!area_) area_ = area();
    HorseBoxInteractiveArea* a = area_;
    auto* rect = getComponent<BoxCollider2D>();
    if (!a || !rect || rect->size().y <= 0) return;
    const Vec2 t = a->currentTouchPoint;
    const Vec2 pos = transform().position().xy();
    // The scale that makes the hair as long as its distance from the finger: 1.5 away with a
    // collider 0.5 high gives 3.
    const float s = length(t - pos) / rect->size().y;
    // A previousYScale of 0 marks a hair not yet stretched, which accepts any length. After that,
    // a scale above 2 ends the following.
    if (previousYScale == 0 || s <= 2) {
        transform().setLocalScale({1, s, 1});
        const Vec2 d = a->directionVector;
        const float dl = length(d);
        // acos gives the angle from straight up, 0 to 180, without telling left from right; the
        // next line mirrors it when the finger is to the right. A movement of (1, 0) gives 90,
        // then 270. The clamp keeps rounding errors out of acos.
        float angle = dl > 0 ? std::acos(std::clamp(d.y / dl, -1.f, 1.f)) / kDegToRad : 0.f;
        if (t.x > pos.x) angle = 360.f - angle;
        if (first) {
            transform().setLocalRotation(angle);
        } else {
            // Later turns are limited per update, so a sudden change of direction bends the hair
            // round gradually, while the first call sets the angle at once.
            const float turn = std::clamp(shortestTurn(transform().localRotation(), angle), -kMaxTurn, kMaxTurn);
            transform().setLocalRotation(transform().localRotation() + turn);
        }
        previousYScale = s;
    } else {
        // Remembers the overstretched length, from which fixedUpdate shrinks the hair.
        previousYScale = s;
        fadeOut = true;
    }
}

void Hair::fixedUpdate() {
    if (!fadeOut) return;
    auto toward = [](float v, float target, float step) {
        return v < target ? std::min(target, v + step) : std::max(target, v - step);
    };
    // Opacity moves to 0 and length to 1 by the same fixed step, without overshooting. The hair
    // goes when opacity reaches 0, even if its length has not yet reached 1.
    opacity = toward(opacity, 0.f, kFadeStep);
    previousYScale = toward(previousYScale, 1.f, kFadeStep);
    if (auto* r = getComponent<SpriteRenderer>()) r->setColor({1, 1, 1, opacity});
    transform().setLocalScale({1, previousYScale, 1});
    if (opacity <= 0) world().destroy(gameObject());
}
