// The map's manager: greeting once per launch, opening places after their announcement,
// the tour's dialogue and state changes, and the places shown for each tour state.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "map/map_manager.h"
#include "map/map_place_btn.h"
#include "map/map_test_support.h"
#include "parents/parent_menu.h"
#include "support/game_harness.h"

using namespace eng;
using maptest::MapOptions;

namespace {
// Gives the name of the pointing hand's current animation. A missing hand or animator gives an
// empty text, which differs from the idle state "nothing", so a table row that expects an idle
// hand fails when there is no hand.
std::string pointerState() {
    GameObject* t = World::get().findWithTag("Tutorial");
    auto* a = t ? t->getComponent<Animator>() : nullptr;
    return a ? a->currentStateName() : "";
}
// The greeting is one of several lines, so the tests accept any clip from the manager's own list.
bool isWelcomeLine(const std::string& clip) {
    const auto& l = MapManager::welcomeLines();
    return std::find(l.begin(), l.end(), clip) != l.end();
}
// Ends the current line of the help badge as if it had been heard to the end.
void finishLine(const std::string& clip) {
    ExplainBadge* b = maptest::badge();
    // The message carries the badge's object and no clip name, so the name has to be on the badge
    // before the message goes out.
    b->currentSoundFile = clip;
    World::get().findWithTag("SceneManager")->sendMessage("BadgeFinishedTalking", b->gameObject());
}
// Buttons ignore taps for their first half second; this waits just beyond that.
void armButtons() { harness::seconds(0.6f); }
}  // namespace

TEST(MapManager, GreetsOncePerLaunchOnlyAfterTheTour) {
    struct Row {
        int state;
        bool firstStart;
        bool greets;
    } rows[] = {{12, true, true}, {11, true, true}, {10, true, false}, {12, false, false}};
    // The greeting needs both conditions: a tour state of 11 or more and the first map of the
    // launch. State 10 fails the first, the last row fails the second.
    for (const Row& r : rows) {
        SCOPED_TRACE("state " + std::to_string(r.state) + (r.firstStart ? ", first map of the launch" : ""));
        maptest::openMap({.tutorialState = r.state, .firstStart = r.firstStart});
        ExplainBadge* b = maptest::badge();
        // Talking alone proves nothing, since the badge also speaks the tour's lines; the clip has
        // to be a welcome line too.
        EXPECT_EQ(b->talking && isWelcomeLine(b->currentSoundFile), r.greets);
        if (r.greets) {
            EXPECT_TRUE(b->invisible()) << "the greeting is a voice-over";
        }
        // Holds for the quiet rows as well: a first map at state 10 uses up the flag without a
        // greeting.
        EXPECT_FALSE(LumoControl::control->firstStart);
    }
    // The next visit in the same run stays quiet.
    maptest::openMap({.tutorialState = 12, .firstStart = true});
    // Loads the scene directly, because going through openMap would set the launch flag again and
    // hide what the first visit left behind.
    harness::loadScene("Map");
    harness::frames(1);
    EXPECT_FALSE(maptest::badge()->talking);
}

TEST(MapManager, RacePlaceAtTourStateOneSavesStateTwoBeforeItsAnnouncement) {
    maptest::openMap({.tutorialState = 12});
    // The map is opened at state 12 and the state is set back afterwards, so no tour step starts
    // on arrival and the place is there to be tapped.
    LumoControl::control->saveData->tutorialState = 1;
    // A value other than 0, so that the 0 expected after the tap shows a real reset.
    LumoControl::control->tournament = 2;
    armButtons();
    maptest::tapObject(maptest::place("race"));
    ExplainBadge* b = maptest::badge();
    ASSERT_TRUE(b->talking);
    EXPECT_TRUE(b->currentSoundFile == "overview_riding_y" || b->currentSoundFile == "overview_riding_i")
        << b->currentSoundFile;
    EXPECT_TRUE(b->invisible());
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 2);
    EXPECT_EQ(maptest::savedTutorialState(), 2) << "saved while the announcement is still to come";
    EXPECT_EQ(LumoControl::control->tournament, 0);
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Tournament");

    // The scene changes when the line ends, not before.
    const float line = b->getComponent<AudioSource>()->clipLength() + ExplainBadge::kTrailingPause;
    // Stops 0.2 seconds short of the end of the clip and its trailing pause, where the map must
    // still be active. The two seconds that follow cover the rest of the line and the change of
    // scene.
    harness::seconds(line - 0.2f);
    EXPECT_EQ(World::get().activeSceneName(), "Map");
    EXPECT_TRUE(maptest::runUntilScene("Tournament", 2));
}

