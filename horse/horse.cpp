/*
 * Draws a horse from its HorseInfo and keeps its colliders, sorting and sounds in step with it.
 * setHorseInfo tints the coat, loads mane and tail with matching outlines, then empties the
 * accessory slots and fills them from the list. The collider and sorting methods walk the whole
 * object tree, so they also reach parts nested below others. Each frame update feeds the
 * animator's state and time to the hoof beats and plays the clips that come back.
 */
#include "horse/horse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <functional>

#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/auto_sd_sprites.h"
#include "horse/horse_accessory_behaviour.h"

using namespace eng;

// Mane ids may go down to 0 while tail ids start at 1. Ids outside the range are pinned to its
// nearest end, so a stored -1 gives mane 0 and tail 1.
int drawnManeStyle(int maneID) { return std::clamp(maneID, 0, kManeStyleCount); }
int drawnTailStyle(int tailID) { return std::clamp(tailID, 1, kTailStyleCount); }

std::string horseTailSpritePath(int tailID) { return "Sprites/Horse/tail/horse_tail_" + twoDigitId(tailID); }
std::string horseManeNeckSpritePath(int maneID) { return "Sprites/Horse/mane/horse_mane_neck_" + twoDigitId(maneID); }
std::string horseManeHeadSpritePath(int maneID) { return "Sprites/Horse/mane/horse_mane_head_" + twoDigitId(maneID); }

std::string horseAccessorySpritePath(HorseCreatorItemType type, int id, int decorationThreshold) {
    switch (type) {
        case HorseCreatorItemType::Blanket: return "Sprites/Horse/blanket/assets_horse_decke_" + twoDigitId(id);
        case HorseCreatorItemType::Saddle: return "Sprites/Horse/saddle/assets_horse_saettel_" + twoDigitId(id);
        case HorseCreatorItemType::SaddlePad: return "Sprites/Horse/saddle_pad/assets_horse_schabracke_" + twoDigitId(id);
        case HorseCreatorItemType::HeadCollar: return "Sprites/Horse/head_collar/assets_horse_halfter_" + twoDigitId(id);
        case HorseCreatorItemType::Bandage: return "Sprites/Horse/bandage/assets_horse_bandagen_" + twoDigitId(id);
        case HorseCreatorItemType::Decoration:
            // Decoration ids share one number range. With a threshold of 27, id 27 is still mane
            // decoration 27, while id 30 becomes tail decoration 03.
            if (id > decorationThreshold)
                return "Sprites/Horse/decoration/assets_horse_deko_tail_" + twoDigitId(id - decorationThreshold);
            return "Sprites/Horse/decoration/deko_mane_neck_" + twoDigitId(id);
        case HorseCreatorItemType::Color:
        case HorseCreatorItemType::Mane:
        case HorseCreatorItemType::Tail: break;
    }
    return "";
}

Color horseColorFromString(const std::optional<std::string>& rrggbb) {
    // The fallback is in place before parsing, so a horse without a stored colour gets it.
    Color c = kHorseFallbackColor;
    if (rrggbb) Color::parseHtml("#" + *rrggbb, c);
    return c;
}

namespace {
// Undoes the sRGB curve, because luminance has to be summed from linear light.
float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float luminance(Color c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); }
}  // namespace

float colorContrast(Color a, Color b) {
    float la = luminance(a), lb = luminance(b);
    // The brighter colour goes on top, so the argument order does not matter and the result is at
    // least 1. Black against white gives 1.05 / 0.05 = 21, and the added 0.05 keeps black from
    // dividing by zero.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05f) / (lb + 0.05f);
}

Color horseOutlineColor(Color coat) {
    // The brown the outlines are drawn in.
    constexpr Color drawn = Color::rgb8(0x5b, 0x3a, 0x29);
    // Multiplying can only darken: a white coat gives the brown itself. A black coat stays black
    // with a contrast of 1, which is where the lighter line takes over.
    const Color darker{coat.r * drawn.r, coat.g * drawn.g, coat.b * drawn.b, 1};
    // A warm light line for dark coats, still a little of the coat's own hue.
    constexpr Color cream = Color::rgb8(0xff, 0xf1, 0xdc);
    constexpr float mix = 0.62f;
    const Color lighter{coat.r + (cream.r - coat.r) * mix, coat.g + (cream.g - coat.g) * mix,
                        coat.b + (cream.b - coat.b) * mix, 1};
    // Lines are expected dark: keep the darker one while it stands out well.
    constexpr float kEnough = 3.f;
    const float cd = colorContrast(darker, coat), cl = colorContrast(lighter, coat);
    // A darker line with contrast 3 or more wins even if the lighter one would stand out better.
    // Below 3 the larger contrast decides, and a tie goes to the darker line.
    return cd >= kEnough || cd >= cl ? darker : lighter;
}

