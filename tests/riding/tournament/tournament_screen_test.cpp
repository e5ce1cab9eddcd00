// The tournament screen and the pre-game screen, built for real and tapped: locks per horse
// and discipline, the length dialog, the hungry and horseshoe dialog, starting a tournament
// and what the pre-game screen shows.
#include <gtest/gtest.h>

#include "archive/horse_archive.h"
#include "core/lumo_control.h"
#include "guidance/tutorial.h"
#include "riding/tournament/pre_game_screen.h"
#include "riding/tournament/tournament_manager.h"
#include "support/game_harness.h"
#include "tournament_fixture.h"
#include "ui/pink_of_death.h"

using namespace eng;
using namespace tourneytest;

namespace {

// Drives the tournament and pre-game screens through real taps. Each open() builds a new world and
// a new save, so managers, buttons and tutorials fetched before it must be fetched again
// afterwards.
class TournamentScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness::initApp(); }
    TournamentManager* mgr() { return manager<TournamentManager>(); }
    // Tells whether difficulty button d is locked, and checks on the way that exactly the matching
    // background is visible. If the button is missing, the check fails the test and the early
    // return keeps the null pointer from being used.
    bool locked(int d) {
        GameObject* b = object("DifficultyBtn" + std::to_string(d));
        auto* btn = b ? b->getComponent<TournamentDifficultyBtn>() : nullptr;
        EXPECT_TRUE(btn);
        if (!btn) return true;
        // What the child sees must say the same as the flag.
        EXPECT_EQ(shown(btn->lockedBG), !btn->unlocked);
        EXPECT_EQ(shown(btn->normalBG), btn->unlocked);
        return !btn->unlocked;
    }
};

TEST_F(TournamentScreenTest, LocksFollowTheGoldOfTheHorseInThisDiscipline) {
    // A new horse may only ride easy.
    open("Tournament", {.discipline = 2});
    ASSERT_TRUE(mgr());
    EXPECT_FALSE(locked(0));
    EXPECT_TRUE(locked(1));
    EXPECT_TRUE(locked(2));

    // Pressing a locked button does nothing.
    press(object("DifficultyBtn1"));
    EXPECT_TRUE(shown(mgr()->difficultySelector));
    EXPECT_FALSE(shown(mgr()->lengthDialog));
    // The value is still the 0 that open() handed over; an accepted press on this button would
    // have made it 1.
    EXPECT_EQ(LumoControl::control->tournamentDifficulty, 0);

    // With its first gold at easy in show jumping, medium opens there, not in the race.
    auto goldAtEasy = [](HorseInfo& h) { h.trophies[2][0][2]->amount = 1; };
    open("Tournament", {.discipline = 2, .horse = goldAtEasy});
    EXPECT_FALSE(locked(1));
    EXPECT_TRUE(locked(2));
    // The same gold in show jumping, seen from the race: it must not count there.
    open("Tournament", {.discipline = 0, .horse = goldAtEasy});
    EXPECT_TRUE(locked(1));
}

TEST_F(TournamentScreenTest, AllItemsModeOpensEveryDifficulty) {
    // The active horse has no gold at all. What opens the difficulties is a second horse in the
    // save, found by its name, although it isn't the one riding; open() makes its own horse active
    // after this hook.
    open("Tournament", {.discipline = 1}, [](LumoSaveData& s) {
        auto other = std::make_shared<HorseInfo>();
        other->name = "Vortem42";
        StoreNewHorse(s, other);
    });
    EXPECT_FALSE(locked(1));
    EXPECT_FALSE(locked(2));
}

TEST_F(TournamentScreenTest, AnotherHorseFromTheArchiveBringsItsOwnLocks) {
    std::shared_ptr<HorseInfo> second;
    auto first = open("Tournament", {.discipline = 0}, [&](LumoSaveData&) {
        // storeHorse() writes into the controller's save, the same one the hook is given, so the
        // parameter stays unnamed. The golds at easy and medium in the race open both further
        // difficulties for this horse, while the first horse stays active and has none.
        second = storeHorse("Blitz");
        second->trophies[0][0][2]->amount = 2;
        second->trophies[0][1][2]->amount = 1;
    });
    EXPECT_TRUE(locked(1));
    // "Anderes Pferd" slides the horse list in; the choice goes back to the difficulties
    // and the card hides behind the list.
    press(object("ChooseOtherHorseBtn"));
    // Gives the list time to slide in before its state is checked.
    harness::seconds(0.5f);
    auto* archive = World::get().findWithTag("HorseArchive")->getComponent<HorseArchive>();
    EXPECT_TRUE(archive->open);
    EXPECT_TRUE(shown(mgr()->difficultySelector));
    EXPECT_FALSE(shown(mgr()->horseProfile));
    // Stands in for a tap in the list: the test sets the new active horse and sends the closing
    // message itself. The order matters, because the manager takes over the active horse when the
    // message arrives.
    LumoControl::control->saveData->activeHorse = second->horseID;
    mgr()->gameObject()->sendMessage("HorseArchiveClosed");
    // Compares pointers: the manager must hold the save's own horse, not a copy.
    EXPECT_EQ(mgr()->horseInfo, second);
    EXPECT_TRUE(shown(mgr()->horseProfile));
    EXPECT_FALSE(locked(1));
    EXPECT_FALSE(locked(2));
}

