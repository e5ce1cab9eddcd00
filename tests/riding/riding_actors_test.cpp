// The track's actors: contacts by lane, penalties, smoke and clips, invincibility, major
// obstacles during a jump or push-back, the immunity with its five flashes, pick-ups and
// their 30 seconds, the all-pick-ups flag, the first ride's pick-up step, presence by
// difficulty and the lane of the horse by depth zones.
#include <algorithm>
#include <gtest/gtest.h>

#include "creator/horse_creator_item_bonus_badge.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "guidance/explain_badge.h"
#include "horse/horse.h"
#include "platform/save_file.h"
#include "riding_fixture.h"

using namespace eng;
using namespace ridingtest;

namespace {
// Opens a riding course and checks how the horse, its shadow, obstacles and pick-ups change the
// state that the manager holds. Most tests skip the physics: they hand an object straight to a
// contact, zone or pick-up method and read back counters, flags and badges. Others run frames or
// seconds, where timers, keys or real collisions matter. A course has to be open before the
// helpers are used, because they look up the horse and badges through the current manager on each
// call.
RidingGameHorse& rider() { return *mgr().horse->getComponent<RidingGameHorse>(); }

// Builds a pick-up with a trigger circle but sets no position, so a caller either passes it to
// ApplyPickUp itself or first moves it onto the horse's path. An invincibility pick-up is given a
// bonus type too, though the tests that use one look only at its invincibility.
GameObject* pickUp(PickUpType type, HorseCreatorItemBonusType bonus) {
    GameObject* o = courseObject(riding_tags::kPickUp, 1);
    auto* p = o->addComponent<PickUp>();
    p->type = type;
    p->bonusType = bonus;
    o->addComponent<CircleCollider2D>()->isTrigger = true;
    return o;
}

// The entry is the index into the manager's badges; in the tests below, 0 shows stamina, 1 jumping
// and 2 speed.
HorseCreatorItemBonusBadge& badge(int entry) {
    return *mgr().bonusBadges[entry]->getComponent<HorseCreatorItemBonusBadge>();
}

// The front part's sprite stands for the whole horse. Any difference from the colour kept in
// originalColors counts as a tint, so this turns false only when that colour is back.
bool tinted() {
    auto* h = mgr().horse->getComponent<Horse>();
    auto* r = h->front->getComponent<SpriteRenderer>();
    return r->color().g < 0.999f * rider().originalColors[r].g || r->color() != rider().originalColors[r];
}
}  // namespace

TEST(RidingActors, AMinorObstacleCountsOnlyInTheHorsesLane) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    // The lane is pinned to 1 so that the obstacle in lane 2 is a miss and the one in lane 1 a
    // hit, whatever lane the course starts in.
    rider().levelZIndex = 1;
    GameObject* other = courseObject(riding_tags::kMinorObstacle, 2);
    rider().contactBegins(other);
    EXPECT_EQ(m.obstaclesHit, 0);
    EXPECT_FALSE(m.isPenalized);
    // A miss must not start the immunity, or the real hit that follows would be swallowed.
    EXPECT_TRUE(rider().canTrigger);

    GameObject* same = courseObject(riding_tags::kMinorObstacle, 1);
    rider().contactBegins(same);
    EXPECT_EQ(m.obstaclesHit, 1);
    EXPECT_TRUE(m.isPenalized);
    EXPECT_FALSE(rider().canTrigger);
    EXPECT_NE(World::get().find("CollisionSmoke"), nullptr);
    auto* host = m.explainBadge->getComponent<ExplainBadge>();
    // Finding the text at position 0 makes this a prefix check, so any clip of that family passes,
    // whichever one was picked.
    EXPECT_EQ(host->currentSoundFile.rfind("misc_clash_nr", 0), 0u) << host->currentSoundFile;
    rider().contactBegins(same);
    EXPECT_EQ(m.obstaclesHit, 1) << "immune right after a hit";
}

