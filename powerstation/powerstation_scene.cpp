// The scenes "FoodStation" (the feeding yard) and "Horseshoegame" (the smithy) and the
// templates of their falling items.
//
// Two cameras: the field camera follows the cart along a long yard (layers BG, Default,
// Interactive); the screen camera stands still and draws the clock, the counters, the
// buttons, the host and the end dialog (layers POD, UI) on top.
//
// The cart is a wheelbarrow: its wheel is the pivot at the left end of the tray, its
// handle at the right end is what the finger drags. Standing far left it tips over the
// wheel and its load drops into the barrel below.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse_profile.h"
#include "powerstation/catch_objects.h"
#include "powerstation/food_station_buttons.h"
#include "powerstation/food_station_manager.h"
#include "riding/virtual_analog_stick.h"
#include "ui/button.h"
#include "ui/min_touch_size.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {

const Color kInk = Color::rgb8(0x5b, 0x3a, 0x29);
constexpr const char* kArt = "Sprites/PowerStation/";

std::string art(const std::string& name) { return std::string(kArt) + name; }

// ---- item templates -------------------------------------------------------------------

struct ItemKind {
    const char* prefab;
    const char* sprite;
    FallingObject::Type type;
    int bonus;
    float radius;
};

const ItemKind kItems[] = {
    {"Prefabs/PowerStation/Apple", "item_apple", FallingObject::Type::apple, 1, 0.42f},
    {"Prefabs/PowerStation/Carrot", "item_carrot", FallingObject::Type::carrot, 1, 0.4f},
    {"Prefabs/PowerStation/Bucket", "item_bucket", FallingObject::Type::bucket, 1, 0.45f},
    {"Prefabs/PowerStation/BadApple", "item_apple_bad", FallingObject::Type::apple, -1, 0.42f},
    {"Prefabs/PowerStation/BadCarrot", "item_carrot_bad", FallingObject::Type::carrot, -1, 0.4f},
    {"Prefabs/PowerStation/BadBucket", "item_bucket_bad", FallingObject::Type::bucket, -1, 0.45f},
    {"Prefabs/PowerStation/Horseshoe", "item_horseshoe", FallingObject::Type::apple, 1, 0.42f},
    {"Prefabs/PowerStation/Nail", "item_nail", FallingObject::Type::carrot, 1, 0.38f},
    {"Prefabs/PowerStation/Hammer", "item_hammer", FallingObject::Type::bucket, 1, 0.45f},
    {"Prefabs/PowerStation/RustyHorseshoe", "item_horseshoe_bad", FallingObject::Type::apple, -1, 0.42f},
    {"Prefabs/PowerStation/BentNail", "item_nail_bad", FallingObject::Type::carrot, -1, 0.38f},
    {"Prefabs/PowerStation/BrokenHammer", "item_hammer_bad", FallingObject::Type::bucket, -1, 0.45f},
};

GameObject* buildItem(World& w, GameObject* parent, const ItemKind& k) {
    GameObject* o = scenekit::sprite(w, parent, k.sprite, art(k.sprite), {}, "Default", 20);
    o->setTag("FallingObject");
    auto* rb = o->addComponent<Rigidbody2D>();
    // Heavy enough that the push on a cart's load only nudges it against the back wall.
    rb->mass = 50.f;
    rb->linearDrag = 0.05f;
    auto* col = o->addComponent<CircleCollider2D>();
    col->radius = k.radius;
    auto* f = o->addComponent<FallingObject>();
    f->type = k.type;
    f->bonus = k.bonus;
    return o;
}

struct ItemPrefabs {
    ItemPrefabs() {
        for (const ItemKind& k : kItems)
            World::registerPrefab(k.prefab, [&k](World& w, GameObject* parent) { return buildItem(w, parent, k); });
    }
};
const ItemPrefabs kItemPrefabs;

// ---- scene pieces ---------------------------------------------------------------------

struct Look {
    bool farrier;
    const char* sky;
    const char* house;
    const char* prop;
    const char* tree;
    const char* icons[3];
};

const Look kFeeding{false, "sky_food", "Sprites/Map/place_food_station", "prop_hay", "prop_tree", {"item_apple", "item_carrot", "item_bucket"}};
const Look kSmithy{true, "sky_smithy", "Sprites/Map/place_farrier", "prop_anvil", "prop_pine", {"item_horseshoe", "item_nail", "item_hammer"}};

