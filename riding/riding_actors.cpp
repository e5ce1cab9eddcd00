/*
 * Holds the behaviour of everything that meets on the track: the horse, its shadow, the lane
 * zones, the obstacles and the pick-ups. Collider parts pass their contacts up to RidingGameHorse,
 * which filters them by tag, lane and canTrigger before telling RidingGameManager. The shadow's
 * contacts with LevelZSorter zones set the horse's lane, and that lane decides which minor
 * obstacles count and how the horse is drawn. Course objects settle their presence and base
 * drawing orders in awake, before any sorting by lane, and JumpingObstacle trims its contact edge
 * to the shadow's position while the horse is near.
 */
#include "riding/riding_actors.h"

#include <algorithm>
#include <cmath>

#include "core/lumo_control.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"
#include "horse/horse.h"
#include "riding/riding_game_manager.h"

using namespace eng;

// Returns 1 for present, 0 for absent and -1 when the difficulty is outside 0 to 2, which tells
// the caller to leave the object as it is. AtLeastMedium, for example, gives 0 at difficulty 0 and
// 1 at 1 and 2.
int presenceAtDifficulty(TournamentDifficulty required, int difficulty) {
    if (difficulty < 0 || difficulty > 2) return -1;
    switch (required) {
        case TournamentDifficulty::All: return 1;
        case TournamentDifficulty::OnlyEasy: return difficulty == 0;
        case TournamentDifficulty::OnlyMedium: return difficulty == 1;
        case TournamentDifficulty::OnlyHard: return difficulty == 2;
        case TournamentDifficulty::AtLeastMedium: return difficulty >= 1;
        case TournamentDifficulty::AtMostMedium: return difficulty <= 1;
    }
    return 1;
}

// The match is exact, including case. On an unknown name out keeps its old value, so a caller can
// set a default first.
bool tournamentDifficultyFromName(const std::string& name, TournamentDifficulty& out) {
    static const std::pair<const char*, TournamentDifficulty> names[] = {
        {"All", TournamentDifficulty::All},
        {"OnlyEasy", TournamentDifficulty::OnlyEasy},
        {"OnlyMedium", TournamentDifficulty::OnlyMedium},
        {"OnlyHard", TournamentDifficulty::OnlyHard},
        {"AtLeastMedium", TournamentDifficulty::AtLeastMedium},
        {"AtMostMedium", TournamentDifficulty::AtMostMedium},
    };
    for (auto& [n, d] : names)
        if (name == n) {
            out = d;
            return true;
        }
    return false;
}

