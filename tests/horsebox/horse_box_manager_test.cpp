// The horse box: what goes on together, the bonus totals, the two roles with their exits,
// the tour's tutorials and the faults of a damaged save.
#include <gtest/gtest.h>

#include "box_fixture.h"
#include "creator/horse_creator_container.h"
#include "creator/horse_creator_item.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "guidance/tutorial.h"
#include "horse/horse_profile.h"
#include "platform/save_file.h"

#include <filesystem>

using namespace eng;
using namespace boxtest;

namespace {
// A missing object, audio source or clip gives an empty string, so a wrong state fails the
// comparison with a clip name instead of crashing the test.
std::string clipOf(GameObject* o) {
    auto* src = o ? o->getComponent<AudioSource>() : nullptr;
    return src && src->clip() ? src->clip()->name : "";
}
// Visibility is read from the label's parent, which is what gets switched off when a bonus is
// zero. The label must therefore have a parent.
std::string plusText(GameObject* label) {
    return label && label->parent()->activeSelf() ? label->getComponent<TextRenderer>()->text() : "(hidden)";
}
}  // namespace

// The lists are compared in order, so the table also fixes where things end up: what stays keeps
// its order and the new piece goes last. Blanket 5 added to saddle 1, saddle pad 4 and bandage 2
// leaves bandage 2, then blanket 5. Decorations split by id, up to 27 for the mane and from 28 for
// the tail, so 12 replaces 5 but leaves 30 alone.
TEST(HorseBoxManager, WhatANewAccessoryTakesOff) {
    struct Case {
        const char* what;
        std::vector<std::pair<T, int>> before;
        std::pair<T, int> added;
        std::vector<std::pair<T, int>> after;
    };
    const Case cases[] = {
        {"a saddle takes the blanket off", {{T::Blanket, 2}}, {T::Saddle, 1}, {{T::Saddle, 1}}},
        {"a saddle pad takes the blanket off", {{T::Blanket, 2}, {T::HeadCollar, 3}}, {T::SaddlePad, 4},
         {{T::HeadCollar, 3}, {T::SaddlePad, 4}}},
        {"a blanket takes saddle and saddle pad off", {{T::Saddle, 1}, {T::SaddlePad, 4}, {T::Bandage, 2}},
         {T::Blanket, 5}, {{T::Bandage, 2}, {T::Blanket, 5}}},
        {"saddle and saddle pad go together", {{T::Saddle, 1}}, {T::SaddlePad, 4}, {{T::Saddle, 1}, {T::SaddlePad, 4}}},
        {"one saddle at a time", {{T::Saddle, 1}}, {T::Saddle, 3}, {{T::Saddle, 3}}},
        {"one head collar at a time", {{T::HeadCollar, 2}, {T::Saddle, 1}}, {T::HeadCollar, 30},
         {{T::Saddle, 1}, {T::HeadCollar, 30}}},
        {"a mane and a tail decoration go together", {{T::Decoration, 5}}, {T::Decoration, 30},
         {{T::Decoration, 5}, {T::Decoration, 30}}},
        {"a mane decoration replaces the mane decoration", {{T::Decoration, 5}, {T::Decoration, 30}},
         {T::Decoration, 12}, {{T::Decoration, 30}, {T::Decoration, 12}}},
        {"the last mane decoration is 27", {{T::Decoration, 27}}, {T::Decoration, 28},
         {{T::Decoration, 27}, {T::Decoration, 28}}},
    };
    for (const Case& c : cases) {
        // Opening the box again for each case resets the world and the save, so neither worn
        // pieces nor the last clip carry over from the case before.
        openBox({.worn = c.before});
        box().addItemToHorse(c.added.first, c.added.second);
        EXPECT_EQ(worn(), c.after) << c.what;
        EXPECT_EQ(clipOf(box().gameObject()), "equip") << c.what;
    }
}

