#include "parents/parent_menu.h"
#include "parents/save_warning.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/auto_sd_sprites.h"
#include "parents/parent_check_dialog.h"
#include "parents/parent_menu_items.h"
#include "parents/parent_menu_pages.h"
#include "ui/button.h"
#include "ui/menu_container.h"
#include "ui/pink_of_death.h"
#include "ui/min_touch_size.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {
constexpr const char* kCheckTemplate = "Prefabs/General/ParentCheckDialog";
constexpr const char* kOpenSprite = "Sprites/UI/btn_parents_open";
constexpr const char* kHelpSprite = "Sprites/UI/btn_parents_help";
constexpr const char* kCloseSprite = "Sprites/UI/btn_parents_close";

void setSprite(GameObject* o, const char* path) {
    if (!o) return;
    if (auto* sd = o->getComponent<AutoSDSprites>())
        sd->loadSprite(path);
    else if (auto* r = o->getComponent<SpriteRenderer>())
        r->setSprite(Resources::get().sprite(applyResolutionSuffix(path)));
}

void setActive(GameObject* o, bool a) {
    if (o) o->setActive(a);
}
}  // namespace

ParentMenu::ParentMenu() {
    on("ParentAccepted", [this] { accepted(); });
    on("ParentDenied", [this] { denied(); });
    on("ShowHelp", [this] { showHelp(); });
}

ParentMenu* ParentMenu::find() { return World::get().findObjectOfType<ParentMenu>(true); }

void ParentMenu::start() {
    Camera* cam = Camera::main();
    camHalfHeight = cam ? cam->halfHeight() : 7.68f;
    camHeight = 2 * camHalfHeight;
    camHalfWidth = cam ? cam->halfWidth() : 13.655f;
    if (GameObject* p = gameObject()->parent()) p->transform().setLocalPosition({camHalfWidth + kEdgeOffset, 0, 0});

    // The panel runs over the full height; the buttons keep to its top corner.
    if (auto* r = getComponent<SpriteRenderer>()) r->size = {kPanelWidth, camHeight + 0.6f};
    placeSideButtons();
    if (backBtn) backBtn->transform().setLocalPosition({-kPanelWidth / 2 + 1.0f, camHalfHeight - 1.0f, 0});

    // Until a page is asked for, the help page is the one behind the panel: it is for
    // everybody, so a check that is turned down never leaves the panel empty.
    if (currentPage_ < 0 && menus.size() > 1) showPage(1);
}

void ParentMenu::showOverlay(const char* layer, bool shown) {
    PinkOfDeath* pod = shown ? PinkOfDeath::findOrCreate() : PinkOfDeath::find();
    if (!pod) return;
    if (pod->pinkOfDeathPink)
        if (auto* r = pod->pinkOfDeathPink->getComponent<SpriteRenderer>()) {
            r->setSortingLayer(layer);
            r->setSortingOrder(kOverlayOrder);
        }
    if (shown)
        pod->show();
    else
        pod->hide();
}

void ParentMenu::restoreOverlay() {
    if (open) showOverlay("UI", true);
}

void ParentMenu::placeSideButtons() {
    // Outside the panel's left edge: the open button on top, the question mark below it.
    // When the question mark stands in for the open button (the help page opened on its
    // own) it takes the top place and closes the panel; otherwise it shows its "?".
    const float x = -kPanelWidth / 2 - 1.0f, top = (camHalfHeight > 0 ? camHalfHeight : 7.68f) - 1.0f;
    const bool instead = open && qmBtn && qmBtn->activeSelf() && openBtn && !openBtn->activeSelf();
    if (openBtn) openBtn->transform().setLocalPosition({x, top, 0});
    if (qmBtn) qmBtn->transform().setLocalPosition({x, instead ? top : top - 1.65f, 0});
    setSprite(openBtn, open ? kCloseSprite : kOpenSprite);
    setSprite(qmBtn, instead ? kCloseSprite : kHelpSprite);
}

void ParentMenu::openClose() {
    auto* anim = getComponent<Animator>();
    if (open) {
        setActive(qmBtn, true);
        setActive(openBtn, true);
        setActive(backBtn, false);
        if (anim) anim->play(kCloseState);
        open = false;
        placeSideButtons();
        showOverlay("POD", false);
    } else {
        if (anim) anim->play(kOpenState);
        showOverlay("UI", true);
        open = true;
        placeSideButtons();
    }
}

void ParentMenu::openMenu(ParentMenuButton* button) {
    if (!button && backBtn) button = backBtn->getComponent<ParentMenuButton>();
    if (!button) return;
    if (!button->locked) {
        loadMenu(button->index, false);
        return;
    }
    if (parentCheck) return;  // already asking
    menuToOpen = button;
    parentCheck = world().instantiate(kCheckTemplate);
    if (!parentCheck) return;
    if (auto* d = parentCheck->getComponent<ParentCheckDialog>()) d->getNewNumber(gameObject());
    parentCheckOpen = true;
}

