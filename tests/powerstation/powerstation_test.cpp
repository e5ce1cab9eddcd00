// The feeding station and the farrier, run as real scenes: what a finished game writes to
// the horse and the badge counters, the clock, again / continue / help, the first-visit
// tutorial, and the cart, the barrel and the ground in the physics world.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "core/lumo_control.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "platform/save_file.h"
#include "powerstation/catch_objects.h"
#include "powerstation/food_station_buttons.h"
#include "powerstation/food_station_manager.h"
#include "riding/custom_axis_input.h"
#include "riding/virtual_analog_stick.h"
#include "support/game_harness.h"
#include "ui/pink_of_death.h"

using namespace eng;

namespace {

// The tests open a real station scene with openStation, act on it, and look at what changed. They
// act either by calling methods directly, such as GameOver, MovePushCart or Barrel::Count, or by
// letting the harness run frames and seconds so that routines, input and physics do the work.
// Results are read from the manager and its widgets, from the live save under
// LumoControl::control, and from the save file through savedGame. The world, the input,
// LumoControl::control and the cart's list of items are shared by the whole process, so each test
// begins with openStation, which resets the harness first. Most cart tests then call stopRain, so
// that random items don't disturb them.
struct StationOptions {
    bool farrier = false;
    bool withHorse = true;
    int hunger = 50;
    int horseshoe = 50;
    // With 12 the game starts as soon as the scene is open. With 7 the scene opens with the
    // tutorial and the clock waits for it.
    int tutorialState = 12;
    bool speech = true;
    std::string previousScene = "Map";
    // Goes into both thresholds, hunger and horseshoes, so one value serves either scene.
    int needed = 30;
};

// Null when no object carries the tag. openStation passes the null on, so a test can assert on its
// result before using it.
FoodStationManager* manager() {
    GameObject* o = World::get().findWithTag("SceneManager");
    return o ? o->getComponent<FoodStationManager>() : nullptr;
}

// The order matters: LumoControl has to exist before its save data can be filled in, and the
// horse, the previous scene and the thresholds have to be set before the scene loads and reads
// them. The single frame at the end lets the scene start up, so the returned manager already has
// its first clock turn behind it, or its tutorial running.
FoodStationManager* openStation(const StationOptions& o) {
    harness::reset();
    World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl* c = LumoControl::control;
    c->saveData->tutorialState = o.tutorialState;
    c->saveData->speechActive = o.speech;
    if (o.withHorse) {
        auto h = std::make_shared<HorseInfo>();
        h->horseID = 1;
        h->name = "Pony";
        h->furColor = "C98B4E";
        h->hunger = o.hunger;
        h->horseshoeStatus = o.horseshoe;
        c->saveData->horses.push_back(h);
        c->saveData->activeHorse = 1;
    }
    c->previousScene = o.previousScene;
    c->hungerNeededToPlay = c->horseshoeNeededToPlay = o.needed;
    // Puts the prepared state on the disk too, so file and memory agree before the game changes
    // anything.
    c->Save();
    harness::loadScene(o.farrier ? "Horseshoegame" : "FoodStation");
    harness::frames(1);
    return manager();
}

// Reads the file afresh instead of looking at the save in memory, so a test sees what was really
// written. The status check is an EXPECT because ASSERT can't be used in a function that returns a
// value; data may therefore be null after a failed read, and the caller has to be ready for that.
std::shared_ptr<LumoSaveData> savedGame() {
    SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    EXPECT_EQ(r.status, SaveFileReadResult::Status::Loaded);
    return r.data;
}

// Sets the counts as if items had been caught, without going through Barrel::Count. The counter
// texts aren't refreshed here.
void setCounts(FoodStationManager* m, int apples, int carrots, int buckets) {
    Barrel* b = m->barrel();
    b->apples = apples;
    b->carrots = carrots;
    b->buckets = buckets;
}

// A falling item of the scene's kind `path`, at a world point, at rest.
GameObject* dropItem(const std::string& path, Vec2 at) {
    GameObject* o = World::get().instantiate(path);
    o->transform().setPosition({at.x, at.y, 0});
    return o;
}

// Stops the rain so a test sees only its own items.
void stopRain(FoodStationManager* m) {
    // The routine goes first, or it could drop new items after the old ones are destroyed.
    // Clearing the handle keeps the manager from holding on to a stopped routine, and the frame at
    // the end lets the removal take effect.
    m->stopRoutine(m->createGoodItems);
    m->createGoodItems = {};
    for (GameObject* o : World::get().findAllWithTag("FallingObject")) World::get().destroy(o);
    harness::frames(1);
}

// Looks an object up by id because a pointer to it may no longer be valid once the world has
// removed it. An object that is marked destroyed but still listed counts as gone.
bool alive(uint64_t id) {
    bool found = false;
    World::get().forEachObject([&](GameObject* g) { found = found || (g->id() == id && !g->destroyed()); });
    return found;
}

}  // namespace

