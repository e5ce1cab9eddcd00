// Bodies following and driving transforms, trigger pairs, exact overlap queries and
// outlines traced from sprites.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;

namespace {

// Builds tiny scenes, steps the simulation by hand and checks positions, trigger events, overlap
// answers and traced outlines against numbers worked out from the geometry. Most tests make
// colliders with boxAt() or sprites with alphaSprite(), advance with steps() and read the
// transforms or a TriggerLog. The area helpers measure an outline and the Box2D pieces made from
// it in the same way, so the two can be compared. World, time and physics are shared singletons,
// so the fixture sets them to a known state before a test.
constexpr float kPi = 3.14159265f;

// Records trigger callbacks as "enter Other" / "exit Other" and counts stays.
struct TriggerLog : Component {
    // Holds names rather than pointers, so entries stay readable after the other object has been
    // destroyed.
    std::vector<std::string> events;
    int stays = 0;
    void onTriggerEnter(Collider2D* o) override { events.push_back("enter " + o->gameObject()->name()); }
    void onTriggerStay(Collider2D*) override { ++stays; }
    void onTriggerExit(Collider2D* o) override { events.push_back("exit " + o->gameObject()->name()); }
};

// Advances n fixed steps in a set order: pending starts, then fixed updates, then the physics.
// Components added between two calls are thus started before the simulation first moves them. The
// tests count 50 steps as one second.
void steps(int n) {
    for (int i = 0; i < n; ++i) {
        World::get().runStarts();
        World::get().runFixedUpdate();
        Physics::get().step(Time::get().fixedDeltaTime());
    }
}

// Without a Rigidbody2D the box stays static; callers add one afterwards, so the body has to take
// over a collider that already exists.
GameObject* boxAt(const std::string& name, Vec3 pos, Vec2 size, bool trigger = false) {
    GameObject* o = World::get().create(name);
    o->transform().setLocalPosition(pos);
    auto* c = o->addComponent<BoxCollider2D>();
    c->setSize(size);
    c->isTrigger = trigger;
    return o;
}

// A sprite over a w x h ARGB image whose alpha is given per pixel, pivot in the middle.
SpritePtr alphaSprite(int w, int h, const std::function<bool(int, int)>& opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        // Rows are found through the pitch, which is in bytes and may be larger than w * 4.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        // Clear pixels stay white with alpha 0, so alpha is the one thing that tells the two kinds
        // apart.
        for (int x = 0; x < w; ++x) row[x] = opaque(x, y) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
    auto sp = std::make_shared<Sprite>();
    // The surface is handed to the texture and not freed here.
    sp->texture = std::make_shared<Texture>(s, "test");
    sp->w = w;
    sp->h = h;
    sp->pivot = {w * 0.5f, h * 0.5f};
    return sp;
}

// Shoelace formula, with j as the corner before i and starting at the last one to close the path.
// The unit square sums to 2 and gives 1. Winding does not matter because of fabs, and an empty
// path gives 0 since the loop never runs.
float pathArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return std::fabs(a) * 0.5f;
}

// The same sum over a Box2D polygon, where the modulo joins the last corner to the first.
float polygonShapeArea(const b2PolygonShape& s) {
    float a = 0;
    for (int i = 0; i < s.m_count; ++i) {
        const b2Vec2& p = s.m_vertices[i];
        const b2Vec2& q = s.m_vertices[(i + 1) % s.m_count];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) * 0.5f;
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        Time::get().reset();
        // The expected fall distances below are worked out with this value.
        Physics::get().gravity = {0, -9.81f};
    }
    void TearDown() override { World::reset(); }
};

}  // namespace

// ---- triggers -------------------------------------------------------------------

