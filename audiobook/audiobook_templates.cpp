// The audiobook's templates: the dialog that announces an earned badge on the map, one
// badge of the drawer, and the dialog that reads a badge's task in the tent.
#include "audiobook/audiobook_badges.h"
#include "audiobook/audiobook_kit.h"
#include "audiobook/audiobook_room.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "ui/button.h"
#include "ui/scene_kit.h"

using namespace eng;
using namespace audiobookkit;

namespace {

constexpr const char* L = kDialogLayer;

// A slow breathing of the badge picture, so the earned badge looks alive.
std::shared_ptr<AnimatorController> glowAnimation() {
    static std::shared_ptr<AnimatorController> c = [] {
        auto clip = std::make_shared<AnimClip>();
        clip->name = "BadgeGlow";
        clip->length = 2.4f;
        clip->loop = true;
        clip->track("", AnimProp::Rotation, {{0, 0}, {2.4f, -60}});
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->addState("BadgeGlow", clip);
        return ctrl;
    }();
    return c;
}

std::shared_ptr<AnimatorController> popAnimation() {
    static std::shared_ptr<AnimatorController> c = [] {
        auto clip = std::make_shared<AnimClip>();
        clip->name = "BadgePop";
        clip->length = 0.5f;
        clip->track("", AnimProp::ScaleX, {{0, 0.3f}, {0.25f, 1.18f}, {0.38f, 0.95f}, {0.5f, 1.05f}});
        clip->track("", AnimProp::ScaleY, {{0, 0.3f}, {0.25f, 1.18f}, {0.38f, 0.95f}, {0.5f, 1.05f}});
        auto ctrl = std::make_shared<AnimatorController>();
        ctrl->addState("BadgePop", clip);
        return ctrl;
    }();
    return c;
}

GameObject* continueButton(World& w, GameObject* dialog, Vec3 pos) {
    // A direct child of the dialog: the button closes its parent.
    GameObject* b = scenekit::button(w, dialog, "AudiobookDialogContinueBtn", "Sprites/UI/btn_ok", pos, L, 30);
    b->addComponent<AudiobookDialogContinueBtn>();
    return b;
}

GameObject* hostBadge(World& w, GameObject* parent, const std::string& name, Vec3 pos) {
    GameObject* b = w.instantiate("Prefabs/UI/ExplainBadge", parent);
    if (!b) return nullptr;
    b->setName(name);
    b->transform().setLocalPosition(pos);
    raise(b, L, 40);
    return b;
}

// ---- the announcement on the map ------------------------------------------------------

GameObject* buildBadgeDialog(World& w, GameObject* parent) {
    ensureDialogLayer();
    const Vec2 size{19.f, 10.6f};
    const float panelY = -1.1f;
    GameObject* root = w.create("AudiobookBadgeDialog", parent);
    root->addComponent<AudioSource>();
    auto* d = root->addComponent<AudiobookBadgeDialog>();
    veil(w, root, L, 0);
    GameObject* panel = sliced(w, root, "Panel", "Sprites/UI/dialog_panel_l", {0, panelY, 0}, size, L, 1);
    inkText(w, panel, "Title", "Aufgabe geschafft!", {0, size.y / 2 - 1.15f, 0}, 0.9f, L, 8);

    // Left: the badge that was earned, in front of a slowly turning burst of rays.
    GameObject* badgeSpot = w.create("BadgeSpot", panel);
    badgeSpot->transform().setLocalPosition({-6.0f, -0.2f, 0});
    GameObject* rays = scenekit::sprite(w, badgeSpot, "Rays", "Sprites/Audiobook/badge_rays", {}, L, 2);
    rays->addComponent<Animator>()->controller = glowAnimation();
    d->badgeIcon = scenekit::sprite(w, badgeSpot, "BadgeIcon", "Sprites/Audiobook/badge_00", {}, L, 4);
    d->badgeIcon->transform().setLocalScale({1.25f, 1.25f, 1});
    badgeSpot->addComponent<Animator>()->controller = popAnimation();

    // Middle: the task in words (for the grown-up who reads along).
    GameObject* summary = inkText(w, panel, "Summary", "", {0.0f, 0.1f, 0}, 0.46f, L, 8, 6.4f);
    summary->getComponent<TextRenderer>()->lineSpacing = 1.15f;

    // Right: the chapter it opened, with its picture and an open lock.
    d->chapterGroup = w.create("ChapterUnlocked", panel);
    d->chapterGroup->transform().setLocalPosition({5.9f, 0.0f, 0});
    scenekit::sprite(w, d->chapterGroup, "Frame", "Sprites/Audiobook/picture_frame", {0, 0.3f, 0}, L, 3);
    d->chapterPicture = scenekit::sprite(w, d->chapterGroup, "Picture", "Sprites/Audiobook/chapter_01", {0, 0.3f, 0}, L, 4);
    d->chapterPicture->transform().setLocalScale({0.92f, 0.92f, 1});
    scenekit::sprite(w, d->chapterGroup, "OpenLock", "Sprites/Audiobook/lock_open", {1.95f, 1.75f, 0}, L, 6);
    d->chapterLabel = inkText(w, d->chapterGroup, "ChapterLabel", "Kapitel 2", {0, -2.05f, 0}, 0.6f, L, 8);

    continueButton(w, root, {0, panelY - size.y / 2 + 0.15f, 0});
    // Above the panel, clear of the screen's buttons in the top left corner.
    hostBadge(w, root, "AudiobookBadgeDialogBadge", {-size.x / 2 + 4.2f, panelY + size.y / 2 + 1.55f, 0});
    root->setActive(false);
    return root;
}

// ---- one badge of the drawer ----------------------------------------------------------

GameObject* buildBadge(World& w, GameObject* parent) {
    GameObject* root = w.create("AudiobookBadge", parent);
    root->addComponent<BoxCollider2D>()->setSize({2.9f, 2.9f});
    root->addComponent<Button>();
    auto* b = root->addComponent<AudiobookBadge>();
    b->unlockedIcon = scenekit::sprite(w, root, "UnlockedIcon", "Sprites/Audiobook/badge_00", {}, "Interactive", 12);
    b->lockedIcon = scenekit::sprite(w, root, "LockedIcon", "Sprites/Audiobook/badge_00_locked", {}, "Interactive", 12);
    b->unlockedIcon->setActive(false);
    return root;
}

// ---- a badge's task, read in the tent -------------------------------------------------

GameObject* buildTaskDialog(World& w, GameObject* parent) {
    ensureDialogLayer();
    const Vec2 size{15.5f, 8.2f};
    GameObject* root = w.create("AudiobookTaskDialog", parent);
    veil(w, root, L, 0);
    // A little above the middle: the hosts' badge talks below it.
    const float panelY = 1.0f;
    GameObject* panel = sliced(w, root, "Panel", "Sprites/UI/dialog_panel_m", {0, panelY, 0}, size, L, 1);
    inkText(w, panel, "Title", "Deine Aufgabe", {0, size.y / 2 - 1.1f, 0}, 0.8f, L, 8);
    GameObject* spot = w.create("BadgeSpot", panel);
    spot->transform().setLocalPosition({-4.6f, -0.35f, 0});
    scenekit::sprite(w, spot, "UnlockedIcon", "Sprites/Audiobook/badge_00", {}, L, 4)->transform().setLocalScale({1.2f, 1.2f, 1});
    scenekit::sprite(w, spot, "LockedIcon", "Sprites/Audiobook/badge_00_locked", {}, L, 4)->transform().setLocalScale({1.2f, 1.2f, 1});
    GameObject* t = inkText(w, panel, "DialogText", "", {1.9f, -0.35f, 0}, 0.46f, L, 8, 8.2f);
    t->getComponent<TextRenderer>()->lineSpacing = 1.15f;
    continueButton(w, root, {0, panelY - size.y / 2 + 0.1f, 0});
    root->setActive(false);
    return root;
}

}  // namespace

LUMO_PREFAB("Prefabs/Audiobook/AudiobookBadgeDialog", buildBadgeDialog);
LUMO_PREFAB("Prefabs/Audiobook/AudiobookBadge", buildBadge);
LUMO_PREFAB("Prefabs/Audiobook/AudiobookTaskDialog", buildTaskDialog);
