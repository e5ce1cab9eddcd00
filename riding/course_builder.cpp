// The track scenes. The course is a flat picture filmed by a perspective camera (depth 0);
// the head-up display, the panels, the host and the default buttons are drawn on top by the
// orthographic main camera, laid out for the reference half width 13.655 with edge-bound
// controls kept at their distance to the screen edge.
#include "riding/course_builder.h"

#include <algorithm>
#include <cmath>

#include "core/scene_flow.h"
#include "creator/horse_creator_item_bonus_badge.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/tutorial.h"
#include "horse/horse.h"
#include "riding/parallax_layer.h"
#include "riding/riding_actors.h"
#include "riding/riding_animations.h"
#include "riding/riding_game_manager.h"
#include "riding/riding_results.h"
#include "riding/virtual_analog_stick.h"
#include "ui/button.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {

const Color kInk = Color::rgb8(0x5b, 0x3a, 0x29);
const Color kWhite = Color::white();

constexpr float kCameraZ = -20.f;
// Half height 7.68 at the course at rest: the track is seen at the scale of every other screen.
constexpr float kFieldOfView = 42.0f;
// Zones reach this far beyond the loop, so the overshoot and the run-up lie inside them.
constexpr float kZoneMargin = 60.f;
// The results and standings panels' centre right of the middle, leaving the host room.
constexpr float kPanelsX = 2.6f;

// Keeps an element placed for the reference width at its distance to the left (-1) or
// right (+1) screen edge.
void keepToEdge(GameObject* o, int side) {
    Vec3 p = o->transform().localPosition();
    p.x += static_cast<float>(side) * (currentHalfWidth() - kReferenceHalfWidth);
    o->transform().setLocalPosition(p);
}

// Scales a sprite object so its picture is `width` world units wide (as its parent sees
// it); without a picture it gets `fallbackScale`.
void fitWidth(GameObject* o, float width, float fallbackScale = 1.f) {
    auto* r = o->getComponent<SpriteRenderer>();
    float k = fallbackScale;
    if (r && r->sprite() && r->sprite()->size().x > 0) k = width / r->sprite()->size().x;
    o->transform().setLocalScale({k, k, 1});
}

GameObject* textAt(World& w, GameObject* parent, const std::string& name, const std::string& t, Vec3 at, float size,
                   Color color, int order, TextRenderer::Align align = TextRenderer::Align::Center) {
    GameObject* o = scenekit::text(w, parent, name, t, at, size, "UI", order);
    auto* tr = o->getComponent<TextRenderer>();
    tr->color = color;
    tr->alignment = align;
    tr->outlineColor = color == kWhite ? kInk : Color::clear();
    tr->outlineWidth = color == kWhite ? 0.06f : 0.f;
    return o;
}

// A round button of `diameter` world units with its whole face as the touch area.
GameObject* hudButton(World& w, GameObject* parent, const std::string& name, const std::string& sprite, Vec3 at,
                      float diameter) {
    GameObject* b = scenekit::sprite(w, parent, name, sprite, at, "UI", 20);
    fitWidth(b, diameter, diameter / 2.f);
    const float k = b->transform().localScale().x;
    b->addComponent<BoxCollider2D>()->setSize({diameter / k, diameter / k});
    b->addComponent<Button>()->sound = "";
    return b;
}

GameObject* makeZone(World& w, GameObject* parent, const std::string& name, const char* tag, float x1, float x2, float y1,
                     float y2) {
    GameObject* o = w.create(name, parent);
    o->setTag(tag);
    o->transform().setLocalPosition({(x1 + x2) / 2, (y1 + y2) / 2, 0});
    auto* box = o->addComponent<BoxCollider2D>();
    box->isTrigger = true;
    box->setSize({x2 - x1, y2 - y1});
    return o;
}

void buildLayers(World& w, GameObject* root, const Course& c) {
    for (const CourseLayer& l : c.layers) {
        GameObject* layer = w.create("Layer_" + l.name, root);
        layer->transform().setLocalPosition({0, 0, l.z});
        auto* p = layer->addComponent<ParallaxLayer>();
        p->repeat = l.repeat;
        // Enough copies for the widest view: a fast horse's camera and a 21:9 window.
        const float depth = l.z + 26.f;
        const float halfWidth = depth * std::tan(kFieldOfView * 0.5f * kDegToRad) * 2.4f;
        const int copies = l.repeat > 0 ? static_cast<int>(std::ceil(2 * halfWidth / l.repeat)) + 2 : 1;
        // Far layers first; the track's ground last of the background.
        const int order = -static_cast<int>(std::lround(l.z * 10)) - 10;
        for (int i = 0; i < copies; ++i) {
            GameObject* t = scenekit::sprite(w, layer, l.name + "_" + std::to_string(i), "Sprites/" + l.sprite,
                                             {l.repeat > 0 ? static_cast<float>(i) * l.repeat : (c.loopStartX + c.loopEndX) / 2,
                                              l.y, 0},
                                             "BG", order);
            t->transform().setLocalScale({l.scale, l.scale, 1});
            p->tiles.push_back(t);
        }
    }
}

