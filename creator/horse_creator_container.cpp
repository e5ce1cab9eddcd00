/*
 * Fills the item drawer with cards and turns a finger's pan into either scrolling or dragging a
 * card onto the horse. Filling replaces the strip's cards, lays them out and derives the scroll
 * limits from their total width. A pan begins by noting the card under the finger; movements go to
 * the base strip until the finger has risen far enough, and from then on they move a copy of that
 * card. allowPanning tells the two phases apart, and newItem holds the copy until the pan ends or
 * the drawer is disabled.
 */
#include "creator/horse_creator_container.h"

#include <algorithm>
#include <cmath>

#include "core/lumo_control.h"
#include "creator/horse_creator_item.h"
#include "creator/horse_creator_manager.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/item_unlock_logic.h"
#include "ui/tab.h"

using namespace eng;

// The position carries meaning: a card's id is its index plus 1, and unlocks are asked for by id.
// Inserting a colour in the middle would shift the ids after it; entry 17, "F24F13", is the first
// one beyond the sixteen that are always offered.
const std::array<std::string, 30> HorseCreatorContainer::colors = {
    "ffffff", "b8b0b6", "797375", "3d3536", "4b3f2f", "654533", "c05131", "884823", "714212", "a06135",
    "b17b4a", "f2e5b3", "8a6646", "895e51", "8f5e35", "905716", "F24F13", "F2CC0F", "F2E30C", "707316",
    "324013", "CC0000", "79831E", "AAAB20", "DFDC57", "FFF8E4", "801D51", "D15780", "B21556", "F4A9BE",
};

namespace {
// The front entry of the touch list decides when several fingers are down. Without a main camera
// the screen point is returned unconverted.
Vec2 touchWorld(const Gesture& g) {
    Vec2 s = g.activeTouches().empty() ? g.screenPosition() : g.activeTouches().front();
    Camera* cam = Camera::main();
    return cam ? cam->screenToWorld({s.x, s.y, 0}).xy() : s;
}

GameObject* sceneManager() { return World::get().findWithTag("SceneManager"); }

HorseCreatorManager* creatorManager() {
    GameObject* m = sceneManager();
    return m ? m->getComponent<HorseCreatorManager>() : nullptr;
}

bool hitsTag(const std::vector<Collider2D*>& hits, std::string_view tag) {
    for (Collider2D* c : hits)
        if (c->gameObject()->compareTag(tag)) return true;
    return false;
}

const char* itemTypeWord(HorseCreatorItemType t) {
    switch (t) {
        case HorseCreatorItemType::Color: return "Color";
        case HorseCreatorItemType::Mane: return "Mane";
        case HorseCreatorItemType::Tail: return "Tail";
        default: return "Accessory";
    }
}
}  // namespace

HorseCreatorContainer::HorseCreatorContainer() {
    // The drawer only ever scrolls sideways.
    horizontal = true;
    vertical = false;
}

void HorseCreatorContainer::onEnable() {
    horizontal = true;
    MenuContainer::onEnable();
}

void HorseCreatorContainer::onDisable() {
    MenuContainer::onDisable();
    // A copy must not be left floating when the drawer goes away in the middle of a drag.
    if (newItem) {
        world().destroy(newItem);
        newItem = nullptr;
    }
    itemAtPan = nullptr;
}

// Walks along the strip column by column, with x at the left edge of the next one. For widths 2
// and 3 and s = 1, one row gives centres at x 2 and 5.5 and a content width of 8; two rows give 2
// and 2.5, the second 2.75 lower, and a width of 5. With no cards the result is s.
float HorseCreatorContainer::layOutCards(const std::vector<float>& widths, float s, float y0, bool doubleRowed,
                                         std::vector<Vec2>& centres) {
    centres.clear();
    const int n = static_cast<int>(widths.size());
    float x = s;
    int f = 1;
    float g = 0;  // width of the card above in the first row
    for (int i = 0; i < n; ++i) {
        const float w = widths[i];
        const float y = doubleRowed && f % 2 == 0 ? y0 - kSecondRowOffset : y0;
        centres.push_back({x + w / 2, y});
        if (doubleRowed && f % 2 == 1) g = w;
        // In two rows x stays put after the upper card, so the lower one starts at the same left
        // edge; the wider of the pair then sets the step. In one row g stays 0 and the card's own
        // width counts.
        if (f % 2 == 0 || i == n - 1 || !doubleRowed) x = x + s + std::max(w, g);
        ++f;
    }
    // An odd number of cards in two rows leaves the last column open: close it.
    if (doubleRowed && f % 2 == 0) x = x + s + g;
    return x;
}

