// The scene "HorseBox": the inside of the stable box. The horse stands on the straw in the
// middle with its name plate on the wall above; its card hangs on the right wall under the
// exit button; the grooming tools hang on a board on the left wall with the big hoof button
// below them; the drawer of accessories runs along the bottom with one tab per kind and a
// handle that slides it away. The hoof-cleaning panel opens over everything.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/lumo_control.h"
#include "creator/creator_tutorial_hand.h"
#include "creator/horse_creator_container.h"
#include "creator/horse_creator_manager.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse_profile.h"
#include "horsebox/horse_box_hoof_cleaning.h"
#include "horsebox/horse_box_interactive_area.h"
#include "horsebox/horse_box_manager.h"
#include "ui/button.h"
#include "ui/min_touch_size.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {

const Color kInk = Color::rgb8(0x5b, 0x3a, 0x29);

constexpr Vec3 kHorseAt{-0.4f, -2.15f, 0};
constexpr float kHorseScale = 1.35f;
constexpr float kDrawerY = -7.68f + 4.18f / 2;
constexpr float kStripY = -5.25f;
constexpr float kStripHeight = 3.8f;
constexpr float kTabY = kDrawerY + 2.05f;
// How far the drawer slides down when it is put away: the tabs stay in sight.
constexpr float kDrawerTravel = 3.55f;
// Eight tabs share the row, so they are a little smaller than the creator's three.
constexpr float kTabScale = 0.84f;
constexpr float kTabPitch = 2.3f;

void keepToEdge(GameObject* o, int side) {
    Vec3 p = o->transform().localPosition();
    p.x += side * (currentHalfWidth() - kReferenceHalfWidth);
    o->transform().setLocalPosition(p);
}

struct TabSpec {
    HorseCreatorItemType type;
    int count;
    const char* name;
    const char* art;
};
// Saddles first: they carry the bonuses the riding game counts on.
const TabSpec kTabs[] = {
    {HorseCreatorItemType::Saddle, 33, "Tab_Saddle", "saddle"},
    {HorseCreatorItemType::SaddlePad, 50, "Tab_SaddlePad", "saddle_pad"},
    {HorseCreatorItemType::Blanket, 12, "Tab_Blanket", "blanket"},
    {HorseCreatorItemType::HeadCollar, 53, "Tab_HeadCollar", "head_collar"},
    {HorseCreatorItemType::Bandage, 46, "Tab_Bandage", "bandage"},
    {HorseCreatorItemType::Decoration, 54, "Tab_Decoration", "decoration"},
    {HorseCreatorItemType::Mane, 8, "Tab_Mane", "mane"},
    {HorseCreatorItemType::Tail, 8, "Tab_Tail", "tail"},
};

std::shared_ptr<AnimatorController> drawerAnimations() {
    auto down = std::make_shared<AnimClip>();
    down->name = "MenuDown";
    down->length = 0.3f;
    down->track("", AnimProp::PosY, {{0, 0}, {0.3f, -kDrawerTravel}});
    auto up = std::make_shared<AnimClip>();
    up->name = "MenuUp";
    up->length = 0.3f;
    up->track("", AnimProp::PosY, {{0, -kDrawerTravel}, {0.3f, 0}});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("Open", nullptr);
    ctrl->addState("MenuDown", down);
    ctrl->addState("MenuUp", up);
    return ctrl;
}

