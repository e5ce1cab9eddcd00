// The creator's flow: taps on the horse, the name dialog and its spoken chains, storing
// the new horse (also the starter horse after a damaged save), leaving without saving.
#include <gtest/gtest.h>

#include "engine/particles.h"

#include <regex>

#include "core/lumo_control.h"
#include "creator_fixture.h"
#include "engine/input.h"
#include "engine/renderers.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "platform/save_file.h"

using namespace eng;
using namespace creatortest;
using T = HorseCreatorItemType;

namespace {
// Selects a card by a real tap at its position, so the card's tab has to be open first.
void selectCard(const std::string& name) { harness::tap(harness::centerOf(card(name)->gameObject())); }
ExplainBadge& nameBadge() { return *manager().horseNameInputBadge->getComponent<ExplainBadge>(); }
// A tap on the badge skips its line, as a child would.
void skipLine(ExplainBadge& b) { b.gameObject()->sendMessage("ButtonPressed"); }
// Looks the save data up afresh on each call, so it also fits after openCreator has built a new
// scene within the same test.
LumoSaveData& save() { return *LumoControl::control->saveData; }
}  // namespace

// The place of the tap decides what a colour goes to: a tap on the mane colours mane and tail
// together, and a tap on the body just the coat. The coat colour has no value until it is first
// chosen, which is why it is tested for being absent.
TEST(HorseCreatorManager, TappingTheManeColoursManeAndTailAndTheBodyTheCoat) {
    openCreator();
    selectCard("Item_Color_07");
    harness::tap(manePoint());
    EXPECT_EQ(horse().maneColor, "c05131");
    EXPECT_EQ(horse().tailColor, "c05131");
    EXPECT_FALSE(horse().furColor.has_value());
    selectCard("Item_Color_12");
    harness::tap(bodyPoint());
    EXPECT_EQ(horse().furColor, "f2e5b3");
    EXPECT_EQ(horse().maneColor, "c05131");
    // The picture follows: the coat halves carry the colour.
    auto* front = manager().horse->getComponent<Horse>()->front->getComponent<SpriteRenderer>();
    EXPECT_EQ(front->color(), Color::rgb8(0xf2, 0xe5, 0xb3));

    // Beside the horse nothing happens, with or without an item.
    harness::tap(besideHorse());
    EXPECT_EQ(horse().furColor, "f2e5b3");
    // The tab comes first, because the tail cards are not in the strip before it is opened.
    harness::tap(harness::centerOf(World::get().find("Tab_Tail")));
    selectCard("Item_Tail_04");
    harness::tap(besideHorse());
    EXPECT_EQ(horse().tailID, 1);
    // Unlike a colour, a style does not depend on which part is tapped: the tail goes on with a
    // tap on the body.
    harness::tap(bodyPoint());
    EXPECT_EQ(horse().tailID, 4) << "a selected style is put on with a tap on the horse";
}

TEST(HorseCreatorManager, WithNothingSelectedATapOnTheHorseChangesNothing) {
    openCreator();
    // A copy taken before the taps. A reference would change along with the horse, and the
    // comparison could not fail.
    const HorseInfo before = horse();
    harness::tap(bodyPoint());
    harness::tap(manePoint());
    EXPECT_EQ(horse().furColor, before.furColor);
    EXPECT_EQ(horse().maneColor, before.maneColor);
    EXPECT_EQ(horse().maneID, 1);
    EXPECT_EQ(horse().tailID, 1);
}

