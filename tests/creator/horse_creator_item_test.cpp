// Item cards: the picture of each category, the colour swatch and its dragged copy, the
// plate and frame, and the bonus badges.
#include <gtest/gtest.h>

#include <optional>

#include "core/lumo_control.h"
#include "creator/horse_creator_item.h"
#include "creator/horse_creator_item_bonus_badge.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "horse/auto_sd_sprites.h"
#include "horse/horse.h"
#include "horse/horse_accessory_attribute_table.h"
#include "support/game_harness.h"
#include "ui/auto_frame.h"
#include "ui/scene_kit.h"

using namespace eng;
using T = HorseCreatorItemType;

// Checks the naming rule alone, without a world or any loaded pictures. IDs are padded to two
// digits, so 3 becomes 03, while 100 keeps its three. The dragging flag changes the picture of a
// colour but not that of the tail in the table.
TEST(HorseCreatorItem, ArtworkOfEveryCategory) {
    struct Case {
        T type;
        int id;
        bool dragging;
        const char* sheet;
        const char* sprite;
    } cases[] = {
        {T::Color, 5, false, "", "Sprites/UI/color_swatch"},
        {T::Color, 5, true, "", "Sprites/UI/color_swatch_drag"},
        {T::Mane, 3, false, "Sprites/Horse/mane", "horse_mane_03"},
        {T::Tail, 8, true, "Sprites/Horse/tail", "horse_tail_08"},
        {T::Blanket, 2, false, "Sprites/Horse/blanket", "assets_horse_decke_02"},
        {T::Saddle, 100, false, "Sprites/Horse/saddle", "assets_horse_saettel_100"},
        {T::SaddlePad, 12, false, "Sprites/Horse/saddle_pad", "assets_horse_schabracke_12"},
        {T::HeadCollar, 7, false, "Sprites/Horse/head_collar", "assets_horse_halfter_07"},
        {T::Bandage, 46, false, "Sprites/Horse/bandage", "assets_horse_bandagen_46"},
        {T::Decoration, 9, false, "Sprites/Horse/decoration", "deko_mane_neck_09"},
        {T::Decoration, 27, false, "Sprites/Horse/decoration", "deko_mane_neck_27"},
        {T::Decoration, 28, false, "Sprites/Horse/decoration", "assets_horse_deko_tail_01"},
        {T::Decoration, 30, false, "Sprites/Horse/decoration", "assets_horse_deko_tail_03"},
    };
    for (const Case& c : cases) {
        // The last argument is the number of neck decorations. IDs up to 27 use a neck picture
        // under their own number, and higher ones a tail picture counted from one again: 28 - 27
        // gives 01 and 30 - 27 gives 03.
        CreatorItemArtwork a = creatorItemArtwork(c.type, c.id, c.dragging, 27);
        // Type and ID are printed on failure, because the rows share one line of code and could
        // not be told apart otherwise.
        EXPECT_EQ(a.sheet, c.sheet) << static_cast<int>(c.type) << " " << c.id;
        EXPECT_EQ(a.sprite, c.sprite) << static_cast<int>(c.type) << " " << c.id;
    }
}

namespace {
// Makes a card from its prefab. The fields must be filled before initialize, which builds picture,
// tint and badges from them. A test that needs further fields, such as the hair colour, has to set
// up its card by hand.
HorseCreatorItem* makeCard(T type, int id, const std::string& hex = "ffffff", bool dragging = false) {
    World& w = World::get();
    GameObject* o = w.instantiate("Prefabs/HorseCreator/HorseCreatorItem");
    auto* item = o->getComponent<HorseCreatorItem>();
    item->itemType = type;
    item->itemID = id;
    item->colorHex = hex;
    item->isDragging = dragging;
    item->initialize();
    return item;
}

// The least a card test needs: save control, camera and scene manager. It begins with a reset, so
// it belongs at the start of a test, before the first card is made.
void plainScene() {
    harness::reset();
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    scenekit::camera(w);
    scenekit::sceneManager(w);
}

// Looks at the card's direct children and keeps their order. The badge test relies on this: index
// 0 is the lowest badge and index 1 the one above it.
std::vector<HorseCreatorItemBonusBadge*> badgesOf(HorseCreatorItem* card) {
    std::vector<HorseCreatorItemBonusBadge*> out;
    for (GameObject* c : card->gameObject()->children())
        if (auto* b = c->getComponent<HorseCreatorItemBonusBadge>()) out.push_back(b);
    return out;
}
}  // namespace