TEST(RidingActors, AfterAHitTheHorseFlashesFiveTimesAndIsImmuneForThreeSeconds) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    m.isInvincible = true;  // an invincible touch: no penalty, but the flashes and immunity
    // Starting the count at -100 keeps the end of the invincibility, four seconds in the stamina
    // test, out of reach of the loop below.
    m.timeSinceInvincibilityStart = -100;
    rider().contactBegins(courseObject(riding_tags::kMinorObstacle, rider().levelZIndex));
    EXPECT_EQ(m.obstaclesHit, 0);
    EXPECT_FALSE(m.isPenalized);
    EXPECT_FALSE(rider().canTrigger);
    int flashes = 0;
    bool was = false;
    float t = 0;
    // The five-second limit ends the loop even if the immunity never does. Three seconds are 180
    // frames here, and the tolerance of 0.1 allows about six frames either way.
    while (!rider().canTrigger && t < 5) {
        harness::frames(1);
        t += 1.f / 60.f;
        const bool now = tinted();
        // Only the change from plain to tinted counts, so a flash that lasts several frames is
        // still one flash.
        if (now && !was) ++flashes;
        was = now;
    }
    EXPECT_EQ(flashes, 5);
    EXPECT_NEAR(t, 3.f, 0.1f);
    EXPECT_FALSE(tinted()) << "colours restored";
}

TEST(RidingActors, AMajorObstacleIsIgnoredDuringAJumpOrAPushBack) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    GameObject* wall = courseObject(riding_tags::kMajorObstacle, 0);
    wall->addComponent<MajorObstacle>();
    m.isJumping = true;
    rider().contactStays(wall);
    EXPECT_EQ(m.obstaclesHit, 0);
    EXPECT_TRUE(rider().canTrigger);
    // Each flag is cleared before the next is set, so every refusal in this test has a single
    // cause.
    m.isJumping = false;
    m.isPushingBack = true;
    EXPECT_FALSE(m.HorseGotHit(wall));
    m.isPushingBack = false;
    m.isInvincible = true;
    EXPECT_FALSE(m.HorseGotHit(wall));
    m.isInvincible = false;
    // With no flag left, the same wall now hits. The contact ignored during the jump therefore did
    // not use up the horse's readiness to be hit.
    rider().contactStays(wall);
    EXPECT_EQ(m.obstaclesHit, 1) << "any lane: a major obstacle stands across the track";
    EXPECT_TRUE(m.isPushingBack);
    EXPECT_FALSE(rider().canTrigger);
}

TEST(RidingActors, TwoSpeedPickUpsAddUpAndWearOffAfterThirtySecondsEach) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    m.PausUnPause();  // the ride waits; the pick-ups' clocks do not
    // Both values are read before the first pick-up, as the base for the gains.
    const float delta = m.maxDeltaHorseSpeed, boost = m.boost;
    GameObject* a = pickUp(PickUpType::Bonus, HorseCreatorItemBonusType::Speed);
    GameObject* b = pickUp(PickUpType::Bonus, HorseCreatorItemBonusType::Speed);
    m.ApplyPickUp(a);
    m.ApplyPickUp(a);  // a second contact of the same pick-up counts nothing
    EXPECT_EQ(badge(2).bonus, 3);
    harness::seconds(10);
    m.ApplyPickUp(b);
    EXPECT_EQ(badge(2).bonus, 6);
    EXPECT_TRUE(m.bonusBadges[2]->activeSelf());
    // Two pick-ups of 3 points make 6, so the speed range grows by 6 * 0.0155 = 0.093 and the
    // boost by 6 * 0.0093 = 0.0558.
    EXPECT_NEAR(m.maxDeltaHorseSpeed, delta + 6 * 0.0155f, 1e-5f);
    EXPECT_NEAR(m.boost, boost + 6 * 0.0093f, 1e-5f);
    // The first pick-up was taken at 0 seconds and the second at 10. At 30.3 only the first has
    // run out, which leaves 3 points; at 40.3 the second has gone as well. A single shared clock
    // would fail one of the two checks.
    harness::seconds(20.3f);
    EXPECT_EQ(badge(2).bonus, 3);
    harness::seconds(10);
    EXPECT_EQ(badge(2).bonus, 0);
    EXPECT_FALSE(m.bonusBadges[2]->activeSelf());
    EXPECT_NEAR(m.maxDeltaHorseSpeed, delta, 1e-5f);
    EXPECT_FALSE(a->getComponent<CircleCollider2D>()->enabled()) << "taken for the rest of the stage";
}