void ParentMenu::openMenu(int index) {
    if (open) loadMenu(index, true);
}

void ParentMenu::showHelp() {
    openClose();
    openMenu(1);
}

void ParentMenu::loadMenu(int index, bool withoutBackBtn) {
    setActive(backBtn, index != 0 && !withoutBackBtn);
    if (open) {
        setActive(openBtn, !withoutBackBtn);
        setActive(qmBtn, withoutBackBtn);
        placeSideButtons();
    }
    showPage(index);
}

void ParentMenu::showPage(int index) {
    if (index < 0 || index >= static_cast<int>(menus.size())) return;
    for (int i = 0; i < static_cast<int>(menus.size()); ++i)
        if (menus[i] && i != index) menus[i]->setActive(false);
    GameObject* page = menus[index];
    if (!page) return;
    page->setActive(true);
    currentPage_ = index;

    // The height of what the page shows: its active direct children, each by its text if it
    // has one, else by its sprite.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (GameObject* c : page->children()) {
        if (!c->activeSelf()) continue;
        const Renderer* r = c->getComponent<TextRenderer>();
        if (!r) r = c->getComponent<SpriteRenderer>();
        if (!r) continue;
        Bounds b = r->bounds();
        lo = std::min(lo, b.min().y);
        hi = std::max(hi, b.max().y);
    }
    const float h = hi > lo ? hi - lo : 0.f;
    const float halfScreen = camHalfHeight > 0 ? camHalfHeight : 7.68f;
    const float height = std::max(h + 2.f, 2 * halfScreen);
    scrollAreaHeight = height;
    if (!scrollArea) return;
    if (auto* col = scrollArea->getComponent<BoxCollider2D>()) col->setSize({kPanelWidth, height});
    if (auto* mc = scrollArea->getComponent<MenuContainer>()) {
        mc->setVerticalListBounds(height, halfScreen);
        scrollArea->transform().setPosition({transform().position().x, mc->min.y, 0});
    }
}

bool ParentMenu::parentCheckShowing() const {
    if (parentCheckOpen) return true;
    for (auto* kr : gameObject()->getComponentsInChildren<GetKRButton>(true))
        if (kr->parentCheck) return true;
    return false;
}

void ParentMenu::closeParentCheck() {
    GameObject* check = parentCheck;
    if (!check)
        for (auto* kr : gameObject()->getComponentsInChildren<GetKRButton>(true))
            if (kr->parentCheck) check = kr->parentCheck;
    if (auto* d = check ? check->getComponent<ParentCheckDialog>() : nullptr) d->close();
}

void ParentMenu::accepted() {
    if (parentCheck) world().destroy(parentCheck);
    parentCheck = nullptr;
    parentCheckOpen = false;
    if (menuToOpen) {
        loadMenu(menuToOpen->index, false);
        menuToOpen->unlock();
    }
    menuToOpen = nullptr;
    restoreOverlay();
}

void ParentMenu::denied() {
    if (parentCheck) world().destroy(parentCheck);
    parentCheck = nullptr;
    parentCheckOpen = false;
    menuToOpen = nullptr;
    restoreOverlay();
}

// ---- buttons -------------------------------------------------------------------

ParentMenuButton::ParentMenuButton() {
    on("ButtonPressed", [this] {
        if (ParentMenu* m = menu()) m->openMenu(this);
    });
}

void ParentMenuButton::awake() { setActive(lockIcon, locked); }

void ParentMenuButton::unlock() {
    locked = false;
    setActive(lockIcon, false);
}

ParentMenu* ParentMenuButton::menu() const {
    GameObject* o = gameObject()->parent();
    if (index != 0)
        for (int i = 0; i < 2 && o; ++i) o = o->parent();
    return o ? o->getComponent<ParentMenu>() : nullptr;
}

ParentMenuOpenBtn::ParentMenuOpenBtn() {
    on("ButtonPressed", [this] {
        GameObject* p = gameObject()->parent();
        ParentMenu* m = p ? p->getComponent<ParentMenu>() : nullptr;
        if (!m) return;
        const bool closing = m->open;
        m->openClose();
        // Opening shows the main page (through the check while it is locked). Closing only
        // puts the main page back for next time; a grown-up closing the panel is never
        // stopped by a check.
        auto* back = m->backBtn ? m->backBtn->getComponent<ParentMenuButton>() : nullptr;
        if (!closing || (back && !back->locked)) m->openMenu(nullptr);
    });
}

