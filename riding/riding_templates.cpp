// The riding game's templates: an opponent rider, the floater and the shadow under the
// horse, the pointer above an obstacle (easy stages), the warning icon at the screen's
// right edge, and the smoke puff of a collision.
#include "riding/riding_templates.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/world.h"
#include "horse/horse.h"
#include "riding/course_builder.h"
#include "riding/riding_actors.h"
#include "riding/riding_animations.h"
#include "riding/riding_game_manager.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {

// Colours are hex digits without a leading sign. The one hair colour serves both mane and tail,
// while their shapes have separate ids.
struct Look {
    const char* fur;
    const char* hair;
    int mane, tail;
};
// Yola's chestnut, Ilvy's grey, Tarvin's dark bay, Wendo's palomino.
const Look kLooks[4] = {{"A0522D", "4A2511", 2, 2}, {"E4E4E0", "9C9C98", 3, 1}, {"4A3326", "1E1510", 1, 3},
                        {"E0B060", "FFF4D6", 4, 4}};

// Removes its object a while after it was made.
class SelfDestruct : public Component {
public:
    float after = 1.5f;
    void start() override { startRoutine(run()); }

private:
    // The delay is read when the routine runs, so a builder has to set it right after adding the
    // component.
    Routine run() {
        co_await waitSeconds(after);
        world().destroy(gameObject());
    }
};

// A looping clip that moves the named child from one height to the other and back. First and last
// key are equal, so the loop has no jump: 4.2 at 0 s, 4.8 at 0.4 s and 4.2 again at 0.8 s for the
// pointer. Moving the child leaves the parent's own position free for other code.
std::shared_ptr<AnimatorController> bobbing(const std::string& child, float from, float to, float length) {
    auto clip = std::make_shared<AnimClip>();
    clip->name = "bob";
    clip->length = length;
    clip->loop = true;
    clip->track(child, AnimProp::PosY, {{0, from}, {length / 2, to}, {length, from}});
    auto ctl = std::make_shared<AnimatorController>();
    ctl->addState("bob", clip);
    return ctl;
}

GameObject* buildOpponent(World& w, GameObject* parent) {
    // Without the horse prefab a bare object takes its place, so the caller still gets an opponent
    // to steer; applyOpponentLook skips an object that has no Horse.
    GameObject* o = w.instantiate("Prefabs/Horse/Horse", parent);
    if (!o) o = w.create("Opponent", parent);
    o->setName("Opponent");
    o->transform().setLocalScale({kRiderScale, kRiderScale, 1});
    if (auto* a = o->getComponent<Animator>()) {
        // The horse's own controller is handed in and replaced by the riding one built from it, so
        // this must come after the prefab was made.
        a->controller = ridingHorseController(a->controller);
    }
    o->addComponent<RidingGameOpponent>();
    return o;
}

GameObject* buildFloater(World& w, GameObject* parent) {
    GameObject* o = w.create("Floater", parent);
    o->addComponent<Floater>();
    auto* rb = o->addComponent<Rigidbody2D>();
    rb->bodyType = BodyType::Kinematic;
    o->addComponent<BoxCollider2D>()->isTrigger = true;
    return o;
}

GameObject* buildShadow(World& w, GameObject* parent) {
    GameObject* o = scenekit::sprite(w, parent, "Shadow", "Sprites/Riding/shadow", {}, "Interactive", 0);
    if (auto* r = o->getComponent<SpriteRenderer>()) r->setColor({1, 1, 1, 0.8f});
    o->addComponent<RidingGameShadow>();
    auto* rb = o->addComponent<Rigidbody2D>();
    rb->bodyType = BodyType::Kinematic;
    o->addComponent<BoxCollider2D>()->isTrigger = true;
    return o;
}

GameObject* buildObstaclePointer(World& w, GameObject* parent) {
    GameObject* o = w.create("ObstaclePointer", parent);
    o->setTag(riding_tags::kObstaclePointer);
    // The name must match the track in bobbing, and the height is the clip's lowest point, so the
    // arrow does not jump when the animation begins.
    GameObject* arrow = scenekit::sprite(w, o, "Arrow", "Sprites/Riding/obstacle_pointer", {0, 4.2f, 0}, "Interactive", 2000);
    (void)arrow;
    o->addComponent<Animator>()->controller = bobbing("Arrow", 4.2f, 4.8f, 0.8f);
    return o;
}

