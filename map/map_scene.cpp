#include "map/map_scene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/horse_archive.h"
#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse.h"
#include "map/default_buttons.h"
#include "map/follow_target.h"
#include "map/map_android_back_manager.h"
#include "map/map_background.h"
#include "map/map_butterfly.h"
#include "map/map_layout.h"
#include "map/map_manager.h"
#include "map/map_place_btn.h"
#include "map/map_stable_btn.h"
#include "map/map_tour_guide.h"
#include "parents/parent_menu.h"
#include "ui/button.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {

// ---- the tour on the map: which place each step is about --------------------------------

// The tour state from which each place stands on the map. Each appears on the visit on
// which a line first leads the child there: the race track after the first horse, the
// trophy hall after the first tournament, the other tournaments and the feeding station
// when the child is back from the trophy hall, the farrier and the audiobook tent when the
// horse has been fed.
int minProgressFor(const std::string& key) {
    static const std::map<std::string, int> table = {
        {"race", 1},         {"trophy_room", 5}, {"cross_country", 6}, {"show_jumping", 6},
        {"food_station", 6}, {"farrier", 8},     {"audiobook", 8},
    };
    auto it = table.find(key);
    return it == table.end() ? 99 : it->second;
}

float clipLength(const std::string& clip, float fallback) {
    const float len = Resources::get().clipLength("Audio/Speech/" + clip);
    return len > 0 ? len : fallback;
}

Vec2 clampTo(Vec2 p, Vec2 travel) { return {clampf(p.x, -travel.x, travel.x), clampf(p.y, -travel.y, travel.y)}; }

// The map position that shows `place` at the screen point `spot`.
Vec2 focusOn(const MapLayout& l, const char* place, Vec2 spot, Vec2 travel) {
    const MapPlaceInfo* p = l.place(place);
    return clampTo(p ? spot - p->pos : l.start, travel);
}

// Screen points where the tour likes to show its places (the host badge sits bottom left).
constexpr Vec2 kFoodSpot{3.5f, -2.5f};
constexpr Vec2 kFarrierSpot{6.0f, -3.7f};
constexpr Vec2 kTentSpot{8.0f, 4.5f};
constexpr Vec2 kCrossCountrySpot{-6.0f, 0.5f};
constexpr Vec2 kShowJumpingSpot{6.5f, 0.0f};

// The top right corner that the parents' and "?" buttons cover, measured from the view's
// right and top edges.
constexpr float kCornerButtonsWidth = 2.4f;
constexpr float kCornerButtonsHeight = 3.7f;

// Where a finger taps a place: the middle of its touch area.
Vec2 tapPoint(const MapPlaceInfo* p) { return p ? p->pos + p->colliderOffset : Vec2{}; }

// ---- animation helpers ------------------------------------------------------------------

std::shared_ptr<AnimClip> clip(const std::string& name, float length, bool loop) {
    auto c = std::make_shared<AnimClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    return c;
}

// Keys that are 1 from t0 to t1 and 0 around it (within a clip of `length`).
std::vector<AnimKey> window(float t0, float t1, float length) {
    std::vector<AnimKey> k;
    if (t0 > 0) {
        k.push_back({0, 0});
        k.push_back({t0 - 0.001f, 0});
    }
    k.push_back({t0, 1});
    k.push_back({t1, 1});
    if (t1 < length) {
        k.push_back({t1 + 0.001f, 0});
        k.push_back({length, 0});
    }
    return k;
}

constexpr float kTapPeriod = 1.2f;
const Vec2 kHandRest{0.5f, -0.5f};  // where the hand waits between taps, from the fingertip

// A pointing hand tapping at `at` again and again from t0 to t1: the hand ("<base>/Hand",
// or "Hand" for an empty base) moves in, touches, and a ring ("<base>/Ring") spreads from
// the fingertip.
void addTaps(AnimClip& c, const std::string& base, Vec2 at, float t0, float t1) {
    const std::string hand = base.empty() ? "Hand" : base + "/Hand";
    const std::string ring = base.empty() ? "Ring" : base + "/Ring";
    std::vector<AnimKey> hx, hy, rs, ra;
    for (float t = t0; t < t1 - 0.05f; t += kTapPeriod) {
        hx.push_back({t, at.x + kHandRest.x});
        hy.push_back({t, at.y + kHandRest.y});
        hx.push_back({t + 0.35f, at.x});
        hy.push_back({t + 0.35f, at.y});
        hx.push_back({t + 0.55f, at.x});
        hy.push_back({t + 0.55f, at.y});
        hx.push_back({t + 0.95f, at.x + kHandRest.x});
        hy.push_back({t + 0.95f, at.y + kHandRest.y});
        rs.push_back({t + 0.35f, 0.4f});
        rs.push_back({t + 0.95f, 1.3f});
        rs.push_back({t + 0.951f, 0.4f});
        ra.push_back({t + 0.349f, 0.f});
        ra.push_back({t + 0.35f, 0.9f});
        ra.push_back({t + 0.95f, 0.f});
    }
    if (hx.empty()) return;
    c.track(hand, AnimProp::PosX, hx);
    c.track(hand, AnimProp::PosY, hy);
    c.track(ring, AnimProp::PosX, {{0, at.x}});
    c.track(ring, AnimProp::PosY, {{0, at.y}});
    c.track(ring, AnimProp::ScaleX, rs);
    c.track(ring, AnimProp::ScaleY, rs);
    c.track(ring, AnimProp::ColorA, ra);
}