// The new status is the old one plus twice the number of items, kept within 0 to 100. With 12, 5
// and 3 items that is 20 * 2 = 40, so 50 becomes 90, while 70 would reach 110 and stops at 100. At
// the farrier 7 items add 14, so 20 becomes 34. With nothing caught, -15 is still lifted to 0.
TEST(FoodStation, GameOverRaisesTheStatusFromTheBarrelCappedAndCountsBadges) {
    struct Row {
        const char* what;
        bool farrier;
        int before;
        int apples, carrots, buckets;
        int after;
    } rows[] = {
        {"feeding: 12 apples, 5 carrots, 3 buckets", false, 50, 12, 5, 3, 90},
        {"feeding: the status stops at 100", false, 70, 12, 5, 3, 100},
        {"feeding: nothing caught", false, 40, 0, 0, 0, 40},
        {"farrier: horseshoes, nails and hammers", true, 20, 4, 2, 1, 34},
        {"farrier: a damaged value below 0 comes back into range", true, -15, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both statuses start at the same value, so the one this scene doesn't handle can be
        // compared with it afterwards. In the last row that means hunger stays at -15: the limits
        // apply just to the status being raised.
        FoodStationManager* m = openStation({.farrier = r.farrier, .hunger = r.before, .horseshoe = r.before});
        ASSERT_TRUE(m);
        // The expected values in the table rest on this factor. If the scene's multiplier changes,
        // this stops the test with a clear cause instead of several wrong totals.
        ASSERT_EQ(m->scoreMultiplier, 2);
        // Starting above zero shows that GameOver adds to the counters and doesn't overwrite them:
        // 12 apples on top of 7 give 19, and 5 carrots on top of 3 give 8.
        auto& progress = *LumoControl::control->saveData->audiobookBadgeProgress;
        progress.collectedApples = 7;
        progress.collectedCarrots = 3;
        progress.smithVisits = 4;
        setCounts(m, r.apples, r.carrots, r.buckets);
        m->GameOver();

        auto saved = savedGame();
        ASSERT_TRUE(saved);
        auto horse = saved->ActiveHorseInfo();
        ASSERT_TRUE(horse);
        EXPECT_EQ(r.farrier ? horse->horseshoeStatus : horse->hunger, r.after);
        EXPECT_EQ(r.farrier ? horse->hunger : horse->horseshoeStatus, r.before) << "the other status stays";
        const auto& p = *saved->audiobookBadgeProgress;
        if (r.farrier) {
            EXPECT_EQ(p.smithVisits, 5) << "one visit, whatever was caught";
            EXPECT_EQ(p.collectedApples, 7);
            EXPECT_EQ(p.collectedCarrots, 3);
        } else {
            EXPECT_EQ(p.smithVisits, 4);
            EXPECT_EQ(p.collectedApples, 7 + r.apples);
            EXPECT_EQ(p.collectedCarrots, 3 + r.carrots) << "buckets count only for the status";
        }
        EXPECT_TRUE(m->gameOverDialog->activeSelf());
        EXPECT_FALSE(m->uiCounters->activeSelf());
        EXPECT_FALSE(m->analogStick->activeSelf()) << "no steering behind the dialog";
        ASSERT_TRUE(PinkOfDeath::find());
        EXPECT_TRUE(PinkOfDeath::find()->shown());
        EXPECT_EQ(m->barrel()->appleCounterDia->text(), std::to_string(r.apples) + "x");
        // The falling items are looked for one frame after GameOver, not straight after the call.
        harness::frames(1);
        EXPECT_TRUE(World::get().findAllWithTag("FallingObject").empty()) << "the rain is cleared away";
    }
}

// Five apples add 10 to a hunger of 75, so both rows end at 85. That is short of the 90 needed in
// the first row and enough for the 30 in the second, which shows that the line is chosen by the
// status after feeding and not by the one before.
TEST(FoodStation, EndLineSaysWhetherTheHorseIsReadyForTheTournament) {
    struct Row {
        int needed;
        const char* prefix;
    } rows[] = {{90, "powerstation_end_neg_"}, {30, "powerstation_end_positive_"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.needed);
        FoodStationManager* m = openStation({.hunger = 75, .needed = r.needed});
        setCounts(m, 5, 0, 0);  // ends at 85
        m->GameOver();
        EXPECT_EQ(LumoControl::control->saveData->ActiveHorseInfo()->hunger, 85);
        ASSERT_TRUE(m->explainBadge->talking);
        // rfind with position 0 can match only at the start, so this tests for a prefix. The rest
        // of the file name is left open, as it is for the other spoken lines and the clank sounds.
        EXPECT_EQ(m->explainBadge->currentSoundFile.rfind(r.prefix, 0), 0u) << m->explainBadge->currentSoundFile;
        EXPECT_FALSE(m->explainBadge->invisible()) << "the end line is spoken with the host showing";
    }
}

// Reload takes the first second off at once, so 30 shows as 00:29 and reaches 00:05 after 24
// seconds. The spoken warning isn't out yet at 00:05; it comes with the turn to 00:04. The game
// also isn't over at 00:00 but one turn later, which makes 30 seconds in all.
TEST(FoodStation, ClockCountsDownWarnsAtFiveAndEndsTheGame) {
    FoodStationManager* m = openStation({});
    m->iniTime = 30;
    // openStation has already started a game with the scene's own time, so the new iniTime counts
    // only from this restart.
    m->Reload();
    EXPECT_EQ(m->countDownText->text(), "00:29") << "the first turn runs at once";
    harness::seconds(24.0f);
    EXPECT_EQ(m->countDownText->text(), "00:05");
    EXPECT_FALSE(m->commentedOnCountdown);
    harness::seconds(1.0f);
    EXPECT_EQ(m->countDownText->text(), "00:04");
    EXPECT_TRUE(m->commentedOnCountdown);
    EXPECT_EQ(m->explainBadge->currentSoundFile.rfind("powerstation_countdown_positive_0", 0), 0u);
    EXPECT_TRUE(m->countdownBeep->isPlaying());
    harness::seconds(4.0f);
    EXPECT_EQ(m->countDownText->text(), "00:00");
    EXPECT_FALSE(m->gameOver);
    harness::seconds(1.0f);
    EXPECT_EQ(m->countDownText->text(), "Spiel vorbei!");
    EXPECT_TRUE(m->gameOver);
    EXPECT_TRUE(m->gameOverDialog->activeSelf());
    // Nothing keeps running: no new rain after the end.
    harness::seconds(1.0f);
    EXPECT_TRUE(World::get().findAllWithTag("FallingObject").empty());
    EXPECT_EQ(m->countDownText->text(), "Spiel vorbei!");

    EXPECT_EQ(FoodStationManager::FormatClock(65), "01:05");
    EXPECT_EQ(FoodStationManager::FormatClock(0), "00:00");
}

// Five items raise hunger from 10 to 20, and after Reload one apple raises it to 22. Had the old
// counts survived the restart, the second game would have added 12. The badge counter runs on
// across both games: 3 + 1 = 4 apples.
TEST(FoodStation, AgainStartsAFreshGameAndEveryFinishedGameCounts) {
    FoodStationManager* m = openStation({.hunger = 10});
    setCounts(m, 3, 2, 0);
    m->GameOver();
    EXPECT_EQ(LumoControl::control->saveData->ActiveHorseInfo()->hunger, 20);
    m->Reload();
    EXPECT_FALSE(m->gameOverDialog->activeSelf());
    EXPECT_FALSE(PinkOfDeath::find()->shown());
    EXPECT_TRUE(m->uiCounters->activeSelf());
    EXPECT_TRUE(m->analogStick->activeSelf());
    EXPECT_EQ(m->barrel()->apples + m->barrel()->carrots + m->barrel()->buckets, 0);
    EXPECT_EQ(m->barrel()->appleCounter->text(), "0x");
    // One less than iniTime because the new game's first clock turn has already run.
    EXPECT_EQ(m->time, m->iniTime - 1);
    setCounts(m, 1, 0, 0);
    m->GameOver();
    EXPECT_EQ(LumoControl::control->saveData->ActiveHorseInfo()->hunger, 22);
    EXPECT_EQ(savedGame()->audiobookBadgeProgress->collectedApples, 4);
}

// The previous scene is the target only when it is known and there is an active horse. An empty
// name, or a missing horse even after coming from the tournament, leads to the map.
TEST(FoodStation, ContinueReturnsWhereTheChildCameFrom) {
    struct Row {
        const char* what;
        bool withHorse;
        std::string previous;
        std::string target;
    } rows[] = {{"from the tournament's dialog", true, "Tournament", "Tournament"},
                {"from the map", true, "Map", "Map"},
                {"no active horse: home to the map", false, "Tournament", "Map"},
                {"nowhere known", true, "", "Map"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FoodStationManager* m = openStation({.withHorse = r.withHorse, .previousScene = r.previous});
        m->GameOver();
        GameObject* cont = World::get().find("FoodStationContinueButton");
        ASSERT_TRUE(cont);
        cont->sendMessage("ButtonPressed");
        EXPECT_EQ(LumoControl::control->sceneToLoad, r.target);
        // The target isn't opened directly: the loading screen comes first, while sceneToLoad
        // holds the name of the scene to follow.
        harness::frames(2);
        EXPECT_EQ(World::get().activeSceneName(), "LoadingScreen");
    }
}

TEST(FoodStation, WithoutAnActiveHorseItPlaysWritesNoHorseAndLogs) {
    std::vector<std::string> lines;
    // The sink has to be in place before the scene opens, since that is when the message is
    // expected. It writes to a local vector by reference, so it is taken out again as soon as the
    // scene is up.
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    FoodStationManager* m = openStation({.withHorse = false});
    setLogSink(nullptr);
    ASSERT_TRUE(m);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.find("no active horse") != std::string::npos; }));
    harness::seconds(1.0f);
    EXPECT_FALSE(World::get().findAllWithTag("FallingObject").empty()) << "the game still plays";
    setCounts(m, 3, 3, 3);
    m->GameOver();
    EXPECT_TRUE(LumoControl::control->saveData->horses.empty());
    // With no horse to write to, lastStatus is -1, which lies outside the 0 to 100 a real status
    // can have.
    EXPECT_EQ(m->lastStatus, -1);
    EXPECT_FALSE(m->horseProfile->activeSelf());
    EXPECT_TRUE(m->noHorseHint->activeSelf());
    EXPECT_NE(m->explainBadge->currentSoundFile.rfind("powerstation_end", 0), 0u) << "no praise for a horse that is not there";
    EXPECT_TRUE(m->gameOverDialog->activeSelf());
}

