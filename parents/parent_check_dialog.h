#pragma once
// The reading check for grown-ups. Before anything leaves the child's part of the game (an
// address in the browser, the parents' settings), a six-digit number is written out in
// German words and four numbers are offered in digits; the grown-up ticks the one that
// matches. All four share the first digit and the last two, so only reading the whole
// word tells them apart. A right tick is confirmed after one second, a wrong one brings a
// new number after one second, and the close button gives up.
//
// How to ask (template "Prefabs/General/ParentCheckDialog"):
//   GameObject* check = world().instantiate("Prefabs/General/ParentCheckDialog");
//   check->sendMessage("getNewNumber", gameObject());   // or ParentCheckDialog::getNewNumber
// The asking object then receives "ParentAccepted" or "ParentDenied" (it must handle both)
// and destroys the check.
#include <array>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"

namespace eng { class GameObject; }

class ParentCheckDialog : public eng::Component {
public:
    ParentCheckDialog();

    eng::GameObject* numberAsText = nullptr;         // the number in words
    std::array<eng::GameObject*, 4> checkBoxes{};    // tick boxes, one per offered number
    std::array<eng::GameObject*, 4> numbers{};       // the offered numbers in digits
    eng::GameObject* sender = nullptr;               // receives the answer
    std::array<int, 4> choices{};
    int rightChoice = 0;
    bool wiselyChosen = false;

    // Words wider than this (world units) are shown on two lines, broken after "tausend".
    static constexpr float kMaxOneLineWidth = 10.9f;
    static constexpr float kAnswerDelay = 1.f;  // seconds between a tick and its outcome
    static constexpr const char* kEmptySprite = "Sprites/UI/checkbox_empty";
    static constexpr const char* kRightSprite = "Sprites/UI/checkbox_checked_right";
    static constexpr const char* kWrongSprite = "Sprites/UI/checkbox_checked_wrong";

    // Shows the check with a new number; `sender` gets the answer.
    void getNewNumber(eng::GameObject* sender);
    // A tick box was tapped (0..3).
    void choice(int index);
    // Gives up: the overlay goes and the sender hears "ParentDenied" at once.
    void close();
    // Hides the overlay and puts its sprite back to its usual place below the dialogs.
    void hidePOD();

    // The German words for 0..999999, e.g. 734512 -> "Siebenhundertvierunddreißigtausend-
    // fünfhundertzwölf"; with twoLines a line break follows "tausend".
    static std::string getNumberAsString(int number, bool twoLines);
    // 0..999; `thousands`: the part before "tausend", where 1 reads "ein" instead of "eins".
    static std::string getThreeDigitNumberAsString(int number, bool thousands);

    void awake() override;

private:
    eng::Routine answerAfterDelay();
    void showTick(int index, const char* sprite);
};

// One tick box (index 0..3) or the close button (index 4 or more) of the check.
class ParentCheckDialogButton : public eng::Component {
public:
    ParentCheckDialogButton();
    int index = 0;
    eng::GameObject* parentCheckDialog = nullptr;  // the object carrying the ParentCheckDialog
};
