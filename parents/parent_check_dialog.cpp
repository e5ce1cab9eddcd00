/*
 * Poses a number in German words against four numbers in digits and reports the outcome to the
 * asking object as a message. getNewNumber draws the numbers and remembers the asker, a tick box
 * calls choice, and after the delay answerAfterDelay either reports success or draws again; close
 * reports the refusal. The routine reads wiselyChosen and sender when the delay ends, so it acts
 * on their latest values. The builder at the end wires boxes, texts and buttons to the dialog, so
 * its methods need not search for them.
 */
#include "parents/parent_check_dialog.h"

#include <cctype>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/auto_sd_sprites.h"
#include "ui/button.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// Index 0 is the empty word throughout.
const char* const kUnitsInside[10] = {"", "ein", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
const char* const kUnitsAtEnd[10] = {"", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"};
// The stem before "zehn" and "zig": sechzehn and sechzig drop the s of sechs, siebzehn and
// siebzig the en of sieben, and twenty is zwanzig.
const char* const kTensStems[10] = {"", "zehn", "zwan", "drei", "vier", "fünf", "sech", "sieb", "acht", "neun"};

// The overlay sits above the whole interface while the check shows, and under the dialog.
constexpr const char* kLiftedLayer = "UI";
constexpr int kLiftedOrder = 99;
constexpr int kDialogOrder = 100;

SpriteRenderer* podSprite(PinkOfDeath* pod) {
    return pod && pod->pinkOfDeathPink ? pod->pinkOfDeathPink->getComponent<SpriteRenderer>() : nullptr;
}
}  // namespace

ParentCheckDialog::ParentCheckDialog() {
    on("getNewNumber", [this](const MsgArg& a) { getNewNumber(a.asObject()); });
    on("close", [this] { close(); });
}

void ParentCheckDialog::awake() {
    // The dialog shows in the middle of what the camera sees, wherever that is.
    if (Camera* cam = Camera::main()) {
        Vec3 c = cam->transform().position();
        transform().setPosition({c.x, c.y, 0});
    }
}

// German puts the units before the tens: 734 splits into 7, 3 and 4 and reads "siebenhundert",
// "vier", "und", "dreißig". Outside 0..999 the result is empty, which also keeps the table indexes
// within 0..9.
std::string ParentCheckDialog::getThreeDigitNumberAsString(int number, bool thousands) {
    if (number < 0 || number > 999) return {};
    const int h = number / 100, z = number / 10 % 10, e = number % 10;
    std::string s;
    if (h >= 1) s += std::string(kUnitsInside[h]) + "hundert";
    if (z == 0) {
        // 101 ends in "ein" before "tausend" but in "eins" at the end of the word; 100 adds
        // nothing here, since index 0 is empty.
        s += thousands ? kUnitsInside[e] : kUnitsAtEnd[e];
    } else if (z == 1) {
        // Eleven and twelve are irregular; 10 takes the empty stem and becomes plain "zehn", 16
        // becomes "sechzehn".
        if (e == 1)
            s += "elf";
        else if (e == 2)
            s += "zwölf";
        else
            s += std::string(kTensStems[e]) + "zehn";
    } else {
        s += kUnitsInside[e];
        if (e > 0) s += "und";
        // Only thirty ends in "ßig": 30 gives "dreißig", 40 gives "vierzig".
        s += std::string(kTensStems[z]) + (z == 3 ? "ßig" : "zig");
    }
    return s;
}

std::string ParentCheckDialog::getNumberAsString(int number, bool twoLines) {
    if (number < 0 || number > 999999) return {};
    const int t = number / 1000, r = number % 1000;
    // 1000 becomes "eintausend"; below 1000 the part with "tausend" is left out.
    std::string s = t > 0 ? getThreeDigitNumberAsString(t, true) + "tausend" : std::string();
    if (twoLines) s += "\n";
    if (r > 0) s += getThreeDigitNumberAsString(r, false);
    // Every word starts with a plain ASCII letter, so this is safe for the UTF-8 text.
    if (!s.empty() && s[0] != '\n') s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// A box with AutoSDSprites loads the picture through it; on a plain sprite the resolution suffix
// has to be added here.
void ParentCheckDialog::showTick(int index, const char* sprite) {
    GameObject* box = checkBoxes[index];
    if (!box) return;
    if (auto* sd = box->getComponent<AutoSDSprites>())
        sd->loadSprite(sprite);
    else if (auto* r = box->getComponent<SpriteRenderer>())
        r->setSprite(Resources::get().sprite(applyResolutionSuffix(sprite)));
}

// Runs for the first number and again after a wrong tick, so it empties the boxes and lifts the
// overlay each time.
void ParentCheckDialog::getNewNumber(GameObject* askedBy) {
    PinkOfDeath* pod = PinkOfDeath::findOrCreate();
    if (auto* r = podSprite(pod)) {
        r->setSortingLayer(kLiftedLayer);
        r->setSortingOrder(kLiftedOrder);
    }
    if (pod) pod->show();

    sender = askedBy;
    choices = {0, 0, 0, 0};
    Random& rnd = Random::get();
    int first = 0, last = 0;
    for (int i = 0; i < 4; ++i) {
        showTick(i, kEmptySprite);
        if (i == 0) {
            choices[0] = rnd.range(100000, 1000000);
            first = choices[0] / 100000;
            last = choices[0] % 100;
        } else {
            // Same first digit and last two digits as the first choice; only the middle
            // three differ, and no two choices are the same.
            bool repeated = true;
            while (repeated) {
                const int n = rnd.range(first * 100000, first * 100000 + 100000);
                // With 734512 as the first choice, first is 7 and last is 12; a draw of 756389
                // becomes 756312. The middle digits leave 1000 candidates and at most three are
                // taken, so the loop soon ends.
                choices[i] = n / 100 * 100 + last;
                repeated = false;
                for (int k = 0; k < i; ++k) repeated = repeated || choices[k] == choices[i];
            }
        }
        if (numbers[i])
            if (auto* t = numbers[i]->getComponent<TextRenderer>()) t->setText(std::to_string(choices[i]));
    }
    rightChoice = rnd.range(0, 4);
    if (auto* t = numberAsText ? numberAsText->getComponent<TextRenderer>() : nullptr) {
        // The width can be measured only once the text is set, so the one-line form goes in first
        // and is replaced if it is too wide.
        t->setText(getNumberAsString(choices[rightChoice], false));
        if (t->width() > kMaxOneLineWidth) t->setText(getNumberAsString(choices[rightChoice], true));
    }
}

void ParentCheckDialog::choice(int index) {
    if (index < 0 || index > 3) return;
    wiselyChosen = index == rightChoice;
    showTick(index, wiselyChosen ? kRightSprite : kWrongSprite);
    // Every tick waits on its own; what happens at the end follows the latest tick.
    startRoutine(answerAfterDelay());
}

Routine ParentCheckDialog::answerAfterDelay() {
    co_await waitSeconds(kAnswerDelay);
    if (wiselyChosen) {
        // The overlay goes down before the message, because the receiver may raise it again for
        // itself, as ParentMenu does while its panel is open; the other order would undo that.
        hidePOD();
        if (sender) sender->sendMessage("ParentAccepted");
    } else {
        getNewNumber(sender);
    }
}

void ParentCheckDialog::close() {
    hidePOD();
    if (sender) sender->sendMessage("ParentDenied");
}

void ParentCheckDialog::hidePOD() {
    // Unlike findOrCreate, find makes no overlay just to hide it.
    PinkOfDeath* pod = PinkOfDeath::find();
    if (!pod) return;
    pod->hide();
    if (auto* r = podSprite(pod)) {
        r->setSortingLayer("POD");
        r->setSortingOrder(0);
    }
}

ParentCheckDialogButton::ParentCheckDialogButton() {
    on("ButtonPressed", [this] {
        auto* dialog = parentCheckDialog ? parentCheckDialog->getComponent<ParentCheckDialog>() : nullptr;
        if (!dialog) return;
        if (index <= 3)
            dialog->choice(index);
        else
            dialog->close();
    });
}

// ---- the template ------------------------------------------------------------

namespace {

constexpr float kPanelWidth = 15.f;
constexpr float kPanelHeight = 11.f;
constexpr float kWordsSize = 0.62f;
// Two columns of two: the box, and its number to the right of it.
constexpr float kColumnX[2] = {-4.95f, 1.35f};
constexpr float kRowY[2] = {-0.35f, -2.55f};
constexpr float kNumberGap = 0.95f;

const Color kInk = Color::rgb8(0x5b, 0x3a, 0x29);
const Color kCalmInk = Color::rgb8(0x4a, 0x6c, 0x8c);

// Text sits one order above the panel so that it draws over it; the boxes and the close button go
// one higher still.
GameObject* label(World& w, GameObject* parent, const std::string& name, const std::string& text, Vec3 pos, float size,
                  Color color) {
    GameObject* o = scenekit::text(w, parent, name, text, pos, size, "UI", kDialogOrder + 1);
    o->getComponent<TextRenderer>()->color = color;
    return o;
}

GameObject* buildParentCheckDialog(World& w, GameObject* parent) {
    GameObject* root = w.create("ParentCheckDialog", parent);
    auto* dialog = root->addComponent<ParentCheckDialog>();

    GameObject* panel = scenekit::sprite(w, root, "Panel", "Sprites/UI/parents_check_dialog", {}, "UI", kDialogOrder);
    auto* pr = panel->getComponent<SpriteRenderer>();
    pr->drawMode = SpriteRenderer::DrawMode::Sliced;
    pr->size = {kPanelWidth, kPanelHeight};

    label(w, root, "Title", "Nur für Erwachsene", {0, 4.45f, 0}, 0.62f, kInk);
    label(w, root, "Question", "Welche Zahl steht hier in Worten? Bitte kreuzen Sie sie an.", {0, 3.6f, 0}, 0.4f,
          kCalmInk);
    GameObject* words = label(w, root, "NumberAsText", "", {0, 2.15f, 0}, kWordsSize, kInk);
    words->getComponent<TextRenderer>()->lineSpacing = 1.15f;
    dialog->numberAsText = words;

    for (int i = 0; i < 4; ++i) {
        // The index fills row by row: 2 lands in column 0 of row 1, at (-4.95, -2.55).
        const Vec3 at{kColumnX[i % 2], kRowY[i / 2], 0};
        GameObject* box = scenekit::sprite(w, root, "CheckBox" + std::to_string(i), ParentCheckDialog::kEmptySprite, at,
                                           "UI", kDialogOrder + 2);
        box->addComponent<AutoSDSprites>();
        // The box and its number are one target: the collider reaches over the digits.
        auto* col = box->addComponent<BoxCollider2D>();
        // With the offset below, the target spans x from -0.65 to 5.35 around the box. The columns
        // are 6.3 apart, so the next target starts at 5.65 and the two do not overlap; rows 2.2
        // apart leave room for the height of 1.5.
        col->setSize({6.0f, 1.5f});
        col->offset = {2.35f, 0};
        box->addComponent<Button>();
        auto* b = box->addComponent<ParentCheckDialogButton>();
        b->index = i;
        // The button reaches the dialog through this object, since it sits on a child and not
        // beside the dialog.
        b->parentCheckDialog = root;
        dialog->checkBoxes[i] = box;

        GameObject* num = label(w, box, "Number" + std::to_string(i), "", {kNumberGap, 0.02f, 0}, 0.8f, kInk);
        num->getComponent<TextRenderer>()->alignment = TextRenderer::Align::Left;
        dialog->numbers[i] = num;
    }

    label(w, root, "Hint", "Die Prüfung hält die Einstellungen und Links für Kinder verschlossen.", {0, -4.35f, 0}, 0.36f,
          kCalmInk);

    // Half the panel less one unit each way puts the button at (6.5, 4.5), in the top right
    // corner.
    GameObject* closeBtn = scenekit::button(w, root, "CloseBtn", "Sprites/UI/btn_parents_close",
                                            {kPanelWidth / 2 - 1.0f, kPanelHeight / 2 - 1.0f, 0}, "UI", kDialogOrder + 2);
    auto* cb = closeBtn->addComponent<ParentCheckDialogButton>();
    // An index above 3 makes the button close the check instead of ticking a box.
    cb->index = 4;
    cb->parentCheckDialog = root;
    return root;
}
}  // namespace
// ParentMenu instantiates the check by this name, so a new name has to change in both places.
LUMO_PREFAB("Prefabs/General/ParentCheckDialog", buildParentCheckDialog);