constexpr float kGroundY = -5.0f;    // top of the grass
constexpr float kWheelR = 0.75f;
constexpr float kFieldLeft = -30.f, kFieldRight = 78.f;

GameObject* box(World& w, GameObject* parent, const std::string& name, Vec3 at, Vec2 size, bool trigger) {
    GameObject* o = w.create(name, parent);
    o->transform().setLocalPosition(at);
    auto* c = o->addComponent<BoxCollider2D>();
    c->setSize(size);
    c->isTrigger = trigger;
    return o;
}

GameObject* tiled(World& w, const std::string& name, const std::string& sprite, Vec3 at, float width, int order) {
    GameObject* o = scenekit::sprite(w, nullptr, name, art(sprite), at, "BG", order);
    auto* r = o->getComponent<SpriteRenderer>();
    if (r->sprite()) {
        r->drawMode = SpriteRenderer::DrawMode::Tiled;
        r->size = {width, r->sprite()->size().y};
    }
    return o;
}

void buildField(World& w, const Look& look, FoodStationManager* m) {
    // The field camera, with the sky hung on it so it is always behind.
    GameObject* camObj = w.create("GameCamera");
    camObj->transform().setLocalPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->depth = 0;
    cam->layers = {"BG", "Default", "Interactive"};
    cam->clearColor = Color::rgb8(0xbf, 0xe6, 0xf5);
    m->gameCamera = camObj;
    GameObject* sky = scenekit::sprite(w, camObj, "Sky", art(look.sky), {0, 0, 10}, "BG", -100);
    if (auto* r = sky->getComponent<SpriteRenderer>(); r && r->sprite()) {
        const float k = std::max(15.4f / r->sprite()->size().y, 2 * currentHalfWidth() / r->sprite()->size().x);
        sky->transform().setLocalScale({k, k, 1});
    }

    // Yard: a fence behind, props along the way, the house at the far left by the barrel.
    tiled(w, "Fence", "fence", {(kFieldLeft + kFieldRight) / 2, kGroundY + 0.75f, 0}, kFieldRight - kFieldLeft, -20);
    scenekit::sprite(w, nullptr, "House", look.house, {-15.5f, kGroundY + 3.4f, 0}, "BG", -10);
    const float props[] = {4.f, 17.f, 29.f, 41.f};
    for (float x : props) {
        scenekit::sprite(w, nullptr, "Tree", art(look.tree), {x + 3.f, kGroundY + 2.6f, 0}, "BG", -15);
        scenekit::sprite(w, nullptr, "Prop", art(look.prop), {x - 2.f, kGroundY + 0.55f, 0}, "BG", -5);
    }
    tiled(w, "Ground", "ground", {(kFieldLeft + kFieldRight) / 2, kGroundY - 1.45f, 0}, kFieldRight - kFieldLeft, 0);

    // The ground trigger: deep, so that nothing falls through it even in a long frame.
    GameObject* ground = box(w, nullptr, "GroundTerrain", {(kFieldLeft + kFieldRight) / 2, kGroundY - 10.1f, 0},
                             {kFieldRight - kFieldLeft + 40, 20}, true);
    ground->addComponent<GroundTerrain>();

    // The barrel under the spot where the cart tips.
    GameObject* barrel = scenekit::sprite(w, nullptr, "Barrel", art("barrel"), {-8.1f, kGroundY + 1.1f, 0}, "Interactive", 30);
    box(w, barrel, "BarrelFloor", {0, -0.95f, 0}, {2.8f, 0.3f}, false);
    box(w, barrel, "BarrelLeft", {-1.45f, 0, 0}, {0.25f, 2.2f}, false);
    box(w, barrel, "BarrelRight", {1.45f, 0, 0}, {0.25f, 2.2f}, false);
    GameObject* mouth = box(w, barrel, "BarrelMouth", {0, 0.1f, 0}, {2.6f, 1.8f}, true);
    // The counter sits on the barrel's trigger.
    auto* b = mouth->addComponent<Barrel>();
    m->barrelObj = mouth;
    GameObject* boomObj = w.create("Boom");
    auto* boom = boomObj->addComponent<ParticleSystem>();
    boom->sprite = Resources::get().sprite(scenekit::half(art("sparkle")));
    boom->sortingLayer = "Interactive";
    boom->sortingOrder = 40;
    boom->playOnAwake = false;
    boom->lifetime = 0.9f;
    boom->startSize = 0.5f;
    boom->endSize = 0.1f;
    boom->speedRange = {2.f, 6.f};
    boom->spreadDegrees = 120.f;
    boom->gravity = 6.f;
    boom->maxParticles = Barrel::kBurst;
    b->boom = boom;

    // The cart: the assembly pivots on the wheel.
    GameObject* assembly = w.create("PushCartAssembly");
    assembly->transform().setLocalPosition({2.f, kGroundY + kWheelR, 0});
    GameObject* cart = scenekit::sprite(w, assembly, "PushCart", art("cart_tray"), {1.6f, 0.95f, 0}, "Interactive", 20);
    auto* crb = cart->addComponent<Rigidbody2D>();
    crb->bodyType = BodyType::Kinematic;
    box(w, cart, "Floor", {0, -0.6f, 0}, {3.8f, 0.3f}, false);
    box(w, cart, "WallLeft", {-1.85f, 0.05f, 0}, {0.22f, 1.6f}, false);
    box(w, cart, "WallRight", {1.85f, 0.05f, 0}, {0.22f, 1.6f}, false);
    GameObject* back = box(w, cart, "PushCartBack", {1.85f, 1.6f, 0}, {0.22f, 1.6f}, false);
    back->getComponent<Collider2D>()->setEnabled(false);
    GameObject* zone = box(w, cart, "CatchZone", {0, 0.2f, 0}, {3.5f, 1.5f}, true);
    zone->addComponent<PushCart>()->isFruit = !look.farrier;
    GameObject* wheel = scenekit::sprite(w, assembly, "PushCartWheel", art("cart_wheel"), {}, "Interactive", 25);
    GameObject* handle = scenekit::sprite(w, assembly, "Handle", art("cart_handle"), {4.15f, 0.9f, 0}, "Interactive", 19);
    // The knob the finger drags: large enough for a small finger.
    GameObject* knob = scenekit::sprite(w, assembly, "Puller", art("cart_knob"), {4.9f, 1.25f, 0}, "Interactive", 26);
    auto* grip = knob->addComponent<CircleCollider2D>();
    grip->radius = 1.1f;
    grip->isTrigger = true;  // only for the finger: falling items pass it
    knob->addComponent<PanGesture>();
    knob->addComponent<Puller>()->knob = knob;
    m->pushCart = cart;
    m->pushCartWheel = wheel;
    m->pushCartBack = back;
    (void)handle;

    // The push arrow beside the cart.
    GameObject* arrow = scenekit::sprite(w, nullptr, "DragArrow", art("drag_arrow"), {}, "Interactive", 35);
    arrow->setTag("DragArrow");
    arrow->transform().setLocalScale({0, 1, 0});
}

