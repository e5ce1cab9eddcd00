/*
 * Fills, shows and sorts a horse's card, and builds the card's prefab. buildHorseProfile creates
 * the object tree and stores its pieces in the HorseProfile component; setHorseInfo writes one
 * horse's values into those pieces, and applyProfileMode switches whole sections on or off without
 * touching the values. Drawing order is kept apart from both: sortToIndex shifts the card's
 * renderers by the distance from the stored lowestIndex, while the portrait's horse is sorted
 * through its own component. A tap arrives through the gesture subscribed in onEnable and, on a
 * selectable card, is passed on as a message to horseArchive.
 */
#include "horse/horse_profile.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/horse.h"
#include "horse/horse_portrait.h"
#include "horse/level_bar.h"
#include "ui/button.h"
#include "ui/min_touch_size.h"

using namespace eng;

namespace {

void setText(GameObject* o, const std::string& t) {
    if (!o) return;
    if (auto* r = o->getComponent<TextRenderer>()) r->setText(t);
}

// Replaces x alone, so a bar keeps the height it was built with. The value is not clamped here;
// callers pass a fraction from 0 to 1.
void scaleX(GameObject* o, float x) {
    if (!o) return;
    Vec3 s = o->transform().localScale();
    o->transform().setLocalScale({x, s.y, s.z});
}

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Counts as zero while there is no control or no save data, which also keeps the delete button
// hidden.
size_t savedHorseCount() {
    if (!LumoControl::control || !LumoControl::control->saveData) return 0;
    return LumoControl::control->saveData->horses.size();
}

// Null when a link is missing: no portrait, no HorsePortrait on it, or a horse object without a
// Horse component, as the placeholder is before the first fill.
Horse* portraitHorse(GameObject* portrait) {
    auto* p = portrait ? portrait->getComponent<HorsePortrait>() : nullptr;
    return p && p->horse ? p->horse->getComponent<Horse>() : nullptr;
}

}  // namespace

// A null info is stored but leaves the card drawn as it was; a tap then no longer changes the
// active horse.
void HorseProfile::setHorseInfo(std::shared_ptr<HorseInfo> info) {
    horseInfo = std::move(info);
    if (!horseInfo) return;
    const HorseInfo& h = *horseInfo;
    if (auto* p = portrait ? portrait->getComponent<HorsePortrait>() : nullptr) {
        p->setHorseInfo(horseInfo);
        // Looked up after the portrait is filled, because the first fill swaps the placeholder for
        // a new object; an earlier lookup would find no Horse.
        if (Horse* horse = portraitHorse(portrait)) {
            // A refilled portrait puts its horse back on the "Default" layer, so the card has to
            // claim it for its own layer again.
            horse->putHorseOnSortingLayer("UI");
            // Index 8 is two above the portrait's backdrop at 6, the same gap sortToIndex keeps.
            // It is fixed, so a card that was already moved needs sortToIndex again after a
            // refill.
            horse->sortHorseToIndex(kHorseSortingIndex);
        }
    }
    setText(nameField, h.name);
    // Percentages become a sideways scale: a hunger of 40 gives 0.4. The bar fields hold the pivot
    // at the filling's left end, not the fill sprite itself.
    scaleX(hungerBar, static_cast<float>(h.hunger) / 100.f);
    scaleX(horseshoeBar, static_cast<float>(h.horseshoeStatus) / 100.f);
    setText(levelCounter, std::to_string(h.level));
    scaleX(levelProgressBar, static_cast<float>(h.levelProgress) / 100.f);

    struct Ability {
        GameObject* plus;
        LevelBar* bar;
        int bonus;
        int level;
    };
    for (const Ability& a : {Ability{staminaLevelPlus, staminaLevelBar, h.staminaPlus, h.staminaLevel},
                             Ability{jumpingLevelPlus, jumpingLevelBar, h.jumpingPlus, h.jumpingLevel},
                             Ability{speedLevelPlus, speedLevelBar, h.speedPlus, h.speedLevel}}) {
        setText(a.plus, "+" + std::to_string(a.bonus));
        // The label's parent is the badge, so hiding it takes the "+0" text and its background
        // away together.
        if (a.plus) show(a.plus->parent(), a.bonus > 0);
        if (a.bar) a.bar->setLevel(a.level);
    }
}