// A hand with its ring under `parent`; the hand is drawn over the ring.
void addHand(World& w, GameObject* parent, const std::string& layer, int order) {
    GameObject* ring = scenekit::sprite(w, parent, "Ring", "Sprites/UI/tutorial_ring", {}, layer, order);
    ring->getComponent<SpriteRenderer>()->setColor({1, 1, 1, 0});
    scenekit::sprite(w, parent, "Hand", "Sprites/UI/tutorial_hand", {kHandRest.x, kHandRest.y, 0}, layer, order + 1);
}

// A tour step's own hand (a highlight shown by its timetable) tapping at its object's place.
GameObject* tapHand(World& w, GameObject* parent, const std::string& name, Vec2 at, const std::string& layer,
                    int order) {
    GameObject* o = w.create(name, parent);
    o->transform().setLocalPosition({at.x, at.y, 0});
    o->addComponent<TutorialAnimation>();
    addHand(w, o, layer, order);
    auto ctrl = std::make_shared<AnimatorController>();
    auto c = clip("tap", kTapPeriod, true);
    addTaps(*c, "", {0, 0}, 0, kTapPeriod);
    ctrl->addState("tap", c);
    o->addComponent<Animator>()->controller = ctrl;
    o->setActive(false);
    return o;
}

// The place's own highlight: it pops up while its halo fades in, then the halo pulses.
std::shared_ptr<AnimatorController> placeController() {
    auto ctrl = std::make_shared<AnimatorController>();
    auto idle = clip("MapPlaceIdle", 0.1f, false);
    idle->track("", AnimProp::ScaleX, {{0, 1}});
    idle->track("", AnimProp::ScaleY, {{0, 1}});
    idle->track("Glow", AnimProp::ColorA, {{0, 0}});
    auto in = clip("MapPlaceIn", 0.45f, false);
    in->track("", AnimProp::ScaleX, {{0, 0.8f}, {0.25f, 1.08f}, {0.45f, 1.f}});
    in->track("", AnimProp::ScaleY, {{0, 0.8f}, {0.25f, 1.08f}, {0.45f, 1.f}});
    in->track("Glow", AnimProp::ColorA, {{0, 0}, {0.4f, 1}});
    auto pulse = clip("MapPlacePulse", 1.1f, true);
    pulse->track("", AnimProp::ScaleX, {{0, 1}, {0.55f, 1.03f}, {1.1f, 1}});
    pulse->track("", AnimProp::ScaleY, {{0, 1}, {0.55f, 1.03f}, {1.1f, 1}});
    pulse->track("Glow", AnimProp::ColorA, {{0, 1}, {0.55f, 0.35f}, {1.1f, 1}});
    ctrl->addState("MapPlaceIdle", idle);
    ctrl->addState("MapPlaceIn", in);
    ctrl->addState("MapPlacePulse", pulse);
    ctrl->transitions.push_back({"MapPlaceIn", "MapPlacePulse", {}, true, 1.f});
    return ctrl;
}

// A halo that pulses all the time while it is shown (the stable's highlight).
std::shared_ptr<AnimatorController> haloController() {
    auto ctrl = std::make_shared<AnimatorController>();
    auto c = clip("pulse", 1.1f, true);
    c->track("", AnimProp::ColorA, {{0, 0.4f}, {0.55f, 1}, {1.1f, 0.4f}});
    ctrl->addState("pulse", c);
    return ctrl;
}

// A name plate under a place.
void namePlate(World& w, GameObject* parent, const MapLayout& l, const MapPlaceInfo& p) {
    if (p.label.empty()) return;
    GameObject* plate = w.create("Label", parent);
    plate->transform().setLocalPosition({p.labelOffset.x, p.labelOffset.y, 0});
    GameObject* t = scenekit::text(w, plate, "Text", p.label, {0, 0.04f, 0}, 0.5f, "Default", 302);
    auto* tr = t->getComponent<TextRenderer>();
    tr->color = Color::rgb8(91, 58, 41);
    if (!l.labelBanner.empty()) {
        GameObject* b = scenekit::sprite(w, plate, "Banner", l.labelBanner, {}, "Default", 301);
        auto* r = b->getComponent<SpriteRenderer>();
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {std::max(2.2f, tr->width() + 1.1f), 0.95f};
    }
}

