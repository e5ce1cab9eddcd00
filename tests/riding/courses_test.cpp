// The nine course files: each one read, its objects built at every difficulty by their
// registered kinds, on lanes that exist, with a notifier before every obstacle that stops the
// horse, and with easy, medium and hard visibly different.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "riding/course.h"
#include "riding/course_objects/course_objects.h"
#include "riding/riding_actors.h"
#include "riding/riding_game_manager.h"
#include "support/game_harness.h"

using namespace eng;

namespace {

const char* const kCourses[] = {
    "Yola_Ilvy_Wiese_01",        "Yola_Ilvy_Wiese_02",        "Yola_Ilvy_Wiese_03",
    "Yola_Ilvy_Wald_01",         "Yola_Ilvy_Wald_02",         "Yola_Ilvy_Wald_03",
    "Yola_Ilvy_Springreiten_01", "Yola_Ilvy_Springreiten_02", "Yola_Ilvy_Springreiten_03",
};

Course readCourse(const std::string& name) {
    const std::string file = std::string(LUMO_SOURCE_DIR) + "/assets/courses/" + name + ".course";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    Course c;
    std::string error;
    EXPECT_TRUE(parseCourse(text.str(), name + ".course", c, error)) << error;
    return c;
}

const CourseZone* laneOf(const Course& c, int index) {
    for (const auto& z : c.zones)
        if (z.levelZIndex == index) return &z;
    return nullptr;
}

bool isSlanted(const std::string& kind) {
    for (const char* k : {"hedge", "log", "ditch", "fence", "fence_blue", "wall", "oxer"})
        if (kind == k) return true;
    return false;
}
bool isMinor(const std::string& kind) {
    for (const char* k : {"haybale", "puddle", "stump", "rock", "water", "cavaletti"})
        if (kind == k) return true;
    return false;
}

struct Built {
    std::map<std::string, GameObject*> byLine;  // "line N" -> object
    std::set<int> activeLines;
};

// Builds every object line of the course at `difficulty` into a fresh world, as the track
// builder does (inside one batch, under one track object).
Built buildObjects(const Course& c, int difficulty) {
    harness::reset();
    World& w = World::get();
    auto* control = w.create("LumoControl")->addComponent<LumoControl>();
    control->tournamentDifficulty = difficulty;
    Built out;
    {
        World::Batch batch(w);
        GameObject* track = w.create("Track");
        CourseBuildContext ctx{&c, track};
        for (const auto& line : c.objects) {
            const CourseObjectFactory* f = findCourseObjectKind(line.kind);
            EXPECT_NE(f, nullptr) << c.name << ":" << line.line << ": kind " << line.kind << " is not registered";
            if (!f) continue;
            GameObject* o = (*f)(w, line, ctx);
            EXPECT_NE(o, nullptr) << c.name << ":" << line.line;
            if (o) out.byLine["line " + std::to_string(line.line)] = o;
        }
    }
    for (const auto& line : c.objects) {
        auto it = out.byLine.find("line " + std::to_string(line.line));
        if (it != out.byLine.end() && it->second->activeInHierarchy()) out.activeLines.insert(line.line);
    }
    return out;
}

class CourseFile : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { harness::initApp(); }
};

TEST_P(CourseFile, ReadsWithLoopStartAndLanes) {
    const Course c = readCourse(GetParam());
    EXPECT_EQ(c.name, GetParam());
    EXPECT_LT(c.loopStartX, c.loopEndX);
    // The horse lines up before the start line, on a lane.
    EXPECT_LT(c.horseX, c.loopEndX);
    EXPECT_GT(c.horseX, c.loopStartX);
    bool onLane = false;
    for (const auto& z : c.zones) onLane |= z.y1 <= c.horseY && c.horseY <= z.y2;
    EXPECT_TRUE(onLane) << "the horse starts off every lane";
    ASSERT_GE(c.zones.size(), 3u) << "several lanes";
    EXPECT_EQ(c.layers.size(), 5u) << "sky, far, mid, near and ground";
    // Parallax layers that tile must fit the loop a whole number of times, or the view
    // jumps when the riders are moved back to the loop's start.
    const float loop = c.loopEndX - c.loopStartX;
    for (const auto& l : c.layers)
        if (l.repeat > 0) {
            const float n = loop / l.repeat;
            EXPECT_NEAR(n, std::round(n), 1e-4) << c.name << ": layer " << l.name << " repeat " << l.repeat;
        }
}

