// The drawer strip: palette, layout, the horse box filter, selecting, pulling cards out
// and dropping them, and the colour preview while dragging.
#include <gtest/gtest.h>

#include "creator/horse_creator_container.h"
#include "creator_fixture.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;
using namespace creatortest;
using T = HorseCreatorItemType;

namespace {
// Lists the colours in the order cards() returns the cards, so comparing the result with a list
// checks order as well as content. The comparison is on text, so upper and lower case count: the
// palette holds both "ffffff" and "CC0000".
std::vector<std::string> hexes() {
    std::vector<std::string> out;
    for (HorseCreatorItem* c : drawer().cards()) out.push_back(c->colorHex);
    return out;
}
// Gives the name of the clip set on the SceneManager's audio source, or an empty string while none
// is set. It tells which sound was chosen, not whether it is still playing. A scene with a
// SceneManager must exist before the call.
std::string sceneSound() {
    auto* src = World::get().findWithTag("SceneManager")->getComponent<AudioSource>();
    return src->clip() ? src->clip()->name : "";
}
}  // namespace

TEST(HorseCreatorContainer, OffersSixteenColoursOrAllThirtyInTheAllItemsMode) {
    openCreator();
    auto cards = drawer().cards();
    ASSERT_EQ(cards.size(), 16u);
    EXPECT_EQ(hexes(), std::vector<std::string>(HorseCreatorContainer::colors.begin(),
                                                HorseCreatorContainer::colors.begin() + 16));
    EXPECT_EQ(cards.front()->colorHex, "ffffff");
    EXPECT_EQ(cards.back()->colorHex, "905716");
    // Card IDs count from one while the palette array counts from zero, so the sixteenth card,
    // colors[15], has ID 16.
    EXPECT_EQ(cards.back()->itemID, 16);
    // The strip starts with its first card at the left screen edge.
    const float W = 2 * currentHalfWidth();
    EXPECT_NEAR(drawer().transform().position().x, drawer().max.x, 1e-4);
    // The strip is placed by its middle, so its rightmost position is half the content minus half
    // the screen. With content 20 wide and a screen of 12, that is 10 - 6 = 4, and the content's
    // left edge lies at 4 - 10 = -6, the screen's left edge. Content narrower than the screen
    // gives 0 instead of a negative limit.
    EXPECT_NEAR(drawer().max.x, std::max(0.f, drawer().contentWidth() / 2 - W / 2), 1e-4);
    const Bounds first = cards.front()->getComponent<SpriteRenderer>()->bounds();
    // The first card stands 0.3 in from the edge, because the layout cursor starts one spacing
    // into the strip.
    EXPECT_NEAR(first.min().x, -W / 2 + 0.3f, 1e-3);

    // Not "vortem42": the trigger name is compared exactly.
    openCreator({.storedHorseNames = {"vortem42"}});
    EXPECT_EQ(drawer().cards().size(), 16u);
    // The trigger name is second in the list here, so the search must look past the first stored
    // horse.
    openCreator({.storedHorseNames = {"Blitz", "Vortem42"}});
    cards = drawer().cards();
    ASSERT_EQ(cards.size(), 30u);
    EXPECT_EQ(hexes(), std::vector<std::string>(HorseCreatorContainer::colors.begin(), HorseCreatorContainer::colors.end()));
    EXPECT_EQ(card("Item_Color_22")->colorHex, "CC0000");
    EXPECT_EQ(cards.back()->colorHex, "F4A9BE");
}

