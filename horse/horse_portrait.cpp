#include "horse/horse_portrait.h"

#include <functional>

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/horse.h"

using namespace eng;

void HorsePortrait::setHorseInfo(std::shared_ptr<HorseInfo> info) {
    horseInfo = std::move(info);
    if (!horse) return;
    if (Horse* shown = horse->getComponent<Horse>()) {
        // The portrait already shows a horse: it is dressed as the new one in place, which
        // looks the same as a fresh horse and costs a tenth of building one (a dialog that
        // opens with a portrait opens in a single smooth frame).
        shown->putHorseOnSortingLayer("Default");
        shown->sortHorseToIndex(kHorseSortingIndex);
        horse->setActive(true);
        shown->setHorseInfo(horseInfo);
        return;
    }
    GameObject* fresh = world().instantiate("Prefabs/Horse/Horse", horse->parent());
    if (!fresh) return;
    fresh->transform().setLocalPosition(horse->transform().localPosition());
    fresh->transform().setLocalScale(horse->transform().localScale());
    fresh->transform().setLocalRotation(horse->transform().localRotation());
    auto* h = fresh->getComponent<Horse>();
    if (h) {
        h->sortHorseToIndex(kHorseSortingIndex);
        h->DisableCollider();
    }
    world().destroyImmediate(horse);
    horse = fresh;
    if (h) h->setHorseInfo(horseInfo);
}

void HorsePortrait::putOnSortingLayer(const std::string& layer) {
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        for (auto* r : o->getComponents<SpriteRenderer>()) r->setSortingLayer(layer);
        for (GameObject* ch : o->children()) walk(ch);
    };
    walk(gameObject());
    // The horse may sit elsewhere in the tree than under the portrait.
    if (horse && !horse->getComponentInParent<HorsePortrait>()) walk(horse);
}

namespace {
// Sky and meadow with the horse standing in the grass, in a wooden frame drawn above the
// horse. The placeholder says where the horse stands: hooves on the meadow, head below
// the frame's top.
constexpr int kBackdropOrder = 6;
constexpr int kFrameOrder = 80;  // above the horse wherever it is sorted to

GameObject* buildHorsePortrait(World& w, GameObject* parent) {
    GameObject* root = w.create("HorsePortrait", parent);
    auto* r = root->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite("Sprites/UI/portrait_bg-half"));
    r->setSortingOrder(kBackdropOrder);
    auto* p = root->addComponent<HorsePortrait>();
    GameObject* placeholder = w.create("Horse", root);
    placeholder->transform().setLocalPosition({0.f, -1.3f, 0.f});
    placeholder->transform().setLocalScale({0.5f, 0.5f, 1.f});
    p->horse = placeholder;
    GameObject* frame = w.create("Frame", root);
    auto* fr = frame->addComponent<SpriteRenderer>();
    fr->setSprite(Resources::get().sprite("Sprites/UI/portrait_frame-half"));
    fr->setSortingOrder(kFrameOrder);
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/Horse/HorsePortrait", buildHorsePortrait);
