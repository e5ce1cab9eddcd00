// Obstacles of the three disciplines. Minor ones (a hay bale, a stump, a puddle, water) stand
// in one lane and cost time when the horse runs into them there; a child rides round them.
// Major ones (a hedge, a log, a ditch, the show-jumping fences) lie slanted across every lane
// and stop the horse and send it back unless it jumps: the horse's body reaches up into the
// lane behind it, so only an obstacle whose contact edge follows the horse's lane can tell
// the lanes apart, and one across the whole track needs no telling.
#include <string>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "riding/course_objects/course_objects.h"
#include "riding/riding_actors.h"

using namespace eng;
using namespace course_objects;

namespace {

struct ObstacleLook {
    const char* kind;
    const char* sprite;
    float width;        // of the band the horse touches, units
    const char* sound;  // clip under Audio/SFX/ played on contact
};

// The band the horse touches: the obstacle's width and its lane's depth, so a horse anywhere
// in the lane meets it (the lane check leaves the other lanes alone).
GameObject* addContact(World& world, GameObject* o, float width, const char* sound, bool anyLane) {
    auto* box = o->addComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->setSize({width, kLaneDepth});
    auto* a = o->addComponent<AudioSource>();
    a->setClip(Resources::get().clip(std::string("Audio/SFX/") + sound));
    auto* snd = o->addComponent<CourseContactSound>();
    snd->anyLane = anyLane;
    (void)world;
    return o;
}

// Where a refusal ends: behind the obstacle, at the horse's own height.
GameObject* addReturnPoint(World& world, GameObject* o, float back) {
    GameObject* rp = world.create("ReturnPoint", o);
    rp->transform().setLocalPosition({-back, 0, 0});
    rp->addComponent<FollowHorseHeight>();
    return rp;
}

GameObject* buildMinor(World& world, const CourseObjectLine& line, const CourseBuildContext& ctx, const ObstacleLook& look) {
    GameObject* o = makeCourseObject(world, line, ctx, riding_tags::kMinorObstacle);
    o->addComponent<MinorObstacle>();
    addSprite(o, look.sprite);
    addContact(world, o, look.width, look.sound, false);
    return o;
}

// An obstacle across every lane. Its contact edge runs along its foot line from the near end to
// the far end; JumpingObstacle shortens it to the horse's lane. `shift` moves the edge from
// the sprite's pivot to the front fence (an oxer has two).
GameObject* buildSlanted(World& world, const CourseObjectLine& line, const CourseBuildContext& ctx, const char* sprite,
                         float shift) {
    GameObject* o = makeCourseObject(world, line, ctx, riding_tags::kMajorObstacle);
    auto* major = o->addComponent<MajorObstacle>();
    addSortedLook(world, o, line, sprite);
    auto* edge = o->addComponent<EdgeCollider2D>();
    edge->isTrigger = true;
    edge->points = {{-kSlantLean * 0.5f + shift, -kSlantDepth * 0.5f}, {kSlantLean * 0.5f + shift, kSlantDepth * 0.5f}};
    // Only its height counts (how far above the shadow's foot the edge reaches); it touches
    // nothing itself.
    auto* box = o->addComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->setSize({0.5f, kContactHeight});
    box->setEnabled(false);
    o->addComponent<JumpingObstacle>();
    auto* a = o->addComponent<AudioSource>();
    a->setClip(Resources::get().clip("Audio/SFX/riding_thud"));
    o->addComponent<CourseContactSound>()->anyLane = true;
    major->returnPoint = addReturnPoint(world, o, kSlantLean * 0.5f - shift + optionNumber(line, "back", kPushBack));
    return o;
}

const ObstacleLook kMinor[] = {
    {"haybale", "race_haybale", 1.3f, "riding_thud"},  {"puddle", "race_puddle", 2.0f, "riding_splash"},
    {"stump", "cross_stump", 0.9f, "riding_thud"},     {"rock", "cross_rock", 1.2f, "riding_thud"},
    {"water", "cross_water", 2.8f, "riding_splash"},   {"cavaletti", "jump_cavaletti", 1.4f, "riding_thud"},
};
struct SlantedLook {
    const char* kind;
    const char* sprite;
    float shift;
};
const SlantedLook kSlanted[] = {
    {"hedge", "race_hedge", 0},       {"log", "cross_log", 0}, {"ditch", "cross_ditch", 0},
    {"fence", "jump_fence", 0},       {"fence_blue", "jump_fence_blue", 0},
    {"wall", "jump_wall", 0},         {"oxer", "jump_oxer", -0.6f}};

struct Registrar {
    Registrar() {
        for (const auto& look : kMinor)
            registerCourseObjectKind(look.kind, [look](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
                return buildMinor(w, l, c, look);
            });
        for (const auto& look : kSlanted)
            registerCourseObjectKind(look.kind, [look](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
                return buildSlanted(w, l, c, look.sprite, look.shift);
            });
    }
} registrar;

}  // namespace