TEST_F(PhysicsTest, AFallingBoxEntersStaysInAndExitsATrigger) {
    GameObject* zone = boxAt("Zone", {0, 0, 0}, {2, 2}, true);
    auto* zoneLog = zone->addComponent<TriggerLog>();
    GameObject* box = boxAt("Box", {0, 2, 0}, {0.5f, 0.5f});
    box->addComponent<Rigidbody2D>();
    auto* boxLog = box->addComponent<TriggerLog>();

    int enteredAt = -1, exitedAt = -1, staysInside = 0;
    // The box's lower side starts 0.75 above the zone, which takes about 0.39 seconds or 20 steps.
    // It has left after falling 3.25, at about step 41, so 150 steps are ample and the loop ends
    // at the exit.
    for (int i = 0; i < 150 && exitedAt < 0; ++i) {
        int staysBefore = zoneLog->stays;
        steps(1);
        if (enteredAt < 0 && !zoneLog->events.empty()) enteredAt = i;
        if (zoneLog->events.size() == 2) exitedAt = i;
        if (enteredAt >= 0 && exitedAt < 0) staysInside += zoneLog->stays - staysBefore;
        EXPECT_FALSE(enteredAt < 0 && zoneLog->stays > 0) << "no stay before the enter";
    }
    ASSERT_GE(enteredAt, 0);
    ASSERT_GT(exitedAt, enteredAt);
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Box", "exit Box"}));
    EXPECT_EQ(boxLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    // With an enter in step 20 and an exit in step 41 there are 20 stays: neither the enter step
    // nor the exit step adds one.
    EXPECT_EQ(staysInside, exitedAt - enteredAt - 1) << "one stay per step between enter and exit";
    EXPECT_EQ(boxLog->stays, zoneLog->stays);
    int after = zoneLog->stays;
    steps(5);
    EXPECT_EQ(zoneLog->stays, after);
}

// Switching off, deactivating or destroying either partner must send the exit to both sides from
// within that very call, not in the next step. A partner that comes back has to produce a fresh
// enter.
TEST_F(PhysicsTest, AColliderThatGoesAwayEndsItsPairAtOnce) {
    struct Case {
        const char* what;
        std::function<void(GameObject* zone, GameObject* box)> act;
        std::function<void(GameObject* zone, GameObject* box)> undo;  // null: gone for good
    };
    const std::vector<Case> cases = {
        {"box collider disabled", [](GameObject*, GameObject* b) { b->getComponent<BoxCollider2D>()->setEnabled(false); },
         [](GameObject*, GameObject* b) { b->getComponent<BoxCollider2D>()->setEnabled(true); }},
        {"zone collider disabled", [](GameObject* z, GameObject*) { z->getComponent<BoxCollider2D>()->setEnabled(false); },
         [](GameObject* z, GameObject*) { z->getComponent<BoxCollider2D>()->setEnabled(true); }},
        {"box deactivated", [](GameObject*, GameObject* b) { b->setActive(false); },
         [](GameObject*, GameObject* b) { b->setActive(true); }},
        {"box destroyed", [](GameObject*, GameObject* b) { World::get().destroy(b); }, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        World::reset();
        GameObject* zone = boxAt("Zone", {0, 0, 0}, {2, 2}, true);
        auto* zoneLog = zone->addComponent<TriggerLog>();
        GameObject* box = boxAt("Box", {0, 0, 0}, {0.5f, 0.5f});
        // Without gravity the box stays in the zone, so the exit can come only from the action
        // tried.
        box->addComponent<Rigidbody2D>()->gravityScale = 0;
        auto* boxLog = box->addComponent<TriggerLog>();
        steps(2);
        ASSERT_EQ(zoneLog->events, (std::vector<std::string>{"enter Box"}));

        c.act(zone, box);
        EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter Box", "exit Box"})) << "exit without a step";
        EXPECT_EQ(boxLog->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
        int stays = zoneLog->stays;
        // From here on only the zone's log is read, since a destroyed box may take its own log
        // with it.
        World::get().endFrame();
        steps(3);
        EXPECT_EQ(zoneLog->stays, stays) << "no stays after the exit";
        EXPECT_EQ(zoneLog->events.size(), 2u);
        if (!c.undo) continue;
        c.undo(zone, box);
        steps(1);
        EXPECT_EQ(zoneLog->events.back(), "enter Box") << "back again: a new enter";
    }
}

// Box2D makes no contacts between kinematic and static bodies by itself, so this pair is a case of
// its own. The mover jumps from x = -5 to 0 to 5, and each jump has to show in the step right
// after it.
TEST_F(PhysicsTest, AKinematicBodyMovedByItsTransformPassesAStaticTrigger) {
    GameObject* zone = boxAt("Zone", {0, 0, 0}, {2, 2}, true);
    auto* log = zone->addComponent<TriggerLog>();
    GameObject* mover = boxAt("Mover", {-5, 0, 0}, {0.5f, 0.5f});
    mover->addComponent<Rigidbody2D>()->setBodyType(BodyType::Kinematic);
    steps(1);
    mover->transform().setLocalPosition({0, 0.5f, 0});
    steps(1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter Mover"}));
    mover->transform().setLocalPosition({5, 0, 0});
    steps(1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter Mover", "exit Mover"}));
}

// ---- bodies ---------------------------------------------------------------------

TEST_F(PhysicsTest, DynamicBodiesMoveTheirObjectsAndFollowTeleports) {
    GameObject* box = boxAt("Box", {0, 3, 0.5f}, {0.5f, 0.5f});
    box->addComponent<Rigidbody2D>();
    steps(50);  // one second of free fall
    Vec3 p = box->transform().position();
    // Exact free fall gives 3 - 4.905 = -1.905. Fixed steps that update the speed first fall about
    // 5.0 instead, and the tolerance of 0.15 covers the gap.
    EXPECT_NEAR(p.y, 3 - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.z, 0.5f) << "z is the object's own";

    // The new place must reach the body before the step. Otherwise the body would write its old
    // position back over it.
    box->transform().setPosition({4, 10, 0.5f});
    steps(1);
    EXPECT_NEAR(box->transform().position().x, 4, 1e-4);
    EXPECT_GT(box->transform().position().y, 9.5f) << "the body jumped to the new place";
}

TEST_F(PhysicsTest, VelocityMassAndBodyTypes) {
    auto& w = World::get();
    GameObject* early = w.create("Early");
    Rigidbody2D* rb = nullptr;
    {
        // The batch holds back the body until the block ends, so the velocity has to be kept by
        // the component and handed over later.
        World::Batch b(w);
        rb = early->addComponent<Rigidbody2D>();
        rb->gravityScale = 0;
        rb->setVelocity({2, 0});
        EXPECT_EQ(rb->body(), nullptr) << "no body before the batch closes";
        EXPECT_EQ(rb->velocity(), (Vec2{2, 0}));
    }
    ASSERT_NE(rb->body(), nullptr);
    steps(50);
    EXPECT_NEAR(early->transform().position().x, 2, 1e-3) << "velocity set before the body existed";

    // The mass is the given one, whatever the collider's area.
    GameObject* heavy = boxAt("Heavy", {0, -5, 0}, {3, 3});
    auto* hb = heavy->addComponent<Rigidbody2D>();
    hb->gravityScale = 0;
    hb->mass = 2;
    // Mass is a plain field, and the step gives it time to reach the body before the impulse uses
    // it.
    steps(1);
    hb->addImpulse({3, 0});
    // Impulse over mass is 3 / 2 = 1.5. A mass taken from the 3 x 3 area at density 1 would give
    // 0.33.
    EXPECT_NEAR(hb->velocity().x, 1.5f, 1e-4);

    // Kinematic bodies follow the transform and ignore gravity.
    GameObject* kin = boxAt("Kin", {0, 5, 0}, {1, 1});
    auto* kb = kin->addComponent<Rigidbody2D>();
    kb->setBodyType(BodyType::Kinematic);
    kin->transform().setLocalPosition({3, 5, 0});
    steps(10);
    EXPECT_NEAR(kb->body()->GetPosition().x, 3, 1e-5);
    EXPECT_NEAR(kin->transform().position().y, 5, 1e-5);
    // Written past the setter on purpose. In ten steps, 0.2 seconds, the box falls about 0.2,
    // which takes it below 4.9.
    kb->bodyType = BodyType::Dynamic;  // the field alone is picked up too
    steps(10);
    EXPECT_LT(kin->transform().position().y, 4.9f);
}

// The wheels have no Rigidbody2D, so their circles must become fixtures of the body above them. As
// static colliders of their own they would not travel with the cart.
TEST_F(PhysicsTest, ChildCollidersJoinTheirParentsBody) {
    GameObject* floor = boxAt("Floor", {0, -1, 0}, {20, 1});
    (void)floor;
    GameObject* cart = boxAt("Cart", {0, 2, 0}, {2, 0.5f});
    auto* rb = cart->addComponent<Rigidbody2D>();
    GameObject* wheels[2];
    for (int i = 0; i < 2; ++i) {
        wheels[i] = World::get().create("Wheel", cart);
        wheels[i]->transform().setLocalPosition({i ? 0.8f : -0.8f, -0.5f, 0});
        wheels[i]->addComponent<CircleCollider2D>()->radius = 0.25f;
    }
    steps(100);
    int fixtures = 0;
    for (b2Fixture* f = rb->body()->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 3) << "the wheels are part of the cart's body";
    // The cart rests on its wheels: they touch the floor's top at y = -0.5.
    for (GameObject* w : wheels) EXPECT_NEAR(w->transform().position().y, -0.5f + 0.25f, 0.03f);
    // A wheel's centre rests 0.25 above the floor's top, at -0.25, and the cart sits 0.5 higher,
    // at 0.25.
    EXPECT_NEAR(cart->transform().position().y, -0.25f + 0.5f, 0.03f);
    EXPECT_NEAR(wheels[1]->transform().position().x - cart->transform().position().x, 0.8f, 1e-3);
}

TEST_F(PhysicsTest, ScalingAnObjectRebuildsItsShape) {
    GameObject* shelf = boxAt("Shelf", {0, 0, 0}, {1, 0.2f});
    GameObject* ball = World::get().create("Ball");
    ball->transform().setLocalPosition({1.2f, 2, 0});
    ball->addComponent<CircleCollider2D>()->radius = 0.25f;
    ball->addComponent<Rigidbody2D>();
    // This step builds the shelf's shape at its old scale, so the change below has to replace an
    // existing shape. At the old half width of 0.5 the ball at x = 1.2 would fall past.
    steps(1);
    shelf->transform().setLocalScale({3, 1, 1});  // now reaches x = 1.5
    steps(75);
    EXPECT_NEAR(ball->transform().position().y, 0.1f + 0.25f, 0.03f) << "the ball lands on the widened shelf";
}

TEST_F(PhysicsTest, ResetKeepsLiveObjectsSimulated) {
    boxAt("Floor", {0, -1, 0}, {20, 1});
    GameObject* box = boxAt("Box", {0, 2, 0}, {0.5f, 0.5f});
    auto* rb = box->addComponent<Rigidbody2D>();
    steps(10);
    // Drops the bodies but not the objects. The next step has to build bodies again from the
    // components, for the floor as well as the box.
    Physics::get().reset();
    EXPECT_EQ(rb->body(), nullptr);
    Physics::get().reset();  // twice is fine
    steps(120);
    ASSERT_NE(rb->body(), nullptr);
    EXPECT_NEAR(box->transform().position().y, -0.5f + 0.25f, 0.03f) << "rests on the floor of the new world";
}

// ---- overlap queries -------------------------------------------------------------

TEST_F(PhysicsTest, OverlapQueriesAreExactUnderScaleAndRotation) {
    // No step is run in this test, so the queries must answer from the current transforms alone.
    auto& w = World::get();
    // A: box 2 x 1, scaled (2, 1), turned 90 degrees: spans x 4.5..5.5, y -2..2.
    GameObject* a = boxAt("A", {5, 0, 0}, {2, 1});
    a->transform().setLocalScale({2, 1, 1});
    a->transform().setLocalRotation(90);
    // B: box 2 x 2 turned 45 degrees: a diamond reaching 1.414 along the axes.
    GameObject* b = boxAt("B", {0, 0, 0}, {2, 2});
    b->transform().setLocalRotation(45);
    // C: circle of radius 0.5 under a parent scaled (1, 3): radius 1.5.
    GameObject* cp = w.create("CParent");
    cp->transform().setLocalPosition({-5, 0, 0});
    // A circle cannot be stretched, so the larger axis counts: 0.5 * 3 = 1.5 in both directions.
    cp->transform().setLocalScale({1, 3, 1});
    GameObject* c = w.create("C", cp);
    c->addComponent<CircleCollider2D>()->radius = 0.5f;
    // D: an L outline turned 180 degrees about (0, 5): the notch is local (1..2, 1..2).
    GameObject* d = w.create("D");
    d->transform().setLocalPosition({0, 5, 0});
    d->transform().setLocalRotation(180);
    // The turn maps local (x, y) to world (-x, 5 - y), which puts the notch at x -2..-1 and y
    // 3..4.
    d->addComponent<PolygonCollider2D>()->paths = {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}};
    // E: an edge along y = -5.
    GameObject* e = w.create("E");
    e->transform().setLocalPosition({0, -5, 0});
    auto* edge = e->addComponent<EdgeCollider2D>();
    edge->points = {{-1, 0}, {1, 0}};
    edge->edgeRadius = 0.1f;
    // Never found: an inactive object and a disabled collider over A.
    boxAt("Inactive", {5, 0, 0}, {4, 4})->setActive(false);
    boxAt("Disabled", {5, 0, 0}, {4, 4})->getComponent<BoxCollider2D>()->setEnabled(false);

    // Keeps the order of the result, so the comparisons check order as well as content.
    auto names = [](const std::vector<Collider2D*>& v) {
        std::vector<std::string> n;
        for (auto* c : v) n.push_back(c->gameObject()->name());
        return n;
    };
    using Names = std::vector<std::string>;
    struct PointCase {
        Vec2 p;
        Names hit;
    };
    const std::vector<PointCase> points = {
        {{5, 1.9f}, {"A"}},      {{4.6f, -1.9f}, {"A"}},  {{5.6f, 0}, {}},       {{6.5f, 0}, {}},
        {{1.2f, 0}, {"B"}},      {{0.9f, 0.9f}, {}},      {{-5, 1.4f}, {"C"}},   {{-3.6f, 0}, {"C"}},
        {{-5, 1.6f}, {}},        {{-0.5f, 3.5f}, {"D"}},  {{-1.5f, 3.5f}, {}},   {{-1.5f, 4.5f}, {"D"}},
        {{0.5f, -4.95f}, {"E"}}, {{0.5f, -4.8f}, {}},     {{1.15f, -5}, {}},
    };
    // The point (0.9, 0.9) is inside the diamond's bounds, yet 0.9 + 0.9 = 1.8 exceeds 1.414, so
    // it misses. For the edge, (0.5, -4.95) is 0.05 away and hits, while (1.15, -5) is 0.15 past
    // its end.
    for (auto& pc : points) {
        EXPECT_EQ(names(Physics::get().overlapPointAll(pc.p)), pc.hit) << pc.p.x << ", " << pc.p.y;
        Collider2D* one = Physics::get().overlapPoint(pc.p);
        // No point lies in more than one collider, so the single answer must equal the whole list.
        EXPECT_EQ(one ? Names{one->gameObject()->name()} : Names{}, pc.hit);
    }

    struct AreaCase {
        Vec2 a, b;
        Names hit;
    };
    const std::vector<AreaCase> areas = {
        {{0.8f, 0.8f}, {1.2f, 1.2f}, {}},                  // inside B's bounds, outside the diamond
        {{1, 1}, {0.6f, 0.6f}, {"B"}},                     // corners in either order
        {{-1.9f, 3.1f}, {-1.1f, 3.9f}, {}},                // D's notch
        {{-1.9f, 3.1f}, {-0.9f, 3.9f}, {"D"}},             // reaching into D's arm
        {{-0.2f, -5.5f}, {0.2f, -5.2f}, {}},               // below the edge, beyond its radius
        {{-0.2f, -5.5f}, {0.2f, -5.05f}, {"E"}},
        {{-4.9f, -0.1f}, {-4.8f, 0.1f}, {"C"}},            // wholly inside the circle
        {{-20, -20}, {20, 20}, {"A", "B", "C", "D", "E"}}, // creation order
    };
    // The area from 0.8 misses the diamond since its nearest corner sums to 1.6, while the one
    // reaching down to 0.6 sums to 1.2 and hits. In D, a right side at -0.9 is local x = 0.9, just
    // inside the arm that ends at 1.
    for (auto& ac : areas)
        EXPECT_EQ(names(Physics::get().overlapAreaAll(ac.a, ac.b)), ac.hit) << ac.a.x << ", " << ac.a.y;
}

// ---- shapes from sprites --------------------------------------------------------

TEST_F(PhysicsTest, BoxColliderTakesItsSpritesRectangle) {
    GameObject* o = World::get().create("Card");
    auto sp = alphaSprite(200, 100, [](int, int) { return true; });
    sp->pivot = {50, 100};  // a quarter in from the left, on the bottom edge
    // Set before the collider is added, because the box takes its rectangle from the sprite when
    // it awakes.
    o->addComponent<SpriteRenderer>()->setSprite(sp);
    auto* box = o->addComponent<BoxCollider2D>();
    EXPECT_EQ(box->size(), (Vec2{2, 1}));
    // The image centre (100, 50) lies 50 pixels right of the pivot and 50 above it, at 100 pixels
    // per unit. The box therefore covers x -0.5..1.5 and y 0..1.
    EXPECT_NEAR(box->offset.x, 0.5f, 1e-6);
    EXPECT_NEAR(box->offset.y, 0.5f, 1e-6);
    EXPECT_TRUE(box->overlapPoint({1.4f, 0.9f}));
    EXPECT_FALSE(box->overlapPoint({-0.6f, 0.5f}));
}

// In the batch the sprite and the size are both in place before the box awakes. The given size
// must then win over the sprite's 2 x 1, and the offset must stay zero too.
TEST_F(PhysicsTest, ASizeSetBeforeAwakeIsKept) {
    GameObject* o = World::get().create("Sized");
    BoxCollider2D* box = nullptr;
    {
        World::Batch b(World::get());
        o->addComponent<SpriteRenderer>()->setSprite(alphaSprite(200, 100, [](int, int) { return true; }));
        box = o->addComponent<BoxCollider2D>();
        box->setSize({0.3f, 0.4f});
    }
    EXPECT_EQ(box->size(), (Vec2{0.3f, 0.4f}));
    EXPECT_EQ(box->offset, (Vec2{0, 0}));
}

TEST_F(PhysicsTest, TracedCircleOutlineMatchesTheCircle) {
    const float r = 40;
    auto disc = alphaSprite(100, 100, [&](int x, int y) {
        // Half a pixel is added to measure from pixel centres, which keeps the disc symmetric
        // about (50, 50).
        float dx = x + 0.5f - 50, dy = y + 0.5f - 50;
        return dx * dx + dy * dy <= r * r;
    });
    // This collider has no game object; tracing needs only the sprite passed in.
    PolygonCollider2D poly;
    poly.traceFromSprite(*disc);
    ASSERT_EQ(poly.paths.size(), 1u);
    const auto& path = poly.paths[0];
    EXPECT_GE(path.size(), 8u);
    EXPECT_LE(path.size(), 48u) << "simplified";
    const float want = kPi * 0.4f * 0.4f;
    // The area is about 0.503, so two percent allow an error near 0.01. Simplifying may cut
    // corners but not visibly shrink the disc.
    EXPECT_NEAR(pathArea(path), want, want * 0.02f);
    for (Vec2 v : path) EXPECT_NEAR(v.length(), 0.4f, 0.02f) << "every corner on the rim";
}

TEST_F(PhysicsTest, TracingKeepsIslandsAndIgnoresHoles) {
    auto ring = alphaSprite(100, 100, [](int x, int y) {
        float d = std::hypot(x + 0.5f - 50, y + 0.5f - 50);
        return d <= 40 && d >= 20;
    });
    auto twoBlobs = alphaSprite(100, 40, [](int x, int y) { return y >= 10 && y < 30 && (x < 30 || x >= 70); });
    auto diagonal = alphaSprite(4, 4, [](int x, int y) { return (x < 2 && y < 2) || (x >= 2 && y >= 2); });
    diagonal->pixelsPerUnit = 1;  // keep the 2 x 2 blocks above the speck limit

    GameObject* o = World::get().create("Ring");
    auto* poly = o->addComponent<PolygonCollider2D>();
    poly->traceFromSprite(*ring);
    ASSERT_EQ(poly->paths.size(), 1u);
    EXPECT_NEAR(pathArea(poly->paths[0]), kPi * 0.16f, 0.02f) << "the outer rim only";
    EXPECT_TRUE(poly->overlapPoint({0, 0})) << "the hole counts as inside";

    // Tracing again replaces the earlier outline, so there are two paths and not three. A blob is
    // 30 x 20 pixels, or 0.3 x 0.2 units.
    poly->traceFromSprite(*twoBlobs);
    ASSERT_EQ(poly->paths.size(), 2u);
    for (auto& p : poly->paths) EXPECT_NEAR(pathArea(p), 0.3f * 0.2f, 1e-4);
    EXPECT_FALSE(poly->overlapPoint({0, 0}));
    EXPECT_TRUE(poly->overlapPoint({-0.35f, 0}));

    poly->traceFromSprite(*diagonal);
    EXPECT_EQ(poly->paths.size(), 2u) << "pixels meeting at a corner are separate outlines";
}

// Image rows count downwards, so rows from 70 on form the base at y -0.5..-0.2. The posts cover x
// -0.6..-0.3 and 0.3..0.6, which leaves the gap open at the top.
TEST_F(PhysicsTest, ASpritesOutlineIsTracedAtAwakeAndSplitIntoConvexPieces) {
    // A "U": two posts and a base; the gap between the posts is open.
    auto u = alphaSprite(120, 100, [](int x, int y) { return y >= 70 || x < 30 || x >= 90; });
    GameObject* o = World::get().create("U");
    o->addComponent<SpriteRenderer>()->setSprite(u);
    auto* rb = o->addComponent<Rigidbody2D>();
    // A kinematic body does not fall, so it stays at the origin and the same points can be used
    // for the collider and the fixtures.
    rb->setBodyType(BodyType::Kinematic);
    auto* poly = o->addComponent<PolygonCollider2D>();
    ASSERT_EQ(poly->paths.size(), 1u) << "traced at awake";
    EXPECT_TRUE(poly->overlapPoint({-0.45f, 0.3f}));  // a post
    EXPECT_FALSE(poly->overlapPoint({0, 0.3f}));      // the gap
    // The step makes sure the fixtures have been built from the traced outline before they are
    // counted.
    steps(1);

    float area = 0;
    int pieces = 0;
    bool gapCovered = false, postCovered = false;
    for (b2Fixture* f = rb->body()->GetFixtureList(); f; f = f->GetNext()) {
        // Stops the test before the cast below could treat another shape as a polygon.
        ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
        auto* s = static_cast<b2PolygonShape*>(f->GetShape());
        EXPECT_LE(s->m_count, b2_maxPolygonVertices);
        area += polygonShapeArea(*s);
        ++pieces;
        gapCovered = gapCovered || f->TestPoint({0, 0.3f});
        postCovered = postCovered || f->TestPoint({-0.45f, 0.3f});
    }
    EXPECT_GE(pieces, 2) << "a concave outline needs several pieces";
    // The U measures 1.2 - 0.6 * 0.7 = 0.78. Overlapping pieces would sum to more and missing ones
    // to less, while filling the gap would give 1.2.
    EXPECT_NEAR(area, pathArea(poly->paths[0]), 0.01f) << "the pieces cover the outline";
    EXPECT_FALSE(gapCovered);
    EXPECT_TRUE(postCovered);
}