void HorseCreatorContainer::fillWithItems(int tab) {
    activeItem = nullptr;
    itemAtPan = nullptr;
    decelerateX = decelerateY = false;
    moveBackAfterPanningX = moveBackAfterPanningY = false;
    const float W = 2.f * currentHalfWidth();

    // At once, not at the end of the frame: the strip below must hold only the new cards.
    const std::vector<GameObject*> old = gameObject()->children();
    for (GameObject* c : old) world().destroyImmediate(c);

    const bool known = tab >= 0 && tab < static_cast<int>(tabs.size());
    const HorseCreatorItemType type = known ? tabs[tab].itemType : HorseCreatorItemType::Color;
    LumoControl* control = LumoControl::control;
    const bool allItems = control && control->saveData && control->CM();
    int n = 0;
    float s = 1.f, y0 = 0.f;
    if (known && type == HorseCreatorItemType::Color) {
        n = allItems ? static_cast<int>(colors.size()) : kAlwaysOfferedColors;
        s = 0.3f;
        y0 = -0.658f;
    } else if (known) {
        n = tabs[tab].count;
    }

    // In the horse box only what the box's horse has unlocked is offered.
    GameObject* mgr = sceneManager();
    const bool inHorseBox = mgr && mgr->getComponentByName("HorseBoxManager");
    std::shared_ptr<HorseInfo> boxHorse;
    if (inHorseBox && control && control->saveData) boxHorse = control->saveData->ActiveHorseInfo();

    // Mane and tail cards show their style in the hair colour of the horse being dressed.
    std::optional<std::string> hairColor;
    if (boxHorse) hairColor = boxHorse->maneColor;
    else if (HorseCreatorManager* m = creatorManager(); m && m->horseInfo()) hairColor = m->horseInfo()->maneColor;

    std::vector<GameObject*> made;
    std::vector<float> widths;
    for (int id = 1; id <= n; ++id) {
        // In the horse box without a horse to ask, nothing is offered unless all items are.
        // Skipped ids leave no gap in the strip, but cards keep their own number: with 1 and 4
        // unlocked, cards 1 and 4 sit side by side.
        if (inHorseBox && !allItems && !(boxHorse && ItemUnlockLogic::IsUnlocked(*boxHorse, type, id))) continue;
        GameObject* card = world().instantiate(kCardTemplate, gameObject());
        if (!card) break;
        auto* item = card->getComponent<HorseCreatorItem>();
        item->itemType = type;
        item->itemID = id;
        if (type == HorseCreatorItemType::Color) item->colorHex = colors[id - 1];
        item->hairColorHex = hairColor;
        item->initialize();
        // Named for scripts and logs: "Item_Color_05", "Item_Mane_03".
        card->setName(std::string("Item_") + itemTypeWord(type) + "_" + (id < 10 ? "0" : "") + std::to_string(id));
        auto* r = card->getComponent<SpriteRenderer>();
        if (inHorseBox && !(r && r->sprite())) {
            // An imported or edited horse may own an item we have no picture of: leave it
            // out rather than show an empty card.
            log(std::string("HorseBox drawer: no artwork for ") + std::string(ItemTypeName(type)) + " " +
                std::to_string(id) + "; card left out");
            world().destroyImmediate(card);
            continue;
        }
        made.push_back(card);
        widths.push_back(r && r->sprite() ? r->bounds().size().x : 0.f);
    }

    std::vector<Vec2> centres;
    const float T = layOutCards(widths, s, y0, doubleRowed, centres);
    contentWidth_ = T;
    // The strip is at least as wide as the window. With W = 10 and T = 16 it may move between -3
    // and 3 and starts at 3, its left end at x -5; with T = 6 both limits are 0 and the cards
    // begin at the left end.
    const float L = std::max(T, W);
    if (auto* col = getComponent<BoxCollider2D>()) col->setSize({L, col->size().y});
    if (auto* r = getComponent<SpriteRenderer>(); r && r->drawMode != SpriteRenderer::DrawMode::Simple)
        r->size = {L, r->size.y};
    // Centre the content on the strip's origin.
    for (size_t i = 0; i < made.size(); ++i)
        made[i]->transform().setLocalPosition({centres[i].x - L / 2, centres[i].y, -1});

    max.x = std::max(0.f, L / 2 - W / 2);
    min.x = -max.x;
    const Vec3 p = transform().position();
    transform().setPosition({max.x, p.y, 0});
}

std::vector<HorseCreatorItem*> HorseCreatorContainer::cards() const {
    std::vector<HorseCreatorItem*> out;
    for (GameObject* c : gameObject()->children())
        if (auto* item = c->getComponent<HorseCreatorItem>()) out.push_back(item);
    return out;
}

// Passing null deselects all cards. The others are told with informManager false, because true
// would call back into this method and clear activeItem again.
void HorseCreatorContainer::setActiveItem(HorseCreatorItem* item) {
    activeItem = item;
    for (HorseCreatorItem* c : cards())
        if (c != item) c->setActive(false, false);
}