// Applies the mode at once. Code that writes profileMode directly sees no change until
// applyProfileMode runs, which start does once for the initial mode.
void HorseProfile::setProfileMode(int mode) {
    profileMode = mode;
    applyProfileMode();
}

// Starts with everything on and lets each mode take away what it does not show: mode 3 clears the
// background, delete button and bottom, leaving name, picture and level. The background sits on
// the card's own object, so it is hidden by zero alpha; deactivating that object would hide the
// sections too.
void HorseProfile::applyProfileMode() {
    bool white = true;
    // Read at the time of the call, so the mode must be applied again after horses are added or
    // removed for the button to follow.
    bool del = savedHorseCount() > 1;
    bool showName = true, showTop = true, showLevel = true, showBottom = true;
    if (profileMode <= 0) {
        white = del = showName = showTop = showLevel = showBottom = false;
    } else if (profileMode == 1) {
        white = del = showTop = showLevel = showBottom = false;
    } else if (profileMode == 2) {
        white = del = showLevel = showBottom = false;
    } else if (profileMode == 3) {
        white = del = showBottom = false;
    } else if (profileMode == 4) {
        white = del = false;
    } else if (profileMode == 6) {
        white = del = showName = showTop = showLevel = false;
    }
    // 5 (the marked card) and anything above 6 keep everything on.
    if (auto* bg = getComponent<SpriteRenderer>()) bg->setColor(white ? Color::white() : Color{1, 1, 1, 0});
    show(deleteBtn, del);
    show(name, showName);
    show(top, showTop);
    show(level, showLevel);
    show(bottom, showBottom);
}

// Each renderer moves by index minus lowestIndex, which keeps the gaps between them. With
// lowestIndex 0 and index 100, an order of 32 becomes 132; a later call with 50 gives 50 + 132 -
// 100 = 82. This holds only while lowestIndex matches the orders in place, so nothing else should
// shift these renderers.
int HorseProfile::sortToIndex(int index) {
    Horse* horse = portraitHorse(portrait);
    GameObject* horseRoot = horse ? horse->gameObject() : nullptr;
    // One below index, so that a card without renderers returns index itself as the next free
    // order.
    int highest = index - 1;
    // The portrait's horse keeps its own place relative to the portrait (below).
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        // Returning here leaves out the horse's whole subtree, not just its root.
        if (o == horseRoot) return;
        for (auto* r : o->getComponents<Renderer>()) {
            int order = index + r->sortingOrder() - lowestIndex;
            r->setSortingOrder(order);
            highest = std::max(highest, order);
        }
        for (GameObject* ch : o->children()) walk(ch);
    };
    walk(gameObject());
    if (horse) {
        // The walk has already moved the portrait's backdrop, so this is its new order: on a card
        // moved from 0 to 100 the backdrop goes from 6 to 106 and the horse to 108. The result of
        // sortHorseToIndex is taken as the first free order, hence the minus one.
        auto* pr = portrait->getComponent<Renderer>();
        int p = pr ? pr->sortingOrder() : index;
        highest = std::max(highest, horse->sortHorseToIndex(p + 2) - 1);
    }
    // Changed only after the walk, which still subtracts the old value.
    lowestIndex = index;
    return highest + 1;
}

// Only passes the request on; nothing is removed here, and without an archive the call does
// nothing.
void HorseProfile::deleteHorse() {
    if (horseArchive) horseArchive->sendMessage("DeleteHorseProfile", gameObject());
}

TapGesture* HorseProfile::tapGesture() const { return getComponent<TapGesture>(); }

void HorseProfile::start() { applyProfileMode(); }

// Keeps the gesture together with the subscription id, so that onDisable unsubscribes from the
// very object the handler was added to. The handler captures this card and must not outlive it.
void HorseProfile::onEnable() {
    if (auto* tap = tapGesture()) {
        subscribedTo_ = tap;
        tapSub_ = tap->onCompleted([this](Gesture&) { tapped(); });
    }
}