// Three seconds after the start the clock has made four turns: the one at once and three more.
// Asking for help holds it there. When the tutorial stops, the clock begins again from the full
// time, so it shows one turn gone, while the items already in the barrel stay counted. The tour's
// state stays at 12, unlike on a first visit, where finishing the tutorial moves it on.
TEST(FoodStation, HelpRestartsTheClockAndKeepsTheCounts) {
    FoodStationManager* m = openStation({});
    harness::seconds(3.0f);
    EXPECT_EQ(m->time, m->iniTime - 4);
    setCounts(m, 2, 1, 0);
    World::get().findWithTag("SceneManager")->sendMessage("ShowHelp");
    ASSERT_TRUE(m->tutorial->running);
    EXPECT_TRUE(m->tutorial->quittable);
    const int during = m->time;
    harness::seconds(2.0f);
    EXPECT_EQ(m->time, during) << "the clock waits while the help plays";
    m->tutorial->StopTutorial();
    harness::frames(1);
    EXPECT_EQ(m->time, m->iniTime - 1);
    EXPECT_EQ(m->barrel()->apples, 2);
    EXPECT_EQ(m->barrel()->carrots, 1);
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 12);
}

// Ending the tutorial does two things by the next frame: the clock routine starts, and the tour
// moves from 7 to 8. The step is checked in memory and in the file, since the new state has to be
// saved without waiting for the end of the game.
TEST(FoodStation, FirstVisitOfTheTourRunsTheTutorialThenAdvancesTheTour) {
    FoodStationManager* m = openStation({.tutorialState = 7});
    ASSERT_TRUE(m->tutorial->running);
    EXPECT_FALSE(m->countDown) << "the game waits for the tutorial";
    m->tutorial->StopTutorial();
    harness::frames(1);
    EXPECT_TRUE(m->countDown);
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 8);
    EXPECT_EQ(savedGame()->tutorialState, 8);
}

