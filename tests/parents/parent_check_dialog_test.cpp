// The reading check: the German number words, the four offered numbers, the one-second
// answer that follows the latest tick, closing, and the overlay lifted over everything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "audiobook/audiobook_player.h"
#include "engine/platform_services.h"
#include "engine/random.h"
#include "map/default_buttons.h"
#include "parents_test_scene.h"

using namespace eng;
using namespace parentstest;

// Whole strings are compared, so the single capital at the front and the missing blanks count too.
// 101001 shows how a number is put together: 101 gives "einhundertein", then "tausend", then 1
// gives "eins".
TEST(ParentCheckDialog, NumberWordsFollowTheGermanRules) {
    struct Case {
        int number;
        const char* words;
    };
    // The rows gather the irregular forms: 11 and 12 have words of their own, 16, 17, 60 and 70
    // drop letters from "sechs" and "sieben", 30 is spelled with ß, and 21 puts the unit before
    // the ten. 616616 and 111111 use such a group on both sides of "tausend". Zero has no word and
    // gives an empty string.
    const Case cases[] = {
        {734512, "Siebenhundertvierunddreißigtausendfünfhundertzwölf"},
        {101001, "Einhunderteintausendeins"},
        {200000, "Zweihunderttausend"},
        {100001, "Einhunderttausendeins"},
        {999999, "Neunhundertneunundneunzigtausendneunhundertneunundneunzig"},
        {111111, "Einhundertelftausendeinhundertelf"},
        {616616, "Sechshundertsechzehntausendsechshundertsechzehn"},
        {160760, "Einhundertsechzigtausendsiebenhundertsechzig"},
        {330030, "Dreihundertdreißigtausenddreißig"},
        {1000, "Eintausend"},
        {21000, "Einundzwanzigtausend"},
        {1, "Eins"},
        {10, "Zehn"},
        {11, "Elf"},
        {12, "Zwölf"},
        {13, "Dreizehn"},
        {16, "Sechzehn"},
        {17, "Siebzehn"},
        {20, "Zwanzig"},
        {21, "Einundzwanzig"},
        {30, "Dreißig"},
        {60, "Sechzig"},
        {61, "Einundsechzig"},
        {66, "Sechsundsechzig"},
        {70, "Siebzig"},
        {71, "Einundsiebzig"},
        {75, "Fünfundsiebzig"},
        {100, "Einhundert"},
        {106, "Einhundertsechs"},
        {0, ""},
    };
    // The number is added to the message because the words alone would not show which row failed;
    // the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(ParentCheckDialog::getNumberAsString(c.number, false), c.words) << c.number;

    // The two-line form breaks right after "tausend".
    EXPECT_EQ(ParentCheckDialog::getNumberAsString(734512, true), "Siebenhundertvierunddreißigtausend\nfünfhundertzwölf");
    // The split is 101 and 1, so the lower line holds nothing but "eins".
    EXPECT_EQ(ParentCheckDialog::getNumberAsString(101001, true), "Einhunderteintausend\neins");
    // The break is written even when no hundreds follow, so this text ends in a newline.
    EXPECT_EQ(ParentCheckDialog::getNumberAsString(200000, true), "Zweihunderttausend\n");

    // One reads "ein" before "tausend" and "eins" at the end.
    EXPECT_EQ(ParentCheckDialog::getThreeDigitNumberAsString(101, true), "einhundertein");
    // A single group comes back in lower case; the capital appears in the result of
    // getNumberAsString.
    EXPECT_EQ(ParentCheckDialog::getThreeDigitNumberAsString(101, false), "einhunderteins");
    // An empty group fits 200000 above, which ends straight after "tausend".
    EXPECT_EQ(ParentCheckDialog::getThreeDigitNumberAsString(0, false), "");
    // Outside their ranges the operations give no words instead of reading past the tables.
    EXPECT_EQ(ParentCheckDialog::getThreeDigitNumberAsString(1000, false), "");
    // One more than 999999, the largest number with words in the table above.
    EXPECT_EQ(ParentCheckDialog::getNumberAsString(1000000, false), "");
    EXPECT_EQ(ParentCheckDialog::getNumberAsString(-5, false), "");
}