// A counter: its icon with "0x" beside it.
TextRenderer* counter(World& w, GameObject* parent, const std::string& name, const std::string& icon, Vec3 at,
                      int order) {
    GameObject* pic = scenekit::sprite(w, parent, name + "Icon", art(icon), at, "UI", order);
    pic->transform().setLocalScale({0.8f, 0.8f, 1});
    GameObject* t = scenekit::text(w, parent, name, "0x", {at.x + 0.75f, at.y - 0.02f, 0}, 0.7f, "UI", order + 1);
    auto* r = t->getComponent<TextRenderer>();
    r->alignment = TextRenderer::Align::Left;
    r->color = kInk;
    return r;
}

void fitWidth(GameObject* o, float width) {
    auto* r = o->getComponent<SpriteRenderer>();
    if (r && r->sprite() && r->sprite()->size().x > 0) {
        const float k = width / r->sprite()->size().x;
        o->transform().setLocalScale({k, k, 1});
    }
}

GameObject* buildStick(World& w, float hw) {
    constexpr float kDiameter = 4.2f, kScale = 3.0f;
    GameObject* stick = w.create("AnalogStick");
    stick->setTag("AnalogStick");
    stick->transform().setLocalPosition({hw - 2.9f, -5.0f, 0});
    stick->transform().setLocalScale({kScale, kScale, 1});
    auto* sr = stick->addComponent<SpriteRenderer>();  // ranks the stick's touches
    sr->setSortingLayer("UI");
    sr->setSortingOrder(20);
    stick->addComponent<BoxCollider2D>()->setSize({kDiameter / kScale, kDiameter / kScale});
    stick->addComponent<PanGesture>();
    GameObject* base = scenekit::sprite(w, stick, "Base", "Sprites/Riding/hud_stick_base", {}, "UI", 20);
    fitWidth(base, kDiameter / kScale);
    GameObject* knob = scenekit::sprite(w, stick, "Knob", "Sprites/Riding/hud_stick_knob", {}, "UI", 21);
    fitWidth(knob, 1.9f / kScale);
    stick->addComponent<VirtualAnalogStick>()->knob = knob;
    return stick;
}