// Twenty fixed seeds with 3000 draws each give 60000 turns, and the same ones on each run, so the
// test can't fail by chance. For a share of 1/4 the standard deviation is about 0.0018, which
// leaves the tolerance of 0.01 more than five times as wide.
TEST(FoodStation, SpawnerDrawsItemsInTheirSharesOverManySeeds) {
    FoodStationManager* m = openStation({});
    std::map<std::string, int> seen;
    int n = 0, minX = 1000, maxX = -1000;
    float minG = 100, maxG = 0, maxWait = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Random rnd;
        rnd.seed(seed);
        for (int i = 0; i < 3000; ++i, ++n) {
            FoodStationManager::SpawnTurn t = m->DrawTurn(rnd);
            ++seen[t.item];
            minX = std::min(minX, t.x);
            maxX = std::max(maxX, t.x);
            minG = std::min(minG, t.gravityScale);
            maxG = std::max(maxG, t.gravityScale);
            maxWait = std::max(maxWait, t.wait);
            ASSERT_GE(t.wait, 0.f);
        }
    }
    // The shares add up to 1. The empty name stands for a turn that drops nothing and takes one
    // twelfth of the draws.
    const std::map<std::string, double> share = {{m->apple, 1.0 / 4},     {m->carrot, 1.0 / 4},
                                                 {m->bucket, 1.0 / 6},    {m->badapple, 1.0 / 12},
                                                 {m->badcarrot, 1.0 / 12}, {m->badbucket, 1.0 / 12},
                                                 {"", 1.0 / 12}};
    for (auto& [item, p] : share) {
        SCOPED_TRACE(item.empty() ? "nothing" : item);
        EXPECT_NEAR(static_cast<double>(seen[item]) / n, p, 0.01);
    }
    // Catches an item that isn't in the table. One that was never drawn fails in the loop above
    // instead, because seen[item] adds it with a count of 0.
    EXPECT_EQ(seen.size(), share.size());
    // Both ends belong to the range, which gives 70 whole positions. At 60000 draws each comes up
    // about 850 times on average, so the extremes can be compared exactly.
    EXPECT_EQ(minX, -15);
    EXPECT_EQ(maxX, 54);
    EXPECT_FLOAT_EQ(minG, 2.4f);
    EXPECT_FLOAT_EQ(maxG, 5.4f);
    EXPECT_NEAR(maxWait, 0.06f, 1e-6f);
}

