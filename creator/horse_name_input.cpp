/*
 * Keeps the horse's name as UTF-8 text, with a label and a blinking caret that follow it.
 * On-screen keys, the dice and the physical keyboard all end in a few editing methods, and
 * whatever is added passes through type, which filters characters and enforces the length limit.
 * So text_ holds only whole, permitted characters, and deleting relies on that. Edits end in
 * refresh, which redraws the label and moves the caret.
 */
#include "creator/horse_name_input.h"

#include <cmath>

#include "creator/horse_names.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/renderers.h"
#include "engine/time.h"

using namespace eng;

namespace {
// Decodes one UTF-8 character; 0 when it is not a complete, well-formed one.
uint32_t codePoint(const std::string& c) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(c[i]); };
    if (c.size() == 1 && b(0) < 0x80) return b(0);
    // For "ä", bytes C3 A4, this gives 0x03 << 6 = 0xC0, joined with 0x24 to 0xE4.
    if (c.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (c.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if (c.size() == 4) return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    return 0;
}
}  // namespace

std::vector<std::string> HorseNameInput::characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte gives 0 and is dropped.
        size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            // Skips a single byte, so a valid character right after a broken one is still found.
            ++i;
            continue;
        }
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string HorseNameInput::toLower(const std::string& c) {
    if (c.size() == 1 && c[0] >= 'A' && c[0] <= 'Z') return std::string(1, static_cast<char>(c[0] - 'A' + 'a'));
    if (c == "Ä") return "ä";
    if (c == "Ö") return "ö";
    if (c == "Ü") return "ü";
    return c;
}

bool HorseNameInput::allowed(const std::string& c) {
    const uint32_t cp = codePoint(c);
    // Printable ASCII, Latin-1 letters and signs, Latin Extended-A: all in the game's font.
    return (cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0x17F);
}

int HorseNameInput::length() const { return static_cast<int>(characters(text_).size()); }

void HorseNameInput::setText(const std::string& utf8) {
    text_.clear();
    type(utf8);
    refresh();
}

void HorseNameInput::type(const std::string& utf8) {
    int n = length();
    for (const std::string& c : characters(utf8)) {
        if (n >= kMaxLength) break;
        // A refused character uses up no room, so the ones after it may still fit.
        if (!allowed(c)) continue;
        text_ += c;
        ++n;
    }
    refresh();
}

std::string HorseNameInput::letterToType(const std::string& capital) const {
    // Looking at the last byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80
    // or above, so none can pass for a blank or hyphen.
    const bool wordStart = text_.empty() || text_.back() == ' ' || text_.back() == '-';
    return wordStart ? capital : toLower(capital);
}

void HorseNameInput::typeLetter(const std::string& capital) { type(letterToType(capital)); }

void HorseNameInput::typeSpace() {
    // A name does not start with a blank, and one blank between words is enough.
    if (text_.empty() || text_.back() == ' ') return;
    type(" ");
}

void HorseNameInput::deleteLast() {
    auto chars = characters(text_);
    if (chars.empty()) return;
    // Cuts bytes, not characters: "Bä" is three bytes long and loses two.
    text_.resize(text_.size() - chars.back().size());
    refresh();
}

void HorseNameInput::refresh() {
    if (label) label->setText(text_);
    // Restarting the blink keeps the caret visible right after an edit.
    blink_ = 0;
    if (caret && label) {
        const Vec3 at = label->gameObject()->transform().localPosition();
        const float w = text_.empty() ? 0.f : label->width();
        caret->transform().setLocalPosition({at.x + w + 0.12f, at.y, at.z});
        caret->setActive(true);
    }
}

void HorseNameInput::onEnable() {
    // The app passes typed text on only while text input is active, so this must be paired with
    // the stop in onDisable.
    Input::get().startTextInput();
    refresh();
}

void HorseNameInput::onDisable() { Input::get().stopTextInput(); }

void HorseNameInput::update() {
    Input& in = Input::get();
    if (!in.text().empty()) type(in.text());
    if (in.keyDown(Key::Backspace)) deleteLast();
    if (in.keyDown(Key::Enter) && submitButton) submitButton->sendMessage("ButtonPressed");
    // The caret blinks about twice a second.
    blink_ += Time::get().deltaTime();
    // Shown for the first 0.6 s of each second since the last edit, hidden for the other 0.4 s.
    if (caret) caret->setActive(std::fmod(blink_, 1.f) < 0.6f);
}

HorseNameKey::HorseNameKey() {
    on("ButtonPressed", [this] {
        // The fields are read at the press, so they can be filled in after construction.
        if (!input) return;
        switch (kind) {
            case Kind::Letter: input->typeLetter(letter); break;
            case Kind::Space: input->typeSpace(); break;
            case Kind::Delete: input->deleteLast(); break;
        }
    });
}

HorseNameDiceBtn::HorseNameDiceBtn() {
    on("ButtonPressed", [this] {
        if (input) input->setText(NextSuggestedHorseName(input->text()));
        pulseLeft_ = 0;
    });
}

void HorseNameDiceBtn::pulse(float seconds) {
    pulseLeft_ = seconds;
    phase_ = 0;
}

void HorseNameDiceBtn::update() {
    // A zero x means the resting size is not taken yet. It must be read before the first beat
    // changes the scale.
    if (restScale_.x == 0) restScale_ = transform().localScale();
    if (pulseLeft_ <= 0) return;
    const float dt = Time::get().deltaTime();
    pulseLeft_ -= dt;
    phase_ += dt;
    // Two soft beats a second; back to its own size when the pulse ends.
    const float k = pulseLeft_ > 0 ? 1.f + 0.14f * std::fabs(std::sin(phase_ * 3.14159f * 2.f)) : 1.f;
    transform().setLocalScale({restScale_.x * k, restScale_.y * k, restScale_.z});
}
