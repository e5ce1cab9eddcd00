// Horse portraits and profile cards: what a card shows for a horse, its modes, sorting and
// what a tap does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/gestures.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "horse/horse.h"
#include "horse/horse_portrait.h"
#include "horse/horse_profile.h"
#include "horse/level_bar.h"
#include "horse_fixture.h"

using namespace eng;

namespace {

// Calls fn on the object before its children, depth first, so two trees of the same shape are
// visited in the same order. PortraitDressedAgainLooksLikeAFreshOne relies on that to compare
// renderers pair by pair.
void walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (GameObject* c : o->children()) walk(c, fn);
}

// Collects the messages an archive object receives from its cards.
struct ArchiveProbe : Component {
    // Messages in the order they arrived, each with the object sent along, so a test can check the
    // name and the card from the same entry.
    std::vector<std::pair<std::string, GameObject*>> got;
    ArchiveProbe() {
        on("MarkHorseProfile", [this](const MsgArg& a) { got.emplace_back("MarkHorseProfile", a.asObject()); });
        on("DeleteHorseProfile", [this](const MsgArg& a) { got.emplace_back("DeleteHorseProfile", a.asObject()); });
    }
};

class HorseProfileTest : public horsetest::HorseWorld {
protected:
    // The base set-up resets the world and chooses the content folder, so it has to run before the
    // prefab is instantiated. A fatal assertion here keeps gtest from running the test body, which
    // uses root and card unchecked.
    void SetUp() override {
        HorseWorld::SetUp();
        root = World::get().instantiate("Prefabs/Horse/HorseProfile");
        ASSERT_TRUE(root);
        card = root->getComponent<HorseProfile>();
        ASSERT_TRUE(card);
    }
    // Horses made here differ only in their id until a test changes them, so the id tells which
    // one a card or portrait holds.
    static std::shared_ptr<HorseInfo> horse(int id = 0) {
        auto h = std::make_shared<HorseInfo>();
        h->horseID = id;
        h->name = "Sternchen";
        h->furColor = "c68642";
        h->maneColor = "3b2a20";
        return h;
    }
    static std::string text(GameObject* o) { return o->getComponent<TextRenderer>()->text(); }
    static int horsesUnder(GameObject* o) { return static_cast<int>(o->getComponentsInChildren<Horse>(true).size()); }
    GameObject* root = nullptr;
    HorseProfile* card = nullptr;
};

// Hunger, horseshoe status and level progress are percentages that become a bar's x scale, so 45
// gives 0.45 and 30 gives 0.3. The three ability levels reach their bars as plain numbers.
TEST_F(HorseProfileTest, CardShowsTheHorsesValues) {
    auto h = horse();
    h->hunger = 45;
    h->horseshoeStatus = 80;
    h->level = 7;
    h->levelProgress = 30;
    h->staminaLevel = 2;
    h->jumpingLevel = 5;
    h->speedLevel = 0;
    h->staminaPlus = 9;
    h->jumpingPlus = 0;
    h->speedPlus = 3;
    card->setHorseInfo(h);
    EXPECT_EQ(text(card->nameField), "Sternchen");
    EXPECT_FLOAT_EQ(card->hungerBar->transform().localScale().x, 0.45f);
    EXPECT_FLOAT_EQ(card->horseshoeBar->transform().localScale().x, 0.8f);
    EXPECT_EQ(text(card->levelCounter), "7");
    EXPECT_FLOAT_EQ(card->levelProgressBar->transform().localScale().x, 0.3f);
    EXPECT_EQ(card->staminaLevelBar->level, 2);
    EXPECT_EQ(card->jumpingLevelBar->level, 5);
    EXPECT_EQ(card->speedLevelBar->level, 0);
    struct Badge {
        GameObject* label;
        const char* text;
        bool shown;
    };
    // A label gets its text even for a bonus of zero, and it is the label's parent that is hidden,
    // so "+0" is written but not shown.
    for (const Badge& b : {Badge{card->staminaLevelPlus, "+9", true}, Badge{card->jumpingLevelPlus, "+0", false},
                           Badge{card->speedLevelPlus, "+3", true}}) {
        EXPECT_EQ(text(b.label), b.text);
        EXPECT_EQ(b.label->parent()->activeSelf(), b.shown) << b.text;
    }
    // The portrait's horse wears the card's horse.
    Horse* drawn = card->portrait->getComponent<HorsePortrait>()->horse->getComponent<Horse>();
    ASSERT_TRUE(drawn);
    // Compares pointers: the drawn horse shares the card's HorseInfo object and does not hold a
    // copy.
    EXPECT_EQ(drawn->horseInfo, h);
    walk(drawn->gameObject(), [](GameObject* o) {
        for (auto* r : o->getComponents<SpriteRenderer>()) EXPECT_EQ(r->sortingLayer(), "UI");
    });
}