namespace {
// Plain pointers into the World's scene. Nothing is freed through them, and they are good only
// while that scene stands.
struct CheckScene {
    ParentCheckDialog* dialog = nullptr;
    Asker* asker = nullptr;
};

// The seed is set before the dialog exists and before it is asked for a number, so the same seed
// gives the same draw again. Tests that depend on a particular draw pass a seed of their own.
CheckScene openCheck(uint64_t seed = 1) {
    freshScreen();
    Random::get().seed(seed);
    World& w = World::get();
    CheckScene s;
    s.asker = w.create("Asker")->addComponent<Asker>();
    GameObject* o = w.instantiate("Prefabs/General/ParentCheckDialog");
    s.dialog = o->getComponent<ParentCheckDialog>();
    // Asked the way the audiobook player asks: by message, right after making it.
    o->sendMessage("getNewNumber", s.asker->gameObject());
    harness::seconds(0.6f);  // the tick boxes take touches after half a second
    return s;
}

// The tap goes to the box's place on the screen instead of calling the dialog, so a box that is
// covered or not yet touchable would fail the test.
void tick(const CheckScene& s, int box) { harness::tap(harness::centerOf(s.dialog->checkBoxes[box])); }
// The next box, wrapping round: a right choice of 3 gives box 0. The answer holds for the current
// draw only, since a new number may move the right box.
int wrongBox(const CheckScene& s) { return (s.dialog->rightChoice + 1) % 4; }
}  // namespace

// The four numbers share their first digit and their last two, so a reader has to follow the words
// in the middle. 734512 and 718312 would be such a pair: both give 7 when divided by 100000 and
// leave 12 as the rest of 100.
TEST(ParentCheckDialog, OffersFourDifferentNumbersThatOnlyTheirWordsTellApart) {
    CheckScene s = openCheck(42);
    auto* words = s.dialog->numberAsText->getComponent<TextRenderer>();
    std::set<int> rightSeen, firstNumbers;
    bool sawOneLine = false, sawTwoLines = false;
    for (int draw = 0; draw < 400; ++draw) {
        // Called directly and without waiting, so 400 draws cost no game time.
        s.dialog->getNewNumber(s.asker->gameObject());
        const auto& c = s.dialog->choices;
        // The range is checked for the first number alone. The others must have the same
        // hundred-thousands digit, which keeps them at six digits as well.
        ASSERT_GE(c[0], 100000);
        ASSERT_LE(c[0], 999999);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c[i] / 100000, c[0] / 100000) << c[i] << " vs " << c[0];
            EXPECT_EQ(c[i] % 100, c[0] % 100) << c[i] << " vs " << c[0];
            // Comparing with the earlier entries covers each of the six pairs once.
            for (int k = 0; k < i; ++k) EXPECT_NE(c[i], c[k]);
            EXPECT_EQ(textOf(s.dialog->numbers[i]), std::to_string(c[i]));
            EXPECT_EQ(spriteOf(s.dialog->checkBoxes[i]), "checkbox_empty-half");
        }
        ASSERT_GE(s.dialog->rightChoice, 0);
        ASSERT_LE(s.dialog->rightChoice, 3);
        // Collected over all draws and judged after the loop, because a single draw says nothing
        // about the spread.
        rightSeen.insert(s.dialog->rightChoice);
        firstNumbers.insert(c[0]);

        // One line when it fits 10.9 units, else two lines broken after "tausend".
        const int right = c[s.dialog->rightChoice];
        const std::string shown = words->text();
        // The dialog's own text renderer does the measuring, so font and size are the real ones.
        // The shown text is kept beforehand and put back afterwards; otherwise the width check
        // further down would measure the one-line form.
        words->setText(ParentCheckDialog::getNumberAsString(right, false));
        // Strictly wider: words of exactly the permitted width stay on one line.
        const bool wide = words->width() > ParentCheckDialog::kMaxOneLineWidth;
        words->setText(shown);
        EXPECT_EQ(shown, ParentCheckDialog::getNumberAsString(right, wide)) << right;
        if (wide) {
            sawTwoLines = true;
            EXPECT_NE(shown.find("tausend\n"), std::string::npos) << shown;
            EXPECT_LE(words->width(), 13.5f) << "each line fits the dialog: " << shown;
        } else {
            sawOneLine = true;
        }
    }
    EXPECT_EQ(rightSeen.size(), 4u) << "every box is the right one now and then";
    // More than 300 different values in 400 draws leaves room for up to 99 repeats, yet catches a
    // generator that circles through a few numbers.
    EXPECT_GT(firstNumbers.size(), 300u);
    EXPECT_TRUE(sawOneLine);
    EXPECT_TRUE(sawTwoLines);
}