TEST(HorseCreatorManager, EveryPraiseInTheNameDialogIsFollowedOnceByTheRequestForAName) {
    openCreator();
    // Patterns are used because the test does not fix which of the four praises is spoken or which
    // of the two endings the file has.
    const std::regex praise("newhorse_feedback0[1-4]_[yi]"), request("newhorse_name_[yi]");
    // The second round shows that opening the dialog again starts the chain anew, with a praise
    // first and one request after it, and that nothing is left over from the first round.
    for (int round = 0; round < 2; ++round) {
        manager().openHorseNameDialog();
        EXPECT_TRUE(manager().nameDialogOpen());
        EXPECT_FALSE(manager().okBtn->activeSelf());
        EXPECT_TRUE(std::regex_match(nameBadge().currentSoundFile, praise)) << nameBadge().currentSoundFile;
        skipLine(nameBadge());
        EXPECT_TRUE(std::regex_match(nameBadge().currentSoundFile, request)) << nameBadge().currentSoundFile;
        EXPECT_TRUE(nameBadge().talking);
        skipLine(nameBadge());
        // The file name is still that of the request after it has been skipped, so the name alone
        // cannot show that the chain has ended. The talking flag does.
        EXPECT_TRUE(std::regex_match(nameBadge().currentSoundFile, request));
        EXPECT_FALSE(nameBadge().talking) << "nothing follows the request";
        manager().backBtnPressed();
        EXPECT_FALSE(manager().nameDialogOpen());
        EXPECT_TRUE(manager().okBtn->activeSelf());
    }
    EXPECT_EQ(World::get().activeSceneName(), "HorseCreator") << "back only closed the dialog";
}

// Closing with back and confirming with OK take different paths. Back copies the typed name to the
// horse and applies the rule for this name, which sets the mane to 0. OK stores the horse under
// the name but leaves the mane as it is.
TEST(HorseCreatorManager, TobelWunniLosesItsManeOnlyWhenTheDialogIsClosedWithBack) {
    openCreator();
    manager().openHorseNameDialog();
    nameInput().type("Tobel Wunni");
    manager().backBtnPressed();
    EXPECT_EQ(horse().name, "Tobel Wunni");
    EXPECT_EQ(horse().maneID, 0);
    auto* neck = manager().horse->getComponent<Horse>()->maneNeck;
    EXPECT_EQ(neck->getComponent<SpriteRenderer>()->sprite(), nullptr) << "a horse without mane";
    manager().openHorseNameDialog();
    EXPECT_EQ(nameInput().text(), "Tobel Wunni") << "the dialog shows the name typed before";
    // The mane was already removed by the earlier back, so confirming now stores the horse with
    // mane 0.
    pressNameOK();
    ASSERT_EQ(save().horses.size(), 1u);
    EXPECT_EQ(save().horses[0]->maneID, 0);

    // A new creator with an empty save, as the count of one horse below shows. This time OK is
    // pressed without back, and the mane keeps its starting value of 1.
    openCreator();
    manager().openHorseNameDialog();
    nameInput().type("Tobel Wunni");
    pressNameOK();
    ASSERT_EQ(save().horses.size(), 1u);
    EXPECT_EQ(save().horses[0]->name, "Tobel Wunni");
    EXPECT_EQ(save().horses[0]->maneID, 1);
}

// Follows a first horse from the tap on a colour to the file on disk. Storing it raises the
// tutorial state from 2 to 3, and the previous scene given here is where the player goes
// afterwards.
TEST(HorseCreatorManager, TheFirstHorseOfANewGameGetsIdZeroAndIsWrittenOnce) {
    openCreator({.tutorialState = 2, .previousScene = "Map"});
    selectCard("Item_Color_11");
    harness::tap(bodyPoint());
    manager().openHorseNameDialog();
    nameInput().type("Blitz");
    pressNameOK();
    EXPECT_EQ(save().tutorialState, 3);
    ASSERT_EQ(save().horses.size(), 1u);
    const HorseInfo& h = *save().horses[0];
    EXPECT_EQ(h.horseID, 0);
    // The horse takes the counter's old value, 0, as its ID, and the counter moves on to 1 for the
    // next horse.
    EXPECT_EQ(save().lastHorseID, 1);
    EXPECT_EQ(save().activeHorse, 0);
    EXPECT_EQ(h.furColor, "b17b4a");
    EXPECT_GT(h.creationDate, 0);
    ASSERT_EQ(h.trophies.size(), 3u);
    // The last entry on all three levels is read, so the nested trophy lists must be filled to
    // that depth and not merely have the right outer size.
    EXPECT_EQ(h.trophies[2][2][2]->type, TrophyType::Gold);
    // One standard set: 16 hair items, 44 saddle-type items, 10 decorations.
    EXPECT_EQ(h.unlockedAccessories.size(), 70u);
    // The new horse is celebrated on this screen first, then the map opens.
    harness::frames(2);
    EXPECT_EQ(World::get().activeSceneName(), "HorseCreator");
    EXPECT_GT(World::get().find("CelebrationStars")->getComponent<eng::ParticleSystem>()->aliveCount(), 0u);
    // Long enough for the celebration to run out. The target is then set in sceneToLoad, and the
    // check after it asks just that the creator has been left, since a loading screen may still be
    // showing.
    harness::seconds(2.4f);
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
    EXPECT_NE(World::get().activeSceneName(), "HorseCreator");

    // Reads the file back from disk instead of looking at the data in memory, so a horse that was
    // stored but not written would be noticed.
    SaveFileReadResult onDisk = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_EQ(onDisk.status, SaveFileReadResult::Status::Loaded);
    ASSERT_EQ(onDisk.data->horses.size(), 1u);
    EXPECT_EQ(onDisk.data->horses[0]->name, "Blitz");
    EXPECT_EQ(onDisk.data->horses[0]->furColor, "b17b4a");
    EXPECT_EQ(onDisk.data->activeHorse, 0);
}