TEST_F(HorseProfileTest, ModesShowTheirSections) {
    struct Case {
        int mode;
        int horses;
        bool white, del, bottom, level, top, name;
    };
    // A row is the mode, the number of saved horses, then the expected flags in the order of the
    // struct. Modes 5 and 9 with one horse hide the delete button that modes 5 and 7 show with
    // two, so the last horse is not offered for deletion.
    const Case cases[] = {
        {-1, 2, false, false, false, false, false, false}, {0, 2, false, false, false, false, false, false},
        {1, 2, false, false, false, false, false, true},   {2, 2, false, false, false, false, true, true},
        {3, 2, false, false, false, true, true, true},     {4, 2, false, false, true, true, true, true},
        {5, 2, true, true, true, true, true, true},        {5, 1, true, false, true, true, true, true},
        {6, 2, false, false, true, false, false, false},   {7, 2, true, true, true, true, true, true},
        {9, 1, true, false, true, true, true, true},
    };
    LumoControl* ctl = controller();
    ASSERT_TRUE(ctl->saveData);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " with " + std::to_string(c.horses) + " horses");
        // The save is filled before the mode is set because setProfileMode works out the delete
        // button from the number of horses. One card serves all rows, so a row also has to undo
        // what the row before switched on.
        ctl->saveData->horses.clear();
        for (int i = 0; i < c.horses; ++i) ctl->saveData->horses.push_back(horse(i));
        card->setProfileMode(c.mode);
        EXPECT_EQ(card->profileMode, c.mode);
        EXPECT_EQ(root->getComponent<SpriteRenderer>()->color().a > 0.99f, c.white);
        EXPECT_EQ(card->deleteBtn->activeSelf(), c.del);
        EXPECT_EQ(card->bottom->activeSelf(), c.bottom);
        EXPECT_EQ(card->level->activeSelf(), c.level);
        EXPECT_EQ(card->top->activeSelf(), c.top);
        EXPECT_EQ(card->name->activeSelf(), c.name);
    }
}

TEST_F(HorseProfileTest, ModeAppliesWhenTheCardStarts) {
    // Written straight to the field, without setProfileMode, so it is the start run by frame()
    // that has to apply it.
    card->profileMode = 1;
    frame();
    EXPECT_TRUE(card->name->activeSelf());
    EXPECT_FALSE(card->top->activeSelf());
}

TEST_F(HorseProfileTest, PortraitReplacesItsHorse) {
    auto* p = card->portrait->getComponent<HorsePortrait>();
    GameObject* placeholder = p->horse;
    // Both values are copied now because setHorseInfo may put another object in the placeholder's
    // place. Whichever horse is shown must stand where the placeholder stood, at the same size.
    Vec3 pos = placeholder->transform().localPosition();
    Vec3 scale = placeholder->transform().localScale();
    p->setHorseInfo(horse(1));
    p->setHorseInfo(horse(2));
    EXPECT_EQ(horsesUnder(card->portrait), 1);
    EXPECT_EQ(p->horse->parent(), card->portrait);
    EXPECT_EQ(p->horse->transform().localPosition(), pos);
    EXPECT_EQ(p->horse->transform().localScale(), scale);
    EXPECT_EQ(p->horse->getComponent<Horse>()->horseInfo->horseID, 2);
    EXPECT_EQ(p->horse->getComponent<Horse>()->lowestIndex, HorsePortrait::kHorseSortingIndex);
    // A portrait without a placeholder only remembers the horse.
    GameObject* bare = World::get().create("Bare");
    auto* empty = bare->addComponent<HorsePortrait>();
    empty->setHorseInfo(horse(3));
    EXPECT_EQ(empty->horseInfo->horseID, 3);
    EXPECT_EQ(horsesUnder(bare), 0);
}