GameObject* buildPlace(World& w, GameObject* map, const MapLayout& l, const MapPlaceInfo& p, int order) {
    GameObject* o = scenekit::sprite(w, map, "Place_" + p.key, p.sprite, {p.pos.x, p.pos.y, 0}, "Default", order);
    GameObject* glow = scenekit::sprite(w, o, "Glow", p.highlight, {}, "Default", order - 1);
    auto* glowR = glow->getComponent<SpriteRenderer>();
    glowR->setColor({1, 1, 1, 0});
    auto* col = o->addComponent<BoxCollider2D>();
    col->offset = p.colliderOffset;
    col->setSize(p.colliderSize);
    o->addComponent<Button>();
    auto* place = o->addComponent<MapPlaceBtn>();
    place->scene = p.scene;
    place->tournament = p.tournament;
    place->minTutorialProgress = minProgressFor(p.key);
    place->needsHorse = true;
    place->glow = glowR;
    auto* anim = o->addComponent<Animator>();
    anim->controller = placeController();
    // Off until a tour step points at the place, so a press shows the button's squeeze.
    anim->setEnabled(false);
    namePlate(w, o, l, p);
    return o;
}

// Clouds and the balloon drift a little to and fro above the map.
void drift(GameObject* o, float amount, float seconds, float phase) {
    auto ctrl = std::make_shared<AnimatorController>();
    auto c = clip("drift", seconds, true);
    const Vec3 p = o->transform().localPosition();
    c->track("", AnimProp::PosX, {{0, p.x}, {seconds / 2, p.x + amount}, {seconds, p.x}});
    ctrl->addState("drift", c);
    auto* a = o->addComponent<Animator>();
    a->controller = ctrl;
    a->play("drift", phase);
}

// ---- the selfie of Yola and Ilvy with Flocke and Karamell -------------------------------

std::shared_ptr<HorseInfo> selfieHorse(const char* name, const char* coat, const char* hair, int mane, int tail) {
    auto h = std::make_shared<HorseInfo>();
    h->name = name;
    h->furColor = coat;
    h->maneColor = hair;
    h->tailColor = hair;
    h->maneID = mane;
    h->tailID = tail;
    return h;
}

GameObject* buildSelfie(World& w, GameObject* parent, Vec2 at) {
    GameObject* s = w.create("Selfie", parent);
    s->transform().setLocalPosition({at.x, at.y, 0});
    GameObject* photo = w.create("Photo", s);
    photo->transform().setLocalRotation(-4.f);
    GameObject* card = scenekit::sprite(w, photo, "Card", "Sprites/UI/profile_card_bg", {}, "Interactive", 30);
    auto* cr = card->getComponent<SpriteRenderer>();
    cr->drawMode = SpriteRenderer::DrawMode::Sliced;
    cr->size = {7.4f, 6.6f};
    GameObject* pic = scenekit::sprite(w, photo, "Picture", "Sprites/UI/portrait_bg", {0, 0.55f, 0}, "Interactive", 31);
    pic->transform().setLocalScale({1.32f, 1.32f, 1});
    int order = 32;
    // The two horses look at each other; the girls squeeze into the picture in front.
    const struct { const char* name; const char* coat; const char* hair; int mane, tail; float x, facing; } horses[] = {
        {"Flocke", "F2EFEA", "B9B2AA", 3, 2, -0.55f, 1.f},
        {"Karamell", "C98B4E", "F4E3C1", 5, 4, 1.75f, -1.f},
    };
    for (auto& h : horses) {
        GameObject* o = w.instantiate("Prefabs/Horse/Horse", photo);
        if (!o) continue;
        o->setName(h.name);
        o->transform().setLocalPosition({h.x, -1.15f, 0});
        o->transform().setLocalScale({0.48f * h.facing, 0.48f, 1});
        if (auto* horse = o->getComponent<Horse>()) {
            horse->setHorseInfo(selfieHorse(h.name, h.coat, h.hair, h.mane, h.tail));
            horse->DisableCollider();
            horse->putHorseOnSortingLayer("Interactive");
            order = horse->sortHorseToIndex(order);
        }
    }
    const Vec3 girlsAt{-2.25f, -0.75f, 0};
    GameObject* girls = scenekit::sprite(w, photo, "Girls", "Sprites/Hosts/host_yi", girlsAt, "Interactive", order + 1);
    girls->transform().setLocalScale({0.7f, 0.7f, 1});
    GameObject* frame =
        scenekit::sprite(w, photo, "GirlsFrame", "Sprites/UI/host_badge_frame", girlsAt, "Interactive", order + 2);
    frame->transform().setLocalScale({0.7f, 0.7f, 1});
    auto* cap = scenekit::text(w, photo, "Caption", "Yola, Ilvy, Flocke und Karamell", {0, -2.55f, 0}, 0.42f,
                               "Interactive", order + 3)
                    ->getComponent<TextRenderer>();
    cap->color = Color::rgb8(91, 58, 41);
    s->setActive(false);
    return s;
}

