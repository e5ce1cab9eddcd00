// While a host talks, her speech bubble leaves free what the child needs right then: on the
// tournament screen the "Anderes Pferd" button and the difficulties, on the map with the
// horse list open the big card's level rosette and the cards of the list, in the audiobook
// tent the chapters, in the name dialog the keys, the name row, back and OK; and all of her
// words stay on screen. On a 4:3 tablet, the 16:9 layout and a very wide phone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/horse_archive.h"
#include "archive/horse_archive_buttons.h"
#include "horse/horse_profile.h"
#include "creator/horse_name_input.h"
#include "audiobook/audiobook_room.h"
#include "map/default_buttons.h"
#include "map/map_manager.h"
#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "support/game_harness.h"

using namespace eng;

namespace {

struct Shape {
    int w, h;
};
// With the view 7.68 units high to either side of the centre, these reach about 10.24, 13.65 and
// 17.07 units sideways, so the first leaves the least room for the words.
const std::vector<Shape> kShapes = {{1024, 768}, {1280, 720}, {2400, 1080}};
std::string name(const Shape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The screen size outlives a test, so it is put back here, which also happens when an ASSERT
// leaves the test early.
struct HostWords : ::testing::Test {
    void TearDown() override { Screen::setSize(1280, 720); }
};

// The game on a window of this shape, with two horses (or more) and the tour at `tutorialState`.
void startGame(const Shape& s, int tutorialState, int horses = 2) {
    harness::reset();  // first, as its first call makes the window
    Screen::setSize(s.w, s.h);
    // The component comes first because the next line already reads LumoControl::control.
    World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl& c = *LumoControl::control;
    c.saveData->tutorialState = tutorialState;
    const char* names[] = {"Flocke", "Blitz", "Luna", "Sternchen", "Pepper", "Max"};
    // The list holds six names, so a larger count still gives six horses.
    for (int i = 0; i < horses && i < 6; ++i) {
        auto h = std::make_shared<HorseInfo>();
        h->name = names[i];
        h->furColor = "8B5A2B";
        h->level = 5;
        StoreNewHorse(*c.saveData, h);
    }
    c.previousScene = "Map";
    // Starts the standings afresh with five entries, ids -1 to 3, all at zero.
    c.tournamentStandings.clear();
    for (int id = -1; id < 4; ++id) c.tournamentStandings.push_back(StandingEntry{id, 0});
    // Saved last, so that the written game already holds the horses and the tour state.
    c.Save();
}

// The bubble of the host who is talking, or nothing.
const SpriteRenderer* talkingBubble() {
    // A badge counts only when it is talking and its caption is really visible, parents included.
    // The first match wins. Callers assert on the result, since a silent host would otherwise make
    // every overlap check meaningless.
    for (GameObject* o : World::get().findAllWithTag("ExplainBadge"))
        if (auto* b = o->getComponent<ExplainBadge>();
            b && b->talking && b->caption && b->caption->activeInHierarchy() && b->captionBubble)
            return b->captionBubble;
    return nullptr;
}

// The comparisons are strict, so boxes that merely touch are free of each other: one ending at x =
// 2 and one starting there do not overlap. Both axes must overlap for a hit.
bool overlap(const Bounds& a, const Bounds& b) {
    return a.max().x > b.min().x && a.min().x < b.max().x && a.max().y > b.min().y && a.min().y < b.max().y;
}

// Assumes a camera at the origin that shows 7.68 units up and down. The width follows from the
// aspect: at 1280x720 the words must stay between about -13.65 and 13.65.
void expectOnScreen(const Bounds& words, const std::string& where) {
    EXPECT_GE(words.min().y, -7.68f) << where;
    EXPECT_LE(words.max().y, 7.68f) << where;
    EXPECT_GE(words.min().x, -7.68f * Screen::aspect()) << where;
    EXPECT_LE(words.max().x, 7.68f * Screen::aspect()) << where;
}

}  // namespace

TEST_F(HostWords, OnTheTournamentScreenTheyLeaveTheButtonsFree) {
    for (const Shape& s : kShapes) {
        startGame(s, 2);  // the first tournament: the host explains the difficulties on arrival
        harness::loadScene("Tournament", false);
        // Gives the host time to begin, as the explanation starts by itself and nothing here
        // triggers it.
        harness::seconds(1.5f);
        const SpriteRenderer* bubble = talkingBubble();
        ASSERT_NE(bubble, nullptr) << "the host explains the screen at " << name(s);
        const Bounds words = bubble->bounds();
        EXPECT_LE(words.max().x, 7.68f * Screen::aspect()) << "the words end on screen at " << name(s);
        for (const char* control : {"ChooseOtherHorseBtn", "DifficultyBtn0", "DifficultyBtn1", "DifficultyBtn2"}) {
            GameObject* o = World::get().find(control);
            ASSERT_NE(o, nullptr) << control;
            // The collider is compared and not the picture, because what matters is that a finger
            // can still reach the control.
            EXPECT_FALSE(overlap(words, o->getComponent<Collider2D>()->bounds()))
                << "the words cover " << control << " at " << name(s);
        }
    }
}

// Uses the greeting that is already running when the list opens, so it checks how the words behave
// without a new line being started. The test below starts each line itself.
TEST_F(HostWords, OnTheMapTheyLeaveTheBigCardsLevelInView) {
    for (const Shape& s : kShapes) {
        startGame(s, 12);
        harness::loadScene("Map", false);
        harness::frames(2);
        auto* archive = World::get().findWithTag("HorseArchive")->getComponent<HorseArchive>();
        ASSERT_NE(archive, nullptr);
        archive->openClose();
        harness::seconds(1.f);
        const SpriteRenderer* bubble = talkingBubble();
        ASSERT_NE(bubble, nullptr) << "the hosts greet the child on the map at " << name(s);
        // Without an active profile this stays null and the assert below fails: with two horses
        // stored, a big card with its level is required.
        GameObject* rosette = archive->activeHorseProfile ? archive->activeHorseProfile->findDeep("LevelBadge") : nullptr;
        ASSERT_NE(rosette, nullptr) << name(s);
        ASSERT_TRUE(rosette->activeInHierarchy()) << name(s);
        EXPECT_FALSE(overlap(bubble->bounds(), rosette->getComponent<SpriteRenderer>()->bounds()))
            << "the words cover the big card's level at " << name(s);
    }
}

// The touch area of a card of the list, or the picture where it has none.
Bounds cardBounds(GameObject* card) {
    // The order matters: the collider may differ in size from the picture, and it is what a finger
    // hits.
    if (const auto* col = card->getComponent<Collider2D>()) return col->bounds();
    if (const auto* r = card->getComponentInChildren<SpriteRenderer>()) return r->bounds();
    return Bounds{};
}

// Runs each host line against the open list, for an empty stable and for two horses, on all three
// shapes. The cards are collected once per setup, then every line is spoken and compared with all
// of them.
TEST_F(HostWords, OnTheMapTheyLeaveTheCardsOfTheOpenListFree) {
    for (int horses : {0, 2})  // two cards and the new-horse slot below them
        for (const Shape& s : kShapes) {
            // The greetings are said over the map; the empty stable's line with the host in view.
            std::vector<std::pair<std::string, bool>> lines;
            // The flag is handed to talk() as its last argument, and it also decides below whether
            // the host's own picture is checked.
            for (const std::string& l : MapManager::welcomeLines()) lines.push_back({l, true});
            if (horses == 0) lines.push_back({"tutorial_02_archive_newhorse_y", false});
            const std::string where = std::to_string(horses) + " horses at " + name(s);
            startGame(s, 12, horses);
            harness::loadScene("Map", false);
            harness::frames(2);
            // Looks by tag first and falls back to a search by type, so the test goes on when no
            // object is found under the tag.
            GameObject* board = World::get().findWithTag("HorseArchive");
            auto* archive = board ? board->getComponent<HorseArchive>() : World::get().findObjectOfType<HorseArchive>(true);
            ASSERT_NE(archive, nullptr) << where;
            archive->openClose();
            harness::seconds(1.f);
            auto* badge = World::get().findObjectOfType<MapManager>()->helpBadge;
            ASSERT_NE(badge, nullptr);
            std::vector<GameObject*> cards;
            // Walks the whole tree under the scroll area with a stack of its own. Children are
            // pushed before the filter, so cards are found at any depth, even below objects that
            // are not cards.
            for (std::vector<GameObject*> todo{archive->scrollArea}; !todo.empty();) {
                GameObject* c = todo.back();
                todo.pop_back();
                for (GameObject* k : c->children()) todo.push_back(k);
                if (!c->getComponent<HorseProfile>() && !c->getComponent<HorseNewBtn>()) continue;
                const Bounds b = cardBounds(c);
                // Keeps a card if any part of it is within the visible height: one from -8 to -7
                // counts, one that ends at -8 does not.
                if (c->activeInHierarchy() && b.max().y > -7.68f && b.min().y < 7.68f) cards.push_back(c);
            }
            // One card per horse and the new-horse slot, so 1 or 3. An exact count keeps the loops
            // below from passing on an empty or incomplete list.
            ASSERT_EQ(cards.size(), size_t(horses + 1)) << where;
            GameObject* rosette = archive->activeHorseProfile ? archive->activeHorseProfile->findDeep("LevelBadge") : nullptr;
            for (const auto& [line, overTheMap] : lines) {
                badge->talk(line, nullptr, overTheMap);
                // The bubble is measured only after the new line has had two frames to appear.
                harness::frames(2);
                const SpriteRenderer* bubble = talkingBubble();
                ASSERT_NE(bubble, nullptr) << line << ", " << where;
                const Bounds words = bubble->bounds();
                expectOnScreen(words, line + ", " + where);
                for (GameObject* c : cards)
                    EXPECT_FALSE(overlap(words, cardBounds(c))) << line << " covers a card of the list, " << where;
                // For a line said with the host in view, her picture could hide a card just as the
                // words could, so it is held to the same rule.
                if (!overTheMap)
                    for (GameObject* c : cards)
                        EXPECT_FALSE(overlap(badge->getComponent<SpriteRenderer>()->bounds(), cardBounds(c)))
                            << "the host covers a card of the list, " << where;
                // Optional here, unlike in the test above, because an empty stable need not have a
                // big card.
                if (rosette && rosette->activeInHierarchy())
                    EXPECT_FALSE(overlap(words, rosette->getComponent<SpriteRenderer>()->bounds()))
                        << line << " covers the big card's level, " << where;
            }
            // Closed again, she talks from her corner as before.
            badge->forceQuit(true, false);
            // The same call that opened the list closes it. The host is silenced first, so her
            // position is read with no line still under way.
            archive->openClose();
            harness::seconds(1.f);
            // Left of the centre is enough here; the exact corner depends on the shape.
            EXPECT_LT(badge->transform().position().x, 0.f) << where;
        }
}

// Asks for the help directly once the player panel is closed, then compares the words with the
// chapter rows that are in view.
TEST_F(HostWords, InTheTentTheHelpLeavesTheChaptersFreeAndStaysOnScreen) {
    for (const Shape& s : kShapes) {
        startGame(s, 12);
        harness::loadScene("AudiobookRoom", false);
        harness::seconds(1.f);
        // The player panel closed, so the words are not held back; then the help.
        World::get().findObjectOfType<DefaultButtons>()->closeAudiobookPlayer();
        harness::seconds(0.5f);
        World::get().findObjectOfType<AudiobookManager>()->ShowHelp();
        harness::seconds(1.f);
        const SpriteRenderer* bubble = talkingBubble();
        ASSERT_NE(bubble, nullptr) << "the help is spoken at " << name(s);
        const Bounds words = bubble->bounds();
        EXPECT_GE(words.min().y, -7.68f) << name(s);
        EXPECT_LE(words.max().y, 7.68f) << name(s);
        EXPECT_GE(words.min().x, -7.68f * Screen::aspect()) << name(s);
        EXPECT_LE(words.max().x, 7.68f * Screen::aspect()) << name(s);
        // Counts the rows really compared; without it the test would pass if every row were out of
        // view.
        int rows = 0;
        for (GameObject* row : World::get().findObjectOfType<AudiobookChaptersMenu>()->unlockableChapters) {
            const Bounds r = row->getComponent<Collider2D>()->bounds();
            // A row that is only partly visible is still checked: with its top at -7 it counts,
            // with its top at -8 it is skipped.
            if (r.max().y < -7.68f || r.min().y > 7.68f) continue;  // scrolled out of view
            ++rows;
            EXPECT_FALSE(overlap(words, r)) << "the words cover " << row->name() << " at " << name(s);
        }
        EXPECT_GT(rows, 0) << name(s);
    }
}

// Goes into the dialog as a child would, by a tap on the creator's OK button. Then it speaks each
// line and checks it against every control, so one layout has to suit the longest text as well as
// the shortest.
TEST_F(HostWords, InTheNameDialogTheyCoverNoKeyNorTheNameRowBackOrOK) {
    // Every line the dialog's host says: the longest wraps the most.
    const char* lines[] = {"newhorse_name_y", "newhorse_name_i", "newhorse_name_empty_y", "newhorse_name_empty_i"};
    for (const Shape& s : kShapes) {
        startGame(s, 12);
        harness::loadScene("HorseCreator", false);
        harness::seconds(0.6f);  // buttons arm after half a second
        harness::tap(harness::centerOf(World::get().find("OKBtn")));
        harness::seconds(0.6f);
        GameObject* dialog = World::get().find("HorseNameDialog");
        ASSERT_TRUE(dialog && dialog->activeInHierarchy()) << name(s);
        // Makes sure the dialog's host speaks by herself, before the test starts lines of its own.
        ASSERT_NE(talkingBubble(), nullptr) << "the host asks for the name at " << name(s);

        std::vector<GameObject*> controls;
        for (HorseNameKey* k : World::get().findObjectsOfType<HorseNameKey>()) controls.push_back(k->gameObject());
        // A lower bound on the keys, so a keyboard that was not built or not found cannot pass
        // unnoticed.
        ASSERT_GE(controls.size(), 32u) << name(s);
        for (const char* c : {"HorseNameDiceBtn", "HorseNameOKBtn", "BackBtn", "HorseNamePortrait"}) {
            GameObject* o = World::get().find(c);
            ASSERT_TRUE(o && o->activeInHierarchy()) << c << " at " << name(s);
            controls.push_back(o);
        }
        // The name field is checked by its picture, apart from the controls, because there the
        // child has to read and not to touch.
        GameObject* field = World::get().find("HorseNameInput")->findDeep("Field");
        // Taken from inside the dialog, so that the lines go to its own host and not to another
        // badge in the scene.
        auto* badge = dialog->findDeep("HorseNameBadge")->getComponent<ExplainBadge>();
        for (const char* line : lines) {
            badge->talk(line, nullptr, false);
            harness::frames(2);
            const SpriteRenderer* bubble = talkingBubble();
            ASSERT_NE(bubble, nullptr) << line << " at " << name(s);
            const Bounds words = bubble->bounds();
            expectOnScreen(words, std::string(line) + " at " + name(s));
            for (GameObject* o : controls) {
                const auto* col = o->getComponent<Collider2D>();
                // A control without a collider, which the portrait may be, is measured by the
                // first picture found in it or below it.
                const Bounds b = col ? col->bounds() : o->getComponentInChildren<SpriteRenderer>()->bounds();
                EXPECT_FALSE(overlap(words, b)) << line << " covers " << o->name() << " at " << name(s);
            }
            EXPECT_FALSE(overlap(words, field->getComponent<SpriteRenderer>()->bounds()))
                << line << " covers the name at " << name(s);
        }
    }
}
