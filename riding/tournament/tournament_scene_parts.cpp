/*
 * Builds the shared pieces of the tournament screens in code, so that no screen has to repeat the
 * wiring of sprites, colliders and emitters. A builder makes an object, sets up its components and
 * hands back a pointer for the caller to position or switch on further. The celebration comes in
 * two steps: one function builds the silent emitters under a root carrying a burst component,
 * another finds that component again and starts it. The two layout helpers at the end measure the
 * current window against the same reference half width, one by scaling and one by shifting.
 */
#include "riding/tournament/tournament_scene_parts.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "ui/button.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace tournamentparts {

namespace {

// Runs the emitters under its object for a while, then lets the pieces fall out.
class CelebrationBurst : public Component {
public:
    // The pending stop is cancelled first, so a second burst gets its full time. With burst(5) at
    // second 0 and again at second 3, the emitters stop at 8; without the cancel the first routine
    // would silence them at 5.
    void burst(float seconds) {
        stopRoutine(running_);
        for (auto* p : gameObject()->getComponentsInChildren<ParticleSystem>(true)) p->play();
        running_ = startRoutine(stopAfter(seconds));
    }

private:
    Routine stopAfter(float seconds) {
        co_await waitSeconds(seconds);
        for (auto* p : gameObject()->getComponentsInChildren<ParticleSystem>(true)) p->stop();
    }
    // Handle of the pending stop, kept so that the next burst can cancel it.
    RoutineHandle running_;
};

// Adds the same offset to the object and its whole subtree, so the pieces keep their order among
// themselves. The offset is relative: a second call raises them again.
void raise(GameObject* o, int by) {
    for (auto* r : o->getComponents<Renderer>()) r->setSortingOrder(r->sortingOrder() + by);
    for (GameObject* c : o->children()) raise(c, by);
}

}  // namespace

Color ink() { return Color::rgb8(0x5b, 0x3a, 0x29); }

GameObject* panel(World& w, GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, int order,
                  const std::string& sprite) {
    GameObject* o = scenekit::sprite(w, parent, name, sprite, pos, "UI", order);
    auto* r = o->getComponent<SpriteRenderer>();
    // The drawn size and the collider size come from the same value; change them together, or the
    // panel blocks touches beside its picture.
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = size;
    // A panel takes the touches meant for what lies under it.
    o->addComponent<BoxCollider2D>()->setSize(size);
    return o;
}

GameObject* label(World& w, GameObject* parent, const std::string& name, const std::string& text, Vec3 pos,
                  float size, int order, float maxWidth) {
    GameObject* o = scenekit::text(w, parent, name, text, pos, size, "UI", order);
    auto* t = o->getComponent<TextRenderer>();
    // The ink replaces the colour the text was created with. A caller that wants another colour
    // sets it on the TextRenderer of the returned object.
    t->color = ink();
    t->maxWidth = maxWidth;
    return o;
}

GameObject* wordButton(World& w, GameObject* parent, const std::string& name, const std::string& sprite,
                       const std::string& word, Vec3 pos, Vec2 size, int order) {
    GameObject* b = scenekit::labelButton(w, parent, name, sprite, word, pos, "UI", order, 0.66f);
    auto* r = b->getComponent<SpriteRenderer>();
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = size;
    auto* box = b->getComponent<BoxCollider2D>();
    // A collider that came with the button is reused and only resized, so the button does not end
    // up with two touch areas of different size.
    if (!box) box = b->addComponent<BoxCollider2D>();
    box->setSize(size);
    return b;
}

GameObject* pictureButton(World& w, GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos,
                          Vec2 touch, int order) {
    GameObject* b = scenekit::sprite(w, parent, name, sprite, pos, "UI", order);
    Vec2 size = touch;
    // Each axis takes the larger of the wish and the picture: a touch of 1 x 1 on a picture of 1.5
    // x 0.8 gives 1.5 x 1. Without a loaded sprite the wish is used as it is.
    if (auto* r = b->getComponent<SpriteRenderer>(); r && r->sprite())
        size = {std::max(size.x, r->sprite()->size().x), std::max(size.y, r->sprite()->size().y)};
    b->addComponent<BoxCollider2D>()->setSize(size);
    b->addComponent<Button>();
    return b;
}