// ---- the pointing hand of the map's dialogue (the object tagged "Tutorial") ---------------

struct PointerTargets {
    Vec2 stable, race, food, farrier, tent, trophy;
};

std::shared_ptr<AnimatorController> pointerController(const PointerTargets& t) {
    auto ctrl = std::make_shared<AnimatorController>();
    const char* parts[] = {"OnMap/Hand", "OnMap/Ring", "OnMap/Selfie", "OnScreen/Hand", "OnScreen/Ring"};
    // Every state says which parts show, so nothing is left over from the one before.
    auto state = [&](const std::string& name, float length, bool loop,
                     std::map<std::string, std::pair<float, float>> shown) {
        auto c = clip(name, length, loop);
        for (const char* p : parts) {
            auto it = shown.find(p);
            c->track(p, AnimProp::Active,
                     it == shown.end() ? std::vector<AnimKey>{{0, 0}} : window(it->second.first, it->second.second, length));
        }
        return c;
    };
    auto tapLoop = [&](const std::string& name, Vec2 at) {
        auto c = state(name, kTapPeriod, true, {{"OnMap/Hand", {0, kTapPeriod}}, {"OnMap/Ring", {0, kTapPeriod}}});
        addTaps(*c, "OnMap", at, 0, kTapPeriod);
        ctrl->addState(name, c);
    };
    ctrl->addState("nothing", state("nothing", 0.1f, false, {}));
    tapLoop("Tut_Map_01", t.stable);
    tapLoop("Tut_Map_02", t.race);
    tapLoop("Tut_Map_03", t.food);
    tapLoop("Hint_TrophyRoom", t.trophy);
    tapLoop("Hint_Audiobook", t.tent);

    // The farrier is shown while Yola speaks of him.
    const float l4 = clipLength("y_tutorial_13_bridge", 6.f) + 0.5f;
    auto c4 = state("Tut_Map_04", l4, false, {{"OnMap/Hand", {0.8f, l4}}, {"OnMap/Ring", {0.8f, l4}}});
    addTaps(*c4, "OnMap", t.farrier, 0.8f, l4);
    ctrl->addState("Tut_Map_04", c4);
    ctrl->transitions.push_back({"Tut_Map_04", "nothing", {}, true, 1.f});

    // The audiobook: the selfie pops up beside the tent while the girls tell of their horses,
    // and the hand shows the tent when they ask the child to tap it.
    const float l15 = clipLength("y_tutorial_15_bridge", 5.f) + 0.5f;
    const float l16 = clipLength("y_tutorial_16_selfie01", 9.f) + 0.5f;
    const float l5 = l15 + l16;
    const float handAt = l15 + l16 * 0.62f;
    auto c5 = state("Tut_Map_05", l5, false,
                    {{"OnMap/Selfie", {0.4f, l5}}, {"OnMap/Hand", {handAt, l5}}, {"OnMap/Ring", {handAt, l5}}});
    c5->track("OnMap/Selfie", AnimProp::ScaleX, {{0.4f, 0.2f}, {0.7f, 1.06f}, {0.85f, 1.f}, {l5 - 0.3f, 1.f}, {l5, 0.2f}});
    c5->track("OnMap/Selfie", AnimProp::ScaleY, {{0.4f, 0.2f}, {0.7f, 1.06f}, {0.85f, 1.f}, {l5 - 0.3f, 1.f}, {l5, 0.2f}});
    addTaps(*c5, "OnMap", t.tent, handAt, l5);
    ctrl->addState("Tut_Map_05", c5);
    ctrl->transitions.push_back({"Tut_Map_05", "Hint_Audiobook", {}, true, 1.f});

    // The audiobook button in the screen's corner.
    const float l6 = clipLength("y_tutorial_18_bridge", 8.f) + 0.5f;
    auto c6 = state("Tut_Map_06", l6, false, {{"OnScreen/Hand", {l6 * 0.6f, l6}}, {"OnScreen/Ring", {l6 * 0.6f, l6}}});
    addTaps(*c6, "OnScreen", {0, 0}, l6 * 0.6f, l6);
    ctrl->addState("Tut_Map_06", c6);
    ctrl->transitions.push_back({"Tut_Map_06", "nothing", {}, true, 1.f});
    ctrl->defaultState = "nothing";
    return ctrl;
}

// ---- the map's own moves during two tour steps (the animator of the object tagged "Map") --

