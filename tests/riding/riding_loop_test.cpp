// One stage's loop on the real meadow track: rounds and the start line, wear of hunger and
// horseshoes with its saves, the clock, the overshoot, the track bar, warnings and pointers,
// pausing, the first ride's tutorial stops, the way on, and a track without a horse.
#include <gtest/gtest.h>

#include "core/lumo_control.h"
#include "engine/log.h"
#include "guidance/tutorial.h"
#include <cmath>
#include "engine/renderers.h"
#include "platform/save_file.h"
#include "riding/custom_axis_input.h"
#include "riding_fixture.h"
#include "ui/pink_of_death.h"
#include "ui/tab.h"

#include <filesystem>
#include <fstream>

using namespace eng;
using namespace ridingtest;

// A stage has length + 1 rounds, and the first crossing only starts the ride, so the results need
// length + 2 crossings: 2 at length 0, 4 at length 2.
TEST(RidingLoop, TheResultsOpenAtTheCrossingAfterTheLastRound) {
    struct Case {
        int length;
        int crossingsToResults;
    };
    for (Case k : {Case{0, 2}, Case{2, 4}}) {
        // Each case opens its own fresh save and scene, so the round count starts at 0 again.
        open({.length = k.length});
        RidingGameManager& m = mgr();
        EXPECT_EQ(m.roundCount, k.length + 1);
        EXPECT_EQ(m.round, 0);
        // Stops one crossing short of the results. After crossing i the round equals i, because
        // the start line already takes it from 0 to 1.
        for (int i = 1; i < k.crossingsToResults; ++i) {
            crossLoopEnd();
            EXPECT_EQ(m.round, i);
            EXPECT_FALSE(m.finished) << "length " << k.length << ", crossing " << i;
        }
        crossLoopEnd();
        EXPECT_TRUE(m.finished) << "length " << k.length;
        EXPECT_TRUE(m.results->activeSelf());
        EXPECT_FALSE(m.ui->activeSelf());
    }
}

// Four crossings make three completed rounds. Hunger goes 25, 15, 5 and then 0 instead of -5,
// while the horseshoes go 100, 90, 80, 70.
TEST(RidingLoop, EveryCompletedRoundWearsTenOfHungerAndHorseshoesAndSaves) {
    open({.length = 2, .horse = [](HorseInfo& h) {
              h.hunger = 25;
              h.horseshoeStatus = 100;
          }});
    RidingGameManager& m = mgr();
    const std::string file = LumoControl::saveFilePath();
    crossLoopEnd();  // the start line costs nothing
    EXPECT_EQ(m.horseInfo->hunger, 25);
    crossLoopEnd();
    EXPECT_EQ(m.horseInfo->hunger, 15);
    EXPECT_EQ(m.horseInfo->horseshoeStatus, 90);
    // Read back from disk, not from the horse in memory, so the check covers the save itself. The
    // status is asserted first because the next line dereferences the loaded data.
    auto onDisk = ReadSaveFile(file);
    ASSERT_EQ(onDisk.status, SaveFileReadResult::Status::Loaded);
    EXPECT_EQ(onDisk.data->horses[0]->hunger, 15) << "each completed round is saved";
    // Rounds two and three. The second of these crossings ends the stage, which is why the file
    // then counts one finished race.
    crossLoopEnd();
    crossLoopEnd();
    EXPECT_EQ(m.horseInfo->hunger, 0) << "never below 0";
    EXPECT_EQ(m.horseInfo->horseshoeStatus, 70) << "three rounds cost 30";
    EXPECT_EQ(ReadSaveFile(file).data->horses[0]->finishedRaces, 1);
}

TEST(RidingLoop, AFailedSaveMidStageOnlyLogs) {
    open({.length = 1});
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be taken out again before the
    // test returns.
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    // The save folder becomes a plain file: every write fails from now on.
    const std::string dir = LumoControl::saveFilePath().substr(0, LumoControl::saveFilePath().rfind('/'));
    // With a plain file where the folder was, no file can be created below that path.
    std::filesystem::remove_all(dir);
    { std::ofstream(dir) << "x"; }
    // The first crossing starts round 1 and the second completes it, which triggers the wear and
    // the save. Length 1 has two rounds, so the stage is still running afterwards.
    crossLoopEnd();
    crossLoopEnd();
    // Must come before the sink is removed, otherwise the failure message would miss the vector.
    LumoControl::FlushSaves();  // the writer's failures are told on the main thread
    setLogSink(nullptr);
    EXPECT_EQ(mgr().round, 2);
    // The wear stays in memory even though it could not be written: one completed round takes the
    // hunger from 100 to 90.
    EXPECT_EQ(mgr().horseInfo->hunger, 90);
    EXPECT_FALSE(mgr().finished);
    EXPECT_FALSE(lines.empty());
    // Removes the plain file so that the path is free to become a folder again.
    std::filesystem::remove(dir);
}

