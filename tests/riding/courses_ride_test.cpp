// Every course ridden to its results at every difficulty by a careful little rider: she holds
// right, steers into the lane of the next Joker, round the minor obstacles, and jumps every
// obstacle across the track just before she meets it. Riding so, every Joker present is taken
// (the all-pick-ups flag is saved) and a show-jumping stage ends without a crash (its flag is
// saved too); both flags are read back from the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "platform/save_file.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "riding/course.h"
#include "riding/course_builder.h"
#include "riding/riding_actors.h"
#include "riding/riding_game_manager.h"
#include "support/game_harness.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Ride {
    const char* course;
    int difficulty;
};

std::vector<Ride> allRides() {
    std::vector<Ride> out;
    for (const char* c : {"Yola_Ilvy_Wiese_01", "Yola_Ilvy_Wiese_02", "Yola_Ilvy_Wiese_03", "Yola_Ilvy_Wald_01",
                          "Yola_Ilvy_Wald_02", "Yola_Ilvy_Wald_03", "Yola_Ilvy_Springreiten_01",
                          "Yola_Ilvy_Springreiten_02", "Yola_Ilvy_Springreiten_03"})
        for (int d = 0; d < 3; ++d) out.push_back({c, d});
    return out;
}

// Distance ahead along the loop from the horse to x (the loop wraps).
float ahead(float x, float horseX, float loop) {
    float d = std::fmod(x - horseX, loop);
    return d < 0 ? d + loop : d;
}

// Where an obstacle across the lanes meets the height y: on the line of its contact edge.
float footXAt(GameObject* o, float y) {
    auto* edge = o->getComponent<EdgeCollider2D>();
    if (!edge || edge->points.size() < 2) return o->transform().position().x;
    // The edge's lower point stays put; its direction is the slope it was built with.
    auto* j = o->getComponent<JumpingObstacle>();
    const Vec3 a = o->transform().transformPoint({edge->points[j ? j->bottomPointIndex : 0].x,
                                                  edge->points[j ? j->bottomPointIndex : 0].y, 0});
    const float slope = j && j->slope != 0 ? j->slope : 1e6f;
    return a.x + (y - a.y) / slope;
}

void PrintTo(const Ride& r, std::ostream* os) { *os << r.course << " at difficulty " << r.difficulty; }

class CourseRide : public ::testing::TestWithParam<Ride> {};