namespace {

// The object that carries the course tag: the touched collider's own object, or the
// nearest ancestor with one of the riding tags (obstacles may be built of several parts).
GameObject* taggedOwner(GameObject* o) {
    for (GameObject* g = o; g; g = g->parent()) {
        const std::string& t = g->tag();
        if (t == riding_tags::kMinorObstacle || t == riding_tags::kMajorObstacle || t == riding_tags::kPickUp ||
            t == riding_tags::kLevelZSorter || t == riding_tags::kFloaterMagnet)
            return g;
    }
    // With no tagged ancestor the object itself comes back, so callers get a non-null result for a
    // non-null argument.
    return o;
}

void hideOwnSprites(GameObject* o) {
    // Only the renderers are switched off; the object stays active, so its colliders can still
    // mark the zone.
    for (auto* r : o->getComponents<SpriteRenderer>()) r->setEnabled(false);
}

RidingGameManager* sceneManagerOf(World& w) {
    if (GameObject* sm = w.findWithTag("SceneManager")) return sm->getComponent<RidingGameManager>();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- horse

Color RidingGameHorse::tint(Color c) {
    // Moves the colour a quarter of the way to opaque red: a grey of 0.4 becomes 0.55, 0.3, 0.3.
    return {c.r + (1 - c.r) * 0.25f, c.g * 0.75f, c.b * 0.75f, c.a + (1 - c.a) * 0.25f};
}

void RidingGameHorse::contactBegins(GameObject* other) {
    if (!other || !ridingGameManager) return;
    GameObject* o = taggedOwner(other);
    if (o->compareTag(riding_tags::kMinorObstacle)) {
        // canTrigger guards the obstacles only. A pick-up is taken even while the horse flickers,
        // and without a lane check.
        if (!canTrigger) return;
        auto* asset = o->getComponent<SortedInteractiveGameAsset>();
        if (!asset || asset->levelZIndex != levelZIndex) return;
        canTrigger = false;
        ridingGameManager->HorseGotHit(o);
        startFlicker();
    } else if (o->compareTag(riding_tags::kPickUp)) {
        ridingGameManager->ApplyPickUp(o);
    }
}

// Major obstacles are tested on every stay, not just on entry. When HorseGotHit returns false the
// horse remains open to a hit, so one that is still touching the obstacle later can yet be
// stopped. The same holds for a contact that began during the flicker.
void RidingGameHorse::contactStays(GameObject* other) {
    if (!other || !ridingGameManager || !canTrigger) return;
    GameObject* o = taggedOwner(other);
    if (!o->compareTag(riding_tags::kMajorObstacle)) return;
    if (ridingGameManager->HorseGotHit(o)) {
        canTrigger = false;
        startFlicker();
    }
}

void RidingGameHorse::startFlicker() { startRoutine(flicker()); }

Routine RidingGameHorse::flicker() {
    flickering_ = true;
    // Each flicker has a tinted and a plain half: 2 seconds with 5 flickers gives 0.2 seconds for
    // each. The floor of 1 prevents a division by zero.
    const float half = invincibilityDuration / (2.f * static_cast<float>(std::max(1, numberOfFlicker)));
    for (int i = 0; i < numberOfFlicker; ++i) {
        for (auto* r : gameObject()->getComponentsInChildren<SpriteRenderer>(true)) {
            // The colour is remembered only the first time a renderer is seen, so later flickers
            // start from the plain colour and the tint cannot build up.
            auto it = originalColors.find(r);
            if (it == originalColors.end()) it = originalColors.emplace(r, r->color()).first;
            r->setColor(tint(it->second));
        }
        co_await waitSeconds(half);
        for (auto* r : gameObject()->getComponentsInChildren<SpriteRenderer>(true))
            if (auto it = originalColors.find(r); it != originalColors.end()) r->setColor(it->second);
        co_await waitSeconds(half);
    }
    // Hits open again only here, after the last flicker; ending the routine early would leave the
    // horse immune to obstacles.
    canTrigger = true;
    flickering_ = false;
}

void RidingGameHorsePart::onTriggerEnter(Collider2D* other) {
    GameObject* p = gameObject()->parent();
    if (auto* h = p ? p->getComponent<RidingGameHorse>() : nullptr) h->contactBegins(other->gameObject());
}

void RidingGameHorsePart::onTriggerStay(Collider2D* other) {
    GameObject* p = gameObject()->parent();
    if (auto* h = p ? p->getComponent<RidingGameHorse>() : nullptr) h->contactStays(other->gameObject());
}

// ---------------------------------------------------------------- shadow and zones

void RidingGameShadow::SetHorseLevelZIndexTo(int levelZIndex) {
    if (!horse) return;
    if (auto* rh = horse->getComponent<RidingGameHorse>()) rh->levelZIndex = levelZIndex;
    // Lanes lie horseDepth orders apart, and the horse goes one above its shadow: with a depth of
    // 10, lane 2 puts the shadow at 20 and the horse at 21.
    if (auto* r = getComponent<SpriteRenderer>()) r->setSortingOrder(levelZIndex * horseDepth);
    if (auto* h = horse->getComponent<Horse>()) h->sortHorseToIndex(levelZIndex * horseDepth + 1);
}

void RidingGameShadow::zoneEntered(LevelZSorter* zone) {
    if (!zone) return;
    // Zones can overlap, so all those touched are kept in order of entry. An ordinary zone entered
    // while a dominant one is present is listed but does not change the lane.
    currentSorters.push_back(zone);
    if (zone->dominant || !dominantSorterPresent) SetHorseLevelZIndexTo(zone->levelZIndex);
    if (zone->dominant) dominantSorterPresent = true;
}

void RidingGameShadow::zoneLeft(LevelZSorter* zone) {
    auto it = std::find(currentSorters.begin(), currentSorters.end(), zone);
    if (it == currentSorters.end()) return;
    currentSorters.erase(it);
    // Another dominant zone may still be touched, so the flag is worked out again from the zones
    // that remain.
    if (zone->dominant)
        dominantSorterPresent =
            std::any_of(currentSorters.begin(), currentSorters.end(), [](LevelZSorter* z) { return z->dominant; });
    // With no zone left the horse keeps its last lane, so a gap between zones does not disturb the
    // sorting.
    if (!currentSorters.empty()) SetHorseLevelZIndexTo(currentSorters.back()->levelZIndex);
}

void RidingGameShadow::onTriggerEnter(Collider2D* other) {
    GameObject* o = taggedOwner(other->gameObject());
    if (o->compareTag(riding_tags::kLevelZSorter)) {
        zoneEntered(o->getComponent<LevelZSorter>());
    } else if (o->compareTag(riding_tags::kFloaterMagnet)) {
        // The assigned manager comes first, then the object named "RidingGameManager", then the
        // one tagged "SceneManager".
        RidingGameManager* m = manager;
        if (!m)
            if (GameObject* mo = world().find("RidingGameManager")) m = mo->getComponent<RidingGameManager>();
        if (!m) m = sceneManagerOf(world());
        if (m) m->MagnetizeFloater();
    }
}

void RidingGameShadow::onTriggerExit(Collider2D* other) {
    GameObject* o = taggedOwner(other->gameObject());
    if (o->compareTag(riding_tags::kLevelZSorter)) zoneLeft(o->getComponent<LevelZSorter>());
}

void Floater::update() {
    if (RidingGameManager::paused) return;
    Vec3 p = transform().position();
    if (p.y >= ceilingY) return;
    // The cap makes the floater stop exactly at ceilingY, however long the frame was.
    p.y = std::min(ceilingY, p.y + riseSpeed * Time::get().deltaTime());
    transform().setPosition(p);
}

void FloaterMagnet::awake() { hideOwnSprites(gameObject()); }
void LevelZSorter::awake() { hideOwnSprites(gameObject()); }

// ---------------------------------------------------------------- course objects

SortedInteractiveGameAsset::SortedInteractiveGameAsset() {
    on("SortWithHorseDepth", [this](const MsgArg& a) { SortWithHorseDepth(a.asInt()); });
}

void SortedInteractiveGameAsset::awake() {
    // These orders must be recorded before the first sort, since SortWithHorseDepth overwrites
    // them. Inactive children are included so that parts shown later are sorted too.
    for (auto* r : gameObject()->getComponentsInChildren<Renderer>(true)) baseOrders_[r] = r->sortingOrder();
    // Without a LumoControl the easiest difficulty, 0, applies.
    const int difficulty = LumoControl::control ? LumoControl::control->tournamentDifficulty : 0;
    const int present = presenceAtDifficulty(requiredDifficulty, difficulty);
    if (present >= 0) gameObject()->setActive(present == 1);
}

void SortedInteractiveGameAsset::SortWithHorseDepth(int horseDepth) {
    for (auto* r : gameObject()->getComponentsInChildren<Renderer>(true)) {
        auto it = baseOrders_.find(r);
        const int base = it == baseOrders_.end() ? 0 : it->second;
        // Always computed from the recorded base, so sorting repeatedly does not add up. Offset 1,
        // depth 10, lane 2 and base 3 give 24; a renderer that was not there in awake counts as
        // base 0.
        r->setSortingOrder(offset + horseDepth * levelZIndex + base);
    }
}

void JumpingObstacle::start() {
    auto* edge = getComponent<EdgeCollider2D>();
    if (!edge || edge->points.size() < 2) return;
    const Vec2 p0 = edge->points[0], p1 = edge->points[1];
    // The points may come in either order, so the higher one is found here; it is the end that
    // update moves, while the bottom stays fixed.
    topPointIndex = p0.y > p1.y ? 0 : 1;
    bottomPointIndex = 1 - topPointIndex;
    const Vec2 top = edge->points[topPointIndex], bottom = edge->points[bottomPointIndex];
    maxY = top.y;
    minY = bottom.y;
    bottomX_ = bottom.x;
    bottomY_ = bottom.y;
    float h = 0;
    if (auto* r = gameObject()->getComponentInChildren<Renderer>(true)) h = r->bounds().size().y;
    calcDistance = 3 * h;
    // Zero stands for an upright edge, which has no finite slope. An edge from (-2, -2.25) to (2,
    // 2.25) has slope 1.125.
    slope = top.x != bottom.x ? (top.y - bottom.y) / (top.x - bottom.x) : 0;
    initialised_ = true;
}

void JumpingObstacle::update() {
    if (!initialised_) return;
    if (!horseShadow)
        if (auto* m = sceneManagerOf(world())) horseShadow = m->shadow;
    if (!horseShadow) return;
    // Farther away than three times the height of the first renderer found, the edge is left as it
    // last was.
    if (Vec3::distance(horseShadow->transform().position(), transform().position()) >= calcDistance) return;
    auto* edge = getComponent<EdgeCollider2D>();
    auto* shadowBox = horseShadow->getComponent<BoxCollider2D>();
    if (!edge || !shadowBox || edge->points.size() < 2) return;
    const Vec3 corner = shadowBox->bounds().min();
    float ownHeight = 0;
    if (auto* box = getComponent<BoxCollider2D>()) ownHeight = box->size().y;
    // The edge ends at the lower corner of the shadow, raised by the height of the obstacle's own
    // box; only the size of that box is read, so it may be disabled. The clamp keeps the end
    // within the edge as built. On the slope of 1.125 above, a corner at -1 with height 0.4 gives
    // y -0.6 and x about -0.53.
    float y = transform().inverseTransformPoint(corner).y + ownHeight;
    y = std::clamp(y, minY, maxY);
    // Stays on the slanted line the edge had when built; an upright edge keeps its x.
    const float x = slope != 0 ? (y + slope * bottomX_ - bottomY_) / slope : edge->points[topPointIndex].x;
    if (edge->points[topPointIndex].x == x && edge->points[topPointIndex].y == y) return;
    edge->points[topPointIndex] = {x, y};
    edge->refresh();
}

bool PickUp::available() const {
    auto* c = getComponent<CircleCollider2D>();
    // The collider doubles as the record of being taken, because PickUpCowntdown disables it.
    return c && c->enabled();
}

void PickUp::PickUpCowntdown() {
    // The coin's object stays active because the countdown and the chime run on it; only its
    // picture, collider and shimmer go.
    startRoutine(WaitAndRemoveBuff());
    if (auto* a = getComponent<AudioSource>()) a->play();
    if (auto* r = getComponent<SpriteRenderer>()) r->setEnabled(false);
    if (auto* c = getComponent<CircleCollider2D>()) c->setEnabled(false);
    if (shimmer) shimmer->setActive(false);
    if (pickupParticles) pickupParticles->setActive(true);
}

Routine PickUp::WaitAndRemoveBuff() {
    // Game time: the ride's own pause does not hold this clock.
    co_await waitSeconds(kBuffSeconds);
    // The manager is looked up after the wait, not before, so no pointer is held across it.
    if (auto* m = sceneManagerOf(world())) m->RemovePickUpBonus(gameObject());
}
