// Course files: what the reader accepts and refuses (with file and line), every shipped
// course at every difficulty built and ridden to its results, the kinds list matching the
// registered kinds, and the content build's own check refusing a bad file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "riding/course.h"
#include "riding/course_builder.h"
#include "engine/renderers.h"
#include "riding_fixture.h"

#include <stdexcept>

using namespace eng;
using namespace ridingtest;
namespace fs = std::filesystem;

namespace {
const char* kGood =
    "course Test_01\n"
    "discipline jumping   # a comment\n"
    "loop_start -10\n"
    "loop_end 90\n"
    "horse_start 80 -2\n"
    "camera_y_shift 2.5\n"
    "opponent_start 0 78 -1\n"
    "opponent_start 1 77 -3\n"
    "opponent_start 2 76 -1\n"
    "opponent_start 3 75 -3\n"
    "layer far Riding/bg_jumping_far 30 2 scale=1.5 repeat=40\n"
    "lane 0 -1.5 0\n"
    "lane 1 -3 -1.5 dominant\n"
    "zone 4 10 20 -3 0\n"
    "magnet 30 40 -3 0\n"
    "object fence 20 -1 1 difficulty=AtLeastMedium offset=2 height=3\n";

std::string withLine(const std::string& extra) { return std::string(kGood) + extra + "\n"; }
// Drops every line that begins with the prefix, so "lane" removes both lanes while "opponent_start
// 2" removes just one line. Whatever follows moves up, which matters when line numbers are checked
// afterwards.
std::string without(const std::string& prefix) {
    std::istringstream in(kGood);
    std::string out, l;
    while (std::getline(in, l))
        if (l.rfind(prefix, 0) != 0) out += l + "\n";
    return out;
}
std::string sourceDir() { return LUMO_SOURCE_DIR; }
}  // namespace

TEST(Course, AGoodCourseIsReadWhole) {
    Course c;
    std::string error;
    ASSERT_TRUE(parseCourse(kGood, "courses/Test_01.course", c, error)) << error;
    EXPECT_EQ(c.name, "Test_01");
    EXPECT_EQ(c.discipline, "jumping");
    EXPECT_FLOAT_EQ(c.loopStartX, -10);
    EXPECT_FLOAT_EQ(c.loopEndX, 90);
    EXPECT_FLOAT_EQ(c.cameraYShift, 2.5f);
    EXPECT_FLOAT_EQ(c.opponentY[3], -3);
    ASSERT_EQ(c.layers.size(), 1u);
    EXPECT_FLOAT_EQ(c.layers[0].repeat, 40);
    EXPECT_FLOAT_EQ(c.layers[0].scale, 1.5f);
    // Lanes and zones share one list in file order: the two lane lines come first and run the
    // whole length, then the zone line, which covers only x 10 to 20.
    ASSERT_EQ(c.zones.size(), 3u);
    EXPECT_TRUE(c.zones[1].dominant);
    EXPECT_TRUE(c.zones[1].wholeLength);
    EXPECT_FALSE(c.zones[2].wholeLength);
    ASSERT_EQ(c.magnets.size(), 1u);
    ASSERT_EQ(c.objects.size(), 1u);
    const CourseObjectLine& o = c.objects[0];
    EXPECT_EQ(o.kind, "fence");
    EXPECT_EQ(o.lane, 1);
    EXPECT_EQ(o.difficulty, static_cast<int>(TournamentDifficulty::AtLeastMedium));
    EXPECT_EQ(o.offset, 2);
    // Difficulty and offset have fields of their own; an option such as height stays in the map as
    // unconverted text, for the object's kind to interpret.
    EXPECT_EQ(o.options.at("height"), "3");
    EXPECT_EQ(o.line, 16);
}

