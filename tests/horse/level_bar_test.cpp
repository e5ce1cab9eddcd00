// The five-star ability bar and the two care bars of the horse card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderers.h"
#include "engine/world.h"
#include "horse/horse_statur_bar_big.h"
#include "horse/horse_status_bar_small.h"
#include "horse/level_bar.h"
#include "horse/progress_dialog_btn.h"
#include "ui/pink_of_death.h"

using namespace eng;

namespace {

// The three colours must differ from one another, because stars() finds a star's state by
// comparing exact colours and the first match wins.
const Color kNot = Color::rgb8(10, 10, 10);
const Color kReached = Color::rgb8(200, 200, 0);
const Color kNew = Color::rgb8(0, 200, 0);

class LevelBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        GameObject* o = World::get().create("Bar");
        bar = o->addComponent<LevelBar>();
        bar->notReachedColor = kNot;
        bar->reachedColor = kReached;
        bar->newColor = kNew;
        // Stars are pushed in index order, so levels[i] is the i-th letter that stars() returns.
        // Each needs a SpriteRenderer, since stars() reads the colour from it without a null
        // check.
        for (int i = 0; i < 5; ++i) {
            GameObject* s = World::get().create("Star" + std::to_string(i), o);
            s->addComponent<SpriteRenderer>();
            bar->levels.push_back(s);
        }
    }
    // 'n' unreached, 'r' reached, '+' new, one letter per star.
    std::string stars() const {
        std::string s;
        for (auto* o : bar->levels) {
            Color c = o->getComponent<SpriteRenderer>()->color();
            // A star in none of the three colours becomes '?', so one that was not painted shows
            // up in the failure message instead of passing for another state.
            s += c == kNot ? 'n' : c == kReached ? 'r' : c == kNew ? '+' : '?';
        }
        return s;
    }
    LevelBar* bar = nullptr;
};

// The level is written straight into the field, as a loaded scene would do, and start() has to
// paint it: level 3 gives three reached stars and two unreached. The two setLevel() calls then
// cover both ends of the range, 0 and 5.
TEST_F(LevelBarTest, StartShowsTheSceneLevel) {
    bar->level = 3;
    bar->start();
    EXPECT_EQ(stars(), "rrrnn");
    bar->setLevel(0);
    EXPECT_EQ(stars(), "nnnnn");
    bar->setLevel(5);
    EXPECT_EQ(stars(), "rrrrr");
}

// Each case starts from setLevel(start) and applies the calls in order.
struct NewLevelCase {
    const char* what;
    int start;
    std::vector<bool> calls;
    // The expected return value for the call at the same index, so this list needs at least as
    // many entries as calls.
    std::vector<bool> results;
    int level;
    bool newLevel;
    const char* stars;
};

