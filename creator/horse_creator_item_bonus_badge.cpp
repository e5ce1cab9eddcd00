/*
 * Shows one ability bonus as a pill with an icon and a number. An item card instantiates it, then
 * sets the bonus and the sorting; the builder makes all three icons once, and setting the bonus
 * shows one of them.
 */
#include "creator/horse_creator_item_bonus_badge.h"

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "ui/scene_kit.h"

using namespace eng;

void HorseCreatorItemBonusBadge::setTypeAndBonus(HorseCreatorItemBonusType t, int b) {
    type = t;
    bonus = b;
    if (bonusText)
        if (auto* tr = bonusText->getComponent<TextRenderer>()) tr->setText("+" + std::to_string(b));
    // All are hidden first, so a badge can change its type later. A type other than Speed or
    // Jumping ends up with the stamina icon.
    for (GameObject* icon : {iconSpeed, iconJumping, iconStamina})
        if (icon) icon->setActive(false);
    GameObject* shown = t == HorseCreatorItemBonusType::Speed     ? iconSpeed
                        : t == HorseCreatorItemBonusType::Jumping ? iconJumping
                                                                  : iconStamina;
    if (shown) shown->setActive(true);
}

void HorseCreatorItemBonusBadge::setSorting(const std::string& layer, int order) {
    if (auto* r = getComponent<Renderer>()) {
        r->setSortingLayer(layer);
        r->setSortingOrder(order);
    }
    for (GameObject* o : {bonusText, iconSpeed, iconJumping, iconStamina})
        if (o)
            if (auto* r = o->getComponent<Renderer>()) {
                r->setSortingLayer(layer);
                // One above the pill: a card at 10 passes 11, so icon and text get 12, and on the
                // dragged copy 42.
                r->setSortingOrder(order + 1);
            }
}

namespace {
// A white pill: the icon on its left half, "+N" in dark brown on its right half.
GameObject* buildItemBadge(World& w, GameObject* parent) {
    GameObject* root = scenekit::sprite(w, parent, "ItemBadge", "Sprites/UI/item_badge", {}, "Interactive", 11);
    auto* badge = root->addComponent<HorseCreatorItemBonusBadge>();
    const Vec3 iconAt{-0.33f, 0.02f, 0};
    badge->iconSpeed = scenekit::sprite(w, root, "iconSpeed", "Sprites/UI/icon_speed", iconAt, "Interactive", 12);
    badge->iconJumping = scenekit::sprite(w, root, "iconJumping", "Sprites/UI/icon_jumping", iconAt, "Interactive", 12);
    badge->iconStamina = scenekit::sprite(w, root, "iconStamina", "Sprites/UI/icon_stamina", iconAt, "Interactive", 12);
    badge->bonusText = scenekit::text(w, root, "bonusText", "+0", {0.22f, 0.02f, 0}, 0.52f, "Interactive", 12);
    badge->bonusText->getComponent<TextRenderer>()->color = Color::rgb8(0x5b, 0x3a, 0x29);
    // Has to follow the assignments above: it hides two of the three icons, which share one spot,
    // and would skip parts that are still null.
    badge->setTypeAndBonus(HorseCreatorItemBonusType::Speed, 0);
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/HorseBox/ItemBadge", buildItemBadge);