TEST(HorseCreatorItem, ColourCardIsATintedSwatchWithAPlateAndFrameForSelection) {
    plainScene();
    HorseCreatorItem* red = makeCard(T::Color, 22, "CC0000");
    auto* r = red->gameObject()->getComponent<SpriteRenderer>();
    ASSERT_TRUE(r->sprite());
    EXPECT_EQ(red->getComponent<AutoSDSprites>()->loadedPath(), "Sprites/UI/color_swatch-half");
    EXPECT_EQ(r->color(), Color::rgb8(0xCC, 0, 0));

    // Plate and frame match the picture plus its padding, 2.8 high, and start hidden.
    const float w = r->sprite()->size().x + 0.3f;
    EXPECT_NEAR(red->bg->transform().localScale().x, w * 100, 1e-3);
    EXPECT_NEAR(red->bg->transform().localScale().y, 280, 1e-3);
    ASSERT_TRUE(red->frame());
    EXPECT_FALSE(red->bg->activeSelf());
    EXPECT_FALSE(red->frame()->activeSelf());
    // One corner stands for the whole frame here. Layer and order are checked on it because they
    // decide whether the frame is drawn in front of the card.
    auto* corner = red->frame()->getComponent<AutoFrame>()->bottomRight->getComponent<SpriteRenderer>();
    EXPECT_EQ(corner->sortingLayer(), "UI");
    EXPECT_EQ(corner->sortingOrder(), 1);
    EXPECT_TRUE(red->gameObject()->getComponent<BoxCollider2D>());
    EXPECT_TRUE(red->gameObject()->compareTag("HorseCreatorItem"));

    // Selecting a card has to switch plate and frame on together; both were off right after
    // initialize.
    red->setActive(true, false);
    EXPECT_TRUE(red->bg->activeSelf());
    EXPECT_TRUE(red->frame()->activeSelf());

    // The same colour as a dragged copy: the tint must stay the same while the picture changes to
    // the larger one.
    HorseCreatorItem* dragged = makeCard(T::Color, 22, "CC0000", true);
    EXPECT_EQ(dragged->getComponent<AutoSDSprites>()->loadedPath(), "Sprites/UI/color_swatch_drag-half");
    EXPECT_EQ(dragged->gameObject()->getComponent<SpriteRenderer>()->color(), Color::rgb8(0xCC, 0, 0));
    EXPECT_GT(dragged->gameObject()->getComponent<SpriteRenderer>()->sprite()->size().x, r->sprite()->size().x);
}

TEST(HorseCreatorItem, OneBadgePerBonusStackedUpFromTheBottomInTableOrder) {
    plainScene();
    auto& table = HorseAccessoryAttributeTable::table;
    // A full copy, not a reference. The table is shared by the whole program, so the test puts it
    // back at the end to keep its made-up entries away from other tests.
    const auto saved = table;
    // The key is the category name followed by the ID. Stamina is written first here, yet the
    // speed badge is expected first, so the badges follow the table's own order and not the order
    // of writing.
    table["Saddle60"] = {{HorseCreatorItemBonusType::Stamina, 5}, {HorseCreatorItemBonusType::Speed, 5}};
    // Removing the entry makes sure that saddle 61 has no bonus, whatever the real table says
    // about it.
    table.erase("Saddle61");

    HorseCreatorItem* two = makeCard(T::Saddle, 60);
    auto badges = badgesOf(two);
    ASSERT_EQ(badges.size(), 2u);
    // Undoes the plate's scale of 100 per unit to get the card's width in the units used for the
    // badge positions.
    const float w = two->bg->transform().localScale().x / 100;
    const Vec3 size = badges[0]->gameObject()->getComponent<SpriteRenderer>()->bounds().size();
    const float bw = size.x, bh = size.y;
    EXPECT_EQ(badges[0]->type, HorseCreatorItemBonusType::Speed);
    EXPECT_EQ(badges[1]->type, HorseCreatorItemBonusType::Stamina);
    const Vec3 p0 = badges[0]->transform().localPosition(), p1 = badges[1]->transform().localPosition();
    // The badge's centre lies half its own width inside the card's right edge, so the two right
    // edges are flush.
    EXPECT_NEAR(p0.x, w / 2 - bw / 2, 1e-4);
    // The card is 2.8 high around its middle, so its bottom is at -1.4. Half the badge's height
    // stands it on that edge and 0.05 lifts it a little. A badge 0.5 high would be centred at 0.25
    // - 1.4 + 0.05 = -1.1.
    EXPECT_NEAR(p0.y, bh / 2 - 1.4f + 0.05f, 1e-4);
    // The next badge is one badge height and a gap of 0.1 further up. With a height of 0.5 that is
    // 0.6 above the first, at -0.5.
    EXPECT_NEAR(p1.y, bh / 2 - 1.4f + (bh + 0.1f) + 0.05f, 1e-4);
    for (auto* b : badges) {
        EXPECT_EQ(b->bonusText->getComponent<TextRenderer>()->text(), "+5");
        // Adding the three flags counts the visible icons, so a badge showing two icons fails just
        // as one showing none does.
        int shown = b->iconSpeed->activeSelf() + b->iconJumping->activeSelf() + b->iconStamina->activeSelf();
        EXPECT_EQ(shown, 1);
    }
    EXPECT_TRUE(badges[0]->iconSpeed->activeSelf());
    EXPECT_TRUE(badges[1]->iconStamina->activeSelf());

    EXPECT_TRUE(badgesOf(makeCard(T::Saddle, 61)).empty()) << "no table entry, no badge";
    EXPECT_TRUE(badgesOf(makeCard(T::Mane, 1)).empty());
    table = saved;
}