// A mane or tail only sets its id on the horse and is not added to the worn list, which is why the
// saddle remains the single entry. It also plays a different clip from the one for accessories.
TEST(HorseBoxManager, ManesAndTailsChangeTheHorseNotTheAccessories) {
    openBox({.worn = {{T::Saddle, 1}}});
    box().addItemToHorse(T::Mane, 6);
    box().addItemToHorse(T::Tail, 4);
    EXPECT_EQ(horse().maneID, 6);
    EXPECT_EQ(horse().tailID, 4);
    EXPECT_EQ(worn(), (std::vector<std::pair<T, int>>{{T::Saddle, 1}}));
    EXPECT_EQ(clipOf(box().gameObject()), "placeiz");
}

TEST(HorseBoxManager, BonusTotalsFollowTheAttributeTableAndTheCard) {
    openBox();
    auto* card = box().horseProfile->getComponent<HorseProfile>();
    // Saddle 1: stamina 5; saddle pad 5: jumping 4; head collar 3: speed 5; bandage 15:
    // speed 1; decorations, manes and blankets give nothing.
    for (auto [t, id] : std::vector<std::pair<T, int>>{
             {T::Saddle, 1}, {T::SaddlePad, 5}, {T::HeadCollar, 3}, {T::Bandage, 15}, {T::Decoration, 5},
             {T::Decoration, 40}, {T::Mane, 3}})
        box().addItemToHorse(t, id);
    EXPECT_EQ(horse().staminaPlus, 5);
    EXPECT_EQ(horse().jumpingPlus, 4);
    // Speed adds up over several pieces: 5 from head collar 3 and 1 from bandage 15.
    EXPECT_EQ(horse().speedPlus, 6);
    EXPECT_EQ(plusText(card->staminaLevelPlus), "+5");
    EXPECT_EQ(plusText(card->speedLevelPlus), "+6");
    // The box's horse is the save's record.
    EXPECT_EQ(LumoControl::control->saveData->horses[0]->speedPlus, 6);

    // The saddle was put on first, so it is entry 0. Holding a shared_ptr keeps it alive after it
    // leaves the list, which the second removal below depends on.
    std::shared_ptr<HorseAccessory> saddle = horse().accessories[0];
    box().removeItemFromHorse(saddle);
    EXPECT_EQ(horse().staminaPlus, 0);
    EXPECT_EQ(plusText(card->staminaLevelPlus), "(hidden)");
    // Taking off what is not worn only recomputes.
    box().removeItemFromHorse(saddle);
    EXPECT_EQ(horse().speedPlus, 6);
    // Seven items were added. The mane is not an accessory and the saddle is gone, which leaves
    // five; decorations 5 and 40 both count because one is for the mane and the other for the
    // tail.
    EXPECT_EQ(horse().accessories.size(), 5u);

    // A blanket replaces saddle pad: its jumping bonus goes.
    box().addItemToHorse(T::Blanket, 1);
    // Blanket 1 pushes saddle pad 5 off, so jumping drops from 4 to 0, while the head collar and
    // bandage keep speed at 6.
    EXPECT_EQ(horse().jumpingPlus, 0);
    EXPECT_EQ(horse().speedPlus, 6);
}

// Pressing back does everything but the scene change at once: overlay, target scene and save are
// all checked before another frame runs.
TEST(HorseBoxManager, CareRoleShowsBackWhichSavesAndReturns) {
    openBox({.horseBoxSetup = 0, .previousScene = "Map"});
    EXPECT_TRUE(box().backBtn->activeSelf());
    EXPECT_FALSE(box().startBtn->activeSelf());
    box().addItemToHorse(T::Saddle, 2);
    box().backBtn->sendMessage("ButtonPressed");
    EXPECT_NE(World::get().find("LoadingScreenOverlay"), nullptr) << "the loading overlay goes up first";
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
    // Reading the file back proves that the outfit reached the disk and not just the save data in
    // memory. The status is asserted first because the data is dereferenced right after.
    SaveFileReadResult disk = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_EQ(disk.status, SaveFileReadResult::Status::Loaded);
    ASSERT_EQ(disk.data->horses[0]->accessories.size(), 1u);
    EXPECT_EQ(disk.data->horses[0]->accessories[0]->itemType, T::Saddle);
    EXPECT_EQ(disk.data->horses[0]->jumpingPlus, 5) << "saddle 2 gives jumping 5";
    // The scene changes only as frames run, and it goes through the loading screen; the real
    // destination waits in sceneToLoad.
    harness::frames(2);
    EXPECT_EQ(World::get().activeSceneName(), "LoadingScreen");
}