GameObject* buildHorse(World& w, GameObject* root, const Course& c, RidingGameManager* mgr) {
    GameObject* horse = w.instantiate("Prefabs/Horse/Horse", root);
    if (!horse) return nullptr;
    horse->setName("Horse");
    horse->transform().setLocalPosition({c.horseX, c.horseY, 0});
    horse->transform().setLocalScale({kRiderScale, kRiderScale, 1});
    if (auto* a = horse->getComponent<Animator>()) a->controller = ridingHorseController(a->controller);
    auto* rh = horse->addComponent<RidingGameHorse>();
    rh->ridingGameManager = mgr;
    auto* rb = horse->addComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    rb->fixedRotation = true;
    // The horse's footprint on the ground: the shadow and the floater copy it.
    auto* feet = horse->addComponent<BoxCollider2D>();
    feet->isTrigger = true;
    feet->offset = {0, 0.15f};
    feet->setSize({3.0f, 0.3f});
    // The part that meets obstacles and pick-ups: legs and belly.
    GameObject* hit = w.create("HitBox", horse);
    auto* hb = hit->addComponent<BoxCollider2D>();
    hb->isTrigger = true;
    hb->offset = {0, 1.1f};
    hb->setSize({3.2f, 2.2f});
    hit->addComponent<RidingGameHorsePart>();
    return horse;
}

void buildCourseObjects(World& w, GameObject* root, const Course& c) {
    CourseBuildContext ctx{&c, root};
    for (const CourseObjectLine& line : c.objects) {
        const CourseObjectFactory* f = findCourseObjectKind(line.kind);
        if (!f) {
            log("Course " + c.name + ":" + std::to_string(line.line) + ": unknown object kind '" + line.kind + "'");
            continue;
        }
        GameObject* o = (*f)(w, line, ctx);
        if (!o) continue;
        if (auto* a = o->getComponent<SortedInteractiveGameAsset>()) {
            a->levelZIndex = line.lane;
            a->offset = line.offset;
            a->requiredDifficulty = static_cast<TournamentDifficulty>(line.difficulty);
        }
    }
}

// One row of the results or standings: highlight, place, portrait or icon, name, value.
template <class Row>
GameObject* buildRow(World& w, GameObject* panel, int k, float y, Row*& rowOut, GameObject*& valueOut) {
    GameObject* o = w.create("Row" + std::to_string(k), panel);
    o->transform().setLocalPosition({0, y, 0});
    auto* row = o->addComponent<Row>();
    GameObject* bg = scenekit::sprite(w, o, "Highlight", "Sprites/Riding/hud_panel", {0, 0, 0}, "UI", 61);
    row->bg = bg;
    if (auto* r = bg->getComponent<SpriteRenderer>()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {12.6f, 1.5f};
        r->setColor(Color::rgb8(0xff, 0xe0, 0x8a));
    }
    textAt(w, o, "Place", std::to_string(k + 1) + ".", {-5.6f, 0, 0}, 0.8f, kInk, 64);
    row->horsePortrait = w.create("PortraitSpot", o);
    row->horsePortrait->transform().setLocalPosition({-3.9f, -0.05f, 0});
    row->horsePortrait->transform().setLocalScale({0.42f, 0.42f, 1});
    for (int i = 0; i < 4; ++i) {
        GameObject* icon = scenekit::sprite(w, o, "OpponentIcon" + std::to_string(i),
                                            "Sprites/Riding/hud_marker_" + std::to_string(i), {-3.9f, 0, 0}, "UI", 63);
        fitWidth(icon, 1.2f, 0.6f);
        row->opponentIcons.push_back(icon);
    }
    row->name = textAt(w, o, "Name", "", {-2.7f, 0, 0}, 0.7f, kInk, 64, TextRenderer::Align::Left);
    valueOut = textAt(w, o, "Value", "", {5.6f, 0, 0}, 0.8f, kInk, 64, TextRenderer::Align::Right);
    rowOut = row;
    return o;
}