void HorseCreatorContainer::panStarted(Gesture& g) {
    itemAtPan = nullptr;
    allowPanning = true;
    MenuContainer::panStarted(g);
    for (Collider2D* c : Physics::get().overlapPointAll(touchWorld(g)))
        if (c->gameObject()->compareTag("HorseCreatorItem"))
            if (auto* item = c->gameObject()->getComponent<HorseCreatorItem>()) itemAtPan = item;
}

void HorseCreatorContainer::panned(Gesture& g) {
    const Vec2 p = touchWorld(g);
    if (allowPanning) {
        MenuContainer::panned(g);
        if (!itemAtPan) return;
        const Vec2 travel = p - offset - initialPosition;
        // Both limits are strict and only a rise counts: travel (0.4, 0.6) pulls the card out,
        // while (1.2, 0.6) and (0.4, 0.5) keep scrolling.
        if (std::abs(travel.x) < kPullOutColumn && travel.y > kPullOutRise) pullOut(p);
        return;
    }
    // Null when the copy could not be made or the drawer was disabled meanwhile; the rest of the
    // pan then moves nothing here.
    if (!newItem) return;
    newItem->transform().setPosition({p.x, p.y, 0});
    if (auto* item = newItem->getComponent<HorseCreatorItem>(); item && item->itemType == HorseCreatorItemType::Color)
        previewColor(p);
}

void HorseCreatorContainer::pullOut(Vec2 p) {
    // From here on panned() no longer moves the strip; the next panStarted() allows it again.
    allowPanning = false;
    if (GameObject* mgr = sceneManager())
        if (auto* src = mgr->getComponent<AudioSource>()) {
            src->setClip(Resources::get().clip("Audio/SFX/pickup"));
            src->loop = false;
            src->play();
        }
    // Made without a parent, so the copy neither scrolls with the strip nor turns up in cards().
    newItem = world().instantiate(kCardTemplate);
    if (!newItem) return;
    newItem->setName("DraggedItem");
    auto* copy = newItem->getComponent<HorseCreatorItem>();
    copy->itemType = itemAtPan->itemType;
    copy->itemID = itemAtPan->itemID;
    copy->colorHex = itemAtPan->colorHex;
    copy->hairColorHex = itemAtPan->hairColorHex;
    copy->isDragging = true;
    copy->initialize();
    // Where the card sat under the finger; the next movement brings it to the fingertip.
    newItem->transform().setPosition({p.x - offset.x, p.y - offset.y, 0});
    if (copy->itemType == HorseCreatorItemType::Color)
        if (auto* m = creatorManager()) m->startDraggingColor();
}

void HorseCreatorContainer::previewColor(Vec2 p) {
    HorseCreatorManager* m = creatorManager();
    if (!m) return;
    const std::string hex = newItem->getComponent<HorseCreatorItem>()->colorHex;
    const auto hits = Physics::get().overlapPointAll(p);
    // Mane and tail are tested first, since the same point may lie on the horse as well. Each
    // branch calls both setters, so neither part keeps what an earlier movement gave it.
    if (hitsTag(hits, "HorseManeTail")) {
        m->setHorseManeTailColor(hex);
        m->setHorseFurColor("");
    } else if (hitsTag(hits, "Horse")) {
        m->setHorseFurColor(hex);
        m->setHorseManeTailColor("");
    } else {
        m->setHorseFurColor("");
        m->setHorseManeTailColor("");
    }
}

void HorseCreatorContainer::panCompleted(Gesture& g) {
    // Also after a pull-out: the strip may glide or spring back from the last movement.
    MenuContainer::panCompleted(g);
    if (newItem) dropDraggedItem();
    itemAtPan = nullptr;
}

void HorseCreatorContainer::dropDraggedItem() {
    // The copy's own collider may be among the hits, but its tag is neither of the two. The
    // pointer is tested again before the copy is destroyed, as a handler that disables the drawer
    // makes onDisable() clear it.
    const auto hits = Physics::get().overlapPointAll(newItem->transform().position().xy());
    if (hitsTag(hits, "Horse") || hitsTag(hits, "HorseManeTail")) {
        GameObject* mgr = sceneManager();
        if (mgr && mgr->getComponentByName("HorseBoxManager")) {
            mgr->sendMessage("addItemToHorse", newItem);
        } else if (auto* m = creatorManager()) {
            if (auto* item = newItem->getComponent<HorseCreatorItem>()) m->addItemToHorse(*item);
        }
    }
    // A card dropped beside the horse simply vanishes (a colour was already put back).
    if (newItem) world().destroyImmediate(newItem);
    newItem = nullptr;
}