// ---- the cart, the barrel and the ground ---------------------------------------------

TEST(FoodStationCart, FullPushMovesAQuarterUnitPerStepAndStaysInTheField) {
    // Calls MovePushCart by hand, one call for one step, so the distance is exact. The thousand
    // further calls are meant to run into the edge, and the pair of checks after them pins down
    // the rule: the cart is still inside, but one more step of 0.25 would reach or pass the limit.
    FoodStationManager* m = openStation({});
    GameObject* cart = m->cartAssembly();
    ASSERT_TRUE(cart);
    stopRain(m);
    m->horizontal = 1;
    const float x0 = cart->transform().position().x;
    m->MovePushCart();
    EXPECT_FLOAT_EQ(cart->transform().position().x, x0 + 0.25f);
    for (int i = 0; i < 1000; ++i) m->MovePushCart();
    EXPECT_LT(cart->transform().position().x, m->worldMax);
    EXPECT_GE(cart->transform().position().x + 0.25f, m->worldMax) << "stops where the next step would pass the edge";
    m->horizontal = -1;
    for (int i = 0; i < 1000; ++i) m->MovePushCart();
    EXPECT_GT(cart->transform().position().x, m->worldMin);
    EXPECT_LE(cart->transform().position().x - 0.25f, m->worldMin);

    // In the running game the camera follows and the wheel turns with the push.
    m->horizontal = 0;
    World::get().findObjectOfType<Puller>()->xpos = 10;  // a finger holding the handle far right
    cart->transform().setPosition({5, cart->transform().position().y, 0});
    const float wheel0 = m->pushCartWheel->transform().localRotation();
    harness::seconds(0.5f);
    EXPECT_GT(cart->transform().position().x, 5.5f);
    // The camera is one step behind the cart, and at full push one step is 0.25.
    EXPECT_FLOAT_EQ(m->gameCamera->transform().position().x, cart->transform().position().x - 0.25f)
        << "the camera takes the cart's place of the step's start";
    EXPECT_LT(m->pushCartWheel->transform().localRotation(), wheel0) << "rolling right turns the wheel clockwise";
}

// A held key counts as a full push, so half a second has to carry the cart more than 5 units,
// which is over 20 steps of 0.25. The arrow's x scale holds both direction and strength: -2.5 is a
// full push to the left and 0 is no push.
TEST(FoodStationCart, ArrowKeysPushTheCartAndTheArrowPointsTheWay) {
    FoodStationManager* m = openStation({});
    stopRain(m);
    GameObject* cart = m->cartAssembly();
    GameObject* arrow = World::get().findWithTag("DragArrow");
    ASSERT_TRUE(arrow);
    const float x0 = cart->transform().position().x;
    Input::get().setKey(Key::Left, true);
    harness::seconds(0.5f);
    Input::get().setKey(Key::Left, false);
    EXPECT_FLOAT_EQ(m->horizontal, -1.f);
    EXPECT_LT(cart->transform().position().x, x0 - 5.f);
    EXPECT_FLOAT_EQ(arrow->transform().localScale().x, -2.5f) << "full push: the arrow at full length";
    EXPECT_LT(arrow->transform().position().x, m->pushCart->transform().position().x) << "pointing left, on the left";
    // Gives the released key a few frames to get through to horizontal before the cart's resting
    // place is taken as x1.
    harness::frames(3);
    EXPECT_FLOAT_EQ(m->horizontal, 0.f) << "letting go of the key stops the cart";
    const float x1 = cart->transform().position().x;
    harness::seconds(0.3f);
    EXPECT_FLOAT_EQ(cart->transform().position().x, x1);
    EXPECT_FLOAT_EQ(arrow->transform().localScale().x, 0.f);
}