void buildScreen(World& w, const Look& look, FoodStationManager* m) {
    const float hw = currentHalfWidth();
    Barrel* b = m->barrelObj->getComponent<Barrel>();

    // The clock, top middle.
    GameObject* clock = scenekit::sprite(w, nullptr, "Clock", art("clock_panel"), {0, 6.55f, 0}, "UI", 5);
    GameObject* ct = scenekit::text(w, clock, "CountDownText", "", {0.45f, 0.0f, 0}, 0.85f, "UI", 6);
    ct->getComponent<TextRenderer>()->color = kInk;
    m->countDownText = ct->getComponent<TextRenderer>();

    // The counters, top right.
    GameObject* counters = scenekit::sprite(w, nullptr, "UICounters", art("counter_panel"), {hw - 3.6f, 6.55f, 0}, "UI", 5);
    b->appleCounter = counter(w, counters, "AppleCounter", look.icons[0], {-2.65f, 0, 0}, 6);
    b->carrotCounter = counter(w, counters, "CarrotCounter", look.icons[1], {-0.55f, 0, 0}, 6);
    b->bucketCounter = counter(w, counters, "BucketCounter", look.icons[2], {1.55f, 0, 0}, 6);
    m->uiCounters = counters;

    // The host, lower left; she speaks without showing herself during play.
    GameObject* badge = w.instantiate("Prefabs/UI/ExplainBadge");
    badge->setName("ExplainBadge");
    badge->transform().setLocalPosition({-hw + 2.0f, -5.6f, 0});
    m->explainBadge = badge->getComponent<ExplainBadge>();

    w.instantiate("Prefabs/UI/PinkOfDeath");

    // The end dialog: the counts, the horse's card and the two buttons.
    GameObject* dia = w.create("GameOverDialog");
    dia->transform().setLocalPosition({0.6f, 0.3f, 0});
    GameObject* panel = scenekit::sprite(w, dia, "Panel", "Sprites/UI/dialog_panel_l", {}, "UI", 40);
    if (auto* r = panel->getComponent<SpriteRenderer>()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {18.f, 10.2f};
    }
    auto* title = scenekit::text(w, dia, "Title", "Das ist im Fass:", {-4.6f, 3.5f, 0}, 0.8f, "UI", 42)
                      ->getComponent<TextRenderer>();
    title->color = Color::rgb8(0xdc, 0x5f, 0x93);
    scenekit::sprite(w, dia, "BarrelPicture", art("barrel"), {-4.6f, -0.6f, 0}, "UI", 41);
    b->appleCounterDia = counter(w, dia, "AppleCounterDia", look.icons[0], {-6.9f, 1.9f, 0}, 43);
    b->carrotCounterDia = counter(w, dia, "CarrotCounterDia", look.icons[1], {-4.8f, 1.9f, 0}, 43);
    b->bucketCounterDia = counter(w, dia, "BucketCounterDia", look.icons[2], {-2.7f, 1.9f, 0}, 43);
    GameObject* card = w.instantiate("Prefabs/Horse/HorseProfile", dia);
    if (card) {
        card->setName("HorseProfile");
        card->transform().setLocalPosition({4.0f, 1.0f, 0});
        card->transform().setLocalScale({0.8f, 0.8f, 1});
        if (auto* hp = card->getComponent<HorseProfile>()) {
            hp->profileMode = 4;
            hp->sortToIndex(FoodStationManager::kCardOrder);
        }
    }
    m->horseProfile = card;
    // Shown in the card's place when no horse is there to care for.
    GameObject* noHorse = w.create("NoHorse", dia);
    noHorse->transform().setLocalPosition({4.0f, 1.0f, 0});
    GameObject* head = scenekit::sprite(w, noHorse, "Picture", "Sprites/UI/btn_horse_archive", {0, 0.9f, 0}, "UI", 43);
    head->transform().setLocalScale({1.4f, 1.4f, 1});
    auto* hint = scenekit::text(w, noHorse, "Text", "Mach dir zuerst\nein eigenes Pferd!", {0, -1.4f, 0}, 0.6f, "UI", 43)
                     ->getComponent<TextRenderer>();
    hint->color = kInk;
    noHorse->setActive(false);
    m->noHorseHint = noHorse;
    GameObject* again = scenekit::labelButton(w, dia, "FoodStationAgainButton", "Sprites/UI/btn_dialog_blue", "Nochmal",
                                              {-4.6f, -3.75f, 0}, "UI", 60, 0.7f);
    again->addComponent<FoodStationAgainButton>();
    again->addComponent<MinTouchSize>();
    GameObject* cont = scenekit::labelButton(w, dia, "FoodStationContinueButton", "Sprites/UI/btn_dialog_green",
                                             "Weiter", {4.0f, -3.75f, 0}, "UI", 60, 0.7f);
    cont->addComponent<FoodStationContinueButton>();
    cont->addComponent<MinTouchSize>();
    dia->setActive(false);
    m->gameOverDialog = dia;

    // The station's tutorial (first visit) and its help: Yola shows the handle and the barrel.
    GameObject* tutObj = w.create("PowerStationTutorial");
    tutObj->setTag("Tutorial");
    auto* tut = tutObj->addComponent<Tutorial>();
    tut->explainBadge = m->explainBadge;
    tut->soundFile = look.farrier ? "tutorial_14_farrier_i" : "tutorial_12_foodstation_y";
    GameObject* hand = scenekit::sprite(w, nullptr, "HintHandle", "Sprites/UI/tutorial_hand", {5.3f, -3.7f, 0}, "UI", 66);
    hand->addComponent<TutorialAnimation>();
    hand->addComponent<DragHint>();
    hand->setActive(false);
    GameObject* hand2 = scenekit::sprite(w, nullptr, "HintBarrel", "Sprites/UI/tutorial_hand", {-9.8f, -1.6f, 0}, "UI", 66);
    hand2->addComponent<TutorialAnimation>();
    hand2->setActive(false);
    tut->segments = {{hand, 1.0f, 3.5f, nullptr}, {hand2, 4.8f, 3.0f, nullptr}};
    m->tutorial = tut;

    // Sounds: the beep before the end and the fanfare at the end.
    GameObject* sfx = w.create("PowerStationSounds");
    auto* beep = sfx->addComponent<AudioSource>();
    beep->setClip(Resources::get().clip("Audio/SFX/countdown_beep"));
    auto* fan = w.create("Fanfare", sfx)->addComponent<AudioSource>();
    fan->setClip(Resources::get().clip("Audio/SFX/station_fanfare"));
    m->countdownBeep = beep;
    m->fanfare = fan;

    // The stick at the lower right, for a thumb: it writes the same input as the grip.
    m->analogStick = buildStick(w, hw);

    w.instantiate("Prefabs/General/DefaultButtons");
}