template <class Row, class Btn>
GameObject* buildPanel(World& w, GameObject* parent, const std::string& name, const std::string& title,
                       std::vector<GameObject*>& rows) {
    GameObject* panel = w.create(name, parent);
    panel->transform().setLocalPosition({0, -0.35f, 0});
    GameObject* bg = scenekit::sprite(w, panel, "Panel", "Sprites/Riding/hud_panel", {0, 0, 0}, "UI", 60);
    if (auto* r = bg->getComponent<SpriteRenderer>()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {14.2f, 11.6f};
    }
    textAt(w, panel, "Title", title, {0, 4.85f, 0}, 0.95f, Color::rgb8(0xdc, 0x5f, 0x93), 64);
    for (int k = 0; k < 5; ++k) {
        Row* row = nullptr;
        GameObject* value = nullptr;
        rows.push_back(buildRow<Row>(w, panel, k, 3.2f - 1.7f * static_cast<float>(k), row, value));
        if constexpr (std::is_same_v<Row, RidingGameResultsEntry>)
            row->time = value;
        else
            row->score = value;
    }
    GameObject* btn = scenekit::button(w, panel, name + "ContinueBtn", "Sprites/UI/btn_ok", {8.7f, -3.6f, 0}, "UI", 66);
    btn->transform().setLocalScale({1.3f, 1.3f, 1});
    btn->setName(std::is_same_v<Btn, ResultsContinueBtn> ? "ResultsContinueBtn" : "StandingsContinueBtn");
    btn->addComponent<Btn>();
    panel->setActive(false);
    return panel;
}

// A pointing hand beside a control while a tutorial step's clip plays.
// With a swipe the hand and its ring slide that way and back, as a finger on the stick would.
GameObject* hand(World& w, GameObject* parent, const std::string& name, Vec3 at, float swipeX = 0) {
    GameObject* o = w.create(name, parent);
    o->addComponent<TutorialAnimation>();
    o->transform().setLocalPosition(at);
    GameObject* ring = scenekit::sprite(w, o, "Ring", "Sprites/UI/tutorial_ring", {}, "UI", 70);
    (void)ring;
    GameObject* h = scenekit::sprite(w, o, "Hand", "Sprites/UI/tutorial_hand", {0.5f, -0.6f, 0}, "UI", 71);
    h->transform().setLocalScale({1.25f, 1.25f, 1});
    // A gentle nudge, so the hand reads as "touch here".
    auto clip = std::make_shared<AnimClip>();
    clip->name = "nudge";
    clip->length = 1.0f;
    clip->loop = true;
    if (swipeX != 0) {
        clip->length = 1.6f;
        clip->track("Hand", AnimProp::PosX, {{0, 0.5f}, {0.8f, 0.5f + swipeX}, {1.6f, 0.5f}});
        clip->track("Ring", AnimProp::PosX, {{0, 0}, {0.8f, swipeX}, {1.6f, 0}});
    } else {
        clip->track("Hand", AnimProp::PosY, {{0, -0.6f}, {0.5f, -0.25f}, {1.0f, -0.6f}});
    }
    auto ctl = std::make_shared<AnimatorController>();
    ctl->addState("nudge", clip);
    o->addComponent<Animator>()->controller = ctl;
    o->setActive(false);
    return o;
}

GameObject* tutorialStep(World& w, GameObject* parent, const std::string& name, const std::string& clip,
                         GameObject* highlight) {
    GameObject* o = w.create(name, parent);
    o->setTag("Tutorial");
    auto* t = o->addComponent<Tutorial>();
    t->soundFile = clip;
    if (highlight) t->segments = {{highlight, 0.4f, 30.f, nullptr}};
    return o;
}

struct Hud {
    GameObject* root = nullptr;
    GameObject* stick = nullptr;
    GameObject* jump = nullptr;
    GameObject* boost = nullptr;
    GameObject* pause = nullptr;
};