TEST_P(CourseFile, ObstaclesAndPickUpsLieOnTheirLanes) {
    const Course c = readCourse(GetParam());
    int obstacles = 0, pickups = 0;
    for (const auto& line : c.objects) {
        const CourseZone* lane = laneOf(c, line.lane);
        ASSERT_NE(lane, nullptr) << c.name << ":" << line.line << ": lane " << line.lane << " does not exist";
        const bool placed = line.kind != "startline" && line.kind != "tree" && line.kind != "bush" &&
                            line.kind != "flowers" && line.kind != "flag" && line.kind != "slope" && line.kind != "separator";
        if (!placed) continue;
        if (isSlanted(line.kind)) {
            // Across every lane: its foot line covers them all.
            float lo = 1e9f, hi = -1e9f;
            for (const auto& z : c.zones) lo = std::min(lo, z.y1), hi = std::max(hi, z.y2);
            EXPECT_LE(line.y - course_objects::kSlantDepth / 2, lo + 1e-4f) << c.name << ":" << line.line;
            EXPECT_GE(line.y + course_objects::kSlantDepth / 2, hi - 1e-4f) << c.name << ":" << line.line;
        } else {
            EXPECT_GE(line.y, lane->y1) << c.name << ":" << line.line << " " << line.kind;
            EXPECT_LE(line.y, lane->y2) << c.name << ":" << line.line << " " << line.kind;
        }
        EXPECT_GT(line.x, c.loopStartX) << c.name << ":" << line.line;
        EXPECT_LT(line.x, c.loopEndX) << c.name << ":" << line.line;
        if (line.kind == "pickup") ++pickups;
        else if (line.kind != "notifier") ++obstacles;
    }
    EXPECT_GE(obstacles, 3);
    EXPECT_GE(pickups, 4);
}

// A Joker never lies where the horse meets an obstacle: not on a fence's foot line where the
// fence crosses the Joker's lane, not beside a hay bale in its lane.
TEST_P(CourseFile, NoPickUpInsideAnObstacle) {
    const Course c = readCourse(GetParam());
    constexpr float kClear = 2.f;
    for (const auto& p : c.objects) {
        if (p.kind != "pickup") continue;
        for (const auto& o : c.objects) {
            if (isSlanted(o.kind)) {
                const float footX = o.x + (p.y - o.y) * course_objects::kSlantLean / course_objects::kSlantDepth;
                EXPECT_GE(std::abs(p.x - footX), kClear) << c.name << ":" << p.line << " lies on the " << o.kind << " of line " << o.line;
            } else if (isMinor(o.kind) && o.lane == p.lane) {
                EXPECT_GE(std::abs(p.x - o.x), kClear) << c.name << ":" << p.line << " lies in the " << o.kind << " of line " << o.line;
            }
        }
    }
}

TEST_P(CourseFile, EveryDifficultyBuildsAndDiffers) {
    const Course c = readCourse(GetParam());
    std::set<int> present[3];
    std::map<int, int> laneOfLine;
    for (const auto& l : c.objects) laneOfLine[l.line] = l.lane;
    for (int d = 0; d < 3; ++d) {
        Built b = buildObjects(c, d);
        present[d] = b.activeLines;
        // Both kinds of pick-up, and at least one obstacle that must be jumped.
        bool bonus = false, invincible = false, major = false;
        for (int line : b.activeLines) {
            GameObject* o = b.byLine["line " + std::to_string(line)];
            if (auto* p = o->getComponent<PickUp>()) (p->type == PickUpType::Bonus ? bonus : invincible) = true;
            if (o->getComponent<MajorObstacle>()) {
                major = true;
                EXPECT_NE(o->getComponent<MajorObstacle>()->returnPoint, nullptr);
            }
            // Every course object carries its lane for sorting.
            if (auto* s = o->getComponent<SortedInteractiveGameAsset>()) EXPECT_EQ(s->levelZIndex, laneOfLine[line]);
        }
        EXPECT_TRUE(bonus) << c.name << " difficulty " << d;
        EXPECT_TRUE(invincible) << c.name << " difficulty " << d;
        EXPECT_TRUE(major) << c.name << " difficulty " << d;
    }
    EXPECT_NE(present[0], present[1]) << "easy and medium look the same";
    EXPECT_NE(present[1], present[2]) << "medium and hard look the same";
    // Harder means more to ride round or over.
    EXPECT_LT(present[0].size(), present[2].size());
}