ParentMenuHelpBtn::ParentMenuHelpBtn() {
    on("ButtonPressed", [this] {
        GameObject* p = gameObject()->parent();
        ParentMenu* m = p ? p->getComponent<ParentMenu>() : nullptr;
        if (!m) return;
        if (m->open && m->openBtn && m->openBtn->activeSelf())
            m->openMenu(1);  // "?" beside the open panel: the help page
        else
            m->showHelp();  // closed: in with the help page; standing in for the open button: out
    });
}

// ---- the template ----------------------------------------------------------------

namespace {

constexpr int kPanelOrder = 50;
constexpr int kTopButtonOrder = 58;

std::shared_ptr<AnimatorController> panelAnimations() {
    auto slide = [](const char* name, float from, float to) {
        auto clip = std::make_shared<AnimClip>();
        clip->name = name;
        clip->length = 0.35f;
        // Quick start, soft landing.
        const float d = to - from;
        clip->track("", AnimProp::PosX,
                    {{0.f, from}, {0.1f, from + 0.55f * d}, {0.2f, from + 0.85f * d}, {0.35f, to}});
        return clip;
    };
    auto c = std::make_shared<AnimatorController>();
    c->addState("Idle", nullptr);
    c->addState(ParentMenu::kOpenState, slide(ParentMenu::kOpenState, 0.f, -ParentMenu::kPanelWidth));
    c->addState(ParentMenu::kCloseState, slide(ParentMenu::kCloseState, -ParentMenu::kPanelWidth, 0.f));
    return c;
}

GameObject* topButton(World& w, GameObject* parent, const char* name, const char* sprite, Vec3 pos) {
    GameObject* b = scenekit::button(w, parent, name, sprite, pos, "UI", kTopButtonOrder);
    b->addComponent<AutoSDSprites>();
    // The picture stays small in the corner; the finger gets a full-size target.
    b->addComponent<MinTouchSize>();
    return b;
}

GameObject* buildParentMenu(World& w, GameObject* parent) {
    GameObject* root = w.create("ParentMenuContainer", parent);
    // Beyond the right edge of the reference screen until the menu measures the real one.
    root->transform().setLocalPosition({kReferenceHalfWidth + ParentMenu::kEdgeOffset, 0, 0});
    GameObject* panel = scenekit::sprite(w, root, "ParentMenu", "Sprites/UI/parents_panel", {}, "UI", kPanelOrder);
    auto* pr = panel->getComponent<SpriteRenderer>();
    pr->drawMode = SpriteRenderer::DrawMode::Sliced;
    pr->size = {ParentMenu::kPanelWidth, 2 * 7.68f + 0.6f};
    auto* menu = panel->addComponent<ParentMenu>();
    panel->addComponent<Animator>()->controller = panelAnimations();

    menu->openBtn = topButton(w, panel, "OpenBtn", kOpenSprite, {-7.85f, 6.68f, 0});
    menu->openBtn->addComponent<ParentMenuOpenBtn>();
    // A small warning sign on the button's lower left corner (inside the screen) while the game cannot save.
    GameObject* sign = scenekit::sprite(w, menu->openBtn, "SaveWarning", "Sprites/UI/save_warning", {-0.62f, -0.55f, 0}, "UI",
                                        kTopButtonOrder + 2);
    sign->setActive(false);
    menu->openBtn->addComponent<SaveWarning>()->sign = sign;
    menu->qmBtn = topButton(w, panel, "QmBtn", kHelpSprite, {-7.85f, 5.03f, 0});
    menu->qmBtn->addComponent<ParentMenuHelpBtn>();
    menu->backBtn = topButton(w, panel, "BackBtn", "Sprites/UI/btn_parents_back", {-6.0f, 6.68f, 0});
    {
        // A patch of the page's own cream behind the arrow: text scrolled up under it is hidden,
        // so the arrow never sits on words.
        GameObject* patch = scenekit::sprite(w, menu->backBtn, "Backing", "Sprites/UI/pod_square", {0, 0.05f, 0}, "UI",
                                             kTopButtonOrder - 1);
        patch->getComponent<SpriteRenderer>()->setColor(Color::rgb8(0xfd, 0xf9, 0xf1));
        patch->transform().setLocalScale({1.5f, 1.5f, 1});
    }
    auto* back = menu->backBtn->addComponent<ParentMenuButton>();
    back->index = 0;
    // The main page holds the voice switch and the links out of the game: grown-ups only.
    back->locked = true;
    menu->backBtn->setActive(false);

    GameObject* area = w.create("ScrollArea", panel);
    area->addComponent<BoxCollider2D>()->setSize({ParentMenu::kPanelWidth, 2 * 7.68f});
    auto* mc = area->addComponent<MenuContainer>();
    mc->vertical = true;
    mc->horizontal = false;
    menu->scrollArea = area;
    menu->menus = buildParentMenuPages(w, area);
    for (GameObject* p : menu->menus) p->setActive(false);
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/General/ParentMenu", buildParentMenu);