TEST(Course, BadCoursesNameTheFileTheLineAndTheFault) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"discipline race\n" + std::string(kGood), "Test_01.course:1: the first statement must be 'course NAME'"},
        {"course Other\n", "Test_01.course:1: course 'Other' does not match"},
        {withLine("object fence 30 -1 7"), "Test_01.course:17: object 'fence' on lane 7"},
        {withLine("object fence 30 -1 1 difficulty=Sometimes"), "Test_01.course:17: unknown difficulty 'Sometimes'"},
        {withLine("lane 2 0 -1"), "Test_01.course:17: Y_MIN must be less than Y_MAX"},
        {withLine("loop_end 100"), "Test_01.course:17: a second 'loop_end' line"},
        {withLine("opponent_start 4 1 1"), "Test_01.course:17: opponent index must be 0..3"},
        {withLine("layer x Riding/x -1 0"), "Test_01.course:17: layer Z must be 0 or more"},
        {withLine("layer x Riding/x 1 0 tint=red"), "Test_01.course:17: unknown option 'tint'"},
        {withLine("horse_start 1"), "Test_01.course:17: expected: horse_start X Y"},
        {withLine("camera_y_shift high"), "Test_01.course:17: not a number for the shift: 'high'"},
        {withLine("gallop 1"), "Test_01.course:17: unknown statement 'gallop'"},
        {without("opponent_start 2"), "Test_01.course:1: no 'opponent_start 2' line"},
        {without("lane"), "Test_01.course:1: no 'lane' line"},
        {without("discipline"), "Test_01.course:1: no 'discipline' line"},
        {std::string(kGood) + "horse_start 95 0\n", "a second 'horse_start' line"},
    };
    for (const Case& k : cases) {
        Course c;
        std::string error;
        EXPECT_FALSE(parseCourse(k.text, "/x/Test_01.course", c, error)) << k.error;
        // A substring match is enough here, because the path passed in has a folder in front of
        // the file name and some of the wanted texts are only the start of the message.
        EXPECT_NE(error.find(k.error), std::string::npos) << "got: " << error << "\nwanted: " << k.error;
    }
    // Order rules that only the whole file shows.
    std::string late = kGood;
    // The 14 characters replaced are "horse_start 80", leaving the Y value in place. X becomes 95,
    // past loop_end at 90, and the error points at the horse's line, 5.
    late.replace(late.find("horse_start 80"), 14, "horse_start 95");
    Course c;
    std::string error;
    EXPECT_FALSE(parseCourse(late, "Test_01.course", c, error));
    EXPECT_EQ(error, "Test_01.course:5: the horse must start before loop_end");
    std::string reversed = kGood;
    reversed.replace(reversed.find("loop_end 90"), 11, "loop_end -20");
    EXPECT_FALSE(parseCourse(reversed, "Test_01.course", c, error));
    EXPECT_EQ(error, "Test_01.course:4: loop_start must lie before loop_end");
}

TEST(Course, TheKindsListMatchesTheRegisteredKinds) {
    std::set<std::string> listed;
    std::ifstream f(sourceDir() + "/assets/courses/kinds.txt");
    ASSERT_TRUE(f) << "assets/courses/kinds.txt";
    std::string l;
    while (std::getline(f, l)) {
        // Without a '#', find gives npos and substr keeps the whole line. Blank and comment-only
        // lines yield no word and add nothing. The stream holds its own copy, so reading the word
        // back into l is fine.
        std::istringstream words(l.substr(0, l.find('#')));  // KIND ROLE [WIDTH]
        if (words >> l) listed.insert(l);
    }
    const auto kinds = courseObjectKinds();
    const std::set<std::string> registered(kinds.begin(), kinds.end());
    for (auto& k : listed) EXPECT_TRUE(registered.count(k)) << "listed but not registered: " << k;
    // Kinds starting with "test_" are exempt because tests register them, as the test_block one
    // below does, and they don't belong in the shipped list.
    for (auto& k : registered)
        if (k.rfind("test_", 0) != 0) {
            EXPECT_TRUE(listed.count(k)) << "registered but not listed: " << k;
        }
}

TEST(Course, EveryShippedCourseBuildsAtEveryDifficultyAndCanBeRidden) {
    int courses = 0;
    for (const char* const* n = trackSceneNames(); *n; ++n) {
        const fs::path file = fs::path(sourceDir()) / "assets/courses" / (std::string(*n) + ".course");
        // Names without a file are passed over, so the count at the end is what keeps this test
        // from passing with nothing checked.
        if (!fs::exists(file)) continue;
        ++courses;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        Course c;
        std::string error;
        ASSERT_TRUE(parseCourse(text.str(), file.string(), c, error)) << error;
        // The scene names come in groups of three per discipline, in discipline order: the name at
        // index 4 gives 4 / 3 = 1.
        EXPECT_EQ(disciplineIndex(c.discipline), static_cast<int>(n - trackSceneNames()) / 3) << *n;
        std::set<int> lanes;
        for (auto& z : c.zones) lanes.insert(z.levelZIndex);
        for (auto& o : c.objects) {
            EXPECT_TRUE(lanes.count(o.lane)) << *n << ":" << o.line;
            EXPECT_NE(findCourseObjectKind(o.kind), nullptr) << *n << ":" << o.line << " " << o.kind;
        }
        for (int d = 0; d < 3; ++d) {
            open({.scene = *n, .difficulty = d, .length = 1});
            RidingGameManager& m = mgr();
            ASSERT_NE(m.horse, nullptr) << *n;
            EXPECT_EQ(m.opponents.size(), 4u);
            EXPECT_GT(m.trackHalfWidth, 0);
            // The horse starts short of loop_end, so the first crossing comes after only part of a
            // loop. Three crossings must be enough to finish at length 1.
            for (int crossing = 0; crossing < 3; ++crossing) crossLoopEnd();
            EXPECT_TRUE(m.finished) << *n << " at difficulty " << d;
        }
    }
    EXPECT_GE(courses, 3);
}