TEST(RidingLoop, TheClockRunsFromTheStartLineAndStandsStillWhilePaused) {
    // The text holds minutes and seconds only. 3725 s is 62 min 5 s, and the full hour drops out,
    // leaving 02:05. Fractions are cut, not rounded, so 67.9 s reads 01:07.
    EXPECT_EQ(RidingGameManager::clockText(3725), "02:05");
    EXPECT_EQ(RidingGameManager::clockText(67.9f), "01:07");
    EXPECT_EQ(RidingGameManager::clockText(0), "00:00");

    open({.length = 1});
    RidingGameManager& m = mgr();
    m.frameStep(1.f);
    EXPECT_EQ(m.timeSinceStart, 0) << "before the start line";
    // This steps a frame of 1/60 s. If that frame counted, the clock would read about 1.017 after
    // the next full second instead of 1.
    crossLoopEnd();
    m.frameStep(1.f);
    const float t = m.timeSinceStart;
    EXPECT_FLOAT_EQ(t, 1.f) << "the frame of the start line itself is not counted";
    m.PausUnPause();
    EXPECT_TRUE(RidingGameManager::paused);
    EXPECT_TRUE(PinkOfDeath::find()->shown());
    // Both steps are called directly here, so the clock has to be held by the steps themselves and
    // not by a loop that stops calling them.
    m.frameStep(1.f);
    m.physicsStep(0.02f);
    EXPECT_EQ(m.timeSinceStart, t);
    m.PausUnPause();
    EXPECT_FALSE(PinkOfDeath::find()->shown());
    m.frameStep(1.f);
    EXPECT_GT(m.timeSinceStart, t);
    EXPECT_EQ(m.timeLabel->getComponent<TextRenderer>()->text(), RidingGameManager::clockText(m.timeSinceStart));
}

// The distance past loopEnd is subtracted from loopStart: 0.3 too far puts the horse 0.3 before
// loopStart. The floater has to move in the same frame, or it would stay behind at the other end
// of the loop.
TEST(RidingLoop, TheOvershootLandsBeforeLoopStart) {
    open({.length = 1});
    crossLoopEnd(0.3f);
    EXPECT_NEAR(xOf(mgr().horse), xOf(mgr().loopStart) - 0.3f, 1e-4f);
    EXPECT_NEAR(xOf(mgr().floater), xOf(mgr().horse), 1e-4f);
}

TEST(RidingLoop, TrackBarMarkersShowRidersWithinHalfARound) {
    open({.length = 2});
    RidingGameManager& m = mgr();
    // The offset is the distance to the horse divided by trackHalfWidth, times this 5, and limited
    // to -5 and 5. A rider half a round away is therefore already at the end of the bar.
    m.uiTrackHalfWidth = 5;
    crossLoopEnd();
    setX(m.horse, xOf(m.loopStart) + 40);
    const float hx = xOf(m.horse);
    EXPECT_FLOAT_EQ(m.trackBarOffset(hx, m.round), 0) << "level with the horse: the centre";
    EXPECT_FLOAT_EQ(m.trackBarOffset(hx, m.round + 2), 5) << "two rounds ahead: the right end";
    EXPECT_FLOAT_EQ(m.trackBarOffset(hx + 1000, m.round), 5);
    // One round back at the same x is a full loop behind, twice the distance the bar can show, so
    // the marker stays at the left end.
    EXPECT_FLOAT_EQ(m.trackBarOffset(hx, m.round - 1), -5);
    // Half of the way to a quarter round ahead.
    EXPECT_NEAR(m.trackBarOffset(hx + m.trackHalfWidth / 2, m.round), 2.5f, 1e-4f);
    // An opponent just behind loopEnd one round back is 10 units behind a horse 10 past loopStart.
    setX(m.horse, xOf(m.loopStart) + 6);
    // The distance runs across the seam of the loop: 6 units from the horse back to loopStart and
    // 4 more back from loopEnd make 10.
    EXPECT_NEAR(m.trackBarOffset(xOf(m.loopEnd) - 4, m.round - 1), -5 * 10 / m.trackHalfWidth, 1e-4f);
    // The opponents' markers follow in the frame.
    auto* op = m.opponents[0]->getComponent<RidingGameOpponent>();
    // Two rounds ahead keeps the marker at the right end wherever in the loop the opponent stands,
    // so its x does not matter here.
    op->round = m.round + 2;
    m.frameStep(1.f / 60.f);
    EXPECT_FLOAT_EQ(m.uiOpponents[0]->transform().localPosition().x, 5);
}