GameObject* buildWarning(World& w, GameObject* parent) {
    // The place is worked out once, when the icon is made: with a half width of 10 it stands at x
    // 8.7.
    GameObject* o = scenekit::sprite(w, parent, "Warning", "Sprites/Riding/warning", {currentHalfWidth() - 1.3f, 0, 0}, "UI", 30);
    o->addComponent<Warning>();
    return o;
}

GameObject* buildCollisionSmoke(World& w, GameObject* parent) {
    GameObject* o = w.create("CollisionSmoke", parent);
    // The smoke is placed below and ahead of the horse's middle; our horses stand on their
    // hooves, so the puff rises from just above that point, at the front legs.
    GameObject* puff = w.create("Puff", o);
    puff->transform().setLocalPosition({0, 3.0f, 0});
    auto* ps = puff->addComponent<ParticleSystem>();
    ps->sprite = Resources::get().sprite("Sprites/Riding/smoke_puff-half");
    ps->sortingLayer = "Interactive";
    ps->sortingOrder = 2100;
    // Neither awaking nor a steady rate gives off smoke; whoever places the puff has to trigger
    // it.
    ps->playOnAwake = false;
    ps->rate = 0;
    ps->lifetime = 0.8f;
    ps->startSize = 0.9f;
    ps->endSize = 1.8f;
    ps->speedRange = {1.f, 3.f};
    ps->gravity = -1.5f;
    ps->areaExtents = {0.6f, 0.4f};
    ps->startColor = {1, 1, 1, 0.9f};
    ps->endColor = {1, 1, 1, 0};
    ps->maxParticles = 24;
    // Longer than the 0.8 s a particle lives, so smoke released in the first 0.7 s can fade out
    // fully before the object goes.
    o->addComponent<SelfDestruct>()->after = 1.5f;
    return o;
}

}  // namespace

// Does nothing for null or an object without a Horse. An index outside the table is clamped, so -1
// looks like 0 and 7 like 3. A later call dresses the horse again but keeps the rider it already
// has.
void applyOpponentLook(GameObject* o, int index) {
    auto* horse = o ? o->getComponent<Horse>() : nullptr;
    if (!horse) return;
    const Look& l = kLooks[std::clamp(index, 0, 3)];
    // A new HorseInfo for each call, so the colours never touch the player's saved horse.
    auto info = std::make_shared<HorseInfo>();
    info->name = "";
    info->furColor = l.fur;
    info->maneColor = l.hair;
    info->tailColor = l.hair;
    info->maneID = l.mane;
    info->tailID = l.tail;
    horse->setHorseInfo(info);
    if (o->find("Rider")) return;
    // The rider sits on the saddle, drawn above every part of the horse.
    int top = INT_MIN;
    std::string layer = "Interactive";
    // Hidden parts are searched too, so one that is switched on later does not cover the rider.
    // With orders 3, 7 and 12 the rider gets 13; without any sprite, top stays at INT_MIN and the
    // rider gets 1. The layer is that of the last sprite visited.
    for (auto* r : o->getComponentsInChildren<SpriteRenderer>(true)) {
        top = std::max(top, r->sortingOrder());
        layer = r->sortingLayer();
    }
    // The fixed seat is for a horse without a saddle; otherwise the rider sits 0.9 above it.
    Vec3 seat{0.1f, 3.0f, 0};
    if (horse->saddle) seat = horse->saddle->transform().localPosition() + Vec3{0, 0.9f, 0};
    GameObject* rider = scenekit::sprite(o->world(), o, "Rider", "Sprites/Riding/rider_" + std::to_string(std::clamp(index, 0, 3)),
                                         seat, layer, top == INT_MIN ? 1 : top + 1);
    (void)rider;
}

// Each macro ties a path to its builder, so the paths are what instantiate must be given.
LUMO_PREFAB("Prefabs/RidingGame/Opponent", buildOpponent);
LUMO_PREFAB("Prefabs/RidingGame/Floater", buildFloater);
LUMO_PREFAB("Prefabs/RidingGame/Shadow", buildShadow);
LUMO_PREFAB("Prefabs/RidingGame/ObstaclePointer", buildObstaclePointer);
LUMO_PREFAB("Prefabs/RidingGame/Warning", buildWarning);
LUMO_PREFAB("Prefabs/RidingGame/CollisionSmoke", buildCollisionSmoke);
