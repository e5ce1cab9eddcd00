#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class GameObject;
class TextRenderer;
}  // namespace eng

// The name field of the name dialog. Children type on the big keyboard below it; a
// physical keyboard works too (letters with umlauts, backspace, Enter for OK). The name
// stays short enough to fit on the horse's card.
class HorseNameInput : public eng::Component {
public:
    static constexpr int kMaxLength = 16;  // characters, not bytes

    eng::TextRenderer* label = nullptr;  // shows the name
    eng::GameObject* caret = nullptr;    // blinks after the last letter
    eng::GameObject* submitButton = nullptr;  // Enter presses it

    const std::string& text() const { return text_; }
    // Replaces the name (cut to kMaxLength characters; characters the font cannot show are dropped).
    void setText(const std::string& utf8);
    // Adds typed text at the end, as far as it fits.
    void type(const std::string& utf8);
    // One letter from the on-screen keyboard, given as its capital: a name and every word
    // in it starts with a capital, the other letters are small ("Tobel Wunni").
    void typeLetter(const std::string& capital);
    void typeSpace();
    void deleteLast();
    // The form typeLetter would write for this key now ("A" or "a").
    std::string letterToType(const std::string& capital) const;
    int length() const;

    // Splits UTF-8 text into its characters (invalid bytes are dropped).
    static std::vector<std::string> characters(const std::string& utf8);
    // Small letter of a capital (A-Z, Ä, Ö, Ü); other characters stay as they are.
    static std::string toLower(const std::string& character);
    // Letters, digits, blanks and the punctuation of Latin-1 and Latin Extended-A.
    static bool allowed(const std::string& character);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void refresh();
    std::string text_;
    float blink_ = 0;
};

// One key of the on-screen keyboard (next to a Button): a letter, the space bar or delete.
class HorseNameKey : public eng::Component {
public:
    enum class Kind { Letter, Space, Delete };
    HorseNameKey();

    Kind kind = Kind::Letter;
    // The capital, for letter keys; the key shows it (young children know the capitals
    // best), the field decides whether it is written small.
    std::string letter;
    HorseNameInput* input = nullptr;
};

// The dice beside the name field: each tap writes another suggested name into the field.
class HorseNameDiceBtn : public eng::Component {
public:
    HorseNameDiceBtn();
    HorseNameInput* input = nullptr;
    // Gently pulses for a few seconds, to show a child with an empty name where to tap.
    void pulse(float seconds);
    void update() override;

private:
    float pulseLeft_ = 0, phase_ = 0;
    eng::Vec3 restScale_{0, 0, 0};
};