// Gives null when the prefab cannot be instantiated or has no ExplainBadge on its root, so the
// result needs a check before use.
ExplainBadge* hostBadge(World& w, GameObject* parent, const std::string& name, Vec3 pos, int by) {
    GameObject* o = w.instantiate("Prefabs/UI/ExplainBadge", parent);
    if (!o) return nullptr;
    o->setName(name);
    o->transform().setLocalPosition(pos);
    if (by) raise(o, by);
    return o->getComponent<ExplainBadge>();
}

Tutorial* tutorial(World& w, const std::string& name, ExplainBadge* badge, const std::string& clip) {
    GameObject* o = w.create(name);
    auto* t = o->addComponent<Tutorial>();
    t->explainBadge = badge;
    t->soundFile = clip;
    return t;
}

GameObject* tapHand(World& w, const std::string& name, Vec2 at, int order) {
    GameObject* o = w.create(name);
    o->transform().setLocalPosition({at.x, at.y, 0});
    o->addComponent<TutorialAnimation>();
    GameObject* ring = scenekit::sprite(w, o, "Ring", "Sprites/UI/tutorial_ring", {}, "UI", order);
    // Alpha 0 keeps the ring out of sight until the clip flashes it at the moment of the tap.
    ring->getComponent<SpriteRenderer>()->setColor({1, 1, 1, 0});
    scenekit::sprite(w, o, "Hand", "Sprites/UI/tutorial_hand", {0.5f, -0.5f, 0}, "UI", order + 1);
    auto clip = std::make_shared<AnimClip>();
    clip->name = "tap";
    clip->length = 1.2f;
    clip->loop = true;
    // The hand reaches the target at 0.35 s, rests on it until 0.55 s, is back at its offset by
    // 0.95 s and waits there until 1.2 s. The last key equals the first and the offset the sprite
    // was created with, so the loop has no jump.
    clip->track("Hand", AnimProp::PosX, {{0, 0.5f}, {0.35f, 0}, {0.55f, 0}, {0.95f, 0.5f}, {1.2f, 0.5f}});
    clip->track("Hand", AnimProp::PosY, {{0, -0.5f}, {0.35f, 0}, {0.55f, 0}, {0.95f, -0.5f}, {1.2f, -0.5f}});
    clip->track("Ring", AnimProp::ScaleX, {{0.35f, 0.4f}, {0.95f, 1.3f}, {0.951f, 0.4f}});
    clip->track("Ring", AnimProp::ScaleY, {{0.35f, 0.4f}, {0.95f, 1.3f}, {0.951f, 0.4f}});
    // The ring appears within a thousandth of a second when the hand lands and has faded out at
    // 0.95 s. Its scale snaps back to 0.4 just after that, at 0.951 s, while it cannot be seen.
    clip->track("Ring", AnimProp::ColorA, {{0.349f, 0}, {0.35f, 0.9f}, {0.95f, 0}});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("tap", clip);
    o->addComponent<Animator>()->controller = ctrl;
    // Handed over inactive; the hand shows only once somebody activates it.
    o->setActive(false);
    return o;
}