TEST(FoodStationCart, DraggingTheGripPushesLikeTheStick) {
    FoodStationManager* m = openStation({});
    stopRain(m);
    GameObject* knob = World::get().find("Puller");
    ASSERT_TRUE(knob);
    // Where the finger sees the grip: through the field camera, as main-camera world units.
    Camera* field = m->gameCamera->getComponent<Camera>();
    Camera* screen = Camera::main();
    ASSERT_NE(field, screen);
    // The grip is drawn by the field camera, but the finger's position is given in the main
    // camera's units. Going through pixels joins the two; the grip's own world position would put
    // the finger in the wrong place.
    const Vec3 px = field->worldToScreen(knob->transform().position());
    const Vec2 at = screen->screenToWorld(px).xy();
    const float cart0 = m->cartAssembly()->transform().position().x;
    harness::press(at);
    harness::frames(2);
    // Ten moves of 0.4 to the left add up to an xpos of about -4, and a tenth of that, -0.4, is
    // the push.
    for (int i = 1; i <= 10; ++i) {
        harness::move({at.x - 0.4f * i, at.y});
        harness::frames(1);
    }
    Puller* p = knob->getComponent<Puller>();
    EXPECT_NEAR(p->xpos, -4.f, 0.5f) << "the pan's sideways movement adds up";
    EXPECT_NEAR(m->horizontal, p->xpos * 0.1f, 0.05f);
    harness::seconds(0.3f);
    EXPECT_LT(m->cartAssembly()->transform().position().x, cart0 - 1.f);
    harness::release({at.x - 4.f, at.y});
    harness::frames(2);
    EXPECT_EQ(p->xpos, 0.f);
    EXPECT_EQ(m->horizontal, 0.f) << "letting go stops the cart";

    // Tipped at the barrel, a drag to the right still pulls the cart to the right.
    m->cartAssembly()->transform().setLocalRotation(80);
    harness::frames(1);
    const Vec2 tipped = screen->screenToWorld(field->worldToScreen(knob->transform().position())).xy();
    harness::press(tipped);
    harness::frames(2);
    for (int i = 1; i <= 10; ++i) {
        harness::move({tipped.x + 0.3f * i, tipped.y});
        harness::frames(1);
    }
    EXPECT_NEAR(p->xpos, 3.f, 0.5f);
    harness::release({tipped.x + 3.f, tipped.y});
}

TEST(FoodStationCart, TheOnScreenStickPushesTheCartAndTheGripStillWins) {
    FoodStationManager* m = openStation({});
    stopRain(m);
    auto* stick = World::get().findObjectOfType<VirtualAnalogStick>();
    ASSERT_TRUE(stick);
    GameObject* cart = m->cartAssembly();
    const float x0 = cart->transform().position().x;
    // The thumb is past the edge, yet horizontal is expected to be exactly 1, so the stick's push
    // is limited to full strength.
    stick->panMoved({3, 0, 0});  // thumb fully to the right (past the edge of the stick)
    harness::seconds(0.5f);
    EXPECT_FLOAT_EQ(m->horizontal, 1.f);
    EXPECT_GT(cart->transform().position().x, x0 + 5.f);
    stick->panCompleted();
    harness::frames(3);
    EXPECT_FLOAT_EQ(m->horizontal, 0.f) << "the stick back in the middle stops the cart";
    // A resting stick does not drown a finger on the grip.
    World::get().findObjectOfType<Puller>()->xpos = -6;
    harness::frames(3);
    EXPECT_FLOAT_EQ(m->horizontal, -0.6f);
}

TEST(FoodStationCart, TipsAtTheLeftEndSpillsItsLoadAndRightsItselfElsewhere) {
    FoodStationManager* m = openStation({});
    stopRain(m);
    GameObject* cart = m->cartAssembly();
    GameObject* item = dropItem(m->apple, {0, 0});
    // Puts the item into the cart's list by hand, without a fall. Tipping has to reach the items
    // through that list and give them the gravity for falling out.
    PushCart::objectsInCollider.push_back(item);
    // -6.5 lies left of the tipping limit and -5.5, used further down, lies right of it.
    // CheckIfCartMayBeRotated turns the position into the attack flag, and RotateCart then moves
    // one degree a call towards the tip angle or back. The check therefore has to be called again
    // after the cart is moved.
    cart->transform().setPosition({-6.5f, cart->transform().position().y, 0});
    Collider2D* back = m->pushCartBack->getComponent<Collider2D>();
    ASSERT_FALSE(back->enabled());
    m->CheckIfCartMayBeRotated();
    ASSERT_TRUE(m->attack);
    for (int i = 0; i < 200; ++i) m->RotateCart(FoodStationManager::kTipAngle, 0);
    EXPECT_NEAR(cart->transform().rotation(), 80.f, 1e-3f) << "one degree a step, up to 80";
    EXPECT_TRUE(back->enabled());
    EXPECT_FLOAT_EQ(item->getComponent<Rigidbody2D>()->gravityScale, m->gravityFallingOutOfCart);

    cart->transform().setPosition({-5.5f, cart->transform().position().y, 0});
    m->CheckIfCartMayBeRotated();
    ASSERT_FALSE(m->attack);
    m->RotateCart(FoodStationManager::kTipAngle, 0);
    EXPECT_NEAR(cart->transform().rotation(), 79.f, 1e-3f) << "back at the same rate";
    for (int i = 0; i < 200; ++i) m->RotateCart(FoodStationManager::kTipAngle, 0);
    // The way back goes in whole degrees, so the cart may come to rest anywhere from 0 to 1
    // degree, and the back wall must be off again by then.
    EXPECT_LE(cart->transform().rotation(), 1.0f + 1e-3f);
    EXPECT_GE(cart->transform().rotation(), -1e-3f);
    EXPECT_FALSE(back->enabled());
}