TEST(MapManager, TwoQuickTapsOpenOnlyTheFirstPlace) {
    maptest::openMap({.tutorialState = 12});
    armButtons();
    maptest::tapObject(maptest::place("trophy_room"));
    maptest::tapObject(maptest::place("race"));
    EXPECT_EQ(LumoControl::control->sceneToLoad, "TrophyRoom") << "the second tap must not change the target";
    // rfind with position 0 matches only at the start of the text, so any variant of the trophy
    // room's announcement passes.
    EXPECT_TRUE(maptest::badge()->currentSoundFile.rfind("overview_cuproom", 0) == 0);
    EXPECT_TRUE(maptest::runUntilScene("TrophyRoom", 5));
}

TEST(MapManager, PlacesWaitWhileATourStepTalks) {
    MapManager* m = maptest::openMap({.tutorialState = 5});
    ASSERT_TRUE(m->anyTutorialRunning()) << "the trophy hall step runs on arrival";
    armButtons();
    // Emptied after arrival, so that any target the tap might write would show.
    LumoControl::control->sceneToLoad = "";
    maptest::tapObject(maptest::place("race"));
    EXPECT_FALSE(m->mapPlaceLocked);
    EXPECT_EQ(LumoControl::control->sceneToLoad, "");
    EXPECT_EQ(maptest::badge()->currentSoundFile, "tutorial_08_map_trophies_i") << "the step's line goes on";
}

