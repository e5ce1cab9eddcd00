// Typing the horse's name: the big on-screen keyboard and a physical keyboard.
#include <gtest/gtest.h>

#include "creator_fixture.h"
#include "engine/input.h"
#include "engine/renderers.h"

using namespace eng;
using namespace creatortest;

namespace {
void tapKey(const std::string& name) {
    GameObject* k = manager().horseNameDialog->find(name);
    ASSERT_NE(k, nullptr) << name;
    harness::tap(harness::centerOf(k));
}
}  // namespace

TEST(HorseNameInput, OnScreenKeysWriteCapitalsAtWordStartsAndSmallLettersAfter) {
    openCreator();
    manager().openHorseNameDialog();
    harness::seconds(0.6f);  // the keys ignore touches for a moment after the dialog opens
    for (const char* k : {"Key_Space", "Key_T", "Key_O", "Key_B", "Key_E", "Key_L", "Key_Space", "Key_Space", "Key_UE",
                          "Key_SZ", "Key_AE"})
        tapKey(k);
    EXPECT_EQ(nameInput().text(), "Tobel Üßä") << "no blank at the start, one between words";
    tapKey("Key_Delete");
    tapKey("Key_Delete");
    EXPECT_EQ(nameInput().text(), "Tobel Ü") << "delete takes a whole umlaut";
    EXPECT_EQ(nameInput().label->text(), "Tobel Ü");
    // The OK in the dialog stores exactly what the field shows.
    tapKey("HorseNameOKBtn");
    ASSERT_EQ(LumoControl::control->saveData->horses.size(), 1u);
    EXPECT_EQ(LumoControl::control->saveData->horses[0]->name, "Tobel Ü");
}

TEST(HorseNameInput, PhysicalKeyboardTextIsLimitedToWhatFitsTheCard) {
    openCreator();
    manager().openHorseNameDialog();
    EXPECT_TRUE(Input::get().textInputActive());
    keyboard("text Müsli");
    EXPECT_EQ(nameInput().text(), "Müsli");
    keyboard("key backspace");
    EXPECT_EQ(nameInput().text(), "Müsl");
    // 16 characters at most, umlauts counted as one; characters the font lacks are dropped.
    keyboard("text i\xF0\x9F\x90\xB4 vom Äpfelhofhügel");
    EXPECT_EQ(nameInput().text(), "Müsli vom Äpfelh");
    EXPECT_EQ(nameInput().length(), HorseNameInput::kMaxLength);
    // Enter is the dialog's OK.
    keyboard("key enter");
    ASSERT_EQ(LumoControl::control->saveData->horses.size(), 1u);
    EXPECT_EQ(LumoControl::control->saveData->horses[0]->name, "Müsli vom Äpfelh");

    // Once the dialog is closed the keyboard no longer types into the name.
    openCreator();
    manager().openHorseNameDialog();
    manager().backBtnPressed();
    EXPECT_FALSE(Input::get().textInputActive());
    keyboard("text Zimt");
    EXPECT_EQ(nameInput().text(), "");
}

TEST(HorseNameInput, SplitsUtf8AndDropsBrokenBytes) {
    EXPECT_EQ(HorseNameInput::characters("aÄß"), (std::vector<std::string>{"a", "Ä", "ß"}));
    EXPECT_EQ(HorseNameInput::characters("a\xC3"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(HorseNameInput::characters("\xBF" "b"), (std::vector<std::string>{"b"}));
    EXPECT_EQ(HorseNameInput::toLower("Ö"), "ö");
    EXPECT_EQ(HorseNameInput::toLower("ß"), "ß");
    EXPECT_FALSE(HorseNameInput::allowed("\n"));
    EXPECT_TRUE(HorseNameInput::allowed("é"));
}