// Tournament and stage count from zero while track names count from one, so tournament 1 with
// stage 2 starts "Wald_03". A stage beyond the tournament's tracks falls back to the first: stage
// 7 of tournament 2 gives "Springreiten_01".
TEST(HorseBoxManager, PreparationRoleStartsTheStagesTrack) {
    struct Case {
        int tournament, stage;
        const char* track;
    };
    for (Case c : {Case{0, 0, "Yola_Ilvy_Wiese_01"}, Case{1, 2, "Yola_Ilvy_Wald_03"},
                   Case{2, 1, "Yola_Ilvy_Springreiten_02"}, Case{2, 7, "Yola_Ilvy_Springreiten_01"}}) {
        openBox({.tutorialState = 3, .horseBoxSetup = 1});
        EXPECT_FALSE(box().backBtn->activeSelf());
        EXPECT_TRUE(box().startBtn->activeSelf());
        // These have to be set after openBox(), which resets everything and creates a new
        // LumoControl. The button reads them when it is pressed.
        LumoControl::control->tournament = c.tournament;
        LumoControl::control->tournamentCurrentTrack = c.stage;
        box().startBtn->sendMessage("ButtonPressed");
        EXPECT_EQ(LumoControl::control->sceneToLoad, c.track);
        EXPECT_EQ(LumoControl::control->saveData->tutorialState, 4);
        SaveFileReadResult disk = ReadSaveFile(LumoControl::saveFilePath());
        ASSERT_EQ(disk.status, SaveFileReadResult::Status::Loaded);
        EXPECT_EQ(disk.data->tutorialState, 4) << "the tour moves on before the save";
    }
    // Outside the tour the state stays.
    openBox({.tutorialState = 7, .horseBoxSetup = 1});
    box().startBtn->sendMessage("ButtonPressed");
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 7);
}