// The whole path in one go, with physics doing the work: the apple falls into the catch zone,
// rides along, slides out when the cart tips, and is counted and removed by the barrel. The steps
// build on each other, so the early ones are ASSERTs.
TEST(FoodStationCart, CaughtItemsRideWithTheCartAndTipIntoTheBarrel) {
    FoodStationManager* m = openStation({});
    stopRain(m);
    GameObject* cart = m->cartAssembly();
    GameObject* zone = World::get().find("CatchZone");
    ASSERT_TRUE(zone);
    const Vec3 z = zone->transform().position();
    GameObject* apple = dropItem(m->apple, {z.x, z.y + 3});
    apple->getComponent<Rigidbody2D>()->gravityScale = 4;
    harness::seconds(1.5f);
    ASSERT_FALSE(apple->destroyed());
    ASSERT_EQ(PushCart::GetObjectsInPushCartTrigger().size(), 1u) << "caught in the cart";
    EXPECT_FLOAT_EQ(apple->getComponent<Rigidbody2D>()->gravityScale, 1.f) << "caught items settle slowly";

    // Dragged left all the way: the apple travels with the cart, the cart tips, the
    // barrel counts it and the apple is gone a moment later.
    // The tray's inside, seen from the wheel.
    const float trayLeft = m->pushCart->transform().localPosition().x - 1.75f;
    const float trayRight = m->pushCart->transform().localPosition().x + 1.75f;
    Puller* puller = World::get().findObjectOfType<Puller>();
    puller->xpos = -10;  // a finger holding the handle far to the left
    const float cart0 = cart->transform().position().x;
    harness::seconds(0.5f);
    EXPECT_LT(cart->transform().position().x, cart0 - 5.f);
    const float offset = apple->transform().position().x - cart->transform().position().x;
    EXPECT_GT(offset, trayLeft);
    EXPECT_LT(offset, trayRight);
    EXPECT_EQ(PushCart::GetObjectsInPushCartTrigger().size(), 1u) << "still in the cart after the ride";
    // Noted while the apple still exists, because the pointer can't be used after the barrel has
    // cleared it away.
    const uint64_t id = apple->id();
    // Waits for the barrel to count, at most 360 frames, so the test doesn't depend on the exact
    // moment the apple slides out.
    for (int i = 0; i < 60 * 6 && m->barrel()->apples == 0; ++i) harness::frames(1);
    EXPECT_LT(cart->transform().position().x, FoodStationManager::kTipLeftOf);
    EXPECT_EQ(m->barrel()->apples, 1);
    EXPECT_EQ(m->barrel()->appleCounter->text(), "1x");
    harness::seconds(1.7f);
    EXPECT_FALSE(alive(id));
}

// Each row drops a new item, since Count takes an item once and answers false the second time. A
// bad item met at a count of 0 is still accepted with true, although the number can't go lower.
TEST(FoodStationCart, BarrelCountsGoodItemsUpAndBadOnesDownButNeverBelowNothing) {
    FoodStationManager* m = openStation({});
    stopRain(m);
    Barrel* b = m->barrel();
    struct Row {
        const char* item;
        int before;
        int after;
    } rows[] = {{"good", 2, 3}, {"bad", 2, 1}, {"bad", 0, 0}, {"bad", 1, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.item) + " from " + std::to_string(r.before));
        b->apples = r.before;
        GameObject* o = dropItem(std::string(r.item) == "good" ? m->apple : m->badapple, {0, 20});
        EXPECT_TRUE(b->Count(o));
        EXPECT_EQ(b->apples, r.after);
        EXPECT_FALSE(b->Count(o)) << "an item counts once";
        EXPECT_EQ(b->apples, r.after);
        World::get().destroy(o);
    }
    // The other kinds go to their own counters.
    b->ResetCounts();
    b->Count(dropItem(m->carrot, {0, 20}));
    // The order matters: the good bucket brings the count to 1 and the bad one takes it back to 0.
    // The other way round the bad one would change nothing and 1 would be left.
    b->Count(dropItem(m->bucket, {1, 20}));
    b->Count(dropItem(m->badbucket, {2, 20}));
    EXPECT_EQ(b->apples, 0);
    EXPECT_EQ(b->carrots, 1);
    EXPECT_EQ(b->buckets, 0);
}