Hud buildHud(World& w, RidingGameManager* mgr) {
    Hud hud;
    const float hw = currentHalfWidth();
    GameObject* root = w.create("HUD");
    hud.root = root;
    mgr->ui = root;

    // Track bar along the top, between the default buttons and pause: the horse in the
    // middle, the finish line and the four riders.
    const float barLeft = -hw + 6.75f, barRight = hw - 3.4f;
    const float barX = (barLeft + barRight) / 2, barWidth = std::min(10.5f, barRight - barLeft);
    GameObject* bar = scenekit::sprite(w, root, "TrackBar", "Sprites/Riding/hud_trackbar", {barX, 6.55f, 0}, "UI", 10);
    if (auto* r = bar->getComponent<SpriteRenderer>()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {barWidth, 0.7f};
    }
    mgr->finishLine = scenekit::sprite(w, bar, "FinishLine", "Sprites/Riding/hud_finish", {}, "UI", 11);
    fitWidth(mgr->finishLine, 0.5f, 0.5f);
    GameObject* me = scenekit::sprite(w, bar, "HorseMarker", "Sprites/UI/loading_horse", {0, 0.1f, 0}, "UI", 13);
    fitWidth(me, 1.1f, 0.3f);
    for (int i = 0; i < 4; ++i) {
        GameObject* m = scenekit::sprite(w, bar, "OpponentMarker" + std::to_string(i),
                                         "Sprites/Riding/hud_marker_" + std::to_string(i), {}, "UI", 12);
        fitWidth(m, 0.75f, 0.4f);
        mgr->uiOpponents.push_back(m);
    }
    // Round and clock under the bar.
    mgr->roundCounter = textAt(w, root, "RoundCounter", "0/1", {barX - 2.5f, 5.45f, 0}, 0.85f, kWhite, 14);
    mgr->timeLabel = textAt(w, root, "TimeLabel", "00:00", {barX + 2.4f, 5.45f, 0}, 0.85f, kWhite, 14);

    // Pause at the top right.
    hud.pause = hudButton(w, root, "RidingGamePausBtn", "Sprites/Riding/hud_btn_pause", {12.0f, 6.1f, 0}, 2.8f);
    hud.pause->addComponent<RidingGamePausBtn>();
    keepToEdge(hud.pause, +1);
    mgr->pauseBtn = hud.pause;

    // Stamina above the two right-hand buttons.
    GameObject* stamina = scenekit::sprite(w, root, "StaminaFrame", "Sprites/Riding/hud_stamina_frame", {9.6f, -1.9f, 0}, "UI", 14);
    fitWidth(stamina, 5.4f, 1.f);
    keepToEdge(stamina, +1);
    GameObject* fillPivot = w.create("StaminaBar", root);
    fillPivot->transform().setLocalPosition({9.6f - 2.45f + (hw - kReferenceHalfWidth), -1.9f, 0});
    GameObject* fill = scenekit::sprite(w, fillPivot, "Fill", "Sprites/Riding/hud_stamina_fill", {2.45f, 0, 0}, "UI", 15);
    fitWidth(fill, 4.9f, 1.f);
    mgr->staminaBar = fillPivot;
    GameObject* staminaIcon = scenekit::sprite(w, root, "StaminaIcon", "Sprites/UI/icon_stamina", {6.45f, -1.9f, 0}, "UI", 16);
    fitWidth(staminaIcon, 0.9f, 1.f);
    keepToEdge(staminaIcon, +1);

    // Stick at the bottom left: 5 units across (235 px in a 1280 x 720 window).
    constexpr float kStickDiameter = 5.0f, kStickScale = 3.0f;
    hud.stick = w.create("AnalogStick", root);
    hud.stick->setTag(riding_tags::kAnalogStick);
    hud.stick->transform().setLocalPosition({-10.2f, -4.6f, 0});
    hud.stick->transform().setLocalScale({kStickScale, kStickScale, 1});
    keepToEdge(hud.stick, -1);
    auto* sr = hud.stick->addComponent<SpriteRenderer>();  // ranks the stick's touches
    sr->setSortingLayer("UI");
    sr->setSortingOrder(20);
    hud.stick->addComponent<BoxCollider2D>()->setSize({kStickDiameter / kStickScale, kStickDiameter / kStickScale});
    hud.stick->addComponent<PanGesture>();
    GameObject* base = scenekit::sprite(w, hud.stick, "Base", "Sprites/Riding/hud_stick_base", {}, "UI", 20);
    fitWidth(base, kStickDiameter / kStickScale, 0.5f);
    GameObject* knob = scenekit::sprite(w, hud.stick, "Knob", "Sprites/Riding/hud_stick_knob", {}, "UI", 21);
    fitWidth(knob, 2.3f / kStickScale, 0.25f);
    hud.stick->addComponent<VirtualAnalogStick>()->knob = knob;

    // Jump and boost at the bottom right, big enough for small thumbs (>= 130 px).
    hud.jump = hudButton(w, root, "JumpBtn", "Sprites/Riding/hud_btn_jump", {11.4f, -4.9f, 0}, 3.5f);
    hud.jump->addComponent<JumpBtn>();
    keepToEdge(hud.jump, +1);
    hud.boost = hudButton(w, root, "BoostBtn", "Sprites/Riding/hud_btn_boost", {7.5f, -5.4f, 0}, 3.1f);
    hud.boost->addComponent<BoostBtn>();
    keepToEdge(hud.boost, +1);

    // The three bonus badges of pick-ups, under the default buttons; hidden until needed.
    const HorseCreatorItemBonusType types[] = {HorseCreatorItemBonusType::Stamina, HorseCreatorItemBonusType::Jumping,
                                               HorseCreatorItemBonusType::Speed};
    for (int i = 0; i < 3; ++i) {
        GameObject* b = w.instantiate("Prefabs/HorseBox/ItemBadge", root);
        if (!b) {
            mgr->bonusBadges.push_back(nullptr);
            continue;
        }
        b->setName("BonusBadge" + std::to_string(i));
        b->transform().setLocalPosition({-12.2f + 2.3f * static_cast<float>(i), 4.35f, 0});
        b->transform().setLocalScale({1.6f, 1.6f, 1});
        keepToEdge(b, -1);
        if (auto* badge = b->getComponent<HorseCreatorItemBonusBadge>()) {
            badge->setSorting("UI", 16);
            badge->setTypeAndBonus(types[i], 0);
        }
        b->setActive(false);
        mgr->bonusBadges.push_back(b);
    }
    return hud;
}

}  // namespace

