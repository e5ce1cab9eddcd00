#pragma once
#include <array>
#include <string>
#include <vector>

#include "horse/horse_accessory_attribute_table.h"
#include "ui/menu_container.h"

namespace eng { class GameObject; }
class HorseCreatorItem;

// The item drawer's strip of cards (on the object tagged "StickerMenuContainer"). It scrolls
// sideways like any strip; a card can be tapped to select it, or pulled up out of the strip
// with the finger and dropped on the horse. While a colour is dragged over the horse, the
// horse shows it (mane and tail win where both are under the finger).
//
// In the horse box the strip shows only what the active horse has unlocked, and a drop is
// handed to the scene manager as the message "addItemToHorse" (argument: the dropped card's
// object, valid only during the call) when it carries a component named "HorseBoxManager";
// otherwise it goes to the creator's HorseCreatorManager.
class HorseCreatorContainer : public MenuContainer {
public:
    HorseCreatorContainer();

    HorseCreatorItem* activeItem = nullptr;
    bool doubleRowed = false;
    // One entry per tab, in tab order: the category and how many items it has.
    std::vector<ItemTypeCountRelation> tabs;

    // The colour palette: card n shows colour n (1 to 30). The first 16 are always offered,
    // the rest only in the all-items mode. Compared exactly as written, case included.
    static const std::array<std::string, 30> colors;
    static constexpr int kAlwaysOfferedColors = 16;
    static constexpr const char* kCardTemplate = "Prefabs/HorseCreator/HorseCreatorItem";

    // Rebuilds the strip with the cards of tab `tab`.
    void fillWithItems(int tab);
    // The layout rule of fillWithItems: card centres (strip-local, before centring) for
    // pictures of the given widths, spacing `s` and row height `y0`; returns the content
    // width. With doubleRowed every second card goes into a second row below.
    static float layOutCards(const std::vector<float>& widths, float s, float y0, bool doubleRowed,
                             std::vector<eng::Vec2>& centres);
    static constexpr float kSecondRowOffset = 2.75f;
    void setActiveItem(HorseCreatorItem* item);

    // The cards now in the strip, left to right.
    std::vector<HorseCreatorItem*> cards() const;
    // The copy following the finger during a pull-out, or null.
    eng::GameObject* draggedItem() const { return newItem; }
    // The strip's content width after the last fill (the cards and their spacing).
    float contentWidth() const { return contentWidth_; }

    void onEnable() override;
    void onDisable() override;
    void panStarted(eng::Gesture& g) override;
    void panned(eng::Gesture& g) override;
    void panCompleted(eng::Gesture& g) override;

    // A finger that stays within this sideways distance of where it started and rises
    // more than kPullOutRise pulls the card under it out of the strip.
    static constexpr float kPullOutColumn = 1.f;
    static constexpr float kPullOutRise = 0.5f;

private:
    void pullOut(eng::Vec2 p);
    void previewColor(eng::Vec2 p);
    void dropDraggedItem();

    bool allowPanning = true;
    eng::GameObject* newItem = nullptr;
    HorseCreatorItem* itemAtPan = nullptr;
    float contentWidth_ = 0;
};