TEST(ParentCheckDialog, LiftsTheOverlayOverTheWholeInterface) {
    CheckScene s = openCheck();
    OverlayState o = overlay();
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.layer, "UI");
    EXPECT_EQ(o.order, 99);
    // The dialog is drawn above the lifted overlay.
    for (auto* r : s.dialog->gameObject()->getComponentsInChildren<Renderer>()) {
        // The layer and the order are both checked, as a renderer left in another layer could not
        // be compared with the overlay's 99. A renderer at exactly 99 fails too.
        EXPECT_EQ(r->sortingLayer(), "UI") << r->gameObject()->path();
        EXPECT_GT(r->sortingOrder(), 99) << r->gameObject()->path();
    }
}

TEST(ParentCheckDialog, ARightTickIsAcceptedAfterOneSecond) {
    CheckScene s = openCheck();
    tick(s, s.dialog->rightChoice);
    EXPECT_EQ(spriteOf(s.dialog->checkBoxes[s.dialog->rightChoice]), "checkbox_checked_right-half");
    // The verdict is known at the tick; only the message to the asker waits.
    EXPECT_TRUE(s.dialog->wiselyChosen);
    harness::seconds(0.8f);
    EXPECT_EQ(s.asker->accepted, 0) << "not before the second is over";
    // 0.8 and 0.3 make 1.1 seconds, just past the wait.
    harness::seconds(0.3f);
    EXPECT_EQ(s.asker->accepted, 1);
    EXPECT_EQ(s.asker->denied, 0);
    OverlayState o = overlay();
    EXPECT_FALSE(o.shown);
    // With no panel open beneath the check, the overlay goes all the way back to its resting layer
    // and order.
    EXPECT_EQ(o.layer, "POD");
    EXPECT_EQ(o.order, 0);
}

TEST(ParentCheckDialog, AWrongTickShowsRedForASecondThenANewNumber) {
    CheckScene s = openCheck(3);
    const auto before = s.dialog->choices;
    const std::string words = textOf(s.dialog->numberAsText);
    // Kept in a variable because the new draw may change the right choice, while the red mark
    // belongs to the box that was tapped.
    const int box = wrongBox(s);
    tick(s, box);
    EXPECT_EQ(spriteOf(s.dialog->checkBoxes[box]), "checkbox_checked_wrong-half");
    EXPECT_FALSE(s.dialog->wiselyChosen);
    harness::seconds(0.8f);
    EXPECT_EQ(s.dialog->choices, before) << "the red mark stays for the second";
    harness::seconds(0.3f);
    // The fixed seed keeps this from failing now and then through a chance repeat of the same
    // numbers.
    EXPECT_NE(s.dialog->choices, before);
    EXPECT_NE(textOf(s.dialog->numberAsText), words);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(spriteOf(s.dialog->checkBoxes[i]), "checkbox_empty-half");
    // Both counters start at zero and count up, so a sum of zero means that neither answer was
    // sent.
    EXPECT_EQ(s.asker->accepted + s.asker->denied, 0);
    EXPECT_TRUE(overlay().shown);
}

