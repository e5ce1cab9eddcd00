// The archive's templates: the whole archive as a screen places it (board, list, big card,
// its buttons and the two dialogs) and the new-horse slot at the end of the list.
#include <algorithm>
#include <memory>
#include <string>

#include "archive/horse_archive.h"
#include "archive/horse_archive_buttons.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "ui/button.h"
#include "ui/menu_container.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {

constexpr const char* kLayer = HorseArchive::kLayer;
constexpr int kDialog = HorseArchive::kAboveArchiveOrder;
const Color kInk = Color::rgb8(91, 58, 41);

// The board moves by its width when it opens.
constexpr float kBoardWidth = 2 * HorseArchive::kPanelHalfWidth;
constexpr float kBoardHeight = 16.3f;
// Beside the board's right edge: its button, and below it the import button.
constexpr float kTabX = HorseArchive::kPanelHalfWidth + 0.95f;
constexpr float kArchiveBtnY = 3.6f;
constexpr float kImportBtnY = 1.2f;
// From the board's edge to the tabs' outer edge.
constexpr float kTabColumnWidth = 1.9f;

GameObject* sprite(World& w, GameObject* parent, const std::string& name, const std::string& spr, Vec3 pos, int order) {
    return scenekit::sprite(w, parent, name, spr, pos, kLayer, order);
}

GameObject* text(World& w, GameObject* parent, const std::string& name, const std::string& t, Vec3 pos, float size,
                 int order, float maxWidth = 0) {
    GameObject* o = scenekit::text(w, parent, name, t, pos, size, kLayer, order);
    auto* r = o->getComponent<TextRenderer>();
    r->color = kInk;
    r->maxWidth = maxWidth;
    return o;
}

GameObject* sliced(World& w, GameObject* parent, const std::string& name, const std::string& spr, Vec3 pos, Vec2 size,
                   int order) {
    GameObject* o = sprite(w, parent, name, spr, pos, order);
    auto* r = o->getComponent<SpriteRenderer>();
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = size;
    return o;
}

// The object's box collider; a Button adds one of the sprite's size when it wakes.
BoxCollider2D* collider(GameObject* o) {
    auto* box = o->getComponent<BoxCollider2D>();
    return box ? box : o->addComponent<BoxCollider2D>();
}

GameObject* wordButton(World& w, GameObject* parent, const std::string& name, const std::string& spr,
                       const std::string& label, Vec3 pos, float width) {
    GameObject* b = scenekit::labelButton(w, parent, name, spr, label, pos, kLayer, kDialog + 6, 0.62f);
    auto* r = b->getComponent<SpriteRenderer>();
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = {width, 1.7f};
    collider(b)->setSize({width, 1.7f});
    return b;
}

// Moves a ready-made piece (a host badge) onto the archive's layer, `by` orders higher.
void raise(GameObject* o, int by) {
    for (auto* r : o->getComponents<Renderer>()) {
        r->setSortingLayer(kLayer);
        r->setSortingOrder(r->sortingOrder() + by);
    }
    for (GameObject* c : o->children()) raise(c, by);
}

struct Dialog {
    GameObject* root = nullptr;
    GameObject* panel = nullptr;
    GameObject* badge = nullptr;
};

// A dialog over the open archive: a veil that dims the board and takes every touch, the
// panel with its title, and the host badge above the panel's left corner, whose speech
// bubble opens to the right over the free space above the panel.
Dialog dialog(World& w, GameObject* parent, const std::string& name, const std::string& title, Vec2 size) {
    constexpr float kPanelY = -1.9f;
    Dialog d;
    d.root = w.create(name, parent);
    GameObject* veil = sprite(w, d.root, "Veil", "Sprites/UI/pod_square", {}, kDialog);
    veil->getComponent<SpriteRenderer>()->setColor(Color::rgb8(247, 168, 200, 110));
    veil->transform().setLocalScale({80, 40, 1});
    veil->addComponent<BoxCollider2D>();
    veil->addComponent<TapGesture>();

    d.panel = sliced(w, d.root, "Panel", "Sprites/UI/dialog_panel_m", {0, kPanelY, 0}, size, kDialog + 1);
    text(w, d.panel, "Title", title, {0, size.y / 2 - 1.1f, 0}, 0.85f, kDialog + 5);

    d.badge = w.instantiate("Prefabs/UI/ExplainBadge", d.root);
    if (d.badge) {
        d.badge->setName(name + "Badge");
        d.badge->transform().setLocalPosition({-size.x / 2 + 1.4f, kPanelY + size.y / 2 + 2.0f, 0});
        raise(d.badge, kDialog);
    }
    d.root->setActive(false);
    return d;
}