TEST(RidingActors, StaminaAndJumpingPickUpsAndInvincibility) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    // Stamina is lowered first so that the refill shows: it must rise to the new maximum, not just
    // by the amount the maximum gained.
    m.stamina = 10;
    m.ApplyPickUp(pickUp(PickUpType::Bonus, HorseCreatorItemBonusType::Stamina));
    EXPECT_FLOAT_EQ(m.maxStamina, 130);
    EXPECT_FLOAT_EQ(m.stamina, 130) << "refilled";
    EXPECT_EQ(badge(0).bonus, 3);
    m.ApplyPickUp(pickUp(PickUpType::Bonus, HorseCreatorItemBonusType::Jumping));
    EXPECT_NEAR(m.baseJumpHeight, 3.5f + 0.81f, 1e-5f);
    EXPECT_EQ(badge(1).bonus, 3);
    m.ApplyPickUp(pickUp(PickUpType::Invincibility, HorseCreatorItemBonusType::Speed));
    EXPECT_TRUE(m.isInvincible);
    // The manager's clock is moved on by hand in one step, just past the four-second limit, so no
    // frames need to run.
    m.timers(4.01f);
    EXPECT_FALSE(m.isInvincible) << "4 seconds";
}

TEST(RidingActors, TakingTheLastActivePickUpSetsTheFlagAndSaves) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    GameObject* a = pickUp(PickUpType::Bonus, HorseCreatorItemBonusType::Speed);
    GameObject* b = pickUp(PickUpType::Invincibility, HorseCreatorItemBonusType::Speed);
    GameObject* absent = pickUp(PickUpType::Bonus, HorseCreatorItemBonusType::Speed);
    // An inactive pick-up must not hold the flag back, since the player has no way to take it.
    absent->setActive(false);  // not at this difficulty
    for (GameObject* p : World::get().findAllWithTag(riding_tags::kPickUp))
        if (p != a && p != b) p->setActive(false);  // the course's own Jokers: as if absent at this difficulty
    // The other pick-up is still active after this one, so the flag has to stay false until the
    // second call.
    m.ApplyPickUp(a);
    EXPECT_FALSE(save().audiobookBadgeProgress->pickedUpAllPickups);
    m.ApplyPickUp(b);
    EXPECT_TRUE(save().audiobookBadgeProgress->pickedUpAllPickups);
    // Reading the file back shows that taking the pick-up also wrote the save, which the value in
    // memory cannot prove. The status is asserted first because the loaded data is dereferenced
    // next.
    auto disk = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_EQ(disk.status, SaveFileReadResult::Status::Loaded);
    EXPECT_TRUE(disk.data->audiobookBadgeProgress->pickedUpAllPickups);
}

TEST(RidingActors, TheFirstRidesFirstPickUpStopsForItsStep) {
    open({.tutorialState = 4, .length = 2, .speech = false});
    RidingGameManager& m = mgr();
    harness::seconds(13);  // the three first-ride steps are through
    // The pick-up step can only be judged once the earlier steps are over, so the test stops here
    // if they are not.
    ASSERT_EQ(m.tutorialProgress, 2);
    m.ApplyPickUp(pickUp(PickUpType::Bonus, HorseCreatorItemBonusType::Speed));
    EXPECT_EQ(save().tutorialState, 5);
    // No frame has run since the call, so ApplyPickUp itself must have paused the ride.
    EXPECT_TRUE(RidingGameManager::paused);
    harness::frames(2);
    EXPECT_FALSE(RidingGameManager::paused) << "silent step done at once";
    EXPECT_TRUE(m.pauseBtn->activeSelf()) << "the pick-up step brings back the pause button";
}