// Keys of a glide through `stops` (time, position) on one axis.
std::vector<AnimKey> axis(const std::vector<std::pair<float, Vec2>>& stops, bool x) {
    std::vector<AnimKey> k;
    for (auto& [t, p] : stops) k.push_back({t, x ? p.x : p.y});
    return k;
}

std::shared_ptr<AnimClip> glide(const std::string& name, const std::vector<std::pair<float, Vec2>>& stops) {
    auto c = clip(name, stops.back().first, false);
    c->track("", AnimProp::PosX, axis(stops, true));
    c->track("", AnimProp::PosY, axis(stops, false));
    return c;
}

struct MapMoves {
    std::shared_ptr<AnimatorController> ctrl;
    float crossArrives = 0, jumpingArrives = 0, farrierArrives = 0;
};

MapMoves mapMoves(const MapLayout& l, Vec2 start, Vec2 travel, float lTournaments, float lFarrier) {
    MapMoves m;
    m.ctrl = std::make_shared<AnimatorController>();
    m.ctrl->addState("MapStill", nullptr);
    const Vec2 cross = focusOn(l, "cross_country", kCrossCountrySpot, travel);
    const Vec2 jumping = focusOn(l, "show_jumping", kShowJumpingSpot, travel);
    const Vec2 food = focusOn(l, "food_station", kFoodSpot, travel);
    const Vec2 farrier = focusOn(l, "farrier", kFarrierSpot, travel);
    const Vec2 tent = focusOn(l, "audiobook", kTentSpot, travel);
    // Into the forest, over to the jumping arena, then down to the feeding station, which
    // the next line is about.
    const float L = lTournaments;
    m.crossArrives = 0.32f * L;
    m.jumpingArrives = 0.7f * L;
    m.ctrl->addState("Map_Tournaments", glide("Map_Tournaments", {{0, start},
                                                                  {0.12f * L, start},
                                                                  {m.crossArrives, cross},
                                                                  {0.5f * L, cross},
                                                                  {m.jumpingArrives, jumping},
                                                                  {0.88f * L, jumping},
                                                                  {L + 0.3f, food}}));
    // Across to the farrier while Yola speaks of him, then up to the audiobook tent.
    const float F = lFarrier;
    m.farrierArrives = 0.5f * F;
    m.ctrl->addState("Map_Farrier", glide("Map_Farrier", {{0, start},
                                                          {0.28f * F, start},
                                                          {m.farrierArrives, farrier},
                                                          {F - 0.2f, farrier},
                                                          {F + 0.35f, tent}}));
    return m;
}

// ---- the builder --------------------------------------------------------------------------

Tutorial* makeTutorial(World& w, const std::string& name, ExplainBadge* badge, const std::string& line) {
    GameObject* o = w.create(name);
    auto* t = o->addComponent<Tutorial>();
    t->explainBadge = badge;
    t->soundFile = line;
    return t;
}