namespace {

// Visits the root before its children, depth first; a null root is simply no visit.
void forEachInTree(GameObject* root, const std::function<void(GameObject*)>& fn) {
    if (!root) return;
    fn(root);
    for (GameObject* ch : root->children()) forEachInTree(ch, fn);
}

void tint(GameObject* o, Color c) {
    if (!o) return;
    if (auto* r = o->getComponent<SpriteRenderer>()) r->setColor(c);
}

// Every part carries an AutoSDSprites; a part built without one gets it on first use.
AutoSDSprites* loaderOf(GameObject* o) {
    if (!o) return nullptr;
    if (auto* l = o->getComponent<AutoSDSprites>()) return l;
    return o->addComponent<AutoSDSprites>();
}

void load(GameObject* o, const std::string& path) {
    if (auto* l = loaderOf(o)) l->loadSprite(path);
}

}  // namespace

void Horse::clearSlot(GameObject* slot) {
    if (!slot) return;
    if (auto* r = slot->getComponent<SpriteRenderer>()) r->setSprite(nullptr);
    if (auto* b = slot->getComponent<HorseAccessoryBehaviour>()) b->accessory = nullptr;
}

void Horse::showAccessory(GameObject* slot, const std::string& path, const std::shared_ptr<HorseAccessory>& a) {
    if (!slot) return;
    // An empty path records the accessory on the slot but leaves its sprite alone, as the head
    // slot of a mane decoration needs.
    if (!path.empty()) load(slot, path);
    if (auto* b = slot->getComponent<HorseAccessoryBehaviour>()) b->accessory = a;
}

void Horse::setHorseInfo(std::shared_ptr<HorseInfo> info) {
    horseInfo = std::move(info);
    // With null info the member is cleared but the parts keep the look they had.
    if (!horseInfo) return;
    const HorseInfo& h = *horseInfo;

    Color coat = horseColorFromString(h.furColor);
    tint(front, coat);
    tint(back, coat);
    for (GameObject* o : coatParts) tint(o, coat);
    const Color line = horseOutlineColor(coat);
    for (GameObject* o : outlineParts) tint(o, line);

    // Mane and tail share one colour; the stored tail colour is not drawn.
    Color hair = horseColorFromString(h.maneColor);
    load(tail, horseTailSpritePath(drawnTailStyle(h.tailID)));
    tint(tail, hair);
    load(maneNeck, horseManeNeckSpritePath(drawnManeStyle(h.maneID)));
    load(maneHead, horseManeHeadSpritePath(drawnManeStyle(h.maneID)));
    tint(maneNeck, hair);
    tint(maneHead, hair);
    const Color hairLine = horseOutlineColor(hair);
    // The outline uses the same clamped style as the filled shape, so the two fit. The "_line"
    // must be in the name before loading, as the loader appends its resolution suffix last: tail 3
    // ends in "_03_line-half".
    load(tailLine, horseTailSpritePath(drawnTailStyle(h.tailID)) + "_line");
    load(maneNeckLine, horseManeNeckSpritePath(drawnManeStyle(h.maneID)) + "_line");
    load(maneHeadLine, horseManeHeadSpritePath(drawnManeStyle(h.maneID)) + "_line");
    for (GameObject* o : {tailLine, maneNeckLine, maneHeadLine}) tint(o, hairLine);

    GameObject* slots[] = {blanket, saddlePad, saddle, headCollar, decorationManeHead, decorationManeNeck,
                           decorationTail, bandage1, bandage2, bandage3, bandage4};
    // The loop below touches just the slots of accessories in the list, so one that was taken off
    // would stay visible without this.
    for (GameObject* s : slots) clearSlot(s);

    // The fallback of 27 serves scenes that run without a controller.
    int threshold = LumoControl::control ? LumoControl::control->decorationThreshold : 27;
    // In list order, so a later accessory of a kind replaces an earlier one.
    for (const auto& a : h.accessories) {
        if (!a) continue;
        std::string path = horseAccessorySpritePath(a->itemType, a->itemID, threshold);
        switch (a->itemType) {
            case HorseCreatorItemType::Blanket: showAccessory(blanket, path, a); break;
            case HorseCreatorItemType::Saddle: showAccessory(saddle, path, a); break;
            case HorseCreatorItemType::SaddlePad: showAccessory(saddlePad, path, a); break;
            case HorseCreatorItemType::HeadCollar: showAccessory(headCollar, path, a); break;
            case HorseCreatorItemType::Bandage:
                // One bandage item dresses all four slots, which share the same accessory object.
                for (GameObject* b : {bandage1, bandage2, bandage3, bandage4}) showAccessory(b, path, a);
                break;
            case HorseCreatorItemType::Decoration:
                // This must stay the same comparison as in horseAccessorySpritePath, or a tail
                // picture would land in the neck slot or the other way round.
                if (a->itemID > threshold) {
                    showAccessory(decorationTail, path, a);
                } else {
                    // The mane decoration is drawn on the neck; the head slot only names it.
                    showAccessory(decorationManeNeck, path, a);
                    showAccessory(decorationManeHead, "", a);
                }
                break;
            case HorseCreatorItemType::Color:
            case HorseCreatorItemType::Mane:
            case HorseCreatorItemType::Tail: break;
        }
    }
}