TEST(MapManager, WithSpeechOffAPlaceOpensAtOnce) {
    struct Row {
        const char* key;
        const char* scene;
        bool food, shoe;
    } rows[] = {{"trophy_room", "TrophyRoom", false, false},
                {"food_station", "FoodStation", true, false},
                {"farrier", "Horseshoegame", false, true},
                {"show_jumping", "Tournament", false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        maptest::openMap({.tutorialState = 12, .speech = false});
        LumoControl* c = LumoControl::control;
        // "Elsewhere" and 90 are marks that the places do not write themselves. Whatever still
        // holds them after the press was left alone.
        c->previousScene = "Elsewhere";
        c->hungerNeededToPlay = c->horseshoeNeededToPlay = 90;
        c->saveData->tutorialState = 1;  // speech off: the tour still moves on with the first race
        // Calls the handler directly, so there is no need to wait for the buttons to arm, and
        // everything up to the loading overlay is checked within the same frame.
        maptest::place(r.key)->getComponent<MapPlaceBtn>()->pressed();
        EXPECT_FALSE(maptest::badge()->talking);
        EXPECT_EQ(c->sceneToLoad, r.scene);
        EXPECT_EQ(c->previousScene, r.food || r.shoe ? "Map" : "Elsewhere");
        // Only the food station and the farrier note the map as the previous scene, and each
        // lowers only its own need, from 90 to 30.
        EXPECT_EQ(c->hungerNeededToPlay, r.food ? 30 : 90);
        EXPECT_EQ(c->horseshoeNeededToPlay, r.shoe ? 30 : 90);
        // The scene decides and not the place: show jumping also leads to the Tournament scene, so
        // it moves the tour from 1 to 2 just as the race place does.
        EXPECT_EQ(c->saveData->tutorialState, std::string(r.scene) == "Tournament" ? 2 : 1);
        // The order is overlay at once, the LoadingScreen scene one frame later, and then the
        // target scene within a second.
        EXPECT_TRUE(World::get().find("LoadingScreenOverlay")) << "the loading overlay goes up first";
        harness::frames(1);
        EXPECT_EQ(World::get().activeSceneName(), "LoadingScreen");
        EXPECT_TRUE(maptest::runUntilScene(r.scene, 1));
    }
}

TEST(MapManager, PlayNextDialogByTourState) {
    struct Row {
        int state;
        const char* clip;     // "" for none: the badge is hidden
        const char* pointer;  // the pointing hand's animation afterwards
        int after;
    } rows[] = {
        {0, "yi_tutorial_01_welcome_map", "Tut_Map_01", 1},
        {1, "", "nothing", 1},
        {2, "", "nothing", 2},
        {3, "", "nothing", 3},
        {4, "i_tutorial_06_bridge", "Tut_Map_02", 4},
        {5, "", "nothing", 5},
        {6, "", "nothing", 6},
        {7, "y_tutorial_11_bridge", "Tut_Map_03", 7},
        {8, "y_tutorial_13_bridge", "Tut_Map_04", 8},
        {9, "y_tutorial_15_bridge", "Tut_Map_05", 9},
        {10, "y_tutorial_18_bridge", "Tut_Map_06", 10},
        {11, "yi_tutorial_21_bye_map", "nothing", 12},
        {12, "", "nothing", 12},
    };
    // Only two rows move the tour by themselves: the welcome from 0 to 1 and the goodbye from 11
    // to 12. In the other rows the state has to stay as it was, both in memory and in the save.
    for (const Row& r : rows) {
        SCOPED_TRACE("state " + std::to_string(r.state));
        MapManager* m = maptest::openMap({.tutorialState = 12});
        // Set after the map has opened at 12, so that what the badge and the hand do comes from
        // the call below and not from a step begun on arrival.
        LumoControl::control->saveData->tutorialState = r.state;
        // Stores the row's state first. Otherwise the saved value would still be that of the
        // opening, and the rows that change nothing would fail the last check.
        LumoControl::control->Save();
        m->playNextDialog();
        ExplainBadge* b = maptest::badge();
        if (*r.clip) {
            EXPECT_TRUE(b->talking);
            EXPECT_EQ(b->currentSoundFile, r.clip);
            EXPECT_FALSE(b->invisible());
            EXPECT_TRUE(b->locked) << "the tour's lines cannot be skipped by a tap";
            EXPECT_EQ(b->badgeDelegate(), m->gameObject());
        } else {
            // A state without a line must switch the badge's object off, not merely leave it
            // silent.
            EXPECT_FALSE(b->gameObject()->activeSelf());
        }
        EXPECT_EQ(pointerState(), r.pointer);
        EXPECT_EQ(LumoControl::control->saveData->tutorialState, r.after);
        EXPECT_EQ(maptest::savedTutorialState(), r.after);
    }
}

TEST(MapManager, LinesThatEndLeadOn) {
    // The second bridge line and the selfie follow their first lines, locked.
    for (auto [ended, next] : {std::pair{"i_tutorial_06_bridge", "y_tutorial_07_bridge"},
                               std::pair{"y_tutorial_15_bridge", "y_tutorial_16_selfie01"}}) {
        SCOPED_TRACE(ended);
        maptest::openMap({.tutorialState = 12});
        finishLine(ended);
        EXPECT_EQ(maptest::badge()->currentSoundFile, next);
        EXPECT_TRUE(maptest::badge()->talking);
        EXPECT_TRUE(maptest::badge()->locked);
        EXPECT_FALSE(maptest::badge()->invisible());
    }
    // The app name hands over to the dialogue of the current state.
    maptest::openMap({.tutorialState = 12});
    // State 4 has its own line in the dialogue, the first bridge line. Hearing it shows that the
    // end of the app name looks up the current state and not the one the map was opened with.
    LumoControl::control->saveData->tutorialState = 4;
    finishLine("app_name_map_yi");
    EXPECT_EQ(maptest::badge()->currentSoundFile, "i_tutorial_06_bridge");
    EXPECT_EQ(maptest::manager()->dialogState(), 4);
    // An announcement's end opens the place; any other line just hides the badge.
    maptest::openMap({.tutorialState = 12});
    // The announcement's end takes its target from here, as if a place had been tapped before.
    LumoControl::control->sceneToLoad = "FoodStation";
    finishLine("overview_feed_i");
    // The change of scene takes effect with the next frame.
    harness::frames(1);
    EXPECT_EQ(World::get().activeSceneName(), "LoadingScreen");
    maptest::openMap({.tutorialState = 12});
    // Switched on first, because a badge that was hidden all along would pass the check without
    // the handler doing anything.
    maptest::badge()->gameObject()->setActive(true);
    finishLine("y_tutorial_07_bridge");
    EXPECT_FALSE(maptest::badge()->gameObject()->activeSelf());
    EXPECT_EQ(World::get().activeSceneName(), "Map");
}

TEST(MapManager, TutorialFinishedAdvancesOnlyTheMapsOwnSteps) {
    for (int s = 0; s <= 12; ++s) {
        SCOPED_TRACE("state " + std::to_string(s));
        maptest::openMap({.tutorialState = 12});
        LumoControl::control->saveData->tutorialState = s;
        // The saved state is compared below as well, so it has to start from s and not from the 12
        // of the opening.
        LumoControl::control->Save();
        // Sent without a step object, unlike the two direct calls further down. In this form state
        // 1 moves on too.
        World::get().findWithTag("SceneManager")->sendMessage("TutorialFinished", {}, false);
        // Four states advance by one: 1, 6, 8 and 10. For instance 6 becomes 7, while 7 stays 7.
        const int want = s == 1 ? 2 : s == 6 ? 7 : s == 8 ? 9 : s == 10 ? 11 : s;
        EXPECT_EQ(LumoControl::control->saveData->tutorialState, want);
        EXPECT_EQ(maptest::savedTutorialState(), want);
    }
    // At state 1 only the race step completes it; the first-horse steps stopped late do not.
    MapManager* m = maptest::openMap({.tutorialState = 12});
    LumoControl::control->saveData->tutorialState = 1;
    // Step 1 is the new-horse step and step 2 the race step. The order of the calls matters: the
    // first must leave the state at 1, so that the second can be seen to raise it to 2.
    m->TutorialFinished(m->tutorials[1]->gameObject());
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 1);
    m->TutorialFinished(m->tutorials[2]->gameObject());
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 2);
}