// At most one star can be new at a time. From level 2 the first true gives level 3 and "rr+nn", a
// second true still returns true but leaves level 3, and a false returns to level 2 and "rrnnn".
// Only adding to a bar that already stands at 5 without a new star returns false.
TEST_F(LevelBarTest, SetNewLevelCases) {
    const NewLevelCase cases[] = {
        {"full bar refuses a new star", 5, {true}, {false}, 5, false, "rrrrr"},
        {"star that filled the bar is given back", 4, {true, false}, {true, true}, 4, false, "rrrrn"},
        {"second add keeps one new star", 2, {true, true}, {true, true}, 3, true, "rr+nn"},
        {"add twice then take back", 2, {true, true, false}, {true, true, true}, 2, false, "rrnnn"},
        {"take back without a new star", 3, {false}, {true}, 3, false, "rrrnn"},
        {"adding to an empty bar", 0, {true}, {true}, 1, true, "+nnnn"},
        {"star added to reach five", 4, {true}, {true}, 5, true, "rrrr+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one bar, and some end with newLevel set. Without this reset the next
        // case would begin with a new star already pending.
        bar->newLevel = false;
        bar->setLevel(c.start);
        for (size_t i = 0; i < c.calls.size(); ++i) EXPECT_EQ(bar->SetNewLevel(c.calls[i]), c.results[i]) << "call " << i;
        EXPECT_EQ(bar->level, c.level);
        EXPECT_EQ(bar->newLevel, c.newLevel);
        EXPECT_EQ(stars(), c.stars);
    }
}

struct CareBarFixture : ::testing::Test {
    void SetUp() override { World::reset(); }
    GameObject* part(const char* name, GameObject* parent) {
        GameObject* o = World::get().create(name, parent);
        o->addComponent<SpriteRenderer>();
        return o;
    }
};

// The cases sit on both sides of each limit: 0.15 is still bad, 0.16 almost bad and 0.21 good. The
// frame shares the filling's colour while the icon has its own set. Expected colours are read from
// the bar's fields, so changing a shade does not break the test.
TEST_F(CareBarFixture, LargeBarColoursFollowTheThresholds) {
    GameObject* root = World::get().create("Bar");
    auto* bar = root->addComponent<HorseStaturBarBig>();
    bar->statusFilling = part("Fill", root);
    bar->frame = part("Frame", root);
    bar->icon = part("Icon", root);
    bar->statusFilling->transform().setLocalScale({1, 0.7f, 1});
    struct Case {
        float status;
        Color bar, icon;
    };
    const Case cases[] = {
        {0.15f, bar->barColorBad, bar->iconColorBad},
        {0.16f, bar->barColorAlmostBad, bar->iconColorAlmostBad},
        {0.21f, bar->barColorGood, bar->iconColorGood},
        {0.f, bar->barColorBad, bar->iconColorBad},
        {1.f, bar->barColorGood, bar->iconColorGood},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // One bar runs through the whole table, so neighbouring cases need different status
        // values: update() skips the redraw when the status is unchanged.
        bar->status = c.status;
        bar->update();
        EXPECT_FLOAT_EQ(bar->statusFilling->transform().localScale().x, c.status);
        EXPECT_FLOAT_EQ(bar->statusFilling->transform().localScale().y, 0.7f) << "only the width follows the status";
        EXPECT_EQ(bar->statusFilling->getComponent<SpriteRenderer>()->color(), c.bar);
        EXPECT_EQ(bar->frame->getComponent<SpriteRenderer>()->color(), c.bar);
        EXPECT_EQ(bar->icon->getComponent<SpriteRenderer>()->color(), c.icon);
        EXPECT_FLOAT_EQ(bar->oldStatus, c.status);
    }
}

TEST_F(CareBarFixture, BarsRedrawOnlyWhenTheStatusChanged) {
    GameObject* root = World::get().create("Bar");
    auto* big = root->addComponent<HorseStaturBarBig>();
    big->statusFilling = part("Fill", root);
    big->status = 0.5f;
    big->update();
    // Something else scales the filling; an unchanged status leaves it alone.
    big->statusFilling->transform().setLocalScale({0.9f, 1, 1});
    // A redraw here would put the width back to 0.5, so the surviving 0.9 shows that update()
    // returned without touching the filling.
    big->update();
    EXPECT_FLOAT_EQ(big->statusFilling->transform().localScale().x, 0.9f);

    auto* small = root->addComponent<HorseStatusBarSmall>();
    small->statusFilling = part("SmallFill", root);
    small->update();
    EXPECT_FLOAT_EQ(small->statusFilling->transform().localScale().x, 0.f) << "a small bar starts empty";
    small->status = 0.3f;
    small->update();
    EXPECT_FLOAT_EQ(small->statusFilling->transform().localScale().x, 0.3f);
}

// The button is handed no reference to the dialog or the veil, so it has to reach both by itself
// when the message arrives. The veil is shown first, otherwise the check that it is hidden could
// pass without the button doing anything.
TEST_F(CareBarFixture, ProgressDialogCloseHidesDialogAndVeil) {
    auto* pod = PinkOfDeath::findOrCreate();
    ASSERT_TRUE(pod);
    pod->show();
    GameObject* dialog = World::get().create("LevelDialog");
    GameObject* close = World::get().create("Close", dialog);
    close->addComponent<ProgressDialogBtn>();
    close->sendMessage("ButtonPressed");
    EXPECT_FALSE(pod->shown());
    EXPECT_FALSE(dialog->activeSelf());
}

}  // namespace