TEST(RidingLoop, WarningIconsComeOneToTwoHalfWidthsAheadAndGrow) {
    open({.length = 1});
    RidingGameManager& m = mgr();
    const float h = m.cameraHalfHeight();
    // Half the width of the camera's view in world units, from which the distances below are
    // measured.
    const float w = h * currentHalfWidth() / 7.68f;
    const Vec3 cam = m.gameCamera->transform().position();
    GameObject* n = World::get().create("Notifier");
    n->setTag(riding_tags::kObstacleNotifier);
    n->transform().setPosition({cam.x + 2.5f * w, cam.y, 0});
    // Called on its own instead of a whole frame, so the camera stays at the position stored
    // above.
    m.updateWarnings();
    EXPECT_TRUE(m.warnings.empty()) << "too far ahead";
    // At 1.5 half widths the notifier is in the middle of the warning zone, where the icon has
    // scale 0.75. Its height is converted by 7.68 / h, so h / 7.68 * 2 above the camera becomes a
    // local y of 2.
    n->transform().setPosition({cam.x + 1.5f * w, cam.y + h / 7.68f * 2, 0});
    m.updateWarnings();
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_NEAR(m.warnings[0]->transform().localScale().x, 0.75f, 1e-3f);
    EXPECT_NEAR(m.warnings[0]->transform().localPosition().y, 2.f, 1e-3f);
    EXPECT_EQ(m.warnings[0]->getComponent<Warning>()->danger, n);
    m.updateWarnings();
    EXPECT_EQ(m.warnings.size(), 1u) << "one icon per notifier";
    n->transform().setPosition({cam.x + 0.5f * w, cam.y, 0});
    m.updateWarnings();
    EXPECT_TRUE(m.warnings.empty()) << "on screen the icon goes";
}

TEST(RidingLoop, ObstaclePointersOnlyAtEasyHiddenNearAndBackEachRound) {
    for (int difficulty : {0, 1}) {
        open({.difficulty = difficulty, .length = 2});
        RidingGameManager& m = mgr();
        // Made before the start line is crossed, because the pointers are looked up right after
        // that crossing.
        GameObject* n = World::get().create("Notifier");
        n->setTag(riding_tags::kObstacleNotifier);
        crossLoopEnd();
        auto pointers = World::get().findAllWithTag(riding_tags::kObstaclePointer);
        // Only the pointer of this notifier (the course's own notifiers get theirs too).
        std::erase_if(pointers, [n](GameObject* p) { return p->parent() != n; });
        if (difficulty == 1) {
            EXPECT_TRUE(pointers.empty());
            // There is no pointer to follow at this difficulty, and pointers[0] below would read
            // past the end.
            continue;
        }
        ASSERT_EQ(pointers.size(), 1u);
        EXPECT_EQ(pointers[0]->parent(), n);
        auto* r = pointers[0]->getComponentInChildren<SpriteRenderer>(true);
        setX(n, xOf(m.horse) + 9);
        m.updateObstaclePointers();
        EXPECT_FALSE(r->enabled()) << "within 10 units ahead the pointer goes";
        // Moved far ahead of loopStart, where the horse lands after the crossing. Within 10 units
        // the pointer would have reason to hide again.
        setX(n, xOf(m.loopStart) + 100);
        crossLoopEnd();
        EXPECT_TRUE(r->enabled()) << "back at the next round";
    }
}

// A tournament has three stages, tracks 0 to 2. The counter goes up in each case, so after the
// last stage it stands at 3, and that leads to the result.
TEST(RidingLoop, ContinueTournamentGoesToTheNextStageOrTheResult) {
    struct Case {
        int track;
        const char* target;
    };
    for (Case k : {Case{0, "PreGameScreen"}, Case{1, "PreGameScreen"}, Case{2, "TournamentResult"}}) {
        open({.track = k.track});
        mgr().ContinueTournament();
        EXPECT_EQ(LumoControl::control->tournamentCurrentTrack, k.track + 1);
        EXPECT_EQ(LumoControl::control->sceneToLoad, k.target);
        // sceneToLoad only names the target; the change itself needs frames to happen.
        harness::frames(3);
        EXPECT_NE(World::get().activeSceneName(), "Yola_Ilvy_Wiese_01");
    }
}

