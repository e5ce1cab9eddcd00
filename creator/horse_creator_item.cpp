/*
 * Builds an item card from its fields and handles its selection. The prefab builder makes the bare
 * object; whoever instantiates it sets type, id and colours and then calls initialize(), which
 * picks the artwork, stacks the layers, sizes plate, frame and touch area to the picture and adds
 * the bonus badges. Sizes are taken from the loaded picture, so loading has to come first. A tap
 * selects the card and tells the drawer, which in turn switches the other cards off.
 */
#include "creator/horse_creator_item.h"

#include "core/lumo_control.h"
#include "creator/horse_creator_container.h"
#include "creator/horse_creator_item_bonus_badge.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "horse/auto_sd_sprites.h"
#include "horse/horse.h"
#include "horse/horse_accessory_attribute_table.h"
#include "ui/auto_frame.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

CreatorItemArtwork creatorItemArtwork(HorseCreatorItemType type, int id, bool isDragging, int decorationThreshold) {
    const std::string nn = twoDigitId(id);
    switch (type) {
        case HorseCreatorItemType::Color:
            return {"", isDragging ? "Sprites/UI/color_swatch_drag" : "Sprites/UI/color_swatch"};
        case HorseCreatorItemType::Mane: return {"Sprites/Horse/mane", "horse_mane_" + nn};
        case HorseCreatorItemType::Tail: return {"Sprites/Horse/tail", "horse_tail_" + nn};
        case HorseCreatorItemType::Blanket: return {"Sprites/Horse/blanket", "assets_horse_decke_" + nn};
        case HorseCreatorItemType::Saddle: return {"Sprites/Horse/saddle", "assets_horse_saettel_" + nn};
        case HorseCreatorItemType::SaddlePad: return {"Sprites/Horse/saddle_pad", "assets_horse_schabracke_" + nn};
        case HorseCreatorItemType::HeadCollar: return {"Sprites/Horse/head_collar", "assets_horse_halfter_" + nn};
        case HorseCreatorItemType::Bandage: return {"Sprites/Horse/bandage", "assets_horse_bandagen_" + nn};
        case HorseCreatorItemType::Decoration:
            // With the default of 27, id 27 is still a mane or neck decoration, while id 30
            // becomes tail decoration 3.
            if (id > decorationThreshold)
                return {"Sprites/Horse/decoration", "assets_horse_deko_tail_" + twoDigitId(id - decorationThreshold)};
            return {"Sprites/Horse/decoration", "deko_mane_neck_" + nn};
    }
    return {};
}

namespace {
// Cards lie in the drawer below the dimming overlay; the dragged copy floats above all.
constexpr const char* kCardLayer = "Interactive";
constexpr const char* kDraggedLayer = "UI";
// The layers are set around these values: the plate 2 below, the horse 1 below, croup and badges 1
// above. A card in the drawer thus spans 8 to 12 with the badges' icons, the dragged copy 38 to
// 42.
constexpr int kCardOrder = 10;
constexpr int kDraggedOrder = 40;

void putOnLayer(GameObject* o, const std::string& layer, int order) {
    if (auto* r = o->getComponent<Renderer>()) {
        r->setSortingLayer(layer);
        r->setSortingOrder(order);
    }
}
}  // namespace