void buildStation(World& w, const Look& look) {
    // The screen camera is the main one: it stands still above the field.
    GameObject* screenCam = scenekit::camera(w);
    if (auto* c = screenCam->getComponent<Camera>()) {
        c->depth = 1;
        c->clear = false;
        c->layers = {"POD", "UI"};
    }
    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* m = mgrObj->addComponent<FoodStationManager>();
    m->isHorseShoeGame = look.farrier;
    m->useVirtualAnalogStick = true;  // the handle and the stick both write the shared input
    if (look.farrier) {
        m->apple = "Prefabs/PowerStation/Horseshoe";
        m->carrot = "Prefabs/PowerStation/Nail";
        m->bucket = "Prefabs/PowerStation/Hammer";
        m->badapple = "Prefabs/PowerStation/RustyHorseshoe";
        m->badcarrot = "Prefabs/PowerStation/BentNail";
        m->badbucket = "Prefabs/PowerStation/BrokenHammer";
    } else {
        m->apple = "Prefabs/PowerStation/Apple";
        m->carrot = "Prefabs/PowerStation/Carrot";
        m->bucket = "Prefabs/PowerStation/Bucket";
        m->badapple = "Prefabs/PowerStation/BadApple";
        m->badcarrot = "Prefabs/PowerStation/BadCarrot";
        m->badbucket = "Prefabs/PowerStation/BadBucket";
    }
    buildField(w, look, m);
    buildScreen(w, look, m);
}

}  // namespace

LUMO_SCENE("FoodStation", [](World& w) { buildStation(w, kFeeding); });
LUMO_SCENE("Horseshoegame", [](World& w) { buildStation(w, kSmithy); });
