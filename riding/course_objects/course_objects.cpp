/*
 * Gives the course object kinds their common building steps and the small components they attach.
 * A builder starts with makeCourseObject, which places the tagged object and stores its lane,
 * offset and difficulty in a SortedInteractiveGameAsset, then adds pictures through addSprite or
 * addSortedLook. At run time the components work per frame or on contact: two of them look up the
 * RidingGameManager through the "SceneManager" tag and do without it when it is absent, while the
 * shimmer and the sparks run on their own clocks.
 */
#include "riding/course_objects/course_objects.h"

#include <cmath>
#include <cstdlib>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "riding/riding_actors.h"
#include "riding/riding_game_manager.h"

using namespace eng;

namespace course_objects {

std::string option(const CourseObjectLine& line, const std::string& key, const std::string& fallback) {
    auto it = line.options.find(key);
    return it == line.options.end() ? fallback : it->second;
}

float optionNumber(const CourseObjectLine& line, const std::string& key, float fallback) {
    // The whole text must be a finite number: "2.5" gives 2.5, while "2.5m", an empty value, "inf"
    // and "nan" give the fallback.
    auto it = line.options.find(key);
    if (it == line.options.end()) return fallback;
    char* end = nullptr;
    const float v = std::strtof(it->second.c_str(), &end);
    return end && *end == '\0' && end != it->second.c_str() && std::isfinite(v) ? v : fallback;
}

GameObject* makeCourseObject(World& world, const CourseObjectLine& line, const CourseBuildContext& ctx,
                             const std::string& tag) {
    GameObject* o = world.create(line.kind, ctx.trackRoot);
    o->setTag(tag);
    o->transform().setLocalPosition({line.x, line.y, 0});
    auto* s = o->addComponent<SortedInteractiveGameAsset>();
    s->levelZIndex = line.lane;
    s->offset = line.offset;
    s->requiredDifficulty = static_cast<TournamentDifficulty>(line.difficulty);
    return o;
}

SpriteRenderer* addSprite(GameObject* o, const std::string& name, int order) {
    auto* r = o->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite(std::string(kSpriteFolder) + name + "-half"));
    r->setSortingLayer(kTrackLayer);
    r->setSortingOrder(order);
    return r;
}

GameObject* addSortedLook(World& world, GameObject* parent, const CourseObjectLine& line, const std::string& sprite) {
    GameObject* look = world.create("Look", parent);
    look->setTag(riding_tags::kSeparator);
    auto* s = look->addComponent<SortedInteractiveGameAsset>();
    s->levelZIndex = line.lane;
    s->offset = line.offset;
    addSprite(look, sprite);
    return look;
}

namespace {

RidingGameManager* manager(World& w) {
    if (GameObject* sm = w.findWithTag("SceneManager")) return sm->getComponent<RidingGameManager>();
    return nullptr;
}

// The player's horse behind a touching collider (a part of the horse, or the horse itself).
RidingGameHorse* horseOf(Collider2D* c) {
    if (!c) return nullptr;
    GameObject* o = c->gameObject();
    if (auto* h = o->getComponent<RidingGameHorse>()) return h;
    if (o->getComponent<RidingGameHorsePart>() && o->parent()) return o->parent()->getComponent<RidingGameHorse>();
    return nullptr;
}

}  // namespace

void FollowHorseHeight::update() {
    auto* m = manager(world());
    if (!m || !m->horse) return;
    Vec3 p = transform().position();
    const Vec3 h = m->horse->transform().position();
    // Only depth follows the horse; x stays where the obstacle put it, so the distance of the push
    // back is kept. The position is written only when it differs.
    if (p.y != h.y || p.z != h.z) transform().setPosition({p.x, h.y, h.z});
}

void CourseContactSound::onTriggerEnter(Collider2D* other) {
    RidingGameHorse* horse = horseOf(other);
    // sinceLast_ starts at a huge value, so the first touch can sound. Touches turned away here or
    // below do not restart the interval.
    if (!horse || sinceLast_ < interval) return;
    // No bump while the horse sails over or shrugs obstacles off.
    if (auto* m = manager(world()); m && (m->isJumping || m->isInvincible)) return;
    if (!anyLane) {
        // Lane and presence live on the course object (this one or an ancestor).
        const SortedInteractiveGameAsset* s = nullptr;
        for (GameObject* g = gameObject(); g && !s; g = g->parent()) s = g->getComponent<SortedInteractiveGameAsset>();
        if (!s || s->levelZIndex != horse->levelZIndex) return;
    }
    if (auto* a = getComponent<AudioSource>()) {
        a->play();
        sinceLast_ = 0;
    }
}

void CourseContactSound::update() { sinceLast_ += Time::get().deltaTime(); }

void CourseShimmer::update() {
    t_ += Time::get().deltaTime();
    // The angle wraps at 360 to stay small. At 40 degrees a second a full turn takes 9 seconds,
    // while the size swings between 0.88 and 1.12 about every 1.6 seconds.
    transform().setLocalRotation(std::fmod(t_ * turnDegreesPerSecond, 360.f));
    const float s = 1.f + 0.12f * std::sin(t_ * 4.f);
    transform().setLocalScale({s, s, 1});
}

void CourseSparkBurst::onEnable() {
    // Restarting the clock here lets the burst play again each time the object is shown.
    t_ = 0;
    auto* ps = getComponent<ParticleSystem>();
    if (!ps) return;
    if (GameObject* coin = gameObject()->parent())
        if (auto* r = coin->getComponent<SpriteRenderer>()) {
            // Lane sorting may have changed the coin's order since it was built, so it is read at
            // this moment: a coin at order 22 gets sparks at 23.
            ps->sortingLayer = r->sortingLayer();
            ps->sortingOrder = r->sortingOrder() + 1;
        }
    ps->play();
}

void CourseSparkBurst::update() {
    t_ += Time::get().deltaTime();
    auto* ps = getComponent<ParticleSystem>();
    if (ps && t_ > seconds && ps->isEmitting()) ps->stop();
}

}  // namespace course_objects