TEST(RidingActors, PresenceByDifficulty) {
    using D = TournamentDifficulty;
    struct Row {
        D d;
        int easy, medium, hard;
    };
    // The columns are the expected results for difficulties 0, 1 and 2. AtLeastMedium, for
    // example, is absent at 0 and present at 1 and 2.
    const Row rows[] = {{D::All, 1, 1, 1},           {D::OnlyEasy, 1, 0, 0},      {D::OnlyMedium, 0, 1, 0},
                        {D::OnlyHard, 0, 0, 1},      {D::AtLeastMedium, 0, 1, 1}, {D::AtMostMedium, 1, 1, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(presenceAtDifficulty(r.d, 0), r.easy);
        EXPECT_EQ(presenceAtDifficulty(r.d, 1), r.medium);
        EXPECT_EQ(presenceAtDifficulty(r.d, 2), r.hard);
        // Difficulty 3 lies outside the known range and gives -1 for every requirement, even All,
        // so callers can tell it from a plain absence.
        EXPECT_EQ(presenceAtDifficulty(r.d, 3), -1);
    }
    // The table above tests the rule alone; this part checks that the component applies it to a
    // real object, on a course opened afresh for each difficulty.
    for (int difficulty : {0, 1, 2}) {
        open({.difficulty = difficulty});
        GameObject* o = World::get().create("Fence");
        o->setTag(riding_tags::kMinorObstacle);
        {
            // The requirement is set while the batch is open, and the object is checked only after
            // the batch has closed.
            World::Batch batch(World::get());
            o->addComponent<SortedInteractiveGameAsset>()->requiredDifficulty = D::AtLeastMedium;
        }
        EXPECT_EQ(o->activeSelf(), difficulty >= 1) << "difficulty " << difficulty;
        const auto found = World::get().findAllWithTag(riding_tags::kMinorObstacle);
        // An absent object must also drop out of the tag search, which the test of the last
        // pick-up relies on to list the pick-ups still in play.
        EXPECT_EQ(std::count(found.begin(), found.end(), o), difficulty >= 1 ? 1 : 0);
    }
}

TEST(RidingActors, DrawingOrderFollowsTheLane) {
    open();
    GameObject* o = courseObject(riding_tags::kSeparator, 2);
    o->addComponent<SpriteRenderer>();
    GameObject* part = World::get().create("Part", o);
    part->addComponent<SpriteRenderer>()->setSortingOrder(3);
    auto* a = o->getComponent<SortedInteractiveGameAsset>();
    a->offset = 1;
    // Made outside a scene build: the inner orders are read at wake-up, already done.
    a->awake();
    // Lane 2 with 20 orders per lane starts at 40, and the offset of 1 gives 41 for the object.
    // The part keeps its inner order of 3 on top of that, which gives 44.
    a->SortWithHorseDepth(20);
    EXPECT_EQ(o->getComponent<SpriteRenderer>()->sortingOrder(), 41);
    EXPECT_EQ(part->getComponent<SpriteRenderer>()->sortingOrder(), 44);
    // The shadow puts the horse in lane 2's slots.
    auto* s = mgr().shadow->getComponent<RidingGameShadow>();
    s->SetHorseLevelZIndexTo(2);
    EXPECT_EQ(rider().levelZIndex, 2);
    // The shadow takes the first order of the lane and the horse starts one above it, so the horse
    // is drawn over its own shadow.
    EXPECT_EQ(mgr().shadow->getComponent<SpriteRenderer>()->sortingOrder(), 2 * mgr().horseDepth);
    EXPECT_EQ(mgr().horse->getComponent<Horse>()->lowestIndex, 2 * mgr().horseDepth + 1);
}

TEST(RidingActors, ADominantZoneHoldsTheLaneUntilItIsLeft) {
    open();
    auto* s = mgr().shadow->getComponent<RidingGameShadow>();
    // Zones the shadow already touches on the opened course would mix with the ones made here. The
    // flag is cleared along with the list because it tells whether a dominant zone is in it.
    s->currentSorters.clear();
    s->dominantSorterPresent = false;
    auto zone = [](int lane, bool dominant) {
        auto* z = World::get().create("Zone")->addComponent<LevelZSorter>();
        z->levelZIndex = lane;
        z->dominant = dominant;
        return z;
    };
    // The three lanes differ, so each result below shows which zone decided it.
    LevelZSorter *a = zone(0, false), *bridge = zone(5, true), *b = zone(1, false);
    s->zoneEntered(a);
    EXPECT_EQ(rider().levelZIndex, 0);
    s->zoneEntered(bridge);
    EXPECT_EQ(rider().levelZIndex, 5);
    s->zoneEntered(b);
    EXPECT_EQ(rider().levelZIndex, 5) << "an ordinary zone does not override a dominant one";
    s->zoneLeft(a);
    EXPECT_EQ(rider().levelZIndex, 1) << "leaving any zone hands the lane to the last entered";
    EXPECT_TRUE(s->dominantSorterPresent);
    // Only the second ordinary zone is left now, so the flag falls and the lane stays at 1.
    s->zoneLeft(bridge);
    EXPECT_FALSE(s->dominantSorterPresent);
    EXPECT_EQ(rider().levelZIndex, 1);
}

TEST(RidingActors, TheHorseChangesLanesOnTheTrackWithTheStick) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    const int start = rider().levelZIndex;
    // Down (nearer the viewer) for a while: the shadow's zones hand over the lane.
    Input::get().setKey(Key::Down, true);
    harness::frames(30);
    Input::get().setKey(Key::Down, false);
    harness::frames(3);
    // Lane numbers grow towards the viewer, so riding down must raise the number. The starting
    // lane comes from the course, hence a comparison and not a fixed value.
    EXPECT_GT(rider().levelZIndex, start);
    EXPECT_GE(m.horse->transform().position().y, m.groundMinY - 1e-3f) << "kept on the course";
}