TEST(HorseCreatorItem, BadgeShowsPlusValueAndExactlyTheIconOfItsType) {
    plainScene();
    GameObject* o = World::get().instantiate("Prefabs/HorseBox/ItemBadge");
    auto* b = o->getComponent<HorseCreatorItemBonusBadge>();
    b->setTypeAndBonus(HorseCreatorItemBonusType::Jumping, 3);
    EXPECT_EQ(b->bonusText->getComponent<TextRenderer>()->text(), "+3");
    EXPECT_FALSE(b->iconSpeed->activeSelf());
    EXPECT_TRUE(b->iconJumping->activeSelf());
    EXPECT_FALSE(b->iconStamina->activeSelf());
    // The second call on the same badge must also hide the icon of the first. Merely switching the
    // new icon on would leave two showing.
    b->setTypeAndBonus(HorseCreatorItemBonusType::Speed, 12);
    EXPECT_EQ(b->bonusText->getComponent<TextRenderer>()->text(), "+12");
    EXPECT_TRUE(b->iconSpeed->activeSelf());
    EXPECT_FALSE(b->iconJumping->activeSelf());
}

// Mane and tail cards draw their style in the hair colour of the horse being dressed, on a
// framed card with the horse in separate untinted layers that lie exactly over the hair.
TEST(HorseCreatorItem, HairCardsShowTheChosenHairColourOverAnUntintedHorse) {
    plainScene();
    struct Case {
        T type;
        // An empty value means that the horse has no hair colour yet. The card then uses the
        // fallback colour instead of staying white.
        std::optional<std::string> hair;
        Color expected;
        bool croup;
    } cases[] = {
        {T::Mane, "F2CC0F", Color::rgb8(0xF2, 0xCC, 0x0F), false},
        {T::Tail, "3d3536", Color::rgb8(0x3d, 0x35, 0x36), true},
        {T::Mane, std::nullopt, kHorseFallbackColor, false},
    };
    for (const Case& c : cases) {
        GameObject* o = World::get().instantiate("Prefabs/HorseCreator/HorseCreatorItem");
        auto* card = o->getComponent<HorseCreatorItem>();
        card->itemType = c.type;
        card->itemID = 4;
        // Has to be set before initialize, which tints the hair with it. This is why the card is
        // not made with makeCard.
        card->hairColorHex = c.hair;
        card->initialize();
        card->initialize();  // a second look replaces the layers instead of stacking them
        auto* hair = o->getComponent<SpriteRenderer>();
        ASSERT_TRUE(hair->sprite());
        EXPECT_EQ(hair->color(), c.expected) << c.hair.value_or("none");

        ASSERT_TRUE(card->horseLayer());
        auto* back = card->horseLayer()->getComponent<SpriteRenderer>();
        ASSERT_TRUE(back && back->sprite()) << "the card with the horse is drawn";
        EXPECT_EQ(back->color(), Color::white());
        // Layers of equal picture size can lie exactly over each other without offsets of their
        // own. A picture cropped differently would shift the horse against its hair.
        EXPECT_EQ(back->sprite()->size(), hair->sprite()->size()) << "layers share one picture frame";
        EXPECT_LT(back->sortingOrder(), hair->sortingOrder());
        // Together with the checks around it this fixes the drawing order from back to front:
        // plate, horse, hair and, on tail cards, the croup.
        EXPECT_LT(card->bg->getComponent<SpriteRenderer>()->sortingOrder(), back->sortingOrder());
        int layers = 0;
        // Each matching child adds one. If the second initialize had kept the old layers, a mane
        // card would count 2 and a tail card 4.
        for (GameObject* ch : o->children()) layers += ch->name() == "CardHorse" || ch->name() == "CardCroup";
        EXPECT_EQ(layers, c.croup ? 2 : 1);
        ASSERT_EQ(card->croupLayer() != nullptr, c.croup);
        if (c.croup) {
            auto* front = card->croupLayer()->getComponent<SpriteRenderer>();
            ASSERT_TRUE(front->sprite());
            EXPECT_GT(front->sortingOrder(), hair->sortingOrder()) << "the croup covers the tail's root";
            EXPECT_EQ(front->color(), Color::white());
        }
    }
    // Accessory and colour cards have no such layers.
    EXPECT_FALSE(makeCard(T::Saddle, 3)->horseLayer());
    EXPECT_FALSE(makeCard(T::Color, 3, "797375")->horseLayer());
}