// The ping is the same in both scenes, but the thud depends on the scene: food in one, tools in
// the other. The scene is opened again for each row, so the counter and the sparkles start fresh.
TEST(FoodStationCart, BarrelRingsForGoodItemsThudsForBadOnesAndClearsThemAway) {
    struct Row {
        bool farrier;
        bool good;
        const char* sound;
        bool sparkles;
    } rows[] = {{false, true, "glass_ping", true},
                {false, false, "food_thud", false},
                {true, true, "glass_ping", true},
                {true, false, "tool_thud", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.farrier ? "farrier, " : "feeding, ") + (r.good ? "good" : "bad"));
        FoodStationManager* m = openStation({.farrier = r.farrier});
        stopRain(m);
        Barrel* b = m->barrel();
        GameObject* o = dropItem(r.good ? m->bucket : m->badbucket, {30, 20});
        b->onTriggerEnter(o->getComponent<Collider2D>());
        auto* item = o->getComponent<FallingObject>();
        ASSERT_TRUE(item->audio->clip());
        EXPECT_EQ(item->audio->clip()->name, r.sound);
        EXPECT_EQ(b->boom->isEmitting(), r.sparkles);
        EXPECT_EQ(b->buckets, r.good ? 1 : 0);
        EXPECT_EQ(b->bucketCounter->text(), r.good ? "1x" : "0x");
        const uint64_t id = o->id();
        // A static body doesn't fall, so the item can't reach the ground and be cleared from
        // there. What removes it is then the barrel alone, between 1.3 and 1.7 seconds after the
        // touch.
        o->getComponent<Rigidbody2D>()->setBodyType(BodyType::Static);  // hold it in the air
        harness::seconds(1.3f);
        EXPECT_TRUE(alive(id)) << "stays while its sound plays";
        harness::seconds(0.4f);
        EXPECT_FALSE(alive(id));
    }
}

// Two ways to miss. The first item lands on the grass and is cleared within 1.5 seconds. The
// second moves at 3000 units a second, about 50 units in a sixtieth of a second, so it may never
// touch the ground's collider and has to be removed all the same.
TEST(FoodStationCart, MissedItemsVanishEvenWhenTheyFallThroughTheGround) {
    FoodStationManager* m = openStation({});
    stopRain(m);
    // Beside the cart, on the grass.
    GameObject* missed = dropItem(m->carrot, {20, 2});
    const uint64_t a = missed->id();
    harness::seconds(1.5f);
    EXPECT_FALSE(alive(a));
    // So fast that one physics step carries it past the whole depth of the ground.
    GameObject* fast = dropItem(m->carrot, {20, -4.5f});
    fast->getComponent<Rigidbody2D>()->setVelocity({0, -3000});
    const uint64_t b = fast->id();
    harness::frames(3);
    EXPECT_FALSE(alive(b));
    EXPECT_EQ(m->barrel()->carrots, 0) << "missed items count for nothing";
}

// Calls the trigger methods by hand to control when the item enters and leaves. Entering twice
// without leaving must neither add it to the list again nor play the sound; after an exit the same
// item counts as new.
TEST(FoodStationCart, ItemEnteringTheCartAgainRingsAgain) {
    FoodStationManager* m = openStation({.farrier = true});
    stopRain(m);
    GameObject* zone = World::get().find("CatchZone");
    auto* pc = zone->getComponent<PushCart>();
    EXPECT_FALSE(pc->isFruit);
    GameObject* shoe = dropItem(m->apple, {0, 20});
    Collider2D* col = shoe->getComponent<Collider2D>();
    AudioSource* sound = shoe->getComponent<FallingObject>()->audio;
    ASSERT_TRUE(sound);
    pc->onTriggerEnter(col);
    ASSERT_TRUE(sound->clip());
    EXPECT_EQ(sound->clip()->name.rfind("clank_", 0), 0u) << sound->clip()->name;
    EXPECT_TRUE(sound->isPlaying());
    // Silences the first clank, so a playing sound after this can only come from a new start.
    sound->stop();
    pc->onTriggerEnter(col);
    EXPECT_FALSE(sound->isPlaying()) << "still in the cart: no second clank";
    EXPECT_EQ(PushCart::GetObjectsInPushCartTrigger().size(), 1u);
    pc->onTriggerExit(col);
    EXPECT_TRUE(PushCart::GetObjectsInPushCartTrigger().empty());
    pc->onTriggerEnter(col);
    EXPECT_TRUE(sound->isPlaying()) << "back in the cart: it clanks again";
    EXPECT_EQ(PushCart::GetObjectsInPushCartTrigger().size(), 1u);
    World::get().destroy(shoe);
    // The list holds plain pointers, so an item destroyed while in the cart has to be off it by
    // the next frame, or the list would point to an object that no longer exists.
    harness::frames(1);
    EXPECT_TRUE(PushCart::GetObjectsInPushCartTrigger().empty()) << "a destroyed item leaves the list";
}
