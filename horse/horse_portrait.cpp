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
// A round, softly lit backdrop with the horse standing in front of it. The placeholder
// says where the horse stands: its hooves on the backdrop's lower part.
GameObject* buildHorsePortrait(World& w, GameObject* parent) {
    GameObject* root = w.create("HorsePortrait", parent);
    auto* r = root->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite("Sprites/UI/portrait_bg-half"));
    r->setSortingOrder(6);
    auto* p = root->addComponent<HorsePortrait>();
    GameObject* placeholder = w.create("Horse", root);
    placeholder->transform().setLocalPosition({0.f, -0.15f, 0.f});
    placeholder->transform().setLocalScale({0.42f, 0.42f, 1.f});
    p->horse = placeholder;
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/Horse/HorsePortrait", buildHorsePortrait);