void HorseCreatorItem::initialize() {
    // A second call starts the look afresh instead of stacking frames and badges.
    for (GameObject** made : {&frame_, &horseLayer_, &croupLayer_, &lineLayer_})
        if (*made) {
            world().destroyImmediate(*made);
            *made = nullptr;
        }
    for (auto* b : gameObject()->getComponentsInChildren<HorseCreatorItemBonusBadge>(true))
        if (b->gameObject() != gameObject()) world().destroyImmediate(b->gameObject());

    const int threshold = LumoControl::control ? LumoControl::control->decorationThreshold : 27;
    const CreatorItemArtwork art = creatorItemArtwork(itemType, itemID, isDragging, threshold);
    auto* loader = getComponent<AutoSDSprites>();
    if (!loader) loader = gameObject()->addComponent<AutoSDSprites>();
    if (art.sheet.empty())
        loader->loadSprite(art.sprite);
    else
        loader->loadSprite(art.sheet, art.sprite);

    auto* r = getComponent<SpriteRenderer>();
    if (r && itemType == HorseCreatorItemType::Color) {
        eng::Color c = eng::Color::white();
        eng::Color::parseHtml("#" + colorHex, c);
        r->setColor(c);
    }
    const std::string layer = isDragging ? kDraggedLayer : kCardLayer;
    const int order = isDragging ? kDraggedOrder : kCardOrder;
    putOnLayer(gameObject(), layer, order);

    if (r && (itemType == HorseCreatorItemType::Mane || itemType == HorseCreatorItemType::Tail)) {
        // The hair is drawn light grey and takes the horse's hair colour, as on the horse.
        const eng::Color hair = horseColorFromString(hairColorHex);
        r->setColor(hair);
        // The suffix is added to the hair's own sprite name, so a style needs matching _horse and
        // _line pictures in the same sheet, and a tail a _croup one as well.
        horseLayer_ = cardLayer(art, "_horse", "CardHorse", layer, order - 1);
        // Its lines, right over it, in a colour that shows on it (light on black hair).
        lineLayer_ = cardLayer(art, "_line", "CardLines", layer, order);
        if (auto* lr = lineLayer_->getComponent<SpriteRenderer>()) lr->setColor(horseOutlineColor(hair));
        if (itemType == HorseCreatorItemType::Tail) croupLayer_ = cardLayer(art, "_croup", "CardCroup", layer, order + 1);
    }

    // Only the hair or item picture counts, not the layers around it. A picture 2 wide gives w =
    // 2.3, with 0.15 spare on either side; without a picture w is 0.3.
    const float w = (r && r->sprite() ? r->bounds().size().x : 0.f) + kPadding;
    if (bg) {
        // At w = 2.3 the scale is 230 by 280, which presumes a plate picture 0.01 units wide and
        // high.
        bg->transform().setLocalScale({w * 100.f, kHeight * 100.f, 1});
        putOnLayer(bg, layer, order - 2);
    }

    frame_ = world().instantiate("Prefabs/UI/AutoFrame", gameObject());
    if (frame_) {
        frame_->transform().setLocalPosition({0, 0, 0});
        if (auto* f = frame_->getComponent<AutoFrame>()) {
            f->setSize(w, kHeight);
            f->setSorting("UI", 1);
        }
    }

    const std::string key = HorseAccessoryAttributeTable::Key(itemType, itemID);
    if (HorseAccessoryAttributeTable::Contains(key)) {
        int k = 0;
        // The table keeps an item's bonuses in the order speed, jumping, stamina.
        for (const auto& [type, amount] : HorseAccessoryAttributeTable::BonusesOf(key)) {
            GameObject* b = world().instantiate("Prefabs/HorseBox/ItemBadge", gameObject());
            if (!b) break;
            auto* badge = b->getComponent<HorseCreatorItemBonusBadge>();
            // Large enough for a child to read the number on a card made small in the drawer.
            b->transform().setLocalScale({kBadgeScale, kBadgeScale, 1});
            // Measured after scaling, so that the positions below already allow for the enlarged
            // badge.
            Vec2 size{0, 0};
            if (auto* br = b->getComponent<SpriteRenderer>()) size = br->bounds().size().xy();
            const float bw = size.x, bh = size.y;
            // Badges stack upwards from the lower right corner, 0.05 above the card's edge and 0.1
            // apart. With w = 2.3 and a badge of 1 by 0.5, the first sits at (0.65, -1.1) and the
            // second at (0.65, -0.5).
            b->transform().setLocalPosition(
                {w / 2 - bw / 2, bh / 2 - kHeight / 2 + k * (bh + 0.1f) + 0.05f, 0});
            if (badge) {
                badge->setTypeAndBonus(type, amount);
                badge->setSorting(layer, order + 1);
            }
            ++k;
        }
    }

    // The frame and plate exist by now and are hidden together. The drawer is not told, so
    // building a card leaves its activeItem alone.
    setActive(false, false);
    auto* col = getComponent<BoxCollider2D>();
    if (!col) col = gameObject()->addComponent<BoxCollider2D>();
    // The whole card is the touch target, not just the picture: easier for small fingers.
    col->setSize({w, kHeight});
}

// Adds a child at the card's own centre. The renderer has to be there before putOnLayer(), which
// passes over objects without one.
GameObject* HorseCreatorItem::cardLayer(const CreatorItemArtwork& art, const std::string& suffix,
                                        const std::string& name, const std::string& layer, int order) {
    GameObject* o = world().create(name, gameObject());
    o->transform().setLocalPosition({0, 0, 0});
    o->addComponent<SpriteRenderer>();
    o->addComponent<AutoSDSprites>()->loadSprite(art.sheet, art.sprite + suffix);
    putOnLayer(o, layer, order);
    return o;
}

void HorseCreatorItem::setActive(bool active, bool informManager) {
    if (bg) bg->setActive(active);
    if (frame_) frame_->setActive(active);
    // With informManager, switching off clears the whole selection: the drawer gets null and
    // deselects each card. Its calls back pass false and end here.
    if (!informManager) return;
    if (GameObject* drawer = world().findWithTag("StickerMenuContainer"))
        if (auto* c = drawer->getComponent<HorseCreatorContainer>()) c->setActiveItem(active ? this : nullptr);
}

bool HorseCreatorItem::selected() const { return bg && bg->activeSelf(); }

void HorseCreatorItem::onEnable() {
    auto* tap = getComponent<TapGesture>();
    if (!tap) tap = gameObject()->addComponent<TapGesture>();
    // The callback holds this card's pointer, so onDisable() has to unsubscribe it; otherwise
    // enabling again would add a second one and a tap would run tapped() twice.
    tapSub_ = tap->onCompleted([this](Gesture&) { tapped(); });
}

void HorseCreatorItem::onDisable() {
    if (auto* tap = getComponent<TapGesture>(); tap && tapSub_) tap->unsubscribe(tapSub_);
    tapSub_ = 0;
}

void HorseCreatorItem::tapped() {
    playClickSound();
    setActive(true, true);
}

namespace {
// A card: the picture on the object itself, the pale plate `bg` behind it.
GameObject* buildHorseCreatorItem(World& w, GameObject* parent) {
    GameObject* root = w.create("HorseCreatorItem", parent);
    // The drawer's panStarted() finds cards by this tag; without it a card could be tapped but not
    // pulled out.
    root->setTag("HorseCreatorItem");
    auto* r = root->addComponent<SpriteRenderer>();
    r->setSortingLayer(kCardLayer);
    r->setSortingOrder(kCardOrder);
    root->addComponent<AutoSDSprites>();
    root->addComponent<TapGesture>();
    auto* item = root->addComponent<HorseCreatorItem>();
    item->bg = scenekit::sprite(w, root, "bg", "Sprites/UI/item_card_bg", {0, 0, 0}, kCardLayer, kCardOrder - 1);
    item->bg->setActive(false);
    return root;
}
}  // namespace
// The name must stay equal to HorseCreatorContainer::kCardTemplate, by which the drawer
// instantiates its cards.
LUMO_PREFAB("Prefabs/HorseCreator/HorseCreatorItem", buildHorseCreatorItem);
