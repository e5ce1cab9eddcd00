// Whole visits of the map during the first-run tour: which lines the hosts say in which
// order, that no line cuts another one off, where the tour ends up, and that a pointing
// hand shows the child the next place once the hosts are quiet.
#include <gtest/gtest.h>

#include <vector>

#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "map/map_manager.h"
#include "map/map_test_support.h"
#include "support/game_harness.h"

using namespace eng;
using maptest::MapOptions;

namespace {
// Watches the help badge frame by frame: every line it starts, and every line that stops
// before its recording has played to the end.
struct Lines {
    std::vector<std::string> heard;
    std::vector<std::string> cut;
    // Together with the two fields below, this describes the line being tracked and is refreshed
    // only when a new line starts, so it still holds the old line's values at the moment that line
    // stops.
    std::string clip;
    double startedAt = 0;
    float length = 0;
    bool talking = false;

    // Call this once per game frame: it compares the badge with what the previous call stored. A
    // new line counts when talking begins or when the sound file changes while talking goes on.
    // With no badge, it counts as silence.
    void frame() {
        ExplainBadge* b = maptest::badge();
        const double now = Time::get().time();
        const bool talk = b && b->talking;
        const std::string c = b ? b->currentSoundFile : "";
        // This has to come before the next block, which overwrites the old line's name, start and
        // length. The 0.05 s is slack of about three frames: a 2 s line begun at 10.0 is cut if it
        // ends before 11.95. A length of 0 can never count as cut.
        if (talking && (!talk || c != clip) && now - startedAt < length - 0.05) cut.push_back(clip);
        if (talk && (!talking || c != clip)) {
            heard.push_back(c);
            clip = c;
            startedAt = now;
            auto* src = b->getComponent<AudioSource>();
            length = src ? src->clipLength() : 0;
        }
        talking = talk;
    }
    // The sample before the first step catches a line that is already playing, since openMap has
    // run a frame by then. Repeating it on a later call adds nothing, because the stored state
    // still matches.
    void run(float seconds) {
        frame();
        for (int i = 0; i < seconds * 60; ++i) {
            harness::frames(1);
            frame();
        }
    }
};

// Gives an empty string when the tagged object or its animator is absent. That differs from
// "nothing", so a visit expecting no next place still needs a pointer that reports so.
std::string pointerState() {
    GameObject* t = World::get().findWithTag("Tutorial");
    auto* a = t ? t->getComponent<Animator>() : nullptr;
    return a ? a->currentStateName() : "";
}

// Tests a single point against the camera's half extents, ignoring z, so an object partly in view
// counts only if its own point is inside. It needs a main camera.
bool onScreen(Vec3 p) {
    Camera* cam = Camera::main();
    return std::abs(p.x - cam->transform().position().x) < cam->halfWidth() &&
           std::abs(p.y - cam->transform().position().y) < cam->halfHeight();
}
}  // namespace

