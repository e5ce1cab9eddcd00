#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "engine/component.h"
#include "engine/math.h"
#include "horse/hoof_beats.h"

namespace eng {
class GameObject;
class Animator;
class AudioSource;
}  // namespace eng

// Sprite paths of the horse's changeable parts; `id` is written with two digits at least.
// They are the paths before the half-resolution suffix.
std::string horseTailSpritePath(int tailID);
std::string horseManeNeckSpritePath(int maneID);
std::string horseManeHeadSpritePath(int maneID);
// The mane and tail styles there is artwork for: manes 1 to 8 (0 is no mane), tails 1 to 8.
inline constexpr int kManeStyleCount = 8;
inline constexpr int kTailStyleCount = 8;
// The style drawn for a stored id. A save keeps whatever id it holds (old files stay
// readable); one beyond the artwork is drawn as the nearest style there is.
int drawnManeStyle(int maneID);
int drawnTailStyle(int tailID);
// The sprite shown on the horse for an accessory of this type and id ("" for colours,
// manes and tails, which come from the horse's own fields). Decorations above
// `decorationThreshold` are tail decorations, the others mane decorations.
std::string horseAccessorySpritePath(HorseCreatorItemType type, int id, int decorationThreshold = 27);

// The colour of a stored colour string (RRGGBB, no "#"); a missing or broken string gives
// a neutral light grey.
eng::Color horseColorFromString(const std::optional<std::string>& rrggbb);
inline constexpr eng::Color kHorseFallbackColor = eng::Color::rgb8(214, 214, 214);

// The colour of the outlines over a coat of colour `coat`: the drawn brown darkened by the
// coat, as on a light horse, or, where that would sink into a dark coat, a light line
// instead; whichever stands out more from the coat.
eng::Color horseOutlineColor(eng::Color coat);
// WCAG contrast ratio of two colours (1 to 21; alpha ignored).
float colorContrast(eng::Color a, eng::Color b);

// The root of a horse: turns a HorseInfo into the picture (coat, hair, accessories) and
// offers what the screens need for the whole tree: touch outlines, tags, sorting, and the
// hoof sounds while it walks or gallops.
class Horse : public eng::Component {
public:
    std::shared_ptr<HorseInfo> horseInfo;

    eng::GameObject* front = nullptr;
    eng::GameObject* back = nullptr;
    eng::GameObject* tail = nullptr;
    eng::GameObject* maneNeck = nullptr;
    eng::GameObject* maneHead = nullptr;
    eng::GameObject* blanket = nullptr;
    eng::GameObject* saddlePad = nullptr;
    eng::GameObject* saddle = nullptr;
    eng::GameObject* headCollar = nullptr;
    eng::GameObject* decorationManeHead = nullptr;
    eng::GameObject* decorationManeNeck = nullptr;
    eng::GameObject* decorationTail = nullptr;
    eng::GameObject* bandage1 = nullptr;
    eng::GameObject* bandage2 = nullptr;
    eng::GameObject* bandage3 = nullptr;
    eng::GameObject* bandage4 = nullptr;
    eng::GameObject* hoof1 = nullptr;
    eng::GameObject* hoof2 = nullptr;
    eng::GameObject* hoof3 = nullptr;
    eng::GameObject* hoof4 = nullptr;
    eng::GameObject* eye = nullptr;
    // Further coat-coloured parts besides the two body halves: the legs.
    std::vector<eng::GameObject*> coatParts;
    // The outlines of the coat coloured parts, each a child of its part: tinted with
    // horseOutlineColor of the coat.
    std::vector<eng::GameObject*> outlineParts;
    // The outlines of the mane and the tail, children of maneNeck, maneHead and tail drawn
    // just above them: tinted with horseOutlineColor of the hair, so they show even on
    // black hair over a black coat.
    eng::GameObject* maneNeckLine = nullptr;
    eng::GameObject* maneHeadLine = nullptr;
    eng::GameObject* tailLine = nullptr;

    int horseDepth = 0;
    int lowestIndex = 0;
    int lowestOrder = 0;
    int highestOrder = 0;

    void setHorseInfo(std::shared_ptr<HorseInfo> info);
    // New polygon touch outlines traced from the current sprites of every part.
    void addPolygonCollider2D();
    void setTag(const std::string& tag);
    void putHorseOnSortingLayer(const std::string& layer);
    // Moves the horse in drawing order so that its lowest part has order `index`; returns
    // the next free order above the horse.
    int sortHorseToIndex(int index);
    // Switches off every outline of the tree and takes away the root's physics body.
    void DisableCollider();
    // Number of sorting orders the tree under `root` spans; also kept in horseDepth.
    int GetHorseDepth(eng::GameObject* root);

    // Hoof beats in step with the walk or the gallop (see HoofBeats), now and then a snort
    // while galloping.
    void update() override;
    // Hoof beats sounded so far.
    int hoofBeatsPlayed() const { return hoofBeatsPlayed_; }

    // Odds per frame of a snort while galloping.
    static constexpr float kSnortChance = 0.002f;
    static constexpr float kMovingSpeed = 0.5f;

private:
    void clearSlot(eng::GameObject* slot);
    void showAccessory(eng::GameObject* slot, const std::string& path, const std::shared_ptr<HorseAccessory>& a);
    HoofBeats hoofBeats_;
    int hoofBeatsPlayed_ = 0;
};