// Every obstacle that stops the horse has a warning notifier shortly before it, present at
// every difficulty the obstacle is.
TEST_P(CourseFile, NotifierBeforeEveryMajorObstacle) {
    const Course c = readCourse(GetParam());
    for (int d = 0; d < 3; ++d) {
        Built b = buildObjects(c, d);
        std::vector<float> notifiers, majors;
        for (int line : b.activeLines) {
            GameObject* o = b.byLine["line " + std::to_string(line)];
            if (o->compareTag(riding_tags::kObstacleNotifier)) notifiers.push_back(o->transform().position().x);
            if (o->getComponent<MajorObstacle>()) majors.push_back(o->transform().position().x);
        }
        for (float x : majors) {
            const bool warned = std::any_of(notifiers.begin(), notifiers.end(), [x](float n) { return n <= x && x - n <= 6; });
            EXPECT_TRUE(warned) << c.name << ": the obstacle at x " << x << " has no notifier at difficulty " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllNine, CourseFile, ::testing::ValuesIn(kCourses),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// The content build checks course files against kinds.txt: it must name exactly the kinds
// the game registers, or a course could pass the build and lose objects in the game.
TEST(CourseObjectKinds, ListedForTheContentCheck) {
    std::ifstream in(std::string(LUMO_SOURCE_DIR) + "/assets/courses/kinds.txt");
    ASSERT_TRUE(in.good());
    std::set<std::string> listed;
    for (std::string raw; std::getline(in, raw);) {
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string kind;
        if (words >> kind) listed.insert(kind);
    }
    const auto registered = courseObjectKinds();
    EXPECT_EQ(listed, std::set<std::string>(registered.begin(), registered.end()));
}

// The object kinds honour their line: lane, offset and difficulty on the sorted asset; the
// pick-up's kind and bonus; a slanted fence's edge along its foot line.
TEST(CourseObjectKinds, HonourTheirLine) {
    harness::initApp();
    harness::reset();
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>()->tournamentDifficulty = 1;
    Course c;
    auto line = [](std::string kind, int lane, std::map<std::string, std::string> opts, int difficulty = 0) {
        CourseObjectLine l;
        l.kind = std::move(kind);
        l.x = 10;
        l.y = -2;
        l.lane = lane;
        l.offset = 3;
        l.difficulty = difficulty;
        l.options = std::move(opts);
        return l;
    };
    GameObject *stamina, *invincible, *fence, *hardOnly, *log;
    {
        World::Batch batch(w);
        CourseBuildContext ctx{&c, w.create("Track")};
        stamina = (*findCourseObjectKind("pickup"))(w, line("pickup", 2, {{"bonus", "stamina"}}), ctx);
        invincible = (*findCourseObjectKind("pickup"))(w, line("pickup", 0, {{"type", "invincibility"}}), ctx);
        fence = (*findCourseObjectKind("oxer"))(w, line("oxer", 1, {}), ctx);
        hardOnly = (*findCourseObjectKind("haybale"))(w, line("haybale", 1, {}, 3), ctx);
        log = (*findCourseObjectKind("log"))(w, line("log", 1, {{"back", "5"}}), ctx);
    }
    auto* s = stamina->getComponent<SortedInteractiveGameAsset>();
    EXPECT_EQ(s->levelZIndex, 2);
    EXPECT_EQ(s->offset, 3);
    EXPECT_EQ(stamina->getComponent<PickUp>()->type, PickUpType::Bonus);
    EXPECT_EQ(stamina->getComponent<PickUp>()->bonusType, HorseCreatorItemBonusType::Stamina);
    EXPECT_TRUE(stamina->getComponent<PickUp>()->available());
    EXPECT_NE(stamina->getComponent<PickUp>()->shimmer, nullptr);
    ASSERT_NE(stamina->getComponent<PickUp>()->pickupParticles, nullptr);
    EXPECT_FALSE(stamina->getComponent<PickUp>()->pickupParticles->activeSelf()) << "sparks only once taken";
    EXPECT_EQ(invincible->getComponent<PickUp>()->type, PickUpType::Invincibility);
    // The coin floats above the ground of its lane and is touched where it floats.
    auto* coin = stamina->getComponent<CircleCollider2D>();
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->isTrigger);
    EXPECT_GT(stamina->transform().position().y, -2);

    // Only at hard: absent at medium.
    EXPECT_FALSE(hardOnly->activeSelf());
    EXPECT_TRUE(log->activeSelf());

    // The oxer's edge runs up and to the right, from the near end to the far end.
    auto* edge = fence->getComponent<EdgeCollider2D>();
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(edge->points.size(), 2u);
    EXPECT_NEAR(edge->points[1].y - edge->points[0].y, course_objects::kSlantDepth, 1e-5);
    EXPECT_GT(edge->points[1].x, edge->points[0].x);
    EXPECT_NE(fence->getComponent<JumpingObstacle>(), nullptr);
    EXPECT_TRUE(fence->compareTag(riding_tags::kMajorObstacle));

    // A refusal ends `back` units behind the log's near edge.
    GameObject* rp = log->getComponent<MajorObstacle>()->returnPoint;
    ASSERT_NE(rp, nullptr);
    EXPECT_LT(rp->transform().position().x, 10 - 5);
}

// A bumped obstacle thuds only for the horse in its own lane, and not while the horse jumps.
TEST(CourseObjectKinds, BumpSoundsInTheObstaclesLaneOnly) {
    harness::initApp();
    harness::reset();
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    RidingGameManager* mgr = nullptr;
    GameObject *bale, *hit;
    RidingGameHorse* horse;
    {
        World::Batch batch(w);
        GameObject* sm = w.create("RidingGameManager");
        sm->setTag("SceneManager");
        mgr = sm->addComponent<RidingGameManager>();
        Course c;
        CourseObjectLine l;
        l.kind = "haybale";
        l.lane = 1;
        CourseBuildContext ctx{&c, w.create("Track")};
        bale = (*findCourseObjectKind("haybale"))(w, l, ctx);
        GameObject* h = w.create("Horse");
        horse = h->addComponent<RidingGameHorse>();
        hit = w.create("HitBox", h);
        hit->addComponent<RidingGameHorsePart>();
        hit->addComponent<BoxCollider2D>()->isTrigger = true;
    }
    auto* sound = bale->getComponent<course_objects::CourseContactSound>();
    auto* audio = bale->getComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(audio, nullptr);
    auto* box = hit->getComponent<BoxCollider2D>();
    struct Case {
        int horseLane;
        bool jumping;
        bool thud;
    };
    for (const Case& k : {Case{0, false, false}, Case{1, true, false}, Case{1, false, true}}) {
        audio->stop();
        sound->update();  // let the last sound's pause pass
        horse->levelZIndex = k.horseLane;
        mgr->isJumping = k.jumping;
        for (int i = 0; i < 60; ++i) sound->update();
        sound->onTriggerEnter(box);
        EXPECT_EQ(audio->isPlaying(), k.thud) << "lane " << k.horseLane << (k.jumping ? " jumping" : "");
    }
}

// The content build's placement checks: each bad line stops it naming the file, the line and
// what is wrong; the same course without that line passes.
TEST(CourseContentCheck, RefusesBadPlacementsNamingFileAndLine) {
    namespace fs = std::filesystem;
    const fs::path src = fs::temp_directory_path() / ("lumo_courses_check_" + std::to_string(::getpid()));
    fs::remove_all(src);
    fs::create_directories(src / "assets/courses");
    fs::copy_file(std::string(LUMO_SOURCE_DIR) + "/assets/courses/kinds.txt", src / "assets/courses/kinds.txt");
    const std::string base =
        "course Test_01\ndiscipline jumping\nloop_start 0\nloop_end 180\nhorse_start 170 -2.25\n"
        "opponent_start 0 169 -0.75\nopponent_start 1 168 -3.75\nopponent_start 2 167 -0.75\nopponent_start 3 166 -3.75\n"
        "lane 0 -1.5 0\nlane 1 -3 -1.5\nlane 2 -4.5 -3\n"
        "object notifier 58 -2.25 1\nobject fence 60 -2.25 1\nobject haybale 120 -2.25 1\n";  // lines 13 to 15
    struct Case {
        const char* line;  // becomes line 16
        const char* message;
    };
    const Case cases[] = {
        {"object haybale 140 -0.5 1", "Test_01.course:16: haybale at y -0.5 lies outside lane 1"},
        {"object pickup 60 -2.25 1", "Test_01.course:16: the pick-up lies on the fence of line 14"},
        {"object pickup 60.5 -0.75 0", "Test_01.course:16: the pick-up lies on the fence of line 14"},
        {"object pickup 80 -2.25 1", "Test_01.course:16: the pick-up lies where a horse lands after the fence of line 14"},
        {"object cavaletti 75 -3.75 2", "Test_01.course:16: the cavaletti lies where a horse lands after the fence"},
        {"object pickup 120.5 -2.25 1", "Test_01.course:16: the pick-up lies in the haybale of line 15"},
        {"object wall 90 -2.25 1", "Test_01.course:16: the wall lies 30 after the fence of line 14; a jump needs 36"},
        {"object oxer 140 -0.75 0", "Test_01.course:16: oxer does not reach across every lane"},
        {"object pickup 12 -2.25 1\nobject wall 164 -2.25 1", "Test_01.course:16: the pick-up lies where a horse lands after the wall of line 17"},
    };
    auto check = [&](const std::string& text, std::string& log) {
        std::ofstream(src / "assets/courses/Test_01.course") << text;
        const std::string cmd = "python3 " + std::string(LUMO_SOURCE_DIR) + "/tools/courses/generate.py --force --src " +
                                src.string() + " --out " + (src / "out").string() + " > " + (src / "log.txt").string() +
                                " 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream in(src / "log.txt");
        std::stringstream t;
        t << in.rdbuf();
        log = t.str();
        return rc == 0;
    };
    std::string log;
    ASSERT_TRUE(check(base, log)) << log;
    for (const Case& k : cases) {
        EXPECT_FALSE(check(base + k.line + "\n", log)) << k.line;
        EXPECT_NE(log.find(k.message), std::string::npos) << k.line << "\n" << log;
    }
    fs::remove_all(src);
}

}  // namespace