TEST(Course, AMissingCourseFileLeavesForTheMap) {
    // A track scene whose course file is not in the content (an incomplete content folder).
    Course none;
    EXPECT_FALSE(loadCourse("Yola_Ilvy_Nirgendwo_01", none));
    // The scene itself is registered, so opening it gets as far as the builder, and only the
    // course is absent.
    World::registerScene("Yola_Ilvy_Nirgendwo_01", [](World& w) { buildTrackScene(w, "Yola_Ilvy_Nirgendwo_01"); });
    open({.scene = "Yola_Ilvy_Nirgendwo_01"});
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
}

TEST(Course, TheContentBuildRefusesABadCourseNamingFileAndLine) {
    const fs::path src = fs::temp_directory_path() / "lumo_course_check";
    // The folder name is fixed, so leftovers of an interrupted run are cleared first.
    fs::remove_all(src);
    fs::create_directories(src / "assets/courses");
    // Fence is the only kind allowed, which lets the good course pass and makes 'wall' unknown.
    // Each temporary stream closes at the end of its statement, so the files are fully written
    // before the script runs.
    std::ofstream(src / "assets/courses/kinds.txt") << "fence\n";
    std::ofstream(src / "assets/courses/Test_01.course") << withLine("object wall 1 -1 1");
    const std::string cmd = "python3 " + sourceDir() + "/tools/courses/generate.py --src " + src.string() + " --out " +
                            (src / "out").string() + " > " + (src / "log.txt").string() + " 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::ifstream log(src / "log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Test_01.course:17: unknown object kind 'wall'"), std::string::npos) << text.str();
    // Overwrites the bad course and runs the same command again, showing that the appended line
    // alone caused the refusal.
    std::ofstream(src / "assets/courses/Test_01.course") << kGood;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fs::exists(src / "out/Data/courses/Test_01.course"));
    fs::remove_all(src);
}

TEST(Course, TheBuilderGivesCourseObjectsTheirLaneOffsetAndDifficulty) {
    // Static, so the factory below can count without capturing a local that would be gone once the
    // test returns.
    static int built = 0;
    // The factory leaves lane, offset and difficulty unset, so the values checked later must come
    // from the builder. The line number in the name lets the test find a particular block.
    registerCourseObjectKind("test_block", [](World& w, const CourseObjectLine& line, const CourseBuildContext& ctx) {
        ++built;
        GameObject* o = w.create("TestBlock" + std::to_string(line.line), ctx.trackRoot);
        o->setTag(riding_tags::kMinorObstacle);
        o->transform().setLocalPosition({line.x, line.y, 0});
        o->addComponent<SpriteRenderer>();
        o->addComponent<SortedInteractiveGameAsset>();
        return o;
    });
    const std::string text = without("object") + "object test_block 20 -2 1 difficulty=AtLeastMedium offset=2\n" +
                             "object test_block 40 -1 0\n" + "object no_such_kind 50 -1 0\n";
    // Easy and hard lie on either side of AtLeastMedium.
    for (int d : {0, 2}) {
        built = 0;
        auto registerTrack = [&] {
            // The text is captured by copy, so the registered scene does not depend on this test's
            // locals.
            World::registerScene("RidingTestTrack", [text](World& w) {
                Course c;
                std::string error;
                if (!parseCourse(text, "Test_01.course", c, error)) throw std::runtime_error(error);
                buildCourseScene(w, c);
            });
        };
        open({.scene = "RidingTestTrack", .difficulty = d, .beforeLoad = registerTrack});
        // Both blocks are built even at easy, where the first one is then switched off rather than
        // left out.
        EXPECT_EQ(built, 2) << "an unknown kind is skipped";
        GameObject* a = nullptr;
        // Walks all objects by name, because the block must be found at easy too, when it is
        // inactive and the tag search below does not count it.
        World::get().forEachObject([&](GameObject* o) {
            if (o->name() == "TestBlock16") a = o;
        });
        ASSERT_NE(a, nullptr);
        auto* asset = a->getComponent<SortedInteractiveGameAsset>();
        EXPECT_EQ(asset->levelZIndex, 1);
        EXPECT_EQ(asset->offset, 2);
        EXPECT_EQ(a->activeSelf(), d == 2) << "AtLeastMedium at difficulty " << d;
        if (d == 2) {
            EXPECT_EQ(a->getComponent<SpriteRenderer>()->sortingOrder(), 2 + mgr().horseDepth)
                << "sorted into lane 1 at set-up";
        }
        // The second block has no difficulty option and is present both times: one tagged obstacle
        // at easy, two at hard.
        EXPECT_EQ(World::get().findAllWithTag(riding_tags::kMinorObstacle).size(), d == 2 ? 2u : 1u);
    }
}