TEST(MapTour, EachVisitPlaysItsLinesInTurnAndShowsTheNextPlace) {
    struct Visit {
        int state;
        int horses;
        bool firstStart;
        float seconds;
        std::vector<std::string> lines;  // "welcome" stands for any welcome-back line
        // The tour state expected at the end, both in memory and in the save file.
        int after;
        const char* pointer;  // the hand once the hosts are quiet ("nothing": no next place)
    } visits[] = {
        {0, 0, false, 40, {"tutorial_02_map_stable_i", "app_name_map_yi", "yi_tutorial_01_welcome_map"}, 1, "Tut_Map_01"},
        {1, 1, false, 14, {"tutorial_04_map_race_y"}, 2, "Tut_Map_02"},
        {4, 1, false, 20, {"app_name_map_yi", "i_tutorial_06_bridge", "y_tutorial_07_bridge"}, 4, "Tut_Map_02"},
        {5, 1, false, 16, {"tutorial_08_map_trophies_i"}, 5, "Hint_TrophyRoom"},
        {6, 1, false, 24, {"tutorial_10_map_tournaments_y", "app_name_map_yi", "y_tutorial_11_bridge"}, 7, "Tut_Map_03"},
        {8, 1, false, 30,
         {"y_tutorial_13_bridge", "app_name_map_yi", "y_tutorial_15_bridge", "y_tutorial_16_selfie01"}, 9,
         "Hint_Audiobook"},
        {10, 1, false, 26, {"y_tutorial_18_bridge", "app_name_map_yi", "yi_tutorial_21_bye_map"}, 12, "nothing"},
        {11, 1, true, 30, {"welcome", "app_name_map_yi", "yi_tutorial_21_bye_map"}, 12, "nothing"},
        {12, 2, true, 12, {"welcome"}, 12, "nothing"},
        {12, 2, false, 5, {}, 12, "nothing"},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE("arriving at tour state " + std::to_string(v.state));
        // Every visit starts from a reset harness and a newly written save, so no row depends on
        // the one before it.
        maptest::openMap({.tutorialState = v.state, .horses = v.horses, .firstStart = v.firstStart});
        Lines lines;
        lines.run(v.seconds);
        // Must be an ASSERT: the loop below indexes the heard lines by the expected count.
        ASSERT_EQ(lines.heard.size(), v.lines.size()) << ::testing::PrintToString(lines.heard);
        for (size_t i = 0; i < v.lines.size(); ++i) {
            if (v.lines[i] == "welcome") {
                const auto& w = MapManager::welcomeLines();
                EXPECT_NE(std::find(w.begin(), w.end(), lines.heard[i]), w.end()) << lines.heard[i];
            } else {
                EXPECT_EQ(lines.heard[i], v.lines[i]);
            }
        }
        EXPECT_TRUE(lines.cut.empty()) << "cut off: " << ::testing::PrintToString(lines.cut);
        EXPECT_FALSE(maptest::badge()->talking) << "the visit's lines are over";
        EXPECT_EQ(LumoControl::control->saveData->tutorialState, v.after);
        // openMap wrote the starting state to disk, so where the two states differ, as in 0 to 1,
        // this passes only if the new one was saved during the visit.
        EXPECT_EQ(maptest::savedTutorialState(), v.after);
        EXPECT_EQ(pointerState(), v.pointer);
        // Wrapped in a string so that the text is compared and not the pointers.
        if (std::string(v.pointer) != "nothing") {
            GameObject* hand = World::get().find("TutorialPointer/OnMap/Hand");
            ASSERT_NE(hand, nullptr) << "the hand shows";
            EXPECT_TRUE(onScreen(hand->transform().position())) << "and the place it shows is in view";
        }
        // Nothing more is said while the child looks around.
        const size_t said = lines.heard.size();
        // The same recorder goes on for 300 more frames, so a late line would make the list
        // longer.
        lines.run(5);
        EXPECT_EQ(lines.heard.size(), said);
    }
}

TEST(MapTour, FirstArrivalShowsTheStableWhileItsStepTalks) {
    MapManager* m = maptest::openMap({.tutorialState = 0, .horses = 0});
    // Early enough that the first step is still running, which is why the state checked at the end
    // is still 0; the full visit above ends at 1.
    harness::seconds(1.5f);
    ASSERT_TRUE(m->tutorials[0]->running);
    GameObject* hand = World::get().find("Map/StableHand");
    ASSERT_NE(hand, nullptr) << "the step's hand is out";
    GameObject* stable = World::get().find("Map/Stable");
    EXPECT_TRUE(stable->find("Glow")->activeSelf()) << "the stable glows";
    EXPECT_TRUE(onScreen(hand->transform().position()));
    EXPECT_LT(Vec3::distance(hand->transform().position(), Vec3(harness::centerOf(stable), 0)), 0.01f)
        << "the hand taps the stable";
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 0);
}

TEST(MapTour, TheTournamentStepShowsTheOtherTournamentsAndEndsAtTheFeedingStation) {
    maptest::openMap({.tutorialState = 6});
    // Each flag latches once its place has been in view for a single frame, so the two places need
    // not be visible together or at the end.
    bool crossSeen = false, jumpingSeen = false;
    for (int i = 0; i < 12 * 60; ++i) {
        harness::frames(1);
        crossSeen = crossSeen || onScreen(Vec3(harness::centerOf(maptest::place("cross_country")), 0));
        jumpingSeen = jumpingSeen || onScreen(Vec3(harness::centerOf(maptest::place("show_jumping")), 0));
    }
    EXPECT_TRUE(crossSeen) << "the map glides to the forest trail";
    EXPECT_TRUE(jumpingSeen) << "and to the jumping arena";
    // Checked after the 720 frames, so it concerns where the camera is by then, not what it passed
    // on the way.
    EXPECT_TRUE(onScreen(Vec3(harness::centerOf(maptest::place("food_station")), 0)))
        << "the feeding station is in view for the next line";
}