TEST(HorseBoxManager, WithoutTheActiveHorseTheChildGoesToTheMap) {
    std::vector<std::string> lines;
    // The sink goes in before the box opens, because the message is logged during loading. It
    // holds a reference to the local list, so it has to be removed again before the test ends.
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    openBox({.withHorse = false});
    setLogSink(nullptr);
    EXPECT_EQ(World::get().activeSceneName(), "Map");
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
    bool logged = false;
    for (const auto& l : lines) logged = logged || l.find("HorseBox: no horse") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The second tutorial's sound depends on the role: the start button when preparing for a race, the
// way back in the care role. In tour state 3 the first tutorial starts by itself; in state 12
// nothing runs until help is asked for.
TEST(HorseBoxManager, TheTourRunsBothTutorialsAndHelpRepeatsThemQuittable) {
    openBox({.tutorialState = 3, .horseBoxSetup = 1});
    Tutorial* first = box().tutorials[0];
    Tutorial* second = box().tutorials[1];
    EXPECT_TRUE(first->running);
    EXPECT_FALSE(second->running);
    EXPECT_EQ(second->soundFile, "tutorial_05_horsebox_start_i");
    // Sending the message by hand stands in for the end of the first tutorial, so the test need
    // not play it through. The manager starts the second one in response.
    box().gameObject()->sendMessage("TutorialFinished", first->gameObject());
    EXPECT_TRUE(second->running);
    first->StopTutorial();
    second->StopTutorial();

    openBox({.tutorialState = 12});
    EXPECT_FALSE(box().tutorials[0]->running);
    EXPECT_EQ(box().tutorials[1]->soundFile, "tutorial_05_horsebox_back_i") << "care: the way back";
    box().gameObject()->sendMessage("ShowHelp");
    EXPECT_TRUE(box().tutorials[0]->running);
    EXPECT_TRUE(box().tutorials[0]->quittable);
    EXPECT_TRUE(box().tutorials[1]->quittable);
}

TEST(HorseBoxManager, TheDrawerOffersOnlyUnlockedItemsThatHaveArtwork) {
    // A content folder like the real one, but without the picture of saddle 3.
    namespace fs = std::filesystem;
    const fs::path real = LUMO_CONTENT_DIR;
    const fs::path dir = harness::tempDir("box-content");
    // Every folder on the way to the missing picture has to be a real directory, with links for
    // everything else. Linking "Sprites" as a whole would lead back to the real folder, where the
    // file cannot be left out.
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "Sprites") fs::create_symlink(e.path(), dir / e.path().filename());
    fs::create_directories(dir / "Sprites");
    for (const auto& e : fs::directory_iterator(real / "Sprites"))
        if (e.path().filename() != "Horse") fs::create_symlink(e.path(), dir / "Sprites" / e.path().filename());
        else fs::create_directories(dir / "Sprites" / "Horse");
    for (const auto& e : fs::directory_iterator(real / "Sprites" / "Horse"))
        if (e.path().filename() != "saddle-half") fs::create_symlink(e.path(), dir / "Sprites" / "Horse" / e.path().filename());
    fs::create_directories(dir / "Sprites" / "Horse" / "saddle-half");
    for (const auto& e : fs::directory_iterator(real / "Sprites" / "Horse" / "saddle-half"))
        if (e.path().filename() != "assets_horse_saettel_03.png")
            fs::create_symlink(e.path(), dir / "Sprites" / "Horse" / "saddle-half" / e.path().filename());
    openBox();
    // The box was opened with the real content, so the cache is emptied before switching folders.
    // A picture of saddle 3 that was already loaded could otherwise hide the missing file.
    Resources::get().clear();
    Resources::get().setContentDir(dir.string());
    horse().unlockedAccessories.clear();
    for (int id : {1, 3, 9}) horse().unlockedAccessories.push_back(std::make_shared<HorseAccessory>(T::Saddle, id));
    std::vector<std::string> lines;
    // Log lines are collected only while the drawer fills, so the single expected line can come
    // from nothing but the skipped saddle.
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    auto& drawer = *World::get().findWithTag("StickerMenuContainer")->getComponent<HorseCreatorContainer>();
    drawer.fillWithItems(0);  // the saddles
    setLogSink(nullptr);
    // The real content comes back before any check, so that an ASSERT ending the test early cannot
    // leave later tests with the reduced folder. The cache is cleared again to drop what was
    // looked up there.
    Resources::get().clear();
    Resources::get().setContentDir(LUMO_CONTENT_DIR);

    std::vector<int> ids;
    for (auto* c : drawer.cards()) ids.push_back(c->itemID);
    EXPECT_EQ(ids, (std::vector<int>{1, 9}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Saddle 3"), std::string::npos) << lines[0];
}

// The switch and the animator state change with the tap itself, but the menu needs time to slide,
// so its position is checked only after half a second.
TEST(HorseBoxManager, TheHandleSlidesTheDrawerAwayAndBack) {
    openBox();
    GameObject* handle = World::get().find("MenuSwitch");
    auto* sw = handle->getComponent<HorseBoxMenuSwitch>();
    // The arrow turns by flipping the sign of its height. Reading the scale first keeps the test
    // independent of the size used in the scene.
    const float arrowY = sw->arrow->transform().localScale().y;
    harness::tap(harness::centerOf(handle));
    EXPECT_FALSE(sw->isUp);
    EXPECT_EQ(box().menu->getComponent<Animator>()->currentStateName(), "MenuDown");
    EXPECT_FLOAT_EQ(sw->arrow->transform().localScale().y, -arrowY);
    harness::seconds(0.5f);
    EXPECT_LT(box().menu->transform().localPosition().y, -3.f);
    harness::tap(harness::centerOf(handle));
    EXPECT_TRUE(sw->isUp);
    EXPECT_EQ(box().menu->getComponent<Animator>()->currentStateName(), "MenuUp");
    harness::seconds(0.5f);
    EXPECT_NEAR(box().menu->transform().localPosition().y, 0.f, 1e-4);

    // Put away, the tabs still show; tapping one brings the drawer back with that tab.
    harness::tap(harness::centerOf(handle));
    // The drawer has to come to rest first, because the tap goes to where the tab is at that
    // moment.
    harness::seconds(0.5f);
    harness::tap(harness::centerOf(World::get().find("Tab_Mane")));
    EXPECT_TRUE(sw->isUp);
    harness::seconds(0.5f);
    EXPECT_NEAR(box().menu->transform().localPosition().y, 0.f, 1e-4);
    auto& drawer = *World::get().findWithTag("StickerMenuContainer")->getComponent<HorseCreatorContainer>();
    ASSERT_FALSE(drawer.cards().empty());
    EXPECT_EQ(drawer.cards()[0]->itemType, T::Mane);
}

TEST(HorseBoxManager, TabsOfKindsTheHorseOwnsNothingOfAreLeftOutAndTheRowClosesUp) {
    openBox();  // the standard set: no blankets
    // Walking the children of "Tabs" finds a tab whether or not it is active, which matters here
    // because the hidden ones are being checked. It returns null when no name matches.
    auto tab = [](const char* name) -> GameObject* {
        for (GameObject* c : box().menu->find("Tabs")->children())
            if (c->name() == name) return c;
        return nullptr;
    };
    GameObject* blanket = tab("Tab_Blanket");
    ASSERT_NE(blanket, nullptr);
    EXPECT_FALSE(blanket->activeSelf());
    GameObject* pad = World::get().find("Tab_SaddlePad");
    GameObject* collar = World::get().find("Tab_HeadCollar");
    // The blanket tab belongs between these two. With the row closed up they are one step apart,
    // between 2 and 2.5 units; a gap left open would make the distance about twice that.
    const float pitch = collar->transform().localPosition().x - pad->transform().localPosition().x;
    EXPECT_GT(pitch, 2.f);
    EXPECT_LT(pitch, 2.5f) << "the head collars moved into the blankets' place";
    EXPECT_TRUE(World::get().find("Tab_Tail")->activeSelf());

    // With nothing of the first kind the drawer opens on the next one.
    harness::reset();
    World::get().create("LumoControl")->addComponent<LumoControl>();
    auto h = std::make_shared<HorseInfo>();
    h->name = "Flocke";
    StoreNewHorse(*LumoControl::control->saveData, h);
    // Assigned after StoreNewHorse(), so it replaces whatever the new horse was given, and before
    // the scene loads, because the tabs and the first drawer page are built from this list.
    // openBox() has no setting for unlocked items, so the save is put together by hand.
    h->unlockedAccessories = {std::make_shared<HorseAccessory>(T::Blanket, 3)};
    harness::loadScene("HorseBox");
    harness::frames(3);
    ASSERT_NE(tab("Tab_Saddle"), nullptr);
    EXPECT_FALSE(tab("Tab_Saddle")->activeSelf());
    auto& drawer = *World::get().findWithTag("StickerMenuContainer")->getComponent<HorseCreatorContainer>();
    // The one unlocked item must be the only card, which shows that the drawer skipped the empty
    // saddle page. The assertion also guards the access to the first card.
    ASSERT_EQ(drawer.cards().size(), 1u);
    EXPECT_EQ(drawer.cards()[0]->itemType, T::Blanket);
}