// Clearing both values makes a repeated call harmless and leaves the card ready to subscribe
// again.
void HorseProfile::onDisable() {
    if (subscribedTo_ && tapSub_) subscribedTo_->unsubscribe(tapSub_);
    subscribedTo_ = nullptr;
    tapSub_ = 0;
}

// The active horse is written before the archive is told and before saving, so both see the new
// choice. Without an archive the card still switches to its marked look, but no horse is made
// active and nothing is saved.
void HorseProfile::tapped() {
    if (!selectable) return;
    setProfileMode(5);
    if (!horseArchive) return;
    if (LumoControl::control && LumoControl::control->saveData && horseInfo)
        LumoControl::control->saveData->activeHorse = horseInfo->horseID;
    horseArchive->sendMessage("MarkHorseProfile", gameObject());
    if (LumoControl::control) LumoControl::control->Save();
}

// ---- the card template ------------------------------------------------------

namespace {

constexpr const char* kLayer = "UI";

// Adds the "-half" suffix itself, so callers pass the sprite's path without it.
GameObject* sprite(World& w, GameObject* parent, const std::string& name, const std::string& spr, Vec3 pos, int order,
                   float scale = 1.f) {
    GameObject* o = w.create(name, parent);
    auto* r = o->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite(spr + "-half"));
    r->setSortingLayer(kLayer);
    r->setSortingOrder(order);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale({scale, scale, 1});
    return o;
}

GameObject* text(World& w, GameObject* parent, const std::string& name, Vec3 pos, float size, int order) {
    GameObject* o = w.create(name, parent);
    auto* t = o->addComponent<TextRenderer>();
    t->fontSize = size;
    t->setSortingLayer(kLayer);
    t->setSortingOrder(order);
    o->transform().setLocalPosition(pos);
    return o;
}

GameObject* group(World& w, GameObject* parent, const std::string& name) { return w.create(name, parent); }

// A bar whose filling grows from its left end: the returned pivot object is what gets
// scaled sideways.
GameObject* filledBar(World& w, GameObject* parent, const std::string& name, const std::string& frameSprite,
                      const std::string& fillSprite, Vec3 pos, float frameWidth, float inset, float scale, int order) {
    GameObject* frame = sprite(w, parent, name, frameSprite, pos, order, scale);
    GameObject* pivot = group(w, frame, "Fill");
    // The pivot sits just inside the frame's left edge: a width of 3.6 and an inset of 0.06 give
    // -1.8 + 0.06 = -1.74. Being a child of the frame, it is also scaled with it, so widths are
    // given unscaled.
    pivot->transform().setLocalPosition({-frameWidth / 2 + inset, 0, 0});
    sprite(w, pivot, "FillSprite", fillSprite, {0, 0, 0}, order + 1);
    return pivot;
}

LevelBar* abilityRow(World& w, GameObject* parent, const std::string& name, const std::string& icon, float y,
                     GameObject** plusLabel) {
    GameObject* row = group(w, parent, name);
    row->transform().setLocalPosition({0, y, 0});
    sprite(w, row, "Icon", icon, {-2.3f, 0, 0}, 34, 1.15f);
    auto* bar = row->addComponent<LevelBar>();
    bar->notReachedColor = Color::rgb8(217, 210, 202);
    bar->reachedColor = Color::rgb8(255, 210, 63);
    bar->newColor = Color::rgb8(127, 224, 122);
    // Stars run left to right, 0.72 apart: the third stands at -1.55 + 1.44 = -0.11.
    for (int i = 0; i < LevelBar::kMaxLevel; ++i)
        bar->levels.push_back(sprite(w, row, "Star" + std::to_string(i + 1), "Sprites/UI/star_tint",
                                     {-1.55f + 0.72f * i, 0, 0}, 34, 1.15f));
    GameObject* badge = sprite(w, row, "PlusBadge", "Sprites/UI/plus_badge", {2.2f, 0, 0}, 35, 0.9f);
    GameObject* label = text(w, badge, "Plus", {0, 0.02f, 0}, 0.4f, 36);
    label->getComponent<TextRenderer>()->color = Color::white();
    *plusLabel = label;
    // Hidden until setHorseInfo finds a bonus above zero. It reaches the badge as the label's
    // parent, so the label must stay its direct child.
    badge->setActive(false);
    return bar;
}