Dialog deleteDialog(World& w, GameObject* parent, HorseArchive* archive) {
    const Vec2 size{16, 9.4f};
    Dialog d = dialog(w, parent, "DeleteHorseDialog", "Pferd löschen?", size);
    text(w, d.panel, "Question", "Soll dieses Pferd wirklich gehen?", {0, 2.55f, 0}, 0.55f, kDialog + 5, 14);
    sprite(w, d.panel, "Picture", "Sprites/UI/dialog_pic_delete", {0, 0.45f, 0}, kDialog + 3)
        ->transform()
        .setLocalScale({1.15f, 1.15f, 1});
    text(w, d.panel, "Hint", "Dann ist es für immer weg.", {0, -1.55f, 0}, 0.48f, kDialog + 5, 14);
    GameObject* del = wordButton(w, d.panel, "DeleteHorseDeleteBtn", "Sprites/UI/btn_dialog_red", "Löschen", {-3.4f, -3.15f, 0}, 5.6f);
    del->addComponent<DeleteHorseDeleteBtn>()->horseArchive = archive;
    GameObject* back = wordButton(w, d.panel, "DeleteHorseBackBtn", "Sprites/UI/btn_dialog_blue", "Zurück", {3.4f, -3.15f, 0}, 5.6f);
    back->addComponent<DeleteHorseBackBtn>();
    return d;
}

Dialog importDialog(World& w, GameObject* parent) {
    const Vec2 size{16, 9.4f};
    Dialog d = dialog(w, parent, "ImportHorseDialog", "Pferd holen", size);
    text(w, d.panel, "Explanation", "Ein Erwachsener kann für dich ein Pferd kopieren. Dann tippe auf „Pferd holen“.",
         {0, 2.45f, 0}, 0.5f, kDialog + 5, 13.5f);
    sprite(w, d.panel, "Picture", "Sprites/UI/dialog_pic_import", {0, 0.2f, 0}, kDialog + 3);
    GameObject* result = text(w, d.panel, "Result", "", {0, -1.72f, 0}, 0.5f, kDialog + 5, 14);
    GameObject* fetch = wordButton(w, d.panel, "ImportBtn", "Sprites/UI/btn_dialog_green", "Pferd holen", {0, -3.15f, 0}, 6.4f);
    auto* imp = fetch->addComponent<ImportButton>();
    imp->dialog = d.root;
    imp->badge = d.badge;
    imp->resultText = result->getComponent<TextRenderer>();
    GameObject* close = scenekit::button(w, d.panel, "ImportDialogCloseBtn", "Sprites/UI/btn_close",
                                         {size.x / 2 - 0.4f, size.y / 2 - 0.4f, 0}, kLayer, kDialog + 6);
    close->addComponent<ImportHorseDialogCloseButton>()->dialog = d.root;
    return d;
}

// Board in: 0.32 s with a little overshoot; out: the 0.25 s that the archive waits before
// it reports the board closed. The import button shows only while the board is out.
std::shared_ptr<AnimatorController> boardAnimations() {
    auto open = std::make_shared<AnimClip>();
    open->name = "horse_archive_open";
    open->length = 0.32f;
    open->track("", AnimProp::PosX, {{0, 0}, {0.2f, kBoardWidth + 0.35f}, {0.32f, kBoardWidth}});
    open->track("HorseImportBtn", AnimProp::Active, {{0, 1}, {0.32f, 1}});
    auto close = std::make_shared<AnimClip>();
    close->name = "horse_archive_close";
    close->length = HorseArchive::kCloseSeconds;
    close->track("", AnimProp::PosX, {{0, kBoardWidth}, {HorseArchive::kCloseSeconds, 0}});
    close->track("HorseImportBtn", AnimProp::Active, {{0, 0}, {HorseArchive::kCloseSeconds, 0}});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("horse_archive_closed", nullptr);  // the board waits where the scene put it
    ctrl->addState(open->name, open);
    ctrl->addState(close->name, close);
    return ctrl;
}

}  // namespace