void buildMap(World& w) {
    GameObject* camObj = scenekit::camera(w);
    Camera* cam = camObj->getComponent<Camera>();
    const float halfWidth = cam->halfWidth();
    const MapLayout* layoutPtr = MapLayout::fromContent();
    static const MapLayout kFallback = [] {
        MapLayout l;
        l.size = {60, 30};
        return l;
    }();
    const MapLayout& l = layoutPtr ? *layoutPtr : kFallback;

    auto* control = LumoControl::control;
    const int state = control && control->saveData ? control->saveData->tutorialState : 0;

    // The landscape: a root that the finger drags, with the tiles, places and clouds on it.
    GameObject* map = w.create("Map");
    map->setTag("Map");
    auto* bg = map->addComponent<MapBackground>();
    bg->mapSize = l.size;
    auto* mapCol = map->addComponent<BoxCollider2D>();
    mapCol->setSize(l.size);
    const Vec2 travel{std::abs(l.size.x / 2 - halfWidth), std::max(0.f, l.size.y / 2 - cam->halfHeight())};
    const Vec2 start = mapscene::startPosition(state, l, travel, {halfWidth, cam->halfHeight()});
    map->transform().setLocalPosition({start.x, start.y, 0});
    for (size_t i = 0; i < l.tiles.size(); ++i) {
        const MapSprite& t = l.tiles[i];
        scenekit::sprite(w, map, "Tile" + std::to_string(i), t.sprite, {t.pos.x, t.pos.y, 0}, "BG",
                         static_cast<int>(i));
    }

    // Places lower on the map are drawn in front of higher ones.
    std::vector<const MapPlaceInfo*> byHeight;
    for (auto& p : l.places) byHeight.push_back(&p);
    std::sort(byHeight.begin(), byHeight.end(), [](auto* a, auto* b) { return a->pos.y > b->pos.y; });
    std::map<std::string, GameObject*> places;
    int order = 100;
    for (auto* p : byHeight) {
        places[p->key] = buildPlace(w, map, l, *p, order);
        order += 10;
    }

    // The stable, where the horse archive lives.
    const MapPlaceInfo& sl = l.horseArchive;
    GameObject* stable = scenekit::sprite(w, map, "Stable", sl.sprite, {sl.pos.x, sl.pos.y, 0}, "Default", order);
    GameObject* stableGlow = scenekit::sprite(w, stable, "Glow", sl.highlight, {}, "Default", order - 1);
    stableGlow->addComponent<Animator>()->controller = haloController();
    stableGlow->setActive(false);
    {
        auto* col = stable->addComponent<BoxCollider2D>();
        col->offset = sl.colliderOffset;
        col->setSize(sl.colliderSize.x > 0 ? sl.colliderSize : Vec2{6, 5});
    }
    stable->addComponent<Button>();
    stable->addComponent<MapStableBtn>();
    namePlate(w, stable, l, sl);

    int decoOrder = 400;
    for (size_t i = 0; i < l.decorations.size(); ++i) {
        const MapSprite& d = l.decorations[i];
        GameObject* o = scenekit::sprite(w, map, "Deco" + std::to_string(i), d.sprite, {d.pos.x, d.pos.y, 0},
                                         "Default", decoOrder++);
        drift(o, 0.5f + 0.15f * static_cast<float>(i % 3), 9.f + 2.f * static_cast<float>(i % 4),
              0.17f * static_cast<float>(i));
    }

    // Butterflies flutter over the meadow near some places, so the map never stands still.
    {
        const char* keys[] = {"race", "food_station", "trophy_room", "audiobook", "cross_country"};
        const Vec2 offsets[] = {{-3.5f, 3.2f}, {2.5f, 2.8f}, {-2.8f, 2.2f}, {3.0f, 2.6f}, {-3.0f, 3.0f}};
        for (int i = 0; i < 5; ++i) {
            const MapPlaceInfo* at = l.place(keys[i]);
            if (!at) continue;
            GameObject* b = scenekit::sprite(w, map, "Butterfly" + std::to_string(i),
                                             "Sprites/Map/deco_butterfly_" + std::to_string(1 + i % 3),
                                             {at->pos.x + offsets[i].x, at->pos.y + offsets[i].y, 0}, "Default", 380 + i);
            b->transform().setLocalScale({1.1f, 1.1f, 1});
            auto* f = b->addComponent<MapButterfly>();
            f->home = b->transform().localPosition();
            f->phase = 1.7f * static_cast<float>(i);
            f->period = 6.f + static_cast<float>(i % 3);
            f->radius = 1.1f + 0.2f * static_cast<float>(i % 2);
        }
    }

    const PointerTargets targets{tapPoint(&sl),
                                 tapPoint(l.place("race")),
                                 tapPoint(l.place("food_station")),
                                 tapPoint(l.place("farrier")),
                                 tapPoint(l.place("audiobook")),
                                 tapPoint(l.place("trophy_room"))};

    // The host badge in the lower left corner; its words appear beside it.
    GameObject* badgeObj = w.instantiate("Prefabs/UI/ExplainBadge");
    ExplainBadge* badge = badgeObj ? badgeObj->getComponent<ExplainBadge>() : nullptr;
    if (badgeObj) badgeObj->transform().setLocalPosition({-halfWidth + 2.0f, -5.45f, 0});
    // The open archive's big card lies right of the board; on a narrow window it sits low,
    // beside the words. The words then wrap narrower and end before the card, so its level
    // badge stays in view.
    if (badge && badge->captionText && badge->captionText->maxWidth > 0) {
        const ProfilePlace card = activeProfilePlace(halfWidth);
        constexpr float kCardHalfWidth = 5.9f / 2, kCardBelow = 1.0f;  // the card at scale 1
        const float cardLeft = HorseArchive::kPanelHalfWidth - halfWidth + card.x - kCardHalfWidth * card.scale;
        const float cardBottom = card.y - kCardBelow * card.scale;
        const float captionTop = -5.45f + 0.3f + 1.2f;  // two lines of words
        if (cardBottom < captionTop) {
            const float bubbleLeft = -halfWidth + 2.0f + 1.5f + 0.3f;
            const float room = cardLeft - 0.3f - bubbleLeft - 2 * 0.5f;
            badge->captionText->maxWidth = std::clamp(room, 7.f, badge->captionText->maxWidth);
        }
    }
    // The archive's board is drawn above the screen's buttons; the hosts talk over it too.
    if (badgeObj) {
        std::vector<GameObject*> todo{badgeObj};
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            for (auto* r : o->getComponents<Renderer>()) {
                r->setSortingLayer(HorseArchive::kLayer);
                r->setSortingOrder(r->sortingOrder() + HorseArchive::kAboveArchiveOrder);
            }
            for (GameObject* c : o->children()) todo.push_back(c);
        }
    }

    // The tour's steps on the map. They start before the map manager, which starts one of
    // them at once, so each has reset its highlights by then.
    const float lT4 = clipLength("tutorial_10_map_tournaments_y", 8.f);
    const float lT5 = clipLength("y_tutorial_13_bridge", 6.f);
    MapMoves moves = mapMoves(l, start, travel, lT4, lT5);
    auto* mapAnim = map->addComponent<Animator>();
    mapAnim->controller = moves.ctrl;
    mapAnim->setEnabled(false);

    // Until the default buttons have laid themselves out: the audiobook button's corner.
    const Vec2 audiobookBtnGuess{-halfWidth + 1.25f, 6.45f};
    std::vector<Tutorial*> tutorials;
    // 0: the stable glows and a hand taps it.
    {
        Tutorial* t = makeTutorial(w, "MapTutorial0", badge, "tutorial_02_map_stable_i");
        GameObject* hand = tapHand(w, map, "StableHand", targets.stable, "Interactive", 20);
        t->segments.push_back({stableGlow, 0.3f, 600.f, nullptr});
        t->segments.push_back({hand, 1.2f, 600.f, nullptr});
        tutorials.push_back(t);
    }
    // 1: the archive is open: the hand shows the door to a new horse.
    {
        Tutorial* t = makeTutorial(w, "MapTutorial1", badge, "tutorial_02_archive_newhorse_y");
        // Over the archive's board, which is drawn above the screen's buttons.
        GameObject* hand = tapHand(w, nullptr, "NewHorseHand", {}, HorseArchive::kLayer,
                                   HorseArchive::kAboveArchiveOrder + 20);
        auto* f = hand->addComponent<FollowTarget>();
        f->targetComponents = {"HorseNewBtn"};
        f->useColliderCenter = true;
        f->offset = {0.15f, 1.9f, 0};  // on the big plus in the door's upper half
        t->segments.push_back({hand, clipLength("tutorial_02_archive_newhorse_y", 7.f) * 0.45f, 600.f, nullptr});
        tutorials.push_back(t);
    }
    // 2: the race track pops up, then a hand taps it.
    {
        const float L = clipLength("tutorial_04_map_race_y", 6.f);
        Tutorial* t = makeTutorial(w, "MapTutorial2", badge, "tutorial_04_map_race_y");
        t->segments.push_back({places["race"], 0.45f * L, 600.f, nullptr});
        t->segments.push_back({tapHand(w, map, "RaceHand", targets.race, "Interactive", 20), 0.72f * L, 600.f, nullptr});
        tutorials.push_back(t);
    }
    // 3: the trophy hall.
    {
        const float L = clipLength("tutorial_08_map_trophies_i", 9.f);
        Tutorial* t = makeTutorial(w, "MapTutorial3", badge, "tutorial_08_map_trophies_i");
        t->segments.push_back({places["trophy_room"], 0.4f * L, 600.f, nullptr});
        t->segments.push_back(
            {tapHand(w, map, "TrophyHand", targets.trophy, "Interactive", 20), 0.72f * L, 600.f, nullptr});
        tutorials.push_back(t);
    }
    // 4: the map glides to the forest trail and the jumping arena as Yola names them.
    {
        Tutorial* t = makeTutorial(w, "MapTutorial4", badge, "tutorial_10_map_tournaments_y");
        t->mapAnimation = "Map_Tournaments";
        t->segments.push_back({places["cross_country"], moves.crossArrives, 600.f, nullptr});
        t->segments.push_back({places["show_jumping"], moves.jumpingArrives, 600.f, nullptr});
        tutorials.push_back(t);
    }
    // 5: over to the farrier.
    {
        Tutorial* t = makeTutorial(w, "MapTutorial5", badge, "y_tutorial_13_bridge");
        t->mapAnimation = "Map_Farrier";
        t->segments.push_back({places["farrier"], moves.farrierArrives, 600.f, nullptr});
        tutorials.push_back(t);
    }
    // 6: the audiobook button in the corner.
    {
        const float L = clipLength("y_tutorial_18_bridge", 8.f);
        Tutorial* t = makeTutorial(w, "MapTutorial6", badge, "y_tutorial_18_bridge");
        GameObject* hand = tapHand(w, nullptr, "AudiobookBtnHand", audiobookBtnGuess, "UI", 50);
        hand->addComponent<FollowTarget>()->targetComponents = {"AudiobookBtn"};
        t->segments.push_back({hand, 0.6f * L, 600.f, nullptr});
        tutorials.push_back(t);
    }

    // The hand of the map's dialogue.
    GameObject* pointer = w.create("TutorialPointer");
    pointer->setTag("Tutorial");
    GameObject* onMap = w.create("OnMap", pointer);
    onMap->addComponent<FollowTarget>()->target = map;
    addHand(w, onMap, "Interactive", 20);
    // The selfie stands beside the audiobook tent, where the map is when the girls show it.
    const Vec2 selfieOnScreen{-3.5f, 0.9f};
    buildSelfie(w, onMap, selfieOnScreen - focusOn(l, "audiobook", kTentSpot, travel));
    GameObject* onScreen = w.create("OnScreen", pointer);
    onScreen->addComponent<FollowTarget>()->targetComponents = {"AudiobookBtn"};
    onScreen->transform().setLocalPosition({audiobookBtnGuess.x, audiobookBtnGuess.y, 0});
    addHand(w, onScreen, "UI", 50);
    for (GameObject* part : {onMap->find("Hand"), onMap->find("Ring"), onScreen->find("Hand"), onScreen->find("Ring")})
        if (part) part->setActive(false);
    auto* pointerAnim = pointer->addComponent<Animator>();
    pointerAnim->controller = pointerController(targets);

    // The dimming veil behind the horse archive and other dialogs.
    w.instantiate("Prefabs/UI/PinkOfDeath");

    // The scene manager comes after the tour's steps (see above).
    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* mgr = mgrObj->addComponent<MapManager>();
    mgr->helpBadge = badge;
    // A place's announcement is spoken with the badge hidden; its words still show.
    if (badge) badge->captionsForVoiceOvers = true;
    mgr->tutorials = tutorials;
    auto* guide = mgrObj->addComponent<MapTourGuide>();
    guide->mapManager = mgr;
    guide->helpBadge = badge;
    guide->pointer = pointerAnim;
    auto* back = mgrObj->addComponent<MapAndroidBackManager>();

    if (GameObject* a = w.instantiate("Prefabs/Horse/HorseArchive")) {
        mgr->horseArchiveContainer = a;
        if (auto* archive = a->getComponentInChildren<HorseArchive>(true)) {
            back->horseArchive.open = [archive] { return archive->open; };
            back->horseArchive.openClose = [archive] { archive->openClose(); };
        }
    }
    if ((mgr->parentMenu = w.instantiate("Prefabs/General/ParentMenu"))) {
        if (auto* m = mgr->parentMenu->getComponentInChildren<ParentMenu>(true)) {
            back->parentMenu.parentCheckOpen = [m] { return m->parentCheckShowing(); };
            back->parentMenu.closeParentCheck = [m] { m->closeParentCheck(); };
            back->parentMenu.openBackButtonPage = [m] { m->openMenu(nullptr); };
            back->parentMenu.open = [m] { return m->open; };
            back->parentMenu.openClose = [m] { m->openClose(); };
            back->parentMenuBackButton = m->backBtn;
        }
    }
    // The dialog that announces an earned task badge of the audiobook.
    if ((mgr->audiobookBadgeDialog = w.instantiate("Prefabs/Audiobook/AudiobookBadgeDialog"))) {
        mgr->audiobookBadgeDialogSummary = mgr->audiobookBadgeDialog->findDeep("Summary");
        mgr->audiobookBadgeDialogBadge = mgr->audiobookBadgeDialog->findDeep("AudiobookBadgeDialogBadge");
    }
    if (GameObject* bar = w.instantiate("Prefabs/General/DefaultButtons"))
        back->audioPlayerControls = bar->getComponent<DefaultButtons>();
}

}  // namespace