// Rebuilds the outlines from the sprites shown now, so call it after the parts have been loaded.
// Old polygon and box colliders go first, and a part without a sprite ends up with neither.
void Horse::addPolygonCollider2D() {
    forEachInTree(gameObject(), [](GameObject* o) {
        for (auto* c : o->getComponents<PolygonCollider2D>()) o->removeComponent(c);
        for (auto* c : o->getComponents<BoxCollider2D>()) o->removeComponent(c);
        auto* r = o->getComponent<SpriteRenderer>();
        if (!r || !r->sprite()) return;
        SpritePtr sprite = r->sprite();
        auto* pc = o->addComponent<PolygonCollider2D>();
        if (pc->paths.empty()) {
            pc->traceFromSprite(*sprite);
            pc->refresh();
        }
    });
}

void Horse::setTag(const std::string& tag) {
    forEachInTree(gameObject(), [&](GameObject* o) { o->setTag(tag); });
}

void Horse::putHorseOnSortingLayer(const std::string& layer) {
    forEachInTree(gameObject(), [&](GameObject* o) {
        for (auto* r : o->getComponents<SpriteRenderer>()) r->setSortingLayer(layer);
    });
}

// Shifts the sprites as a block, keeping the gaps between them. With lowestIndex 10 and orders 10,
// 12 and 15, index 100 gives 100, 102 and 105 and returns 106, the first free order above the
// horse. Without sprites it returns index itself.
int Horse::sortHorseToIndex(int index) {
    int highest = index - 1;
    forEachInTree(gameObject(), [&](GameObject* o) {
        for (auto* r : o->getComponents<SpriteRenderer>()) {
            int order = index + r->sortingOrder() - lowestIndex;
            r->setSortingOrder(order);
            highest = std::max(highest, order);
        }
    });
    // The next shift is measured from here; if this did not match the horse's lowest order, the
    // block would land beside the requested index.
    lowestIndex = index;
    return highest + 1;
}

void Horse::DisableCollider() {
    forEachInTree(gameObject(), [](GameObject* o) {
        for (auto* c : o->getComponents<Collider2D>()) c->setEnabled(false);
    });
    // Colliders are only disabled, but the root's rigid body is removed for good, so enabling the
    // colliders again does not bring it back.
    if (auto* body = gameObject()->getComponent<Rigidbody2D>()) gameObject()->removeComponent(body);
}

int Horse::GetHorseDepth(GameObject* root) {
    int lo = INT_MAX, hi = INT_MIN;
    forEachInTree(root, [&](GameObject* o) {
        for (auto* r : o->getComponents<Renderer>()) {
            lo = std::min(lo, r->sortingOrder());
            hi = std::max(hi, r->sortingOrder());
        }
    });
    // The depth counts the orders spanned, gaps included: 10, 12 and 15 give 6. Without a renderer
    // lo keeps its start value above hi, which gives 0. The result is also stored on this horse,
    // even when root is another object.
    horseDepth = lo > hi ? 0 : hi - lo + 1;
    return horseDepth;
}

void Horse::update() {
    auto* animator = getComponent<Animator>();
    auto* audio = getComponent<AudioSource>();
    if (!animator || !audio) return;
    bool moving = animator->getFloat("speed") >= kMovingSpeed && animator->currentStateName() != "horse_standing";
    if (!moving) {
        audio->stop();
        // Forgetting the position makes the next walk or gallop start silently instead of sounding
        // beats from before the stop.
        hoofBeats_.reset();
        return;
    }
    const std::string& state = animator->currentStateName();
    // Called before the jump check below so that the window moves on during those sounds;
    // otherwise the beats passed meanwhile would sound late.
    const std::vector<std::string> beats = hoofBeats_.advance(state, animator->normalizedTime());
    // A jump or landing sound plays to its end; the landing is the hooves' own sound.
    const std::string clip = audio->clip() && audio->isPlaying() ? audio->clip()->name : "";
    if (clip == "horse_jump" || clip == "horse_land") return;
    for (const std::string& b : beats) {
        audio->playOneShot(Resources::get().clip("Audio/SFX/" + b));
        ++hoofBeatsPlayed_;
    }
    if (state == "horse_running") {
        // The chance is drawn once per frame while galloping. The snort uses the scene manager's
        // source, and only when that is idle, so it does not cut off a sound playing there.
        if (Random::get().value() < kSnortChance) {
            if (GameObject* sm = world().findWithTag("SceneManager")) {
                auto* smAudio = sm->getComponent<AudioSource>();
                if (smAudio && !smAudio->isPlaying()) {
                    smAudio->setClip(Resources::get().clip("Audio/SFX/horse_snort_or_breath_out"));
                    smAudio->loop = false;
                    smAudio->play();
                }
            }
        }
    }
}