ProfilePlace activeProfilePlace(float halfWidth) {
    // The card at scale 1: 5.9 wide (its pencil reaches out a little more), its name up to
    // 4.4 above its origin and its level bar about 1 below.
    constexpr float kCardWidth = 5.9f, kAbove = 4.4f, kBelow = 1.0f;
    constexpr float kMaxScale = 1.45f, kMinScale = 0.7f;
    // Beside the tabs, at the height of the board's middle.
    const float besideTabs = (2 * halfWidth - kBoardWidth - kTabColumnWidth - 0.8f) / kCardWidth;
    ProfilePlace wide{halfWidth + kTabColumnWidth / 2, -2.0f, std::clamp(besideTabs, kMinScale, kMaxScale)};
    // Below the import tab, across the tab column too, down to the screen's lower edge.
    constexpr float kTabsBottom = kImportBtnY - 1.0f;
    constexpr float kScreenBottom = -7.68f + 0.3f;
    const float underTabs = std::min((2 * halfWidth - kBoardWidth - 0.6f) / kCardWidth,
                                     (kTabsBottom - kScreenBottom) / (kAbove + kBelow));
    if (underTabs <= wide.scale) return wide;
    const float s = std::min(underTabs, kMaxScale);
    return {halfWidth, kTabsBottom - kAbove * s, s};
}

namespace {

GameObject* buildHorseArchive(World& w, GameObject* parent) {
    const Camera* cam = Camera::main();
    const float halfWidth = cam ? cam->halfWidth() : 7.68f * Screen::aspect();

    // What a screen shows or hides as a whole.
    GameObject* root = w.create("HorseArchiveContainer", parent);
    // The board's holder; the archive moves it just past the left screen edge at start.
    GameObject* holder = w.create("HorseArchiveHolder", root);

    GameObject* panel = w.create("HorseArchive", holder);
    panel->setTag("HorseArchive");
    panel->addComponent<Animator>()->controller = boardAnimations();
    auto* archive = panel->addComponent<HorseArchive>();

    sliced(w, panel, "Board", "Sprites/UI/archive_panel", {}, {kBoardWidth + 0.03f, kBoardHeight}, 0);

    GameObject* list = sliced(w, panel, "HorseList", "Sprites/UI/archive_list_bg", {}, {HorseArchive::kListWidth, 15.36f}, 1);
    list->addComponent<BoxCollider2D>()->setSize({HorseArchive::kListWidth, 15.36f});
    list->addComponent<MenuContainer>()->vertical = true;
    archive->scrollArea = list;

    // The two tabs beside the board sit with the screen's other buttons, so the parents'
    // menu and its check dim them like everything else; the board itself stays above.
    GameObject* btn = scenekit::button(w, panel, "HorseArchiveBtn", "Sprites/UI/btn_horse_archive",
                                       {kTabX, kArchiveBtnY, 0}, "UI", 10);
    btn->addComponent<HorseArchiveBtn>();

    GameObject* imp = scenekit::button(w, panel, "HorseImportBtn", "Sprites/UI/btn_import", {kTabX, kImportBtnY, 0},
                                       "UI", 10);
    imp->addComponent<HorseImportButton>();
    imp->setActive(false);

    // Where the big card goes: in the middle of the screen's part right of the open board
    // and its tabs, so the card neither covers the import tab nor takes its taps. On a
    // narrow 4:3 screen that column is too thin for a card a child can see well: there the
    // card moves down below the tabs and takes the whole width beside the board.
    // At start the archive puts a real card here.
    GameObject* big = w.create("ActiveHorseProfile", panel);
    const ProfilePlace place = activeProfilePlace(halfWidth);
    big->transform().setLocalPosition({place.x, place.y, 0});
    big->transform().setLocalScale({place.scale, place.scale, 1});
    archive->activeHorseProfile = big;

    Dialog del = deleteDialog(w, root, archive);
    archive->deleteHorseDialog = del.root;
    archive->deleteHorseBadge = del.badge;
    Dialog in = importDialog(w, root);
    archive->importHorseDialog = in.root;
    archive->importHorseBadge = in.badge;
    return root;
}

// A stable door with a big green plus, the size of a horse card, after the last card.
GameObject* buildNewSlot(World& w, GameObject* parent) {
    GameObject* slot = sprite(w, parent, "HorseArchiveNewSlot", "Sprites/UI/archive_new_slot", {}, 4);
    slot->addComponent<Button>();
    slot->addComponent<HorseNewBtn>();
    GameObject* label = scenekit::text(w, slot, "Label", "Neues Pferd", {0, -1.75f, 0}, 0.78f, kLayer, 6);
    auto* t = label->getComponent<TextRenderer>();
    t->color = Color::white();
    t->outlineColor = kInk;
    t->outlineWidth = 0.07f;
    return slot;
}

}  // namespace
LUMO_PREFAB("Prefabs/Horse/HorseArchive", buildHorseArchive);
LUMO_PREFAB("Prefabs/Horse/HorseArchiveNewSlot", buildNewSlot);