TEST(RidingLoop, WithoutAnActiveHorseTheTrackLeavesForTheMap) {
    std::vector<std::string> lines;
    // Set before open, because the message comes while the scene loads and runs its first frames.
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    open({.withHorse = false});
    setLogSink(nullptr);
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
    int riding = 0;
    // Adds 1 for a line that contains the word, however often it occurs, and ignores messages from
    // elsewhere.
    for (auto& l : lines) riding += l.find("Riding") != std::string::npos;
    EXPECT_EQ(riding, 1) << "one log line";
}

TEST(RidingLoop, TheFirstRideStopsForThreeStepsWithVoicesOff) {
    open({.tutorialState = 4, .speech = false});
    RidingGameManager& m = mgr();
    harness::frames(3);
    EXPECT_FALSE(RidingGameManager::paused) << "a silent step counts as finished at once";
    EXPECT_EQ(m.tutorialProgress, 0);
    // Long enough to reach one further step but not two, so the progress can be checked step by
    // step.
    harness::seconds(4.2f);
    EXPECT_EQ(m.tutorialProgress, 1);
    harness::seconds(4.2f);
    EXPECT_EQ(m.tutorialProgress, 2);
    harness::seconds(4.2f);
    EXPECT_EQ(m.tutorialProgress, 2) << "three steps, then riding";
    EXPECT_FALSE(RidingGameManager::paused);
    // Riding through the steps does not move the saved tutorial state on.
    EXPECT_EQ(save().tutorialState, 4);
}

TEST(RidingLoop, TheFirstRideWaitsForEachSpokenStep) {
    open({.tutorialState = 4});
    RidingGameManager& m = mgr();
    harness::frames(2);
    EXPECT_TRUE(RidingGameManager::paused) << "step 0 holds the ride";
    EXPECT_FALSE(m.pauseBtn->activeSelf());
    // Stands in for the end of the spoken step. The message carries the step's object, and it lets
    // the ride go on without waiting for the voice.
    m.gameObject()->sendMessage("TutorialFinished", MsgArg(m.tutorials[0]));
    EXPECT_FALSE(RidingGameManager::paused);
    harness::seconds(4.2f);
    EXPECT_EQ(m.tutorialProgress, 1);
    EXPECT_TRUE(RidingGameManager::paused);
}

TEST(RidingLoop, TheCameraBacksAwayWithSpeedAndKeepsTheHorseAboveTheStick) {
    open({.length = 1});
    RidingGameManager& m = mgr();
    // Full stick speed: 0.065 base plus 0.3. Only the part above the base moves the camera, so the
    // target is -20 - 0.3 * 8.5 = -22.55.
    m.horseSpeed = 0.365f;
    m.updateCamera();
    EXPECT_NEAR(m.cameraTargetZ, -20 - 0.3f * 8.5f, 1e-4f);
    const float stickX = std::fabs(World::get().findWithTag(riding_tags::kAnalogStick)->transform().position().x);
    EXPECT_NEAR(xOf(m.gameCamera), xOf(m.horse) + (stickX - 4) * m.cameraHalfHeight() / 7.68f, 1e-3f);
    const float z0 = m.gameCamera->transform().position().z;
    // One step closes 2.8 percent of the gap that is left, so the camera eases towards its target
    // and does not jump there.
    m.followCameraStep();
    EXPECT_NEAR(m.gameCamera->transform().position().z, z0 + (m.cameraTargetZ - z0) * 0.028f, 1e-4f);
}

TEST(RidingLoop, HelpStopsTheRideUntilTheChildTapsItAway) {
    open({.length = 1});
    RidingGameManager& m = mgr();
    harness::seconds(0.6f);
    m.gameObject()->sendMessage("ShowHelp");
    EXPECT_TRUE(RidingGameManager::paused);
    // Entry 4 is the help, apart from the ride's own steps 0 to 2.
    auto* help = m.tutorials[4]->getComponent<Tutorial>();
    EXPECT_TRUE(help->running);
    EXPECT_TRUE(help->quittable);
    const float clock = m.timeSinceStart;
    harness::seconds(1);
    EXPECT_EQ(m.timeSinceStart, clock);
    harness::tap({0, 0});  // a tap anywhere ends the help
    EXPECT_FALSE(help->running);
    EXPECT_FALSE(RidingGameManager::paused);
}
