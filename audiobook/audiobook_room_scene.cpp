// The audiobook tent, scene "AudiobookRoom": the tent's inside as background, the chapter
// list on the left, the badge drawer on the right edge, the player panel (opened on
// arrival), the hosts' badge and the tour's step of the tent.
#include <algorithm>
#include <memory>

#include "audiobook/audiobook_badges.h"
#include "audiobook/audiobook_kit.h"
#include "audiobook/audiobook_room.h"
#include "core/save_data.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "ui/menu_container.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {

constexpr float kRowStep = 2.25f;
// The rows start below the screen's buttons in the top left corner.
constexpr float kRowsDown = 1.15f;
constexpr Vec2 kRowSize{9.7f, 2.05f};
// The drawer slides this far to the right when it goes down; its handle stays in view.
constexpr float kDrawerTravel = 7.55f;
constexpr float kDrawerWidth = 7.5f;

float clipLength(const std::string& clip, float fallback) {
    const float len = Resources::get().clipLength("Audio/Speech/" + clip);
    return len > 0 ? len : fallback;
}

GameObject* chapterEntry(World& w, GameObject* list, int i) {
    GameObject* e = scenekit::sprite(w, list, "Chapter" + std::to_string(i + 1), "Sprites/Audiobook/chapter_row_highlight",
                                     {0, (6.5f - static_cast<float>(i)) * kRowStep - kRowsDown, 0}, "Default", 10);
    e->getComponent<SpriteRenderer>()->setColor({1, 1, 1, 0});
    e->addComponent<BoxCollider2D>()->setSize(kRowSize);
    e->addComponent<TapGesture>();
    auto* c = e->addComponent<AudiobookUnlockableChapter>();
    scenekit::sprite(w, e, "Card", "Sprites/Audiobook/chapter_row", {}, "Default", 11);
    c->picture = scenekit::sprite(w, e, "Picture", "Sprites/Audiobook/chapter_00", {-3.85f, 0, 0}, "Default", 12);
    c->picture->transform().setLocalScale({0.4f, 0.4f, 1});
    GameObject* label = audiobookkit::inkText(w, e, "NameLabel", "", {-2.85f, 0, 0}, 0.4f, "Default", 14, 6.2f);
    auto* t = label->getComponent<TextRenderer>();
    t->alignment = TextRenderer::Align::Left;
    t->lineSpacing = 1.05f;
    c->nameLabel = label;
    c->playIcon = scenekit::sprite(w, e, "PlayIcon", "Sprites/UI/btn_play", {4.1f, 0, 0}, "Default", 14);
    c->playIcon->transform().setLocalScale({0.72f, 0.72f, 1});
    c->playIcon->addComponent<AudiobookRoomPlayBtn>();
    c->lockedIcon = scenekit::sprite(w, e, "LockedIcon", "Sprites/UI/btn_locked", {4.1f, 0, 0}, "Default", 14);
    c->lockedIcon->transform().setLocalScale({0.72f, 0.72f, 1});
    return e;
}

std::shared_ptr<AnimatorController> drawerAnimations() {
    static std::shared_ptr<AnimatorController> ctrl = [] {
        auto closed = std::make_shared<AnimClip>();
        closed->name = "StickerMenuClosed";
        closed->length = 0.1f;
        closed->track("", AnimProp::PosX, {{0, kDrawerTravel}});
        auto up = std::make_shared<AnimClip>();
        up->name = "StickerMenuUp";
        up->length = 0.32f;
        up->track("", AnimProp::PosX, {{0, kDrawerTravel}, {0.22f, -0.3f}, {0.32f, 0}});
        auto down = std::make_shared<AnimClip>();
        down->name = "StickerMenuDown";
        down->length = 0.25f;
        down->track("", AnimProp::PosX, {{0, 0}, {0.25f, kDrawerTravel}});
        auto c = std::make_shared<AnimatorController>();
        c->addState(closed->name, closed);
        c->addState(up->name, up);
        c->addState(down->name, down);
        return c;
    }();
    return ctrl;
}