TEST(HorseCreatorManager, ANameOfNothingOrOnlyBlanksKeepsTheDialogOpen) {
    openCreator();
    manager().openHorseNameDialog();
    pressNameOK();
    // A scene change would show up after a moment, so two frames pass before the test checks that
    // the creator is still open.
    harness::frames(2);
    EXPECT_TRUE(manager().nameDialogOpen());
    EXPECT_TRUE(save().horses.empty());
    EXPECT_EQ(World::get().activeSceneName(), "HorseCreator");
    // Three blanks are not an empty text, so this case fails if the name is tested for length
    // without trimming it.
    nameInput().setText("   ");
    pressNameOK();
    harness::frames(2);
    EXPECT_TRUE(save().horses.empty());
    EXPECT_EQ(World::get().activeSceneName(), "HorseCreator");
}

TEST(HorseCreatorManager, TheStarterHorseAfterADamagedSaveIsStrong) {
    openCreator({.tutorialState = 11, .fallback = true});
    EXPECT_FALSE(manager().backBtn->activeSelf()) << "the only way out is to name the horse";
    GameObject* bar = World::get().find("DefaultButtons");
    ASSERT_NE(bar, nullptr);
    // The other ways out of the screen are hidden as well, so the player cannot leave without a
    // horse.
    for (const char* b : {"HomeBtn", "HelpBtn", "AudiobookBtn"}) EXPECT_FALSE(bar->find(b)->activeSelf()) << b;
    manager().openHorseNameDialog();
    nameInput().type("Sternchen");
    pressNameOK();
    ASSERT_EQ(save().horses.size(), 1u);
    const HorseInfo& h = *save().horses[0];
    EXPECT_EQ(h.level, 6);
    EXPECT_EQ(h.jumpingLevel, 2);
    EXPECT_EQ(h.speedLevel, 2);
    EXPECT_EQ(h.staminaLevel, 2);
    // The standard set once, then the weakest bonus tier of the four saddle-type categories.
    ASSERT_EQ(h.unlockedAccessories.size(), 82u);
    EXPECT_EQ(h.unlockedAccessories[0]->itemType, T::Mane);
    // Despite its name this is the whole list of accessories. The bonus items begin at index 70,
    // right after the standard set.
    const auto& tail = h.unlockedAccessories;
    // Three IDs in four categories make the 12 items that raise the count from 70 to 82. They are
    // ordered by ID from 15 down to 13, with the four categories in the same sequence for each ID.
    const std::vector<std::pair<T, int>> bonus = {
        {T::Saddle, 15}, {T::SaddlePad, 15}, {T::Bandage, 15}, {T::HeadCollar, 15},
        {T::Saddle, 14}, {T::SaddlePad, 14}, {T::Bandage, 14}, {T::HeadCollar, 14},
        {T::Saddle, 13}, {T::SaddlePad, 13}, {T::Bandage, 13}, {T::HeadCollar, 13}};
    for (size_t i = 0; i < bonus.size(); ++i) {
        // The first pair is compared with index 70 and the last, i = 11, with index 81, the end of
        // the list. The size was asserted before, so the index stays in range.
        EXPECT_EQ(tail[70 + i]->itemType, bonus[i].first) << i;
        EXPECT_EQ(tail[70 + i]->itemID, bonus[i].second) << i;
    }
    // The request for a strong horse is used up by storing it. If the flag stayed set, the next
    // new horse would be treated as a starter horse too.
    EXPECT_FALSE(LumoControl::control->generateFallbackHorse);
}