int disciplineIndex(const std::string& d) { return d == "cross" ? 1 : d == "jumping" ? 2 : 0; }

const char* const* trackSceneNames() {
    static const char* const names[] = {"Yola_Ilvy_Wiese_01",        "Yola_Ilvy_Wiese_02",        "Yola_Ilvy_Wiese_03",
                                        "Yola_Ilvy_Wald_01",         "Yola_Ilvy_Wald_02",         "Yola_Ilvy_Wald_03",
                                        "Yola_Ilvy_Springreiten_01", "Yola_Ilvy_Springreiten_02", "Yola_Ilvy_Springreiten_03",
                                        nullptr};
    return names;
}

void buildCourseScene(World& w, const Course& c) {
    // Cameras: the course in perspective below, the screen layer on top.
    GameObject* camObj = w.create("GameCamera");
    auto* cam = camObj->addComponent<Camera>();
    cam->projection = Camera::Projection::Perspective;
    cam->fieldOfView = kFieldOfView;
    cam->depth = 0;
    cam->layers = {"BG", "Default", "Interactive"};
    cam->clearColor = Color::rgb8(0xa8, 0xdc, 0xf5);
    camObj->transform().setLocalPosition({c.horseX, c.horseY + c.cameraYShift, kCameraZ});
    GameObject* ui = scenekit::camera(w);
    if (auto* uc = ui->getComponent<Camera>()) {
        uc->depth = 1;
        uc->clear = false;
        uc->layers = {"POD", "UI"};
    }

    GameObject* mgrObj = scenekit::sceneManager(w, "RidingGameManager");
    auto* mgr = mgrObj->addComponent<RidingGameManager>();
    mgr->gameCamera = camObj;
    mgr->cameraYShift = c.cameraYShift;

    GameObject* track = w.create("Track");
    buildLayers(w, track, c);
    mgr->loopStart = w.create("LoopStart", track);
    mgr->loopStart->transform().setLocalPosition({c.loopStartX, 0, 0});
    mgr->loopEnd = w.create("LoopEnd", track);
    mgr->loopEnd->transform().setLocalPosition({c.loopEndX, 0, 0});

    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 0; i < c.zones.size(); ++i) {
        const CourseZone& z = c.zones[i];
        const float x1 = z.wholeLength ? c.loopStartX - kZoneMargin : z.x1;
        const float x2 = z.wholeLength ? c.loopEndX + kZoneMargin : z.x2;
        GameObject* o = makeZone(w, track, (z.wholeLength ? "Lane" : "Zone") + std::to_string(i), riding_tags::kLevelZSorter,
                                 x1, x2, z.y1, z.y2);
        auto* s = o->addComponent<LevelZSorter>();
        s->levelZIndex = z.levelZIndex;
        s->dominant = z.dominant;
        if (z.wholeLength) {
            lo = std::min(lo, z.y1);
            hi = std::max(hi, z.y2);
        }
    }
    if (lo < hi) {
        // The shadow's footprint must stay inside the outer lanes.
        mgr->groundMinY = lo + 0.2f;
        mgr->groundMaxY = hi - 0.2f;
    }
    for (size_t i = 0; i < c.magnets.size(); ++i) {
        const CourseZone& z = c.magnets[i];
        makeZone(w, track, "Magnet" + std::to_string(i), riding_tags::kFloaterMagnet, z.x1, z.x2, z.y1, z.y2)
            ->addComponent<FloaterMagnet>();
    }
    auto laneAt = [&](float y) {
        int lane = 0;
        for (const CourseZone& z : c.zones)
            if (z.wholeLength && y >= z.y1 && y <= z.y2) lane = z.levelZIndex;
        return lane;
    };
    for (int i = 0; i < 4; ++i) {
        mgr->opponentStarts.push_back({c.opponentX[i], c.opponentY[i], 0});
        mgr->opponentLanes.push_back(laneAt(c.opponentY[i]));
    }

    mgr->horse = buildHorse(w, track, c, mgr);
    if (mgr->horse)
        if (auto* rh = mgr->horse->getComponent<RidingGameHorse>()) rh->levelZIndex = laneAt(c.horseY);
    buildCourseObjects(w, track, c);

    Hud hud = buildHud(w, mgr);

    // Host badge spot (lower left, above the stick) and the tutorial steps.
    // Outside the head-up display: the host also speaks over the results.
    mgr->explainBadge = w.create("ExplainBadgeSpot");
    mgr->explainBadge->transform().setLocalPosition({-11.6f, 2.0f, 0});
    keepToEdge(mgr->explainBadge, -1);
    GameObject* tut = w.create("Tutorials");
    const Vec3 stickAt = hud.stick->transform().localPosition();
    mgr->tutorials = {
        tutorialStep(w, tut, "RideTutorialStick", "tutorial_05_ride_stick_y",
                     hand(w, tut, "HintStick", stickAt + Vec3{0.2f, 0.2f, 0}, 1.6f)),
        tutorialStep(w, tut, "RideTutorialJump", "tutorial_05_ride_jump_i",
                     hand(w, tut, "HintJump", hud.jump->transform().localPosition())),
        tutorialStep(w, tut, "RideTutorialBoost", "tutorial_05_ride_boost_y",
                     hand(w, tut, "HintBoost", hud.boost->transform().localPosition())),
        tutorialStep(w, tut, "RideTutorialPickUp", "tutorial_05_ride_pickup_i", nullptr),
        tutorialStep(w, tut, "RideTutorialHelp", "tutorial_05_ride_help_y",
                     hand(w, tut, "HintHelpStick", stickAt + Vec3{0.2f, 0.2f, 0}, 1.6f)),
    };

    // Results and standings, hidden until the stage is over.
    // The panels sit right of the host, who speaks over them from the left; narrow windows
    // get them a little smaller.
    GameObject* panels = w.create("Panels");
    const float k = std::min(1.f, currentHalfWidth() / kReferenceHalfWidth);
    panels->transform().setLocalPosition({kPanelsX * k, 0, 0});
    panels->transform().setLocalScale({k, k, 1});
    mgr->results = buildPanel<RidingGameResultsEntry, ResultsContinueBtn>(w, panels, "Results", "Ergebnis", mgr->resultsEntries);
    mgr->standings =
        buildPanel<RidingGameStandingsEntry, StandingsContinueBtn>(w, panels, "Standings", "Gesamtwertung", mgr->standingsEntries);

    w.instantiate("Prefabs/General/DefaultButtons");
    w.instantiate("Prefabs/UI/PinkOfDeath");
}

namespace {
// Leaves a track that could not be built for the map, once the scene runs.
class LeaveForMap : public Component {
public:
    void start() override { sceneflow::changeScene("Map", false); }
};
}  // namespace

void buildTrackScene(World& w, const std::string& name) {
    Course c;
    if (!loadCourse(name, c)) {
        scenekit::camera(w);
        scenekit::sceneManager(w)->addComponent<LeaveForMap>();
        return;
    }
    buildCourseScene(w, c);
}

namespace {
struct TrackScenes {
    TrackScenes() {
        for (const char* const* n = trackSceneNames(); *n; ++n) {
            const std::string name = *n;
            World::registerScene(name, [name](World& w) { buildTrackScene(w, name); });
        }
    }
} trackScenes;
}  // namespace