TEST_F(TournamentScreenTest, DifficultyThenLengthStartsWithFreshStandings) {
    // The hand-over values are left dirty on purpose, with a late stage and two old scores, so the
    // checks below show that a new tournament clears them.
    open("Tournament", {.tutorialState = 2, .discipline = 0, .stage = 2, .standings = {{2, 18}, {-1, 3}}});
    press(object("DifficultyBtn0"));
    EXPECT_TRUE(shown(mgr()->lengthDialog));
    EXPECT_FALSE(shown(mgr()->difficultySelector));
    EXPECT_FALSE(shown(mgr()->horseProfile));
    ASSERT_TRUE(PinkOfDeath::find());
    EXPECT_TRUE(PinkOfDeath::find()->shown());

    // The back button returns to the difficulties.
    press(object("LengthDialogBackBtn"));
    EXPECT_TRUE(shown(mgr()->difficultySelector));
    EXPECT_FALSE(PinkOfDeath::find()->shown());

    press(object("DifficultyBtn0"));
    press(object("LengthBtn1"));
    LumoControl* c = LumoControl::control;
    EXPECT_EQ(c->tournamentLength, 1);
    // Length 1 needs 60 of both values; the lengths 0, 1 and 2 stand for 30, 60 and 90.
    EXPECT_EQ(c->hungerNeededToPlay, 60);
    EXPECT_EQ(c->horseshoeNeededToPlay, 60);
    ASSERT_EQ(c->tournamentStandings.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // The ids run from -1, the player, to 3, the last of the four other riders.
        EXPECT_EQ(c->tournamentStandings[i].id, i - 1);
        EXPECT_EQ(c->tournamentStandings[i].score, 0);
    }
    EXPECT_EQ(c->tournamentCurrentTrack, 0);
    // The guided first tournament moves on, and that is on disk.
    EXPECT_EQ(savedGame()->tutorialState, 3);
    EXPECT_TRUE(runUntilScene("PreGameScreen"));
}

// Of the three tutorials, 0 belongs to the difficulty choice, 1 to the length choice, and 2 is the
// help for the difficulties on later visits. During the guided tournament, changing the panel
// stops one step and starts the other. Help on the length dialog uses tutorial 1 again.
TEST_F(TournamentScreenTest, TheGuidedFirstTournamentTalksThroughBothChoices) {
    open("Tournament", {.tutorialState = 2});
    ASSERT_EQ(mgr()->tutorials.size(), 3u);
    Tutorial* difficulty = mgr()->tutorials[0];
    Tutorial* length = mgr()->tutorials[1];
    EXPECT_TRUE(difficulty->running);
    press(object("DifficultyBtn0"));
    EXPECT_FALSE(difficulty->running);
    EXPECT_TRUE(length->running);
    // Back on the difficulties, that step speaks again.
    press(object("LengthDialogBackBtn"));
    EXPECT_FALSE(length->running);
    EXPECT_TRUE(difficulty->running);

    // Later visits are quiet; help explains the panel that is showing and can be cut short.
    open("Tournament", {.tutorialState = 12});
    for (Tutorial* t : mgr()->tutorials) EXPECT_FALSE(t->running);
    mgr()->gameObject()->sendMessage("ShowHelp");
    EXPECT_TRUE(mgr()->tutorials[2]->running);
    EXPECT_TRUE(mgr()->tutorials[2]->quittable);
    // The first tap only ends the help.
    press(object("DifficultyBtn0"));
    EXPECT_FALSE(mgr()->tutorials[2]->running);
    EXPECT_FALSE(shown(mgr()->lengthDialog));
    press(object("DifficultyBtn0"));
    ASSERT_TRUE(shown(mgr()->lengthDialog));
    mgr()->gameObject()->sendMessage("ShowHelp");
    EXPECT_TRUE(mgr()->tutorials[1]->running);
}

