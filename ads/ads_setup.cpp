#include "ads/black_screen.h"
#include "ads/google_ads_manager.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"

#include <algorithm>

using namespace eng;

// "Prefabs/General/AdsManager": the ads manager with the game's settings (once per run; it
// survives every scene change) and the black screen that covers the game under a
// full-screen ad. The intro creates it beside the controller.
namespace {
GameObject* buildAdsManager(World& w, GameObject* /*parent*/) {
    if (GoogleAdsManager::Instance) return GoogleAdsManager::Instance->gameObject();
    const auto& names = SortingLayers::names();
    if (std::find(names.begin(), names.end(), std::string("Ads")) == names.end()) SortingLayers::add("Ads", names.back());

    GameObject* o = w.create("GoogleAdsManager");
    o->setTag("AdsManager");
    World::Batch batch(w);
    auto* m = o->addComponent<GoogleAdsManager>();
    m->applyGameSettings();
    GameObject* black = w.create("BlackScreen", o);
    auto* r = black->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite("Sprites/UI/pod_square-half"));
    r->setColor(Color::black());
    r->setSortingLayer("Ads");
    r->setSortingOrder(-10);
    black->transform().setLocalScale({120, 60, 1});
    black->addComponent<BlackScreen>();
    return o;
}
}  // namespace

LUMO_PREFAB("Prefabs/General/AdsManager", buildAdsManager);