TEST(RidingActors, ASlantedObstacleReachesUpToTheHorsesLaneOnly) {
    open({.length = 2});
    GameObject* o = World::get().create("Slant");
    o->transform().setPosition({200, -4, 0});
    auto* r = o->addComponent<SpriteRenderer>();
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = {2, 4};
    o->addComponent<BoxCollider2D>()->setSize({1, 0.5f});
    auto* edge = o->addComponent<EdgeCollider2D>();
    edge->isTrigger = true;
    // The edge climbs 4 over a width of 2, which gives the slope of 2 checked below, with point 1
    // as the top.
    edge->points = {{0, 0}, {2, 4}};
    auto* j = o->addComponent<JumpingObstacle>();
    // The frame lets the obstacle initialise itself from its colliders; the checks on its measures
    // depend on that.
    harness::frames(1);
    ASSERT_TRUE(j->initialised());
    EXPECT_EQ(j->topPointIndex, 1);
    EXPECT_FLOAT_EQ(j->maxY, 4);
    EXPECT_FLOAT_EQ(j->minY, 0);
    EXPECT_FLOAT_EQ(j->slope, 2);
    EXPECT_FLOAT_EQ(j->calcDistance, 12);

    GameObject* shadow = mgr().shadow;
    // The box is measured before the shadow moves, so the differences to it place the box's centre
    // at x 201 and its lower edge at y -3.
    const Bounds box = shadow->getComponent<BoxCollider2D>()->bounds();
    // The shadow's lower edge 1 unit above the obstacle's foot: the top point moves to
    // 1 + 0.5 (the obstacle's box height) on the slant.
    shadow->transform().setPosition(shadow->transform().position() + Vec3{201 - box.center.x, -3 - box.min().y, 0});
    j->update();
    EXPECT_NEAR(edge->points[1].y, 1.5f, 1e-4f);
    // The point stays on the slant: a height of 1.5 divided by the slope of 2 gives x 0.75.
    EXPECT_NEAR(edge->points[1].x, 0.75f, 1e-4f);
    EXPECT_EQ(edge->points[0], Vec2(0, 0)) << "the foot stays";
    // Far away nothing changes; high above, the edge reaches no further than its top.
    shadow->transform().setPosition(shadow->transform().position() + Vec3{0, 10, 0});
    // The shadow's lower edge is now at 7, 11 above the foot, so without the limit the top point
    // would go to 11.5.
    j->update();
    EXPECT_NEAR(edge->points[1].y, 4.f, 1e-4f) << "within reach: limited to maxY";
    shadow->transform().setPosition(shadow->transform().position() + Vec3{100, -10, 0});
    // The shadow is back at its first height, where an update within reach would give 1.5 again.
    // The edge staying at 4 shows that it was not recalculated.
    j->update();
    EXPECT_NEAR(edge->points[1].y, 4.f, 1e-4f) << "out of reach: left alone";
}

TEST(RidingActors, RidingIntoAnObstacleAndAPickUpOnTheTrack) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    // The objects are placed relative to where the horse starts, so the distances hold on any
    // course.
    const Vec3 h = m.horse->transform().position();
    GameObject* log = courseObject(riding_tags::kMinorObstacle, rider().levelZIndex, h + Vec3{4, 0.5f, 0});
    auto* box = log->addComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->setSize({0.6f, 1.0f});
    GameObject* spark = pickUp(PickUpType::Invincibility, HorseCreatorItemBonusType::Speed);
    // The spark lies beyond the log on purpose: a horse already invincible would pass the log
    // without a penalty.
    spark->transform().setPosition(h + Vec3{9, 1.0f, 0});
    spark->getComponent<CircleCollider2D>()->radius = 0.5f;
    // At that speed 1.5 seconds cover about 4.9 units, enough to reach the log at 4 but not the
    // spark, whose circle begins at 8.5.
    harness::seconds(1.5f);  // at the base speed: 3.25 units a second
    EXPECT_EQ(m.obstaclesHit, 1);
    EXPECT_TRUE(m.isPenalized);
    harness::seconds(1.5f);
    EXPECT_TRUE(m.isInvincible) << "the spark was taken";
    EXPECT_FALSE(spark->getComponent<PickUp>()->available());
}