TEST(ParentCheckDialog, TheLatestTickWithinTheSecondDecides) {
    {
        // Right, then wrong before the second is over: a new number, never accepted.
        CheckScene s = openCheck(5);
        const auto before = s.dialog->choices;
        tick(s, s.dialog->rightChoice);
        harness::seconds(0.4f);
        tick(s, wrongBox(s));
        // Long enough for both waits: they end about 1.0 and 1.4 seconds after the first tick.
        harness::seconds(2.f);
        EXPECT_EQ(s.asker->accepted, 0);
        EXPECT_NE(s.dialog->choices, before);
    }
    {
        // Wrong, then right: the first wait ends with the right tick as the latest.
        CheckScene s = openCheck(6);
        tick(s, wrongBox(s));
        harness::seconds(0.4f);
        tick(s, s.dialog->rightChoice);
        // The right tick is little more than half a second old here, so its own wait cannot have
        // ended. The acceptance comes from the wait the wrong tick began, and the count must be
        // one.
        harness::seconds(0.55f);
        EXPECT_EQ(s.asker->accepted, 1);
    }
}

TEST(ParentCheckDialog, CloseDeniesAtOnceAndHidesTheOverlay) {
    CheckScene s = openCheck();
    harness::tap(harness::centerOf(s.dialog->gameObject()->find("CloseBtn")));
    // No time is let pass between the tap and this check, unlike after a tick.
    EXPECT_EQ(s.asker->denied, 1) << "at once, no waiting";
    EXPECT_EQ(s.asker->accepted, 0);
    OverlayState o = overlay();
    EXPECT_FALSE(o.shown);
    EXPECT_EQ(o.layer, "POD");
    EXPECT_EQ(o.order, 0);
}

TEST(ParentCheckDialog, TheNumberBesideABoxIsPartOfItsTarget) {
    CheckScene s = openCheck(8);
    GameObject* digits = s.dialog->numbers[s.dialog->rightChoice];
    // The centre of the drawn text is used, not the object's own position, because the two need
    // not be the same point.
    harness::tap(digits->getComponent<TextRenderer>()->bounds().center.xy());
    EXPECT_EQ(spriteOf(s.dialog->checkBoxes[s.dialog->rightChoice]), "checkbox_checked_right-half");
}

TEST(ParentCheckDialog, TheAudiobookLinkOpensTheVideoPageOnlyAfterTheCheck) {
    // Keeps a real browser from starting; the test reads the last requested address instead.
    setenv("LUMO_NO_BROWSER", "1", 1);
    ContentScope content(R"({"siblingAppStore": "", "videoChannel": "https://example.org/videos"})");
    freshScreen();
    World::get().instantiate("Prefabs/General/DefaultButtons");
    harness::frames(1);
    DefaultButtons* bar = DefaultButtons::find();
    ASSERT_NE(bar, nullptr);
    AudiobookPlayer* player = bar->audiobookPlayer;
    ASSERT_NE(player, nullptr);
    bar->openAudiobookPlayer();
    harness::seconds(0.8f);
    // The last address is shared by the whole process and may stem from an earlier test, so it is
    // compared with this value and not with an empty string.
    const std::string before = PlatformServices::lastOpenedURL();

    harness::tap(harness::centerOf(player->extraTextBtn));
    // Without a check the pointer is null, and the assertion below then reports it instead of the
    // test crashing.
    ParentCheckDialog* d = player->parentCheck ? player->parentCheck->getComponent<ParentCheckDialog>() : nullptr;
    ASSERT_NE(d, nullptr) << "the link asks the grown-ups first";
    // The answer goes back to the player, which is why it must be the sender.
    EXPECT_EQ(d->sender, player->gameObject());
    EXPECT_FALSE(bar->playerOpen) << "the overlay closed the panel";
    EXPECT_EQ(PlatformServices::lastOpenedURL(), before);

    harness::seconds(0.6f);
    harness::tap(harness::centerOf(d->checkBoxes[d->rightChoice]));
    // Longer than the second between the right tick and its answer.
    harness::seconds(1.2f);
    EXPECT_EQ(player->parentCheck, nullptr);
    EXPECT_EQ(PlatformServices::lastOpenedURL(), "https://example.org/videos");
    EXPECT_FALSE(overlay().shown);
}