GameObject* buildHorseProfile(World& w, GameObject* parent) {
    GameObject* root = w.create("HorseProfile", parent);
    auto* bg = root->addComponent<SpriteRenderer>();
    bg->setSprite(Resources::get().sprite("Sprites/UI/profile_card_bg-half"));
    bg->setSortingLayer(kLayer);
    // The lowest order on the card, equal to the initial lowestIndex, so the first sortToIndex
    // shifts everything by exactly its index.
    bg->setSortingOrder(0);
    root->addComponent<BoxCollider2D>();
    // Added before the profile component, because onEnable looks the gesture up once and
    // subscribes to nothing if it is absent.
    root->addComponent<TapGesture>();
    auto* card = root->addComponent<HorseProfile>();

    // Name line.
    card->name = group(w, root, "Name");
    card->nameField = text(w, card->name, "NameField", {0, 4.08f, 0}, 0.62f, 40);

    // The picture.
    card->top = group(w, root, "Top");
    card->portrait = w.instantiate("Prefabs/Horse/HorsePortrait", card->top);
    if (card->portrait) {
        card->portrait->transform().setLocalPosition({0, 1.95f, 0});
        if (auto* p = card->portrait->getComponent<HorsePortrait>()) p->putOnSortingLayer(kLayer);
    }

    // Level rosette with the number, and the progress towards the next level.
    card->level = group(w, root, "Level");
    GameObject* rosette = sprite(w, card->level, "LevelBadge", "Sprites/UI/level_badge", {-2.05f, -0.25f, 0}, 32, 0.95f);
    card->levelCounter = text(w, rosette, "LevelCounter", {0, 0.02f, 0}, 0.5f, 33);
    card->levelProgressBar = filledBar(w, card->level, "LevelProgress", "Sprites/UI/level_bar_frame",
                                       "Sprites/UI/level_bar_fill", {0.6f, -0.25f, 0}, 3.6f, 0.06f, 1.f, 32);

    // Care bars side by side, then the three ability rows.
    card->bottom = group(w, root, "Bottom");
    sprite(w, card->bottom, "HungerIcon", "Sprites/UI/icon_food", {-2.4f, -1.3f, 0}, 34, 0.55f);
    card->hungerBar = filledBar(w, card->bottom, "HungerBar", "Sprites/UI/care_bar_small_frame",
                                "Sprites/UI/care_bar_small_fill", {-1.05f, -1.3f, 0}, 2.6f, 0.06f, 0.72f, 32);
    sprite(w, card->bottom, "HorseshoeIcon", "Sprites/UI/icon_horseshoe", {0.3f, -1.3f, 0}, 34, 0.55f);
    card->horseshoeBar = filledBar(w, card->bottom, "HorseshoeBar", "Sprites/UI/care_bar_small_frame",
                                   "Sprites/UI/care_bar_small_fill", {1.6f, -1.3f, 0}, 2.6f, 0.06f, 0.72f, 32);
    card->staminaLevelBar = abilityRow(w, card->bottom, "Stamina", "Sprites/UI/icon_stamina", -2.25f, &card->staminaLevelPlus);
    card->jumpingLevelBar = abilityRow(w, card->bottom, "Jumping", "Sprites/UI/icon_jumping", -3.15f, &card->jumpingLevelPlus);
    card->speedLevelBar = abilityRow(w, card->bottom, "Speed", "Sprites/UI/icon_speed", -4.05f, &card->speedLevelPlus);

    // Delete button on the top-right corner; the archive gives it its handler.
    card->deleteBtn = sprite(w, root, "DeleteBtn", "Sprites/UI/btn_delete", {2.55f, 4.4f, 0}, 45, 0.62f);
    card->deleteBtn->addComponent<Button>();
    // The bin is small on a card in the list; its touch area is fingertip-sized anyway.
    card->deleteBtn->addComponent<MinTouchSize>();
    // Stays hidden until a mode that shows it is applied while more than one horse is saved.
    card->deleteBtn->setActive(false);
    return root;
}

}  // namespace
LUMO_PREFAB("Prefabs/Horse/HorseProfile", buildHorseProfile);