GameObject* celebration(World& w, const std::string& name, float halfWidth) {
    GameObject* root = w.create(name);
    root->addComponent<CelebrationBurst>();
    const Color colours[] = {Color::rgb8(0xff, 0x8f, 0xbc), Color::rgb8(0x4d, 0xb4, 0xea), Color::rgb8(0x6c, 0xc2, 0x4a),
                             Color::rgb8(0xff, 0x9d, 0x3b)};
    int i = 0;
    for (const Color& c : colours) {
        // The emitters must be children of the root, because the burst finds them by searching
        // below its own object.
        GameObject* e = w.create("Confetti" + std::to_string(i), root);
        e->transform().setLocalPosition({0, 8.3f, 0});
        auto* p = e->addComponent<ParticleSystem>();
        p->sprite = Resources::get().sprite("Sprites/UI/tourn_confetti-half");
        // Behind the dialogs, in front of the background: the words stay readable.
        p->sortingLayer = "Default";
        p->sortingOrder = 90 + i;
        p->areaExtents = {halfWidth, 0.2f};
        p->rate = 7;
        p->lifetime = 4.2f;
        p->startSize = 1.0f;
        p->endSize = 0.8f;
        p->speedRange = {0.6f, 2.4f};
        p->directionDegrees = -90;
        p->spreadDegrees = 70;
        p->gravity = 1.6f;
        p->startColor = c;
        p->endColor = {c.r, c.g, c.b, 0.2f};
        p->playOnAwake = false;
        p->maxParticles = 110;
        ++i;
    }
    GameObject* stars = w.create("Stars", root);
    stars->transform().setLocalPosition({0, 8.3f, 0});
    auto* p = stars->addComponent<ParticleSystem>();
    p->sprite = Resources::get().sprite("Sprites/UI/star_filled-half");
    // Unlike the confetti, the stars go on the UI layer, so their order counts against the
    // dialogs' own orders.
    p->sortingLayer = "UI";
    p->sortingOrder = 95;
    p->areaExtents = {halfWidth, 0.2f};
    p->rate = 4;
    p->lifetime = 4.0f;
    p->startSize = 0.9f;
    p->endSize = 0.5f;
    p->speedRange = {1.0f, 2.5f};
    p->directionDegrees = -90;
    p->spreadDegrees = 40;
    p->gravity = 1.2f;
    p->playOnAwake = false;
    p->maxParticles = 48;
    return root;
}

// A null root or one without the burst component is passed over silently, so a screen can call
// this without checking.
void celebrate(GameObject* root, float seconds) {
    if (!root) return;
    if (auto* b = root->getComponent<CelebrationBurst>()) b->burst(seconds);
}

ParticleSystem* sparkle(World& w, GameObject* parent, const std::string& name, Vec3 at) {
    GameObject* e = w.create(name, parent);
    e->transform().setLocalPosition(at);
    auto* p = e->addComponent<ParticleSystem>();
    p->sprite = Resources::get().sprite("Sprites/UI/star_filled-half");
    p->sortingLayer = "UI";
    p->sortingOrder = 96;
    p->areaExtents = {1.2f, 0.5f};
    p->rate = 30;
    p->lifetime = 0.9f;
    p->startSize = 0.7f;
    p->endSize = 0.05f;
    p->speedRange = {1.0f, 3.0f};
    // Nothing plays until the caller starts the returned emitter, and stopping it is the caller's
    // part too.
    p->playOnAwake = false;
    p->maxParticles = 40;
    return p;
}

// A missing manager object, audio source or clip means silence, not an error.
void playSound(World& w, const std::string& name) {
    GameObject* mgr = w.findWithTag("SceneManager");
    auto* src = mgr ? mgr->getComponent<AudioSource>() : nullptr;
    if (!src) return;
    if (AudioClipPtr c = Resources::get().clip("Audio/SFX/" + name)) src->playOneShot(c);
}

// A half width of three quarters of the reference gives 0.75; a wider window is capped at 1, so
// nothing is enlarged.
float fitScale(float halfWidth) { return std::min(1.f, halfWidth / kReferenceHalfWidth); }

void keepToEdge(GameObject* o, int side) {
    if (!o) return;
    Vec3 p = o->transform().localPosition();
    // With a reference half width of 10 and a current one of 8, an object at x 7 on side 1 moves
    // to 5 and stays 3 from the edge. The shift is added to the present position, so call it once
    // per placement.
    p.x += side * (currentHalfWidth() - kReferenceHalfWidth);
    o->transform().setLocalPosition(p);
}

}  // namespace tournamentparts