TEST(MapManager, OpeningTheArchiveAtTheStartSwitchesToTheNewHorseStep) {
    MapManager* m = maptest::openMap({.tutorialState = 0, .horses = 0});
    ASSERT_TRUE(m->tutorials[0]->running) << "the stable step runs on the first arrival";
    armButtons();
    // A tap on the stable opens the archive, which has to stop step 0 and start step 1. Two steps
    // running together would both want the badge.
    maptest::tapObject(World::get().find("Map/Stable"));
    EXPECT_FALSE(m->tutorials[0]->running);
    EXPECT_TRUE(m->tutorials[1]->running);
    EXPECT_EQ(maptest::badge()->currentSoundFile, "tutorial_02_archive_newhorse_y");
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 0) << "the creator moves the tour on";

    // The opening line has moved the tour on while the child listened: the list is still
    // empty, so the hosts still point at the new-horse door.
    m = maptest::openMap({.tutorialState = 12, .horses = 0});
    LumoControl::control->saveData->tutorialState = 1;
    // The message is sent by hand, which tests the manager's answer without the tap and without
    // the archive itself.
    World::get().findWithTag("SceneManager")->sendMessage("HorseArchiveOpens", {}, false);
    EXPECT_TRUE(m->tutorials[1]->running);
    // With a horse in the list, opening it later starts nothing.
    m = maptest::openMap({.tutorialState = 12, .horses = 1});
    LumoControl::control->saveData->tutorialState = 1;
    World::get().findWithTag("SceneManager")->sendMessage("HorseArchiveOpens", {}, false);
    EXPECT_FALSE(m->anyTutorialRunning());
}

