#include "ads/black_screen.h"
#include "ads/google_ads_manager.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"
#include "engine/script_driver.h"
#include "platform/ads_standin_sdk.h"

#include <cstdlib>
#include <string>
#include <vector>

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

// Script step "ads-standin KEY VALUE": changes how the stand-in ads behave for this run
// (scripts about other screens say "ads-standin failureRate 1", so no ad covers them).
namespace {
bool adsStandInStep(const std::vector<std::string>& args, std::string& error) {
    auto* sdk = dynamic_cast<ads::StandInAdsSdk*>(&ads::AdsSdk::get());
    if (!sdk || args.size() != 2) {
        error = "ads-standin needs a setting and a value";
        return false;
    }
    const std::string& k = args[0];
    const float v = std::strtof(args[1].c_str(), nullptr);
    if (k == "failureRate") sdk->settings.failureRate = v;
    else if (k == "loadDelay") sdk->settings.loadDelay = v;
    else if (k == "initDelay") sdk->settings.initDelay = v;
    else if (k == "closeButtonDelay") sdk->settings.closeButtonDelay = v;
    else if (k == "neverComplete") sdk->settings.neverComplete = v != 0;
    else {
        error = "unknown stand-in ads setting " + k;
        return false;
    }
    return true;
}
const bool adsStepRegistered = [] {
    eng::ScriptDriver::registerCommand("ads-standin", adsStandInStep);
    return true;
}();
}  // namespace
