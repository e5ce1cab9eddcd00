#include "core/welcome_manager.h"

#include <algorithm>

#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

WelcomeManager::WelcomeManager() {
    on("TutorialFinished", [this] {
        if (leaving_) return;  // a stopped tutorial reports twice
        leaving_ = true;
        startRoutine(toMap());
    });
}

void WelcomeManager::start() {
    // Without voices the greeting cannot play: a child must not be left waiting here.
    auto* c = LumoControl::control;
    if (c && c->saveData && !c->saveData->speechActive && !leaving_) {
        leaving_ = true;
        startRoutine(toMap());
    }
}

Routine WelcomeManager::toMap() {
    co_await waitSeconds(0.3);
    sceneflow::changeScene("Map", true);
}

void LoadingScreen::start() {
    if (GameObject* ads = world().findWithTag("AdsManager")) ads->sendMessage("ClearBanner", {}, false);
    // What no one uses any more is released once the next screen has loaded, so the
    // images, fonts and buttons both screens show stay decoded.
    Resources::get().beginSceneChange();
    Resources::get().releaseUnused();
    const std::string target = LumoControl::control ? LumoControl::control->sceneToLoad : std::string("Map");
    target_ = target.empty() ? std::string("Map") : target;
    // The images the screen showed on its last visit decode on worker threads meanwhile.
    Resources::get().prefetchScene(target_);
    if (Resources::get().drawWaitsForImages()) {
        world().loadSceneAsync(target_);
    } else {
        startRoutine(openWhenDecoded());
    }
}

Routine LoadingScreen::openWhenDecoded() {
    // In a window the horse keeps trotting while the images arrive; a damaged or very slow
    // image does not keep the child here for long.
    const double giveUp = Time::get().unscaledTime() + 1.5;
    co_await waitUntil([giveUp] { return !Resources::get().prefetchPending() || Time::get().unscaledTime() >= giveUp; });
    world().loadSceneAsync(target_);
}

namespace {

// A little horse trotting across the loading screen's meadow while the next screen loads.
GameObject* runningHorse(World& w, GameObject* parent, Vec3 pos, const std::string& layer, int order) {
    GameObject* o = scenekit::sprite(w, parent, "LoadingHorse", "Sprites/UI/loading_horse", pos, layer, order);
    auto ctrl = std::make_shared<AnimatorController>();
    auto clip = std::make_shared<AnimClip>();
    clip->name = "trot";
    clip->length = 0.5f;
    clip->loop = true;
    clip->track("", AnimProp::PosY, {{0, pos.y}, {0.25f, pos.y + 0.25f}, {0.5f, pos.y}});
    clip->track("", AnimProp::Rotation, {{0, -3}, {0.25f, 3}, {0.5f, -3}});
    ctrl->addState("trot", clip);
    o->addComponent<Animator>()->controller = ctrl;
    return o;
}

void buildLoadingScreen(World& w) {
    scenekit::camera(w);
    scenekit::sceneManager(w, "LoadingScreen")->addComponent<LoadingScreen>();
    scenekit::background(w, "Sprites/Backgrounds/bg_loading");
    runningHorse(w, nullptr, {0, -1.0f, 0}, "Default", 5);
    scenekit::text(w, nullptr, "LoadingText", "Einen Moment …", {0, -4.2f, 0}, 0.9f, "UI", 5);
}

// The overlay put over the current screen just before the loading scene takes over.
GameObject* buildLoadingOverlay(World& w, GameObject* parent) {
    GameObject* root = w.create("LoadingScreenOverlay", parent);
    GameObject* bg = scenekit::sprite(w, root, "Cover", "Sprites/UI/pod_square", {0, 0, 0}, "UI", 900);
    auto* r = bg->getComponent<SpriteRenderer>();
    r->setColor(Color::rgb8(255, 236, 200));
    bg->transform().setLocalScale({80, 40, 1});
    runningHorse(w, root, {0, -1.0f, 0}, "UI", 901);
    scenekit::text(w, root, "LoadingText", "Einen Moment …", {0, -4.2f, 0}, 0.9f, "UI", 902);
    return root;
}

// The first run's welcome: both hosts introduce themselves and the game.
void buildWelcome(World& w) {
    scenekit::camera(w);
    GameObject* mgr = scenekit::sceneManager(w, "WelcomeManager");
    mgr->addComponent<WelcomeManager>();
    scenekit::background(w, "Sprites/Backgrounds/bg_welcome");
    auto* hello = scenekit::text(w, nullptr, "WelcomeTitle", "Willkommen!", {0, 4.4f, 0}, 2.0f, "Default", 10)
                      ->getComponent<TextRenderer>();
    hello->color = Color::white();
    hello->outlineColor = Color::rgb8(160, 60, 100);
    hello->outlineWidth = 0.1f;
    GameObject* badgeObj = w.instantiate("Prefabs/UI/ExplainBadge");
    // Big hosts at the left; on a narrow (4:3) window they move in so the round frame is
    // not cut by the screen edge, and the caption beside them still fits.
    const float badgeX = std::max(-8.5f, -currentHalfWidth() + 2.6f);
    badgeObj->transform().setLocalPosition({badgeX, -3.0f, 0});
    badgeObj->transform().setLocalScale({1.5f, 1.5f, 1});
    GameObject* tutObj = w.create("WelcomeTutorial");
    tutObj->setTag("Tutorial");
    tutObj->addComponent<Animator>();
    auto* tut = tutObj->addComponent<Tutorial>();
    tut->startImmediately = true;
    tut->explainBadge = badgeObj->getComponent<ExplainBadge>();
    tut->soundFile = "tutorial_00_welcome_yi";
}

}  // namespace
LUMO_SCENE("LoadingScreen", buildLoadingScreen);
LUMO_SCENE("Welcome", buildWelcome);
LUMO_PREFAB("Prefabs/General/LoadingScreen", buildLoadingOverlay);