// A pointing hand of the tour's step that taps at `at`, bobbing.
GameObject* pointingHand(World& w, GameObject* parent, const std::string& name, Vec3 at) {
    GameObject* o = w.create(name, parent);
    o->transform().setLocalPosition(at);
    o->addComponent<TutorialAnimation>();
    scenekit::sprite(w, o, "Hand", "Sprites/UI/tutorial_hand", {0.55f, -0.75f, 0}, "UI", 70);
    auto clip = std::make_shared<AnimClip>();
    clip->name = "tap";
    clip->length = 1.0f;
    clip->loop = true;
    clip->track("Hand", AnimProp::PosY, {{0, -0.75f}, {0.35f, -0.35f}, {0.55f, -0.8f}, {1.0f, -0.75f}});
    clip->track("Hand", AnimProp::ScaleX, {{0, 1.f}, {0.45f, 0.92f}, {0.6f, 1.f}});
    clip->track("Hand", AnimProp::ScaleY, {{0, 1.f}, {0.45f, 0.92f}, {0.6f, 1.f}});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("tap", clip);
    o->addComponent<Animator>()->controller = ctrl;
    o->setActive(false);
    return o;
}

void buildAudiobookRoom(World& w) {
    GameObject* camObj = scenekit::camera(w);
    const Camera* cam = camObj->getComponent<Camera>();
    const float halfWidth = cam->halfWidth();
    const float halfHeight = cam->halfHeight();
    scenekit::background(w, "Sprites/Audiobook/tent_interior");

    // ---- the chapters on the left ----
    GameObject* chapters = w.create("AudiobookChaptersMenu");
    auto* chaptersMenu = chapters->addComponent<AudiobookChaptersMenu>();
    GameObject* list = w.create("ChaptersMenuContainer", chapters);
    list->addComponent<BoxCollider2D>()->setSize({kRowSize.x, 2 * halfHeight});
    list->addComponent<MenuContainer>()->vertical = true;
    chaptersMenu->chaptersMenuContainer = list;
    for (int i = 0; i < kAudiobookChapterCount; ++i) chapterEntry(w, list, i);

    // ---- the badge drawer on the right ----
    GameObject* drawer = w.create("BadgeDrawer");
    drawer->addComponent<Animator>()->controller = drawerAnimations();
    GameObject* panel = w.create("BadgeDrawerPanel", drawer);
    audiobookkit::sliced(w, panel, "Board", "Sprites/Audiobook/drawer_board", {0.25f, 0, 0},
                         {kDrawerWidth + 0.5f, 2 * halfHeight + 0.4f}, "Interactive", 1);
    GameObject* handle = scenekit::sprite(w, panel, "BadgesMenuSwitch", "Sprites/Audiobook/drawer_tab",
                                          {-kDrawerWidth / 2 - 0.75f, 1.2f, 0}, "Interactive", 2);
    // The tab waits half beyond the window's edge: its touch area reaches further in, so a
    // full finger's width of it lies on screen.
    auto* handleArea = handle->addComponent<BoxCollider2D>();
    handleArea->setSize({2.5f, 2.6f});
    handleArea->offset = {-0.3f, 0};
    auto* sw = handle->addComponent<StickerMenuSwitch>();
    sw->needsPositioning = false;
    sw->isUp = false;  // the drawer waits at the edge until the child opens it
    sw->stickerMenu = drawer;
    GameObject* arrow = scenekit::sprite(w, handle, "Arrow", "Sprites/Audiobook/drawer_arrow", {-0.2f, -0.75f, 0}, "Interactive", 4);
    arrow->transform().setLocalRotation(90);
    arrow->addComponent<AudiobookDrawerArrow>()->drawerSwitch = sw;
    GameObject* badges = w.create("AudiobookBadgesMenu", panel);
    auto* badgesMenu = badges->addComponent<AudiobookBadgesMenu>();
    GameObject* area = w.create("BadgesScrollArea", badges);
    area->addComponent<BoxCollider2D>()->setSize({kDrawerWidth, 2 * halfHeight});
    area->addComponent<MenuContainer>()->vertical = true;
    badgesMenu->scrollArea = area;

    // The easel below the panel, with the big picture of the chapter on: right of the list
    // and left of the open drawer on wide and on narrow screens alike.
    GameObject* easel = scenekit::sprite(w, nullptr, "Easel", "Sprites/Audiobook/easel", {2.7f, -3.7f, 0}, "Default", 2);
    easel->transform().setLocalScale({0.95f, 0.95f, 1});
    auto* stage = easel->addComponent<AudiobookRoomStage>();
    stage->picture = scenekit::sprite(w, easel, "StagePicture", "Sprites/Audiobook/chapter_00", {0, 0.4f, 0}, "Default", 3);
    stage->picture->transform().setLocalScale({1.22f, 1.17f, 1});
    stage->lock = scenekit::sprite(w, easel, "StageLock", "Sprites/UI/btn_locked", {0, 0.4f, 0}, "Default", 4);
    stage->lock->setActive(false);
    auto sway = std::make_shared<AnimClip>();
    sway->name = "EaselSway";
    sway->length = 4.f;
    sway->loop = true;
    sway->track("", AnimProp::Rotation, {{0, 0}, {1.f, 1.2f}, {2.f, 0}, {3.f, -1.2f}, {4.f, 0}});
    auto swayCtrl = std::make_shared<AnimatorController>();
    swayCtrl->addState(sway->name, sway);
    easel->addComponent<Animator>()->controller = swayCtrl;

    w.instantiate("Prefabs/UI/PinkOfDeath");

    // The hosts' badge in the lower middle; it talks above the task dialog too.
    GameObject* badgeObj = w.instantiate("Prefabs/UI/ExplainBadge");
    ExplainBadge* badge = badgeObj ? badgeObj->getComponent<ExplainBadge>() : nullptr;
    if (badgeObj) {
        badgeObj->transform().setLocalPosition({-2.2f, -5.5f, 0});
        audiobookkit::ensureDialogLayer();
        audiobookkit::raise(badgeObj, audiobookkit::kDialogLayer, 40);
    }

    GameObject* dialog = w.instantiate("Prefabs/Audiobook/AudiobookTaskDialog");

    // The tour's step in the tent: first the chapters, then the drawer of tasks.
    const char* line = "tutorial_17_audiobook_y";
    GameObject* tutObj = w.create("AudiobookTutorial");
    auto* tut = tutObj->addComponent<Tutorial>();
    tut->explainBadge = badge;
    tut->soundFile = line;
    const float L = clipLength(line, 9.f);
    tut->segments.push_back({pointingHand(w, nullptr, "ChaptersHand", {-halfWidth + 8.6f, halfHeight - 4.6f, 0}), 0.8f, 0.42f * L, nullptr});
    tut->segments.push_back({pointingHand(w, nullptr, "DrawerHand", {halfWidth - 0.7f, 1.2f, 0}), 0.5f * L, 600.f, nullptr});

    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* mgr = mgrObj->addComponent<AudiobookManager>();
    mgr->chaptersMenu = chapters;
    mgr->badgesMenu = badges;
    mgr->badgesMenuSwitch = handle;
    mgr->dialog = dialog;
    mgr->explainBadge = badgeObj;
    mgr->tutorial = tut;
    if (dialog) {
        mgr->dialogText = dialog->findDeep("DialogText");
        mgr->unlockedIcon = dialog->findDeep("UnlockedIcon");
        mgr->lockedIcon = dialog->findDeep("LockedIcon");
    }
    auto* room = mgrObj->addComponent<AudiobookRoomManager>();
    room->helpBadge = badge;
    room->defaultButtons = w.instantiate("Prefabs/General/DefaultButtons");
    // The panel opens between the chapter list and the drawer's handle. Where the window is
    // too narrow for both side by side (4:3), the panel lies over the list's top and the
    // list begins below it, so no chapter is hidden until the child scrolls it up; the host
    // then talks from the lower right corner instead of over the list.
    if (room->defaultButtons)
        if (GameObject* holder = room->defaultButtons->find("AudiobookPlayerContainer")) {
            constexpr float kPanelHalfW = 7.2f, kPanelHalfH = 3.0f;
            Vec3 p = holder->transform().localPosition();
            const float beside = -halfWidth + 17.6f, beforeHandle = halfWidth - 9.1f;
            if (beside <= beforeHandle) {
                p.x = beside;
            } else {
                p.x = std::min(-halfWidth + 0.3f + kPanelHalfW, beforeHandle);
                const float firstRowTop = halfHeight - 2.15f;
                chaptersMenu->topInset = firstRowTop - (p.y - kPanelHalfH - 0.25f);
                if (GameObject* hand = tut->segments.front().animation) {
                    Vec3 h = hand->transform().localPosition();
                    hand->transform().setLocalPosition({h.x, h.y - chaptersMenu->topInset, h.z});
                }
                // The host waits in the free lower right corner; her words wrap to the room
                // between her and the list and rise over the easel.
                if (badgeObj) {
                    const Vec3 at{halfWidth - 1.75f, -5.7f, 0};
                    badgeObj->transform().setLocalPosition(at);
                    const float listRight = AudiobookChaptersMenu::kEdgeInset - halfWidth + kRowSize.x / 2;
                    if (badge && badge->captionText && badge->captionText->maxWidth > 0) {
                        const float room = (at.x - 1.5f - 0.3f) - (listRight + 0.2f) - 2 * 0.5f;
                        badge->captionText->maxWidth = std::min(badge->captionText->maxWidth, room);
                    }
                }
            }
            holder->transform().setLocalPosition(p);
        }
}

}  // namespace

LUMO_SCENE("AudiobookRoom", buildAudiobookRoom);