GameObject* makeDrawer(World& w) {
    GameObject* menu = w.create("Menu");
    menu->addComponent<Animator>()->controller = drawerAnimations();

    GameObject* tray = scenekit::sprite(w, menu, "Drawer", "Sprites/UI/drawer", {0, kDrawerY, 0}, "Interactive", 0);
    if (auto* r = tray->getComponent<SpriteRenderer>(); r && r->sprite()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {std::max(r->sprite()->size().x, 2 * currentHalfWidth() + 0.6f), r->sprite()->size().y};
    }

    GameObject* strip = w.create("StickerMenuContainer", menu);
    strip->setTag("StickerMenuContainer");
    strip->transform().setLocalPosition({0, kStripY, 0});
    auto* sr = strip->addComponent<SpriteRenderer>();
    sr->setSortingLayer("Interactive");
    sr->setSortingOrder(1);
    strip->addComponent<BoxCollider2D>()->setSize({2 * kReferenceHalfWidth, kStripHeight});
    strip->addComponent<PanGesture>();
    auto* container = strip->addComponent<HorseCreatorContainer>();
    for (const TabSpec& t : kTabs) container->tabs.emplace_back(t.type, t.count);

    GameObject* tabsObj = w.create("Tabs", menu);
    auto* tm = tabsObj->addComponent<TabManager>();
    tm->selectedTabIndex = 0;
    tabsObj->addComponent<HorseCreatorTabManager>();
    // On a narrow window the row closes up (and the tabs shrink) so it ends before the handle.
    const float rowWidth = 2 * currentHalfWidth() - 1.355f - 2.6f;
    const float pitch = std::min(kTabPitch, (rowWidth - 2.6f * kTabScale) / 7.f);
    const float tabScale = kTabScale * std::min(1.f, pitch / kTabPitch);
    int i = 0;
    for (const TabSpec& spec : kTabs) {
        GameObject* t = w.create(spec.name, tabsObj);
        // Placed for this window here (not by the tab), so the box can close up the row
        // around the tabs of kinds its horse has nothing of.
        t->transform().setLocalPosition({-12.3f + (kReferenceHalfWidth - currentHalfWidth()) + pitch * i, kTabY, 0});
        t->transform().setLocalScale({tabScale, tabScale, 1});
        auto* col = t->addComponent<BoxCollider2D>();
        col->setSize({2.6f, 1.9f});
        col->offset = {0, 0.95f};
        t->addComponent<MinTouchSize>();  // the row of tabs is scaled down to fit the window
        auto* tab = t->addComponent<Tab>();
        tab->tabIndex = i;
        tab->correctX = false;
        tab->tabManager = tabsObj;
        tab->tabBackground =
            scenekit::sprite(w, t, "Off", std::string("Sprites/UI/tab_") + spec.art + "_off", {}, "Interactive", 2);
        tab->selectedTabBackground =
            scenekit::sprite(w, t, "On", std::string("Sprites/UI/tab_") + spec.art + "_on", {}, "Interactive", 3);
        ++i;
    }

    // The handle at the right end of the tab row.
    GameObject* handle = scenekit::sprite(w, menu, "MenuSwitch", "Sprites/UI/drawer_handle", {12.35f, kTabY, 0},
                                          "Interactive", 4);
    keepToEdge(handle, +1);
    auto* hc = handle->addComponent<BoxCollider2D>();
    hc->setSize({2.2f, 1.9f});
    hc->offset = {0, 0.95f};
    auto* sw = handle->addComponent<HorseBoxMenuSwitch>();
    sw->menu = menu;
    sw->arrow = scenekit::sprite(w, handle, "Arrow", "Sprites/UI/arrow_up", {0, 0.62f, 0}, "Interactive", 5);
    // Pointing down while the drawer is open: a tap puts it away.
    sw->arrow->transform().setLocalScale({0.8f, -0.8f, 1});
    return menu;
}

struct ToolSpec {
    const char* name;
    const char* sprite;
    Vec3 at;
    bool food;
};

void makeToolBoard(World& w) {
    GameObject* board = scenekit::sprite(w, nullptr, "ToolBoard", "Sprites/HorseBox/tool_board", {-10.75f, 1.3f, 0},
                                         "Default", 0);
    keepToEdge(board, -1);
    const ToolSpec tools[] = {
        {"brush_1", "Sprites/HorseBox/tool_brush", {-1.15f, 1.05f, 0}, false},
        {"brush_2", "Sprites/HorseBox/tool_comb", {1.15f, 1.05f, 0}, false},
        {"bucket", "Sprites/HorseBox/tool_bucket", {-1.15f, -1.25f, 0}, false},
        {"carrot", "Sprites/HorseBox/tool_carrot", {1.15f, -1.25f, 0}, true},
    };
    for (const ToolSpec& t : tools) {
        GameObject* o = scenekit::sprite(w, board, t.name, t.sprite, t.at, "Default", 2);
        o->setTag("HorseBoxTool");
        o->addComponent<HorseBoxTool>();
        if (t.food) o->addComponent<HorseBoxFoodItem>();
        // A generous touch target: the whole hook place, not only the drawn tool.
        o->addComponent<BoxCollider2D>()->setSize({2.1f, 2.1f});
    }
}