TEST(MapManager, PlacesAppearAsTheTourReachesThem) {
    struct Row {
        int state;
        int horses;
        std::vector<const char*> shown;
    } rows[] = {
        {0, 0, {}},
        {1, 0, {}},
        {1, 1, {"race"}},
        {5, 1, {"race", "trophy_room"}},
        {6, 1, {"race", "trophy_room", "cross_country", "show_jumping", "food_station"}},
        {8, 1, {"race", "trophy_room", "cross_country", "show_jumping", "food_station", "farrier", "audiobook"}},
        {12, 2, {"race", "trophy_room", "cross_country", "show_jumping", "food_station", "farrier", "audiobook"}},
        {12, 0, {}},
    };
    const char* all[] = {"race", "cross_country", "show_jumping", "food_station", "farrier", "audiobook", "trophy_room"};
    // A place needs both its tour state and a horse. The race place is hidden at state 1 without a
    // horse and shown with one, and even state 12 shows nothing while the list is empty.
    for (const Row& r : rows) {
        SCOPED_TRACE("state " + std::to_string(r.state) + ", horses " + std::to_string(r.horses));
        maptest::openMap({.tutorialState = r.state, .horses = r.horses});
        // Goes through all seven places and not just the expected ones, so a place that appears
        // too early fails as well.
        for (const char* key : all) {
            GameObject* p = maptest::place(key);
            ASSERT_NE(p, nullptr) << key;
            // The keys are compared as strings; comparing the two char pointers would compare
            // addresses.
            const bool want = std::find_if(r.shown.begin(), r.shown.end(),
                                           [&](const char* k) { return std::string(k) == key; }) != r.shown.end();
            EXPECT_EQ(p->activeSelf(), want) << key;
        }
    }
}

namespace {
// Stands in for the ads object and records how often an interstitial is requested and under which
// identifier.
struct FakeAds : Component {
    int requests = 0;
    std::string identifier;
    FakeAds() {
        on("PreLoadInterstitialAndShow", [this](const MsgArg& a) {
            ++requests;
            identifier = a.asString();
        });
    }
};
}  // namespace

TEST(MapManager, InterstitialOnlyAfterTheFirstMapOfTheRunAndTheTour) {
    struct Row {
        int state;
        bool firstMapLoad;
        bool asks;
    } rows[] = {{12, true, false}, {12, false, true}, {11, false, true}, {10, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE("state " + std::to_string(r.state));
        // The world is built by hand here, because the ads object and the control have to exist
        // before the map scene loads and makes its request.
        harness::reset();
        GameObject* adsObj = World::get().create("Ads");
        adsObj->setTag("AdsManager");
        // Without this the listener would go with the old scene when the map loads, and the
        // pointer to it would dangle.
        World::get().dontDestroyOnLoad(adsObj);
        auto* ads = adsObj->addComponent<FakeAds>();
        World::get().create("LumoControl")->addComponent<LumoControl>();
        LumoControl::control->saveData->tutorialState = r.state;
        LumoControl::control->firstStart = false;
        // A static that outlives the scenes and the reset, so each row sets it and does not depend
        // on what ran before.
        MapManager::FirstMapLoad = r.firstMapLoad;
        harness::loadScene("Map");
        harness::frames(1);
        EXPECT_EQ(ads->requests, r.asks ? 1 : 0);
        if (r.asks) {
            EXPECT_EQ(ads->identifier, "Turnier_Interstitial");
        }
        // Every load of the map clears the flag, whether or not it asked for an ad. The first row
        // asks for nothing but makes the next map of the run eligible.
        EXPECT_FALSE(MapManager::FirstMapLoad);
    }
}

TEST(MapManager, HelpOpensTheParentsHelpPage) {
    MapManager* m = maptest::openMap({.tutorialState = 12});
    ASSERT_NE(m->parentMenu, nullptr);
    auto* menu = m->parentMenu->getComponentInChildren<ParentMenu>(true);
    ASSERT_NE(menu, nullptr);
    // The message is handled within the call: the menu has to be open on page 1 with no frame in
    // between.
    World::get().findWithTag("SceneManager")->sendMessage("ShowHelp");
    EXPECT_TRUE(menu->open);
    EXPECT_EQ(menu->currentPage(), 1) << "the help page, straight away";
    // Passes when the menu has no back button as well as when the button is hidden.
    EXPECT_FALSE(menu->backBtn && menu->backBtn->activeSelf()) << "without a way back to the main page";
}