// A portrait shown again is dressed in place: the same horse object, drawn exactly as a
// horse built fresh for the new horse would be, whatever layer and order the last one
// was moved to.
TEST_F(HorseProfileTest, PortraitDressedAgainLooksLikeAFreshOne) {
    auto* p = card->portrait->getComponent<HorsePortrait>();
    auto first = horse(1);
    // The first horse wears a blanket and the second a saddle, so a blanket left on would show up
    // as a difference from the fresh horse.
    first->accessories.push_back(std::make_shared<HorseAccessory>(HorseCreatorItemType::Blanket, 2));
    p->setHorseInfo(first);
    GameObject* shown = p->horse;
    p->putOnSortingLayer("UI");
    shown->getComponent<Horse>()->sortHorseToIndex(200);
    auto second = horse(2);
    second->furColor = "222222";
    second->maneColor = "f0e0a0";
    second->maneID = 3;
    second->tailID = 2;
    second->accessories.push_back(std::make_shared<HorseAccessory>(HorseCreatorItemType::Saddle, 1));
    p->setHorseInfo(second);
    EXPECT_EQ(p->horse, shown) << "no second horse is built";
    EXPECT_EQ(horsesUnder(card->portrait), 1);

    GameObject* other = World::get().instantiate("Prefabs/Horse/HorsePortrait");
    auto* fresh = other->getComponent<HorsePortrait>();
    fresh->setHorseInfo(second);
    std::vector<SpriteRenderer*> a, b;
    walk(p->horse, [&](GameObject* o) {
        for (auto* r : o->getComponents<SpriteRenderer>()) a.push_back(r);
    });
    walk(fresh->horse, [&](GameObject* o) {
        for (auto* r : o->getComponents<SpriteRenderer>()) b.push_back(r);
    });
    // Stops the test before the loop, which takes its length from a and indexes b with it.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i]->gameObject()->path());
        EXPECT_EQ(a[i]->sprite(), b[i]->sprite());
        EXPECT_EQ(a[i]->sortingLayer(), b[i]->sortingLayer());
        EXPECT_EQ(a[i]->sortingOrder(), b[i]->sortingOrder());
        EXPECT_EQ(a[i]->color().r, b[i]->color().r);
        EXPECT_EQ(a[i]->color().a, b[i]->color().a);
        EXPECT_EQ(a[i]->gameObject()->activeSelf(), b[i]->gameObject()->activeSelf());
    }
    EXPECT_EQ(p->horse->getComponent<Horse>()->horseInfo, second);
}

TEST_F(HorseProfileTest, SortingPutsTheHorseJustAboveItsPortrait) {
    card->setHorseInfo(horse());
    Horse* h = card->portrait->getComponent<HorsePortrait>()->horse->getComponent<Horse>();
    std::vector<std::pair<Renderer*, int>> before;
    walk(root, [&](GameObject* o) {
        // The drawn horse is left out because its orders follow the portrait, not the offset given
        // to the card. It is checked through lowestIndex below.
        if (o->getComponentInParent<Horse>()) return;
        for (auto* r : o->getComponents<Renderer>()) before.emplace_back(r, r->sortingOrder());
    });
    int next = card->sortToIndex(100);
    int highest = 0;
    walk(root, [&](GameObject* o) {
        for (auto* r : o->getComponents<Renderer>()) highest = std::max(highest, r->sortingOrder());
    });
    EXPECT_EQ(next, highest + 1) << "nothing of the card is at or above the next free order";
    for (auto [r, order] : before) EXPECT_EQ(r->sortingOrder(), order + 100) << r->gameObject()->path();
    int p = card->portrait->getComponent<Renderer>()->sortingOrder();
    // The horse starts two orders above the portrait's own renderer: with the portrait at 105, its
    // lowest part would be at 107.
    EXPECT_EQ(h->lowestIndex, p + 2);
    EXPECT_EQ(card->lowestIndex, 100);
    // Offsets count from the orders the card was built with: a renderer at 3 goes to 103 and then
    // to 13, not to 113.
    card->sortToIndex(10);
    for (auto [r, order] : before) EXPECT_EQ(r->sortingOrder(), order + 10) << "relative, not cumulative";
    EXPECT_EQ(h->lowestIndex, card->portrait->getComponent<Renderer>()->sortingOrder() + 2);
}