GameObject* hintHand(World& w, const std::string& name, const std::string& from, Vec3 fromOffset,
                     const std::string& to, Vec3 toOffset) {
    GameObject* o = w.create(name);
    o->addComponent<TutorialAnimation>();
    auto* h = o->addComponent<CreatorTutorialHand>();
    h->fromTarget = from;
    h->fromOffset = fromOffset;
    h->toTarget = to;
    h->toOffset = toOffset;
    h->ring = scenekit::sprite(w, o, "Ring", "Sprites/UI/tutorial_ring", {}, "UI", 64);
    h->hand = scenekit::sprite(w, o, "Hand", "Sprites/UI/tutorial_hand", {}, "UI", 66);
    h->hand->transform().setLocalScale({1.25f, 1.25f, 1});
    return o;
}

Tutorial* makeTutorial(World& w, const std::string& name, ExplainBadge* badge, const std::string& clip,
                       std::vector<TutorialSegment> segments) {
    GameObject* o = w.create(name);
    o->setTag("Tutorial");
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("nothing", nullptr);
    o->addComponent<Animator>()->controller = ctrl;
    auto* t = o->addComponent<Tutorial>();
    t->explainBadge = badge;
    t->soundFile = clip;
    t->segments = std::move(segments);
    return t;
}

std::shared_ptr<AnimatorController> twinkle(int n) {
    auto clip = std::make_shared<AnimClip>();
    clip->name = "twinkle";
    clip->length = 1.2f;
    clip->loop = true;
    for (int i = 0; i < n; ++i) {
        const std::string path = "Sparkle_" + std::to_string(i);
        const float p = 0.3f * (i % 4);  // each sparkle a little later than the one before
        auto key = [&](float t, float v) { return AnimKey{std::fmod(t + p, 1.2f), v}; };
        std::vector<AnimKey> keys = {key(0, 0.2f), key(0.3f, 1.f), key(0.6f, 0.2f), key(0.9f, 0.1f)};
        std::sort(keys.begin(), keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
        keys.insert(keys.begin(), {0, keys.back().value});
        keys.push_back({1.2f, keys[1].value});
        clip->track(path, AnimProp::ScaleX, keys).track(path, AnimProp::ScaleY, keys);
    }
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("twinkle", clip);
    return ctrl;
}

// The hoof-cleaning panel: dimmed box, a wooden panel with the big hoof, the clods on it,
// the pick beside it, the cross, and a host who tells what to do and cheers at the end.
GameObject* makeHoofPanel(World& w) {
    GameObject* root = w.create("HoofCleaning");
    GameObject* dim = scenekit::sprite(w, root, "Dim", "Sprites/UI/pod_square", {}, "UI", 40);
    dim->transform().setLocalScale({60.f, 30.f, 1});
    dim->getComponent<SpriteRenderer>()->setColor({0.15f, 0.08f, 0.03f, 0.55f});
    // The panel takes every touch: the pick follows the finger anywhere on the screen.
    GameObject* panelObj = w.create("HoofPanel", root);
    auto* pr = panelObj->addComponent<SpriteRenderer>();
    pr->setSortingLayer("UI");
    pr->setSortingOrder(41);
    panelObj->addComponent<BoxCollider2D>()->setSize({60, 30});
    panelObj->addComponent<PanGesture>();
    panelObj->addComponent<AudioSource>();
    scenekit::sprite(w, panelObj, "Board", "Sprites/HorseBox/hoof_panel", {0, -0.2f, 0}, "UI", 41);

    GameObject* hoof = scenekit::sprite(w, panelObj, "Hoof", "Sprites/HorseBox/hoof_big", {-1.2f, -0.4f, 0}, "UI", 42);
    hoof->setTag("Hoof");
    hoof->addComponent<PolygonCollider2D>();

    GameObject* dirt = w.create("HoofDirt", panelObj);
    dirt->transform().setLocalPosition({-1.2f, -0.4f, 0});
    struct Clod {
        float x, y, rot;
        int art;
    };
    const Clod clods[] = {{-1.3f, 2.0f, 10, 1}, {0.9f, 1.9f, -25, 2}, {-2.1f, 0.5f, 40, 3}, {0.0f, 0.6f, 0, 1},
                          {2.0f, 0.4f, 75, 2},  {-1.4f, -1.1f, -60, 2}, {1.2f, -1.0f, 20, 3}, {-0.2f, -2.3f, 110, 1},
                          {1.7f, -2.4f, -15, 3}, {-2.2f, -2.5f, 150, 3}};
    int n = 0;
    for (const Clod& c : clods) {
        GameObject* o = scenekit::sprite(w, dirt, "Dirt_" + std::to_string(n++),
                                         "Sprites/HorseBox/hoof_dirt_" + std::to_string(c.art), {c.x, c.y, 0}, "UI", 43);
        o->transform().setLocalRotation(c.rot);
        o->setTag("HoofDirt");
        o->addComponent<HorseBoxDirt>();
        o->addComponent<PolygonCollider2D>();
    }

    GameObject* shine = w.create("HoofShine", panelObj);
    shine->transform().setLocalPosition({-1.2f, -0.4f, 0});
    const Vec3 sparkles[] = {{-2.2f, 2.4f, 0}, {2.1f, 1.8f, 0}, {-0.4f, 0.3f, 0}, {1.6f, -1.6f, 0},
                             {-2.4f, -1.2f, 0}, {0.4f, -3.0f, 0}, {0.6f, 3.1f, 0}, {2.8f, 0.2f, 0}};
    for (int i = 0; i < 8; ++i)
        scenekit::sprite(w, shine, "Sparkle_" + std::to_string(i), "Sprites/HorseBox/sparkle", sparkles[i], "UI", 44);
    shine->addComponent<Animator>()->controller = twinkle(8);
    shine->setActive(false);

    GameObject* pick = scenekit::sprite(w, panelObj, "HoofPick", "Sprites/HorseBox/hoof_pick", {4.6f, -0.6f, 0}, "UI", 46);
    pick->addComponent<PolygonCollider2D>();

    GameObject* close = scenekit::button(w, panelObj, "HoofCloseBtn", "Sprites/UI/btn_close", {6.4f, 4.9f, 0}, "UI", 47);
    close->addComponent<HorseBoxHoofCloseBtn>();

    // The host sits beside the panel's lower left corner; her words run along its bottom.
    GameObject* badge = w.instantiate("Prefabs/UI/ExplainBadge", panelObj);
    badge->setName("HoofBadge");
    badge->transform().setLocalPosition({-9.4f, -4.5f, 0});

    auto* cleaning = panelObj->addComponent<HorseBoxHoofCleaning>();
    cleaning->tool = pick;
    cleaning->hoofDirtContainer = dirt;
    cleaning->hoof = hoof;
    cleaning->shine = shine;
    cleaning->praiseBadge = badge;
    cleaning->toolRestPosition = pick->transform().localPosition();
    root->setActive(false);
    return root;
}

void buildHorseBox(World& w) {
    scenekit::camera(w);
    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* mgr = mgrObj->addComponent<HorseBoxManager>();
    scenekit::background(w, "Sprites/HorseBox/bg_horsebox");

    // Behind everything: a touch on the horse or beside it lands here, and the area looks
    // at what lies under the finger.
    GameObject* areaObj = w.create("HorseBoxInteractiveArea");
    auto* ar = areaObj->addComponent<SpriteRenderer>();
    ar->setSortingLayer("BG");
    ar->setSortingOrder(-50);
    areaObj->addComponent<BoxCollider2D>()->setSize({80, 40});
    auto* area = areaObj->addComponent<HorseBoxInteractiveArea>();
    area->hairs = w.create("Hairs");
    mgr->interactiveArea = areaObj;

    // The name plate on the wall above the horse.
    GameObject* plate = scenekit::sprite(w, nullptr, "NamePlate", "Sprites/HorseBox/name_plate", {-0.4f, 5.95f, 0},
                                         "Default", 1);
    GameObject* name = scenekit::text(w, plate, "HorseName", "", {0, -0.02f, 0}, 0.75f, "Default", 2);
    name->getComponent<TextRenderer>()->color = kInk;
    mgr->horseName = name;

    GameObject* horse = w.instantiate("Prefabs/Horse/Horse");
    if (horse) {
        horse->setName("Horse");
        horse->transform().setLocalPosition(kHorseAt);
        horse->transform().setLocalScale({kHorseScale, kHorseScale, 1});
    }
    mgr->horse = horse;

    makeToolBoard(w);
    // The card keeps to the right wall; on a narrow window it shrinks a little so that the
    // hoof button still finds room between it and the horse's head.
    const float narrow = std::min(1.f, currentHalfWidth() / kReferenceHalfWidth);
    const float cardScale = 0.7f * narrow;
    GameObject* card = w.instantiate("Prefabs/Horse/HorseProfile");
    if (card) {
        card->transform().setLocalPosition({11.0f, 1.55f, 0});
        card->transform().setLocalScale({cardScale, cardScale, 1});
        keepToEdge(card, +1);
        if (auto* p = card->getComponent<HorseProfile>()) p->setProfileMode(4);
    }
    // Under the window, beside the horse's front hooves and left of the card.
    constexpr float kCardHalfWidth = 2.95f;  // of the unscaled card
    const float cardLeft = 11.0f + (currentHalfWidth() - kReferenceHalfWidth) - kCardHalfWidth * cardScale;
    GameObject* hoofBtn = scenekit::button(w, nullptr, "HoofBtn", "Sprites/UI/btn_hoof",
                                           {std::min(7.4f, cardLeft - 1.2f), -0.75f, 0}, "Interactive", 10);
    hoofBtn->addComponent<HorseBoxHoofBtn>();

    mgr->horseProfile = card;

    mgr->menu = makeDrawer(w);

    w.instantiate("Prefabs/General/DefaultButtons");
    GameObject* back = scenekit::button(w, nullptr, "BackBtn", "Sprites/UI/btn_back", {12.4f, 6.35f, 0});
    back->addComponent<HorseBoxBackBtn>();
    keepToEdge(back, +1);
    mgr->backBtn = back;
    GameObject* start = scenekit::button(w, nullptr, "StartBtn", "Sprites/UI/btn_start", {12.1f, 6.1f, 0});
    start->addComponent<HorseBoxStartBtn>();
    keepToEdge(start, +1);
    mgr->startBtn = start;

    GameObject* help = w.instantiate("Prefabs/UI/ExplainBadge");
    help->setName("HelpBadge");
    // Beside the default buttons at the top: her words then run along the top of the box and
    // leave the tools, the drawer and the horse in sight.
    help->transform().setLocalPosition({-5.6f, 5.75f, 0});
    mgr->helpBadge = help;
    auto* badge = help->getComponent<ExplainBadge>();

    mgr->pinkOfDeath = w.instantiate("Prefabs/UI/PinkOfDeath");
    mgr->hoofCleaning = makeHoofPanel(w);

    // The box's tutorial: the drawer and the horse, the tools, the hoof; then the way on.
    const Vec3 body{-0.4f, 3.3f, 0};
    // The hands follow Yola's sentences: the drawer, a card and the horse, the brush onto
    // the coat, the hoof button.
    Tutorial* first = makeTutorial(w, "BoxTutorial", badge, "tutorial_05_horsebox_dress_y",
                                   {{hintHand(w, "HintTab", "Tab_Saddle", {}, "", {}), 2.3f, 2.6f, nullptr},
                                    {hintHand(w, "HintCard", "Item_Accessory_01", {}, "", {}), 5.1f, 1.6f, nullptr},
                                    {hintHand(w, "HintHorse", "Horse", body, "", {}), 6.8f, 1.3f, nullptr},
                                    {hintHand(w, "HintBrush", "brush_1", {}, "Horse", body), 8.2f, 2.5f, nullptr},
                                    {hintHand(w, "HintHoof", "HoofBtn", {}, "", {}), 10.8f, 2.8f, nullptr}});
    const bool preparing = LumoControl::control && LumoControl::control->horseBoxSetup != 0;
    Tutorial* second =
        preparing ? makeTutorial(w, "BoxTutorialStart", badge, "tutorial_05_horsebox_start_i",
                                 {{hintHand(w, "HintStart", "StartBtn", {}, "", {}), 1.2f, 3.0f, nullptr}})
                  : makeTutorial(w, "BoxTutorialBack", badge, "tutorial_05_horsebox_back_i",
                                 {{hintHand(w, "HintBack", "BackBtn", {}, "", {}), 1.2f, 3.0f, nullptr}});
    mgr->tutorials = {first, second};
}

// A strand left by the brush or the comb: a thin gleam that grows from its root.
GameObject* buildHair(World& w, GameObject* parent) {
    GameObject* o = w.create("Hair", parent);
    auto* r = o->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite("Sprites/HorseBox/hair_strand-half"));
    r->setSortingLayer("BG");
    r->setSortingOrder(90);
    auto* rect = o->addComponent<BoxCollider2D>();
    const Vec2 size = r->sprite() ? r->sprite()->size() : Vec2{0.08f, 0.45f};
    rect->setSize(size);
    rect->offset = {0, size.y / 2};
    // Only its size counts; strands never take touches.
    rect->setEnabled(false);
    o->addComponent<Hair>();
    return o;
}

}  // namespace
LUMO_SCENE("HorseBox", buildHorseBox);
LUMO_PREFAB("Prefabs/HorseBox/Hair", buildHair);