TEST(HorseCreatorManager, BackWhileEditingLeavesWithoutSaving) {
    openCreator({.storedHorseNames = {"Luna"}, .previousScene = "Map"});
    EXPECT_TRUE(manager().backBtn->activeSelf());
    selectCard("Item_Color_02");
    harness::tap(bodyPoint());
    // With the name dialog closed, back leaves the screen. While the dialog is open, the same call
    // just closes it.
    manager().backBtnPressed();
    harness::frames(2);
    // The way back leads through the loading screen, and the real target waits in sceneToLoad.
    EXPECT_EQ(World::get().activeSceneName(), "LoadingScreen");
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
    ASSERT_EQ(save().horses.size(), 1u);
    EXPECT_EQ(save().horses[0]->name, "Luna");
    // The counter still stands at 1 from the one stored horse, so the abandoned horse has not used
    // up an ID.
    EXPECT_EQ(save().lastHorseID, 1);
}

TEST(HorseCreatorManager, FirstRunStartsTheTutorialLaterVisitsAreGreeted) {
    openCreator({.tutorialState = 0});
    Tutorial* tut = manager().tutorial;
    EXPECT_TRUE(tut->running);
    // The state moves from 0 to 1 as soon as the tutorial starts, not when it ends.
    EXPECT_EQ(save().tutorialState, 1);
    EXPECT_FALSE(manager().backBtn->activeSelf());
    EXPECT_FALSE(World::get().find("DefaultButtons")->find("HomeBtn")->activeSelf());
    // The hands come and go with the line: the colour first, then the horse.
    GameObject* hintColor = World::get().find("HintColor");
    EXPECT_EQ(hintColor, nullptr) << "hidden before its time";
    harness::seconds(1.0f);
    // Searched again after the wait. The first search gave null because the hand was still hidden,
    // and that pointer does not fill itself in later.
    hintColor = World::get().find("HintColor");
    ASSERT_NE(hintColor, nullptr);
    const Vec2 swatch = harness::centerOf(card("Item_Color_06")->gameObject());
    EXPECT_NEAR(hintColor->transform().position().x, swatch.x, 1e-3) << "the hand points at the colour";
    // About 2.6 seconds into the line the first hand must have gone and the second must be
    // showing, so the two change places.
    harness::seconds(1.6f);
    EXPECT_EQ(World::get().find("HintColor"), nullptr);
    EXPECT_NE(World::get().find("HintHorse"), nullptr);

    // With state 5 the tutorial does not start by itself. The help badge speaks a greeting
    // instead, and the state is left unchanged.
    openCreator({.tutorialState = 5, .storedHorseNames = {"Blitz"}});
    auto* help = manager().helpBadge->getComponent<ExplainBadge>();
    EXPECT_TRUE(std::regex_match(help->currentSoundFile, std::regex("newhorse_badge_[yi]"))) << help->currentSoundFile;
    EXPECT_TRUE(help->talking);
    EXPECT_FALSE(manager().tutorial->running);
    EXPECT_EQ(save().tutorialState, 5);
    skipLine(*help);
    EXPECT_FALSE(help->gameObject()->activeSelf()) << "the greeting's badge goes away when it is done";
    // Help replays the tutorial, and a tap anywhere ends it.
    World::get().findWithTag("SceneManager")->sendMessage("ShowHelp");
    EXPECT_TRUE(manager().tutorial->running);
    // The replay can be broken off by the player, unlike the way out on the first run, where the
    // back and home buttons are hidden.
    EXPECT_TRUE(manager().tutorial->quittable);
}
