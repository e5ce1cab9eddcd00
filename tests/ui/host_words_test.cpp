// While a host talks, her speech bubble leaves free what the child needs right then: on the
// tournament screen the "Anderes Pferd" button and the difficulties, on the map with the
// horse list open the big card's level rosette, in the audiobook tent the chapters; and all
// of her words stay on screen. On a 4:3 tablet, the 16:9 layout and a very wide phone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/horse_archive.h"
#include "audiobook/audiobook_room.h"
#include "map/default_buttons.h"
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
const std::vector<Shape> kShapes = {{1024, 768}, {1280, 720}, {2400, 1080}};
std::string name(const Shape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

struct HostWords : ::testing::Test {
    void TearDown() override { Screen::setSize(1280, 720); }
};

// The game on a window of this shape, with two horses and the tour at `tutorialState`.
void startGame(const Shape& s, int tutorialState) {
    harness::reset();  // first, as its first call makes the window
    Screen::setSize(s.w, s.h);
    World::get().create("LumoControl")->addComponent<LumoControl>();
    LumoControl& c = *LumoControl::control;
    c.saveData->tutorialState = tutorialState;
    for (const char* n : {"Flocke", "Blitz"}) {
        auto h = std::make_shared<HorseInfo>();
        h->name = n;
        h->furColor = "8B5A2B";
        h->level = 5;
        StoreNewHorse(*c.saveData, h);
    }
    c.previousScene = "Map";
    c.tournamentStandings.clear();
    for (int id = -1; id < 4; ++id) c.tournamentStandings.push_back(StandingEntry{id, 0});
    c.Save();
}

// The bubble of the host who is talking, or nothing.
const SpriteRenderer* talkingBubble() {
    for (GameObject* o : World::get().findAllWithTag("ExplainBadge"))
        if (auto* b = o->getComponent<ExplainBadge>();
            b && b->talking && b->caption && b->caption->activeInHierarchy() && b->captionBubble)
            return b->captionBubble;
    return nullptr;
}

bool overlap(const Bounds& a, const Bounds& b) {
    return a.max().x > b.min().x && a.min().x < b.max().x && a.max().y > b.min().y && a.min().y < b.max().y;
}

}  // namespace

TEST_F(HostWords, OnTheTournamentScreenTheyLeaveTheButtonsFree) {
    for (const Shape& s : kShapes) {
        startGame(s, 2);  // the first tournament: the host explains the difficulties on arrival
        harness::loadScene("Tournament", false);
        harness::seconds(1.5f);
        const SpriteRenderer* bubble = talkingBubble();
        ASSERT_NE(bubble, nullptr) << "the host explains the screen at " << name(s);
        const Bounds words = bubble->bounds();
        EXPECT_LE(words.max().x, 7.68f * Screen::aspect()) << "the words end on screen at " << name(s);
        for (const char* control : {"ChooseOtherHorseBtn", "DifficultyBtn0", "DifficultyBtn1", "DifficultyBtn2"}) {
            GameObject* o = World::get().find(control);
            ASSERT_NE(o, nullptr) << control;
            EXPECT_FALSE(overlap(words, o->getComponent<Collider2D>()->bounds()))
                << "the words cover " << control << " at " << name(s);
        }
    }
}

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
        GameObject* rosette = archive->activeHorseProfile ? archive->activeHorseProfile->findDeep("LevelBadge") : nullptr;
        ASSERT_NE(rosette, nullptr) << name(s);
        ASSERT_TRUE(rosette->activeInHierarchy()) << name(s);
        EXPECT_FALSE(overlap(bubble->bounds(), rosette->getComponent<SpriteRenderer>()->bounds()))
            << "the words cover the big card's level at " << name(s);
    }
}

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
        int rows = 0;
        for (GameObject* row : World::get().findObjectOfType<AudiobookChaptersMenu>()->unlockableChapters) {
            const Bounds r = row->getComponent<Collider2D>()->bounds();
            if (r.max().y < -7.68f || r.min().y > 7.68f) continue;  // scrolled out of view
            ++rows;
            EXPECT_FALSE(overlap(words, r)) << "the words cover " << row->name() << " at " << name(s);
        }
        EXPECT_GT(rows, 0) << name(s);
    }
}
