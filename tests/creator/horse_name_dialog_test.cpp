// Naming without reading: the dice, the way back from the dialog, an empty name, and the
// first horse's rules whatever the tour state says.
#include <gtest/gtest.h>

#include <set>

#include "creator/creator_fixture.h"
#include "creator/horse_names.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"

using namespace creatortest;
using eng::World;

namespace {

// Drives the creator's naming dialog through taps on scene objects found by name, then compares
// the text field, the buttons and the save data with what a child should end up with. The setup
// given to openCreator fixes the tour state and the horses already stored, and openDialog brings
// the dialog up where a case needs it. The waits between taps matter, because the buttons ignore
// touches until they are armed.
void tapObject(const char* name) {
    eng::GameObject* o = World::get().find(name);
    ASSERT_NE(o, nullptr) << name;
    harness::tap(harness::centerOf(o));
    harness::frames(2);
}

void openDialog() {
    harness::seconds(0.6f);  // buttons arm after half a second
    tapObject("OKBtn");
    // The dialog's own keys also ignore touches for a moment after it opens, so a caller can tap
    // at once only after this second wait.
    harness::seconds(0.6f);
    ASSERT_TRUE(manager().nameDialogOpen());
}

TEST(HorseNameDialog, TheDiceSuggestsAnotherRealNameEveryTap) {
    const auto& names = SuggestedHorseNames();
    // The set drops repeated names, so the 80 counts different ones.
    EXPECT_GE(std::set<std::string>(names.begin(), names.end()).size(), 80u) << "at least 80 different names";
    // Length is counted in whole characters, not bytes, so an umlaut uses up one place.
    for (const auto& n : names) EXPECT_LE(HorseNameInput::characters(n).size(), size_t(HorseNameInput::kMaxLength)) << n;

    openCreator({.tutorialState = 12, .storedHorseNames = {"Blitz"}});
    openDialog();
    std::string last = nameInput().text();
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        tapObject("HorseNameDiceBtn");
        const std::string now = nameInput().text();
        EXPECT_NE(now, last);
        EXPECT_TRUE(std::find(names.begin(), names.end(), now) != names.end()) << now;
        seen.insert(now);
        last = now;
    }
    // Differing from the last name alone could be met by two names taking turns; seven or more in
    // twelve taps rules that out.
    EXPECT_GT(seen.size(), 6u);
    // The suggestion is the name that is saved.
    tapObject("HorseNameOKBtn");
    harness::seconds(0.5f);
    // Blitz is already stored, so the new horse is the last entry.
    EXPECT_EQ(LumoControl::control->saveData->horses.back()->name, last);
}

TEST(HorseNameDialog, BackReturnsFromTheDialogToTheFirstHorseButNeverLeaves) {
    openCreator({.tutorialState = 0});
    EXPECT_FALSE(manager().backBtn->activeSelf());
    openDialog();
    EXPECT_TRUE(manager().backBtn->activeSelf()) << "a visible way back from the dialog";
    EXPECT_NE(World::get().find("HorseNamePortrait"), nullptr) << "the horse looks on from the dialog";
    tapObject("BackBtn");
    EXPECT_FALSE(manager().nameDialogOpen());
    EXPECT_FALSE(manager().backBtn->activeSelf()) << "no way out before the first horse is saved";
    // The hidden button can't be tapped, so its handler is called directly; the second that
    // follows gives a scene change time to show.
    manager().backBtnPressed();
    harness::seconds(1.f);
    EXPECT_EQ(World::get().activeSceneName(), "HorseCreator");
    EXPECT_TRUE(LumoControl::control->saveData->horses.empty());
}

TEST(HorseNameDialog, AnEmptyNameMakesTheDicePulseWhileTheHostAsks) {
    openCreator({.tutorialState = 12, .storedHorseNames = {"Blitz"}});
    openDialog();
    nameInput().setText("");
    eng::GameObject* dice = World::get().find("HorseNameDiceBtn");
    // Read before the empty name is confirmed, since the pulse changes this scale.
    const float rest = dice->transform().localScale().x;
    tapObject("HorseNameOKBtn");
    harness::seconds(0.2f);
    EXPECT_EQ(LumoControl::control->saveData->horses.size(), 1u) << "nothing stored";
    EXPECT_TRUE(manager().nameDialogOpen());
    float biggest = 0;
    // The scale swings while the dice beats, so the largest of 30 frames is kept; a single look
    // could catch it at rest.
    for (int i = 0; i < 30; ++i) {
        harness::frames(1);
        biggest = std::max(biggest, dice->transform().localScale().x);
    }
    EXPECT_GT(biggest, rest * 1.05f) << "the dice beats";
    auto* badge = manager().horseNameInputBadge->getComponent<ExplainBadge>();
    EXPECT_NE(badge->currentSoundFile.find("newhorse_name_empty"), std::string::npos) << badge->currentSoundFile;
    harness::seconds(5.f);
    EXPECT_NEAR(dice->transform().localScale().x, rest, 1e-4) << "and rests again";
}

TEST(HorseNameDialog, NoHorseYetMeansTheFirstHorseTutorialAtAnyTourState) {
    // The child listened on the map until the tour moved on, then opened the stable.
    openCreator({.tutorialState = 1});
    EXPECT_TRUE(manager().tutorial->running);
    // Starting the first horse's tutorial leaves the stored tour state at 1.
    EXPECT_EQ(LumoControl::control->saveData->tutorialState, 1);
    EXPECT_FALSE(manager().backBtn->activeSelf());
    EXPECT_FALSE(World::get().find("DefaultButtons")->find("HomeBtn")->activeSelf());
}

}  // namespace
