#pragma once
#include <optional>
#include <string>

#include "core/save_data.h"
#include "engine/component.h"

namespace eng { class GameObject; }

// Where a card's picture comes from: a sprite sheet and the name of one sprite in it, or
// (sheet empty) a single sprite by path. Paths are given without the "-half" ending.
struct CreatorItemArtwork {
    std::string sheet;
    std::string sprite;
};

// The picture of a card of this category and id. Colour cards show the paint blob (the
// larger, lifted one while dragged); decorations above `decorationThreshold` are the tail
// decorations, numbered again from 1.
CreatorItemArtwork creatorItemArtwork(HorseCreatorItemType type, int itemID, bool isDragging,
                                      int decorationThreshold = 27);

// One card of the item drawer: a colour swatch, a mane or tail style or an accessory, with
// a pale plate and a yellow frame that show while it is selected, and one small badge per
// ability bonus the item gives. Made from "Prefabs/HorseCreator/HorseCreatorItem"; the same
// card with isDragging set is the copy that follows the finger while it is dragged.
class HorseCreatorItem : public eng::Component {
public:
    int itemID = 0;
    std::string colorHex = "ffffff";
    HorseCreatorItemType itemType = HorseCreatorItemType::Color;
    bool isDragging = false;
    // The hair colour of the horse being dressed (RRGGBB): mane and tail cards show their
    // style in it. Absent, they show the colour an unpainted horse's mane has.
    std::optional<std::string> hairColorHex;
    eng::GameObject* bg = nullptr;

    // Builds the card's look from the fields above; call once after setting them.
    void initialize();
    // Shows or hides the selected look; with informManager the drawer is told that this
    // card is (or no card is) the selected one.
    void setActive(bool active, bool informManager);
    bool selected() const;

    eng::GameObject* frame() const { return frame_; }
    // A mane or tail card's layers around its hair: the card with the horse's head (or
    // the card alone for a tail) behind, the croup over a tail's root in front; else null.
    eng::GameObject* horseLayer() const { return horseLayer_; }
    eng::GameObject* croupLayer() const { return croupLayer_; }
    eng::GameObject* lineLayer() const { return lineLayer_; }
    // Card height: the plate and the frame are this tall whatever the picture.
    static constexpr float kHeight = 2.8f;
    // Room left and right of the picture inside the plate.
    static constexpr float kPadding = 0.3f;
    static constexpr float kBadgeScale = 1.3f;  // the bonus pills on the card

    void onEnable() override;
    void onDisable() override;

private:
    void tapped();
    eng::GameObject* cardLayer(const CreatorItemArtwork& art, const std::string& suffix, const std::string& name,
                               const std::string& layer, int order);
    eng::GameObject* frame_ = nullptr;
    eng::GameObject* horseLayer_ = nullptr;
    eng::GameObject* croupLayer_ = nullptr;
    eng::GameObject* lineLayer_ = nullptr;
    int tapSub_ = 0;
};