TEST(HorseCreatorContainer, DoubleRowLayoutOfTheWorkedExample) {
    std::vector<Vec2> c;
    // Five cards two units wide, spacing 1: columns close after cards 2, 4 and 5 and once
    // more after the loop.
    EXPECT_FLOAT_EQ(HorseCreatorContainer::layOutCards({2, 2, 2, 2, 2}, 1, 0, true, c), 13.f);
    ASSERT_EQ(c.size(), 5u);
    // The cursor starts at the spacing, 1, and a card's centre lies half its width further on: 1 +
    // 1 = 2. Closing a column adds 2 + 1 = 3, which gives centres at 5 and 8. The fifth card sits
    // alone in the upper row. Four closings make the returned width 1 + 4 * 3 = 13.
    const std::vector<Vec2> want = {{2, 0}, {2, -2.75f}, {5, 0}, {5, -2.75f}, {8, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(c[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(c[i].y, want[i].y) << i;
    }
    // One row: every card moves the cursor by its width and the spacing.
    EXPECT_FLOAT_EQ(HorseCreatorContainer::layOutCards({2, 3, 1}, 1, -0.5f, false, c), 1 + 3 + 4 + 2);
    // After the first card the cursor is at 1 + 3 = 4, and half of the second card's width of 3
    // puts its centre at 5.5.
    EXPECT_FLOAT_EQ(c[1].x, 1 + 3 + 1.5f);
    EXPECT_FLOAT_EQ(c[1].y, -0.5f);
    // With no cards just the starting spacing comes back, even in the double-row mode, where a
    // column is also closed after the loop.
    EXPECT_FLOAT_EQ(HorseCreatorContainer::layOutCards({}, 0.3f, 0, true, c), 0.3f);
}

namespace {
// Stands in for the horse box's manager: the strip only asks for it by name.
struct HorseBoxManager : Component {
    // Drops in the order they arrive. Type and ID are copied out instead of keeping the card's
    // pointer, so the record does not depend on how long the dropped card lives.
    std::vector<std::pair<T, int>> dropped;
    // The handler is registered under the message name that the strip sends on a drop. The message
    // argument must be an object that carries a HorseCreatorItem, since its type and ID are read
    // straight from it.
    HorseBoxManager() {
        on("addItemToHorse", [this](const MsgArg& a) {
            auto* item = a.asObject()->getComponent<HorseCreatorItem>();
            dropped.emplace_back(item->itemType, item->itemID);
        });
    }
};

// Builds a strip outside the creator scene, for one horse that owns exactly the given accessories.
// LumoControl has to be created first, because its save data receives the horse further down. The
// batch stays open until the function returns, so the tabs are set before it ends. Callers run a
// frame before they fill the strip.
HorseCreatorContainer* horseBoxStrip(const std::vector<std::pair<T, int>>& unlocked) {
    harness::reset();
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    World::Batch b(w);
    auto h = std::make_shared<HorseInfo>();
    h->name = "Blitz";
    for (auto [t, id] : unlocked) h->unlockedAccessories.push_back(std::make_shared<HorseAccessory>(t, id));
    StoreNewHorse(*LumoControl::control->saveData, h);
    h->unlockedAccessories.clear();  // the recipe gives the standard set; keep only ours
    for (auto [t, id] : unlocked) h->unlockedAccessories.push_back(std::make_shared<HorseAccessory>(t, id));
    scenekit::camera(w);
    scenekit::sceneManager(w)->addComponent<HorseBoxManager>();
    GameObject* strip = w.create("Strip");
    strip->setTag("StickerMenuContainer");
    // The width of 10 is just a starting value that filling the strip replaces. The height of 3.8
    // has to survive, and the test below checks both.
    strip->addComponent<BoxCollider2D>()->setSize({10, 3.8f});
    auto* c = strip->addComponent<HorseCreatorContainer>();
    // The position in this list is the argument of fillWithItems: 0 shows saddle pads and 1 shows
    // blankets.
    c->tabs = {ItemTypeCountRelation{T::SaddlePad, 50}, ItemTypeCountRelation{T::Blanket, 12}};
    return c;
}
}  // namespace

// The pads are unlocked as 7 and then 3 but must appear as 3 and then 7, so the strip follows the
// IDs and not the order of unlocking. Saddle 5 belongs to another category and must stay out.
TEST(HorseCreatorContainer, HorseBoxShowsOnlyWhatTheHorseHasUnlocked) {
    HorseCreatorContainer* c = horseBoxStrip({{T::SaddlePad, 7}, {T::SaddlePad, 3}, {T::Saddle, 5}});
    harness::frames(1);
    c->fillWithItems(0);
    auto cards = c->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->itemID, 3);
    EXPECT_EQ(cards[1]->itemID, 7);

    // A category the horse has nothing of: an empty strip exactly one screen wide.
    // A card dragged onto the horse goes to the horse box's manager.
    GameObject* standIn = World::get().create("HorseStandIn");
    standIn->setTag("Horse");
    standIn->transform().setLocalPosition({0, 5, 0});
    // Centred on (0, 5) and 4 by 2 in size, the box covers x from -2 to 2 and y from 4 to 6. The
    // drag ends in its middle.
    standIn->addComponent<BoxCollider2D>()->setSize({4, 2});
    harness::frames(1);
    const Vec2 start = harness::centerOf(cards[0]->gameObject());
    dragFrom(start, {start + Vec2{0, 1.5f}, {0, 5}});
    auto* box = World::get().findWithTag("SceneManager")->getComponent<HorseBoxManager>();
    ASSERT_EQ(box->dropped.size(), 1u);
    EXPECT_EQ(box->dropped[0], std::make_pair(T::SaddlePad, 3));

    c->fillWithItems(1);
    EXPECT_TRUE(c->cards().empty());
    const float W = 2 * currentHalfWidth();
    // An empty strip still gets a collider as wide as the screen. Both limits are then W / 2 - W /
    // 2 = 0, so there is nowhere to scroll.
    EXPECT_NEAR(c->getComponent<BoxCollider2D>()->size().x, W, 1e-4);
    EXPECT_FLOAT_EQ(c->max.x, 0);
    EXPECT_FLOAT_EQ(c->min.x, 0);
    EXPECT_NEAR(c->getComponent<BoxCollider2D>()->size().y, 3.8f, 1e-5) << "height unchanged";
}

TEST(HorseCreatorContainer, TappingSelectsOneCardAndSwitchingTabsDeselects) {
    openCreator();
    HorseCreatorItem* a = card("Item_Color_03");
    HorseCreatorItem* b = card("Item_Color_09");
    harness::tap(harness::centerOf(a->gameObject()));
    EXPECT_EQ(drawer().activeItem, a);
    EXPECT_TRUE(a->selected());
    EXPECT_EQ(sceneSound(), "button");
    harness::tap(harness::centerOf(b->gameObject()));
    EXPECT_EQ(drawer().activeItem, b);
    EXPECT_FALSE(a->selected());
    harness::tap(harness::centerOf(b->gameObject()));
    EXPECT_EQ(drawer().activeItem, b) << "tapping the selected card keeps it selected";
    EXPECT_TRUE(b->selected());

    // Changing the tab refills the strip with other cards, so the old selection has to be cleared
    // along with them. The tap on the body afterwards proves it: a selection left over from before
    // would have changed the coat or the mane.
    harness::tap(harness::centerOf(World::get().find("Tab_Mane")));
    EXPECT_EQ(drawer().activeItem, nullptr);
    EXPECT_EQ(drawer().cards().size(), 8u);
    EXPECT_EQ(drawer().cards().front()->itemType, T::Mane);
    harness::tap(bodyPoint());
    EXPECT_FALSE(horse().furColor.has_value()) << "no item selected after the switch";
    EXPECT_EQ(horse().maneID, 1);
}

TEST(HorseCreatorContainer, ACardCanBePulledOutLateInTheSamePan) {
    openCreator();
    HorseCreatorItem* c = card("Item_Color_08");
    const Vec2 start = harness::centerOf(c->gameObject());
    const float stripX = drawer().transform().position().x;
    // Sideways first: the strip follows the finger and nothing comes out.
    dragFrom(start, {start + Vec2{-1.5f, 0.f}, start + Vec2{-1.5f, 0.8f}}, false);
    // The finger is 1.5 units beside its start column, more than the one unit allowed, so rising
    // by 0.8 does not pull the card out.
    EXPECT_EQ(drawer().draggedItem(), nullptr);
    EXPECT_LT(drawer().transform().position().x, stripX);
    // Back within one unit of the start column and above it: out it comes.
    moveOn(start + Vec2{-1.5f, 0.8f}, {start + Vec2{-0.5f, 0.9f}}, false);
    GameObject* copy = drawer().draggedItem();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sceneSound(), "pickup");
    auto* item = copy->getComponent<HorseCreatorItem>();
    EXPECT_TRUE(item->isDragging);
    EXPECT_EQ(item->colorHex, c->colorHex);
    // Read after the copy has come out, because the strip was still following the finger up to
    // that point.
    const float stripNow = drawer().transform().position().x;
    // From now on the copy follows the finger and the strip stays put.
    harness::move(besideHorse());
    harness::frames(1);
    EXPECT_NEAR(copy->transform().position().x, besideHorse().x, 1e-3);
    EXPECT_NEAR(copy->transform().position().y, besideHorse().y, 1e-3);
    EXPECT_FLOAT_EQ(drawer().transform().position().x, stripNow);
    harness::release(besideHorse());
    harness::frames(1);
    EXPECT_EQ(drawer().draggedItem(), nullptr);
    EXPECT_EQ(World::get().find("DraggedItem"), nullptr) << "a card dropped beside the horse vanishes";
    EXPECT_FALSE(horse().furColor.has_value());
}

TEST(HorseCreatorContainer, AManeDroppedOnTheBodyIsPutOnTheHorse) {
    openCreator();
    harness::tap(harness::centerOf(World::get().find("Tab_Mane")));
    const Vec2 start = harness::centerOf(card("Item_Mane_03")->gameObject());
    const Vec2 body = bodyPoint();
    // Without a closing false the drag ends by lifting the finger, so this is a real drop on the
    // body. The mane goes on although the finger is over the body and not over the hair.
    dragFrom(start, {start + Vec2{0, 1.5f}, body});
    EXPECT_EQ(horse().maneID, 3);
    EXPECT_EQ(sceneSound(), "placeiz");
    EXPECT_EQ(World::get().find("DraggedItem"), nullptr);
    // The horse's outlines follow the new mane.
    auto* neck = manager().horse->getComponent<Horse>()->maneNeck;
    EXPECT_EQ(neck->getComponent<SpriteRenderer>()->sprite()->name, "horse_mane_neck_03-half");
    EXPECT_TRUE(neck->compareTag("HorseManeTail"));
}

TEST(HorseCreatorContainer, ADraggedColourIsPreviewedWhereTheFingerIs) {
    openCreator();
    // Coat and hair start with colours that differ from each other and from the dragged one, so a
    // restored value cannot be mistaken for a preview.
    horse().furColor = "ffffff";
    horse().maneColor = horse().tailColor = "3d3536";
    const Vec2 start = harness::centerOf(card("Item_Color_07")->gameObject());
    const Vec2 body = bodyPoint(), mane = manePoint();
    // The closing false keeps the finger down. The checks that follow therefore see the preview
    // and not the result of a drop.
    dragFrom(start, {start + Vec2{0, 1.5f}, body}, false);
    EXPECT_EQ(horse().furColor, "c05131");
    EXPECT_EQ(horse().maneColor, "3d3536");
    moveOn(body, {mane}, false);
    EXPECT_EQ(horse().maneColor, "c05131") << "mane and tail win over the body";
    EXPECT_EQ(horse().tailColor, "c05131");
    EXPECT_EQ(horse().furColor, "ffffff") << "the coat is put back";
    // This move lifts the finger at its end. Beside the horse there is nothing to colour, so the
    // values from before the drag must be back in place.
    moveOn(mane, {besideHorse()});
    EXPECT_EQ(horse().furColor, "ffffff");
    EXPECT_EQ(horse().maneColor, "3d3536");
    EXPECT_EQ(horse().tailColor, "3d3536");

    // Dropped on the body, the previewed colour stays (once the strip has come to rest).
    harness::frames(40);
    // The card's centre is measured again, since the strip may stand elsewhere after the first
    // drag and the old point could miss the card.
    const Vec2 again = harness::centerOf(card("Item_Color_07")->gameObject());
    dragFrom(again, {again + Vec2{0, 1.5f}, body});
    EXPECT_EQ(horse().furColor, "c05131");
    EXPECT_EQ(horse().maneColor, "3d3536");
}