// Taps go through the real touch router at the card's place on screen.
class HorseProfileTapTest : public HorseProfileTest {
protected:
    // The save holds horses 4 and 9 with 4 active while the card shows 9, so a tap that chooses
    // the card's horse is visible as activeHorse changing to 9. The closing frame() runs the
    // card's start before the first tap.
    void SetUp() override {
        HorseProfileTest::SetUp();
        Screen::setSize(1280, 720);
        GameObject* cam = World::get().create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->transform().setLocalPosition({0, 0, -10});
        ctl = controller();
        ctl->saveData->horses = {horse(4), horse(9)};
        ctl->saveData->activeHorse = 4;
        card->setHorseInfo(ctl->saveData->horses[1]);
        frame();
    }
    // Down and up at one point with the same pointer id make a tap, not a drag. The frame
    // afterwards lets the world handle whatever the tap started.
    void tap() {
        Vec2 at = Camera::main()->worldToScreen({0, -2.5f, 0}).xy();  // on the card, off its buttons
        TouchRouter::get().touchDown(1, at);
        TouchRouter::get().touchUp(1, at);
        frame();
    }
    LumoControl* ctl = nullptr;
};

TEST_F(HorseProfileTapTest, TapOnANonSelectableCardChangesNothing) {
    tap();
    EXPECT_EQ(card->profileMode, 4);
    EXPECT_EQ(ctl->saveData->activeHorse, 4);
}

// With horseArchive left unset, the tap moves the card from mode 4 to mode 5 but does not touch
// the saved choice.
TEST_F(HorseProfileTapTest, TapOutsideTheArchiveOnlyMarksTheCard) {
    card->selectable = true;
    tap();
    EXPECT_EQ(card->profileMode, 5);
    EXPECT_TRUE(card->deleteBtn->activeSelf()) << "two horses saved";
    EXPECT_EQ(ctl->saveData->activeHorse, 4);
}

TEST_F(HorseProfileTapTest, TapInTheArchiveChoosesTheHorse) {
    GameObject* archive = World::get().create("HorseArchive");
    auto* probe = archive->addComponent<ArchiveProbe>();
    card->horseArchive = archive;
    card->selectable = true;
    const int64_t savedBefore = ctl->saveData->lastSave;
    tap();
    EXPECT_EQ(card->profileMode, 5);
    EXPECT_EQ(ctl->saveData->activeHorse, 9);
    ASSERT_EQ(probe->got.size(), 1u);
    EXPECT_EQ(probe->got[0].first, "MarkHorseProfile");
    EXPECT_EQ(probe->got[0].second, root);
    EXPECT_NE(ctl->saveData->lastSave, savedBefore) << "the choice is saved";

    // Deleting reaches the archive as a message too, with the card's root as its argument, so the
    // archive can tell which card asked.
    card->deleteHorse();
    ASSERT_EQ(probe->got.size(), 2u);
    EXPECT_EQ(probe->got[1].first, "DeleteHorseProfile");
    EXPECT_EQ(probe->got[1].second, root);
}

// The card has already started when it is switched off, so this covers taps after a later
// activation and not only after the first one.
TEST_F(HorseProfileTapTest, ReactivatedCardListensAgain) {
    card->selectable = true;
    root->setActive(false);
    root->setActive(true);
    frame();
    tap();
    EXPECT_EQ(card->profileMode, 5);
}

}  // namespace