TEST_P(CourseRide, ReachesTheResultsTakingEveryJoker) {
    const Ride ride = GetParam();
    harness::initApp();  // the content folder the course is read from
    Course course;
    ASSERT_TRUE(loadCourse(ride.course, course));
    std::vector<float> laneY;
    for (const auto& z : course.zones)
        if (z.wholeLength) {
            if (static_cast<int>(laneY.size()) <= z.levelZIndex) laneY.resize(z.levelZIndex + 1);
            laneY[z.levelZIndex] = (z.y1 + z.y2) / 2;
        }
    ASSERT_FALSE(laneY.empty());

    const std::string data = harness::reset();
    fs::create_directories(data + "/saveData");
    fs::copy_file(std::string(LUMO_TEST_DATA) + "/riding/state12-one-horse.dat", data + "/saveData/save.dat",
                  fs::copy_options::overwrite_existing);
    auto* control = World::get().create("LumoControl")->addComponent<LumoControl>();
    control->tournament = disciplineIndex(course.discipline);
    control->tournamentDifficulty = ride.difficulty;
    control->tournamentLength = 1;  // two rounds: a Joker missed in the first can be taken in the second
    harness::loadScene(ride.course);

    GameObject* sm = World::get().findWithTag("SceneManager");
    ASSERT_NE(sm, nullptr);
    auto* m = sm->getComponent<RidingGameManager>();
    ASSERT_NE(m, nullptr);
    harness::frames(2);
    ASSERT_NE(m->horse, nullptr);
    ASSERT_NE(m->shadow, nullptr);

    const float loop = course.loopEndX - course.loopStartX;
    const auto jokers = World::get().findAllWithTag(riding_tags::kPickUp);  // the active ones
    ASSERT_FALSE(jokers.empty());
    Input& in = Input::get();
    in.setKey(Key::Right, true);
    for (int frame = 0; frame < 60 * 240 && !m->finished; ++frame) {
        const float hx = m->horse->transform().position().x;
        const float sy = m->shadow->transform().position().y;
        const float front = 1.6f;  // the horse's nose is this far ahead of its middle
        const float v = std::max(m->horseSpeed, 0.05f) * 50;  // units a second

        // The lane to be in: the nearest Joker still there, else the lane she is in.
        int lane = m->horse->getComponent<RidingGameHorse>()->levelZIndex;
        float best = 1e9f;
        for (GameObject* j : jokers) {
            auto* p = j->getComponent<PickUp>();
            if (!p->available()) continue;
            const float d = ahead(j->transform().position().x, hx, loop);
            if (d < best && d < 60) {
                best = d;
                lane = j->getComponent<SortedInteractiveGameAsset>()->levelZIndex;
            }
        }
        // Round a minor obstacle in that lane: the neighbouring lane that is clear.
        // (in the Joker's own lane only what lies before the Joker counts).
        const int jokerLane = lane;
        auto blocked = [&](int l) {
            const float reach = l == jokerLane ? std::min(v * 0.6f + 3, best) : v * 0.6f + 3;
            for (GameObject* o : World::get().findAllWithTag(riding_tags::kMinorObstacle)) {
                if (o->getComponent<SortedInteractiveGameAsset>()->levelZIndex != l) continue;
                const float d = ahead(o->transform().position().x, hx, loop);
                if (d < reach || d > loop - 3) return true;
            }
            return false;
        };
        if (blocked(lane))
            for (int alt : {lane - 1, lane + 1, lane - 2, lane + 2})
                if (alt >= 0 && alt < static_cast<int>(laneY.size()) && !blocked(alt)) {
                    lane = alt;
                    break;
                }
        const float target = laneY[lane];
        // She glides into that lane at a finger's steering pace (this test is about the courses;
        // the stick's own steering has its tests).
        if (!m->isJumping && !m->isPushingBack) {
            Vec3 p = m->horse->transform().position();
            p.y += std::clamp(target - p.y, -0.12f, 0.12f);
            m->horse->transform().setPosition(p);
        }

        // Jump an obstacle across the track just before the nose meets it.
        for (GameObject* o : World::get().findAllWithTag(riding_tags::kMajorObstacle)) {
            const float d = ahead(footXAt(o, sy), hx + front, loop);
            if (d < v * 0.25f + 0.4f) m->Jump();
        }
        harness::frames(1);
    }
    in.setKey(Key::Right, false);

    ASSERT_TRUE(m->finished) << ride.course << " at difficulty " << ride.difficulty << " never reached the results";
    for (GameObject* j : jokers)
        EXPECT_FALSE(j->getComponent<PickUp>()->available()) << "a Joker at x " << j->transform().position().x << " was missed";
    if (course.discipline == "jumping") EXPECT_EQ(m->obstaclesHit, 0);

    // The flags went into the save file.
    const SaveFileReadResult saved = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_EQ(saved.status, SaveFileReadResult::Status::Loaded);
    EXPECT_TRUE(saved.data->audiobookBadgeProgress->pickedUpAllPickups);
    if (course.discipline == "jumping") EXPECT_TRUE(saved.data->audiobookBadgeProgress->jumpingWithoutCrash);
}

INSTANTIATE_TEST_SUITE_P(AllCourses, CourseRide, ::testing::ValuesIn(allRides()),
                         [](const ::testing::TestParamInfo<Ride>& i) {
                             return std::string(i.param.course) + "_" + std::to_string(i.param.difficulty);
                         });

}  // namespace