namespace mapscene {

Vec2 startPosition(int state, const MapLayout& l, Vec2 travel, Vec2 halfView) {
    switch (state) {
        case 7: return focusOn(l, "food_station", kFoodSpot, travel);
        case 9: return focusOn(l, "audiobook", kTentSpot, travel);
        default: break;
    }
    Vec2 p = clampTo(l.start, travel);
    // The parents' and "?" buttons stand in the top right corner; nothing tappable may hide
    // under them, or a child taps the grown-ups' menu instead of the place.
    const float cornerLeft = halfView.x - kCornerButtonsWidth;
    const float cornerBottom = halfView.y - kCornerButtonsHeight;
    // Only the places that stand on the map at this tour state count; the stable always does.
    std::vector<const MapPlaceInfo*> all{&l.horseArchive};
    for (auto& place : l.places)
        if (state >= minProgressFor(place.key)) all.push_back(&place);
    for (const MapPlaceInfo* place : all) {
        const Vec2 c = place->pos + place->colliderOffset + p;
        const Vec2 half = place->colliderSize * 0.5f;
        const float right = c.x + half.x;
        const float top = c.y + half.y;
        // A place mostly beyond the right edge only peeks in; one below the buttons is clear.
        if (c.x >= halfView.x || top <= cornerBottom || right <= cornerLeft) continue;
        p.x -= right - cornerLeft;
    }
    return clampTo(p, travel);
}

}  // namespace mapscene

LUMO_SCENE("Map", buildMap);