// The needs are 90 for length 2 and 60 for length 1. Hunger 89 misses 90 by one point; with 20 and
// 20 both values are too low and food comes first; with hunger 100 and shoes 50 only the
// horseshoes fall short of 60.
TEST_F(TournamentScreenTest, ATiredHorseIsSentToTheRightPowerStation) {
    struct Case {
        int length, hunger, shoes;
        bool hungry;
        const char* station;
    } cases[] = {
        {2, 89, 100, true, "FoodStation"},
        {2, 20, 20, true, "FoodStation"},
        {1, 100, 50, false, "Horseshoegame"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("hunger " + std::to_string(k.hunger) + ", shoes " + std::to_string(k.shoes));
        open("Tournament", {.standings = {{1, 7}}}, nullptr);
        auto h = mgr()->horseInfo;
        // Set after the scene has opened, so the length button has to check the horse as it is
        // when pressed.
        h->hunger = k.hunger;
        h->horseshoeStatus = k.shoes;
        press(object("DifficultyBtn0"));
        press(object("LengthBtn" + std::to_string(k.length)));
        EXPECT_FALSE(shown(mgr()->lengthDialog));
        EXPECT_TRUE(shown(mgr()->hungryHorseshoeDialog));
        for (GameObject* o : {mgr()->hungryText, mgr()->hungryBtn, mgr()->hungryIcon}) EXPECT_EQ(shown(o), k.hungry);
        for (GameObject* o : {mgr()->horseshoeText, mgr()->horseshoeBtn, mgr()->horseshoeIcon})
            EXPECT_EQ(shown(o), !k.hungry);
        // Nothing has started.
        ASSERT_EQ(LumoControl::control->tournamentStandings.size(), 1u);
        EXPECT_EQ(World::get().activeSceneName(), "Tournament");

        press(k.hungry ? mgr()->hungryBtn : mgr()->horseshoeBtn);
        // The station is entered with this screen noted as the previous scene.
        EXPECT_EQ(LumoControl::control->previousScene, "Tournament");
        EXPECT_EQ(LumoControl::control->sceneToLoad, k.station);
    }
}

// Each discipline, difficulty and stage from 0 to 2 appears in one case. Stages are stored from 0
// but shown from 1, so stage 2 reads as "Etappe 3" and "3 von 3".
TEST_F(TournamentScreenTest, PreGameScreenNamesStageDifficultyAndCount) {
    struct Case {
        int discipline, difficulty, stage;
        const char* name;
        const char* difficultyText;
        const char* count;
    } cases[] = {
        {2, 2, 2, "Springreiten - Etappe 3", "Schwierigkeit: schwer", "3 von 3"},
        {0, 0, 0, "Wettreiten - Etappe 1", "Schwierigkeit: leicht", "1 von 3"},
        {1, 1, 1, "Geländereiten - Etappe 2", "Schwierigkeit: mittel", "2 von 3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        open("PreGameScreen", {.discipline = k.discipline, .difficulty = k.difficulty, .stage = k.stage});
        auto* m = manager<PreGameScreenManager>();
        ASSERT_TRUE(m);
        EXPECT_EQ(text(m->nameLabel), k.name);
        EXPECT_EQ(text(m->difficultyText), k.difficultyText);
        EXPECT_EQ(text(m->trackNumber), k.count);
        for (int i = 0; i < 3; ++i) {
            // Difficulty 0 lights one star on each side and difficulty 2 all three, while just one
            // discipline icon is visible.
            EXPECT_EQ(shown(m->leftStars[i]), i <= k.difficulty);
            EXPECT_EQ(shown(m->rightStars[i]), i <= k.difficulty);
            EXPECT_EQ(shown(m->icons[i]), i == k.discipline);
        }
    }
    // A value outside 0 to 2 falls back to the easy text.
    EXPECT_EQ(PreGameScreenManager::DifficultyText(7), "Schwierigkeit: leicht");
}

TEST_F(TournamentScreenTest, PreGameContinueOpensTheHorseBoxToPrepare) {
    open("PreGameScreen", {.stage = 1});
    // Cleared first, so the 1 checked below can only come from the button.
    LumoControl::control->horseBoxSetup = 0;
    press(object("PreGameScreenContinueBtn"));
    EXPECT_EQ(LumoControl::control->horseBoxSetup, 1);
    EXPECT_EQ(LumoControl::control->previousScene, "PreGameScreen");
    EXPECT_TRUE(runUntilScene("HorseBox"));
}

}  // namespace
