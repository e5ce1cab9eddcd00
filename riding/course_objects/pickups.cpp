// The "Joker" pick-ups: a shimmering coin that gives three levels of speed, jumping or
// stamina for 30 seconds, or a short invincibility. Taken, it chimes and bursts into sparks.
//     object pickup X Y LANE [bonus=speed|jumping|stamina] [type=bonus|invincibility]
#include <string>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "riding/course_objects/course_objects.h"
#include "riding/riding_actors.h"

using namespace eng;
using namespace course_objects;

namespace {

// The coin floats this high above the ground of its lane and is taken where it floats: the
// horse's body reaches it from anywhere in its lane (and from the edges of the lanes beside,
// which forgives a small child's steering). A jumping horse flies over it.
constexpr float kHover = 0.9f;
constexpr float kRadius = 0.5f;

GameObject* buildPickUp(World& world, const CourseObjectLine& line, const CourseBuildContext& ctx) {
    CourseObjectLine raised = line;
    raised.y += kHover;
    GameObject* o = makeCourseObject(world, raised, ctx, riding_tags::kPickUp);
    auto* p = o->addComponent<PickUp>();
    const std::string type = option(line, "type", "bonus");
    const std::string bonus = option(line, "bonus", "speed");
    std::string sprite = "pickup_joker_invincible";
    if (type == "invincibility") {
        p->type = PickUpType::Invincibility;
    } else {
        p->type = PickUpType::Bonus;
        if (bonus == "jumping") {
            p->bonusType = HorseCreatorItemBonusType::Jumping;
        } else if (bonus == "stamina") {
            p->bonusType = HorseCreatorItemBonusType::Stamina;
        } else {
            p->bonusType = HorseCreatorItemBonusType::Speed;
        }
        sprite = "pickup_joker_" + (bonus == "jumping" || bonus == "stamina" ? bonus : std::string("speed"));
    }
    addSprite(o, sprite, 2);
    auto* c = o->addComponent<CircleCollider2D>();
    c->isTrigger = true;
    c->radius = kRadius;
    auto* a = o->addComponent<AudioSource>();
    a->setClip(Resources::get().clip("Audio/SFX/riding_pickup_chime"));

    GameObject* shimmer = world.create("Shimmer", o);
    addSprite(shimmer, "pickup_shimmer", 0);
    shimmer->addComponent<CourseShimmer>();
    p->shimmer = shimmer;

    GameObject* sparks = world.create("PickupParticles", o);
    auto* ps = sparks->addComponent<ParticleSystem>();
    ps->sprite = Resources::get().sprite(std::string(kSpriteFolder) + "pickup_spark-half");
    ps->sortingLayer = kTrackLayer;
    ps->sortingOrder = 3;
    ps->rate = 40;
    ps->lifetime = 0.8f;
    ps->startSize = 0.5f;
    ps->endSize = 0.1f;
    ps->speedRange = {1.5f, 3.5f};
    ps->gravity = 2.f;
    ps->maxParticles = 40;
    ps->startColor = {1, 1, 0.85f, 1};
    ps->endColor = {1, 0.85f, 0.3f, 0};
    ps->playOnAwake = true;
    sparks->setActive(false);
    // The sparks burst for a moment when the coin is taken, then die down.
    sparks->addComponent<CourseSparkBurst>();
    p->pickupParticles = sparks;
    return o;
}

struct Registrar {
    Registrar() { registerCourseObjectKind("pickup", buildPickUp); }
} registrar;

}  // namespace
