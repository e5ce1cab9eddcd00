#include "map/default_buttons.h"

#include "audiobook/audiobook_player.h"
#include "audiobook/audiobook_player_buttons.h"
#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/auto_sd_sprites.h"
#include "map/help_btn.h"
#include "map/home_btn.h"
#include "map/map_android_back_manager.h"
#include "ui/button.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {
constexpr const char* kOpenSprite = "Sprites/UI/btn_audiobook";
constexpr const char* kCloseSprite = "Sprites/UI/btn_close_audiobook";

// The bar sits in the top-left corner; buttons 1.8 wide with a little air between them.
constexpr float kEdgeMargin = 0.35f;
constexpr float kButtonHalfWidth = 0.9f;
constexpr float kButtonSpacing = 2.15f;
constexpr float kButtonY = 6.45f;
// The panel drops in from the top, in the middle of the screen: the edges stay free for
// what screens keep there (the map's stable button on the left, the parents' buttons on
// the right).
constexpr float kPanelY = 2.2f;
}  // namespace

DefaultButtons::DefaultButtons() {
    on("openAudiobookPlayer", [this] { openAudiobookPlayer(); });
    on("closeAudiobookPlayer", [this] { closeAudiobookPlayer(); });
    on("openCloseAudiobookPlayer", [this] { openCloseAudiobookPlayer(); });
}

DefaultButtons* DefaultButtons::find() {
    for (GameObject* o : World::get().findAllWithTag("UIElement"))
        if (o->name() == "DefaultButtons")
            if (auto* d = o->getComponent<DefaultButtons>()) return d;
    return nullptr;
}

void DefaultButtons::awake() {
    GameObject* panel = world().instantiate("Prefabs/General/AudiobookPlayer", audiobookPlayerContainer);
    audiobookPlayer = panel ? panel->getComponent<AudiobookPlayer>() : nullptr;
}

void DefaultButtons::start() {
    if (audiobookPlayer && LumoControl::control) {
        AudiobookPlayerState s = LumoControl::control->playerState;
        // A host who greets the child as the screen opens has the floor: the story waits
        // at its place, and the end of the line brings it back (the recorded state still
        // says it plays).
        if (hostTalking()) s.paused = true;
        audiobookPlayer->setPlayerState(s);
    }
    const int state = LumoControl::control && LumoControl::control->saveData ? LumoControl::control->saveData->tutorialState : 0;
    if (audiobookBtn && state <= 8) audiobookBtn->setActive(false);
    if (helpBtn && state <= 9) helpBtn->setActive(false);
    if (world().activeSceneName() == "Map") {
        // The map is home: no home button there, and the back key closes what is open instead.
        if (homeBtn) homeBtn->setActive(false);
        if (!world().findObjectOfType<MapAndroidBackManager>(true))
            gameObject()->addComponent<MapAndroidBackManager>()->audioPlayerControls = this;
    }
    layOut();
    if (playerOpen) openAudiobookPlayer();
}

bool DefaultButtons::hostTalking() const {
    for (GameObject* o : world().findAllWithTag("ExplainBadge"))
        for (auto* badge : o->getComponents<ExplainBadge>())
            if (badge->talking) return true;
    return false;
}

void DefaultButtons::layOut() {
    const float w = currentHalfWidth();
    int slot = 0;
    for (GameObject* b : {homeBtn, audiobookBtn, helpBtn}) {
        if (!b || !b->activeSelf()) continue;
        b->transform().setLocalPosition({-w + kEdgeMargin + kButtonHalfWidth + slot * kButtonSpacing, kButtonY, 0});
        ++slot;
    }
}

void DefaultButtons::setAudiobookBtnSprite(const char* path) {
    if (!audiobookBtn) return;
    if (auto* sd = audiobookBtn->getComponent<AutoSDSprites>())
        sd->loadSprite(path);
    else if (auto* r = audiobookBtn->getComponent<SpriteRenderer>())
        r->setSprite(Resources::get().sprite(applyResolutionSuffix(path)));
}

void DefaultButtons::openAudiobookPlayer() {
    playerOpen = true;
    // The open panel and a host's caption would share the middle of the screen.
    ExplainBadge::setCaptionsSuppressed(true);
    setAudiobookBtnSprite(kCloseSprite);
    if (audiobookPlayer)
        if (auto* a = audiobookPlayer->getComponent<Animator>()) a->play("OpenAudiobookPlayer");
}

void DefaultButtons::closeAudiobookPlayer() {
    if (!playerOpen) return;
    playerOpen = false;
    ExplainBadge::setCaptionsSuppressed(false);
    setAudiobookBtnSprite(kOpenSprite);
    if (audiobookPlayer)
        if (auto* a = audiobookPlayer->getComponent<Animator>()) a->play("CloseAudiobookPlayer");
}

void DefaultButtons::onDisable() {
    // A screen that goes away with its panel open must not keep the captions hidden.
    if (playerOpen) ExplainBadge::setCaptionsSuppressed(false);
}

void DefaultButtons::openCloseAudiobookPlayer() {
    if (playerOpen)
        closeAudiobookPlayer();
    else
        openAudiobookPlayer();
}

namespace {
GameObject* bigButton(World& w, GameObject* parent, const std::string& name, const std::string& sprite) {
    // Above the player panel, below the host badges and dialogs.
    return scenekit::button(w, parent, name, sprite, {}, "UI", 46);
}

GameObject* buildDefaultButtons(World& w, GameObject* parent) {
    GameObject* root = w.create("DefaultButtons", parent);
    root->setTag("UIElement");
    auto* bar = root->addComponent<DefaultButtons>();

    bar->homeBtn = bigButton(w, root, "HomeBtn", "Sprites/UI/btn_home");
    bar->homeBtn->addComponent<HomeBtn>();
    bar->audiobookBtn = bigButton(w, root, "AudiobookBtn", kOpenSprite);
    bar->audiobookBtn->addComponent<AutoSDSprites>();
    bar->audiobookBtn->addComponent<AudiobookBtn>();
    bar->helpBtn = bigButton(w, root, "HelpBtn", "Sprites/UI/btn_help");
    bar->helpBtn->addComponent<HelpBtn>();
    bar->audiobookPlayerContainer = w.create("AudiobookPlayerContainer", root);
    // Where the buttons would be on the reference screen until the bar starts and measures.
    bar->homeBtn->transform().setLocalPosition({-12.4f, kButtonY, 0});
    bar->audiobookBtn->transform().setLocalPosition({-10.25f, kButtonY, 0});
    bar->helpBtn->transform().setLocalPosition({-8.1f, kButtonY, 0});
    bar->audiobookPlayerContainer->transform().setLocalPosition({0, kPanelY, 0});
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/General/DefaultButtons", buildDefaultButtons);
