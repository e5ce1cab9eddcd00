// A polygon collider whose object is scaled every step (an idle animation breathing) keeps
// its outline's convex pieces and only transforms them; a new outline is cut anew.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "engine/physics.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;

namespace {

void steps(int n) {
    for (int i = 0; i < n; ++i) {
        World::get().runStarts();
        World::get().runFixedUpdate();
        Physics::get().step(Time::get().fixedDeltaTime());
    }
}

struct Coverage {
    float area = 0;
    int pieces = 0;
};
Coverage cover(b2Body* body) {
    Coverage c;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData m;
        f->GetShape()->ComputeMass(&m, 1.f);
        c.area += m.mass;
        ++c.pieces;
    }
    return c;
}
std::vector<b2Fixture*> fixtures(b2Body* body) {
    std::vector<b2Fixture*> out;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.push_back(f);
    return out;
}
// Whether the broad phase (what contacts are found from) has a fixture's box over p.
bool broadPhaseFinds(b2World* w, b2Vec2 p) {
    struct Q : b2QueryCallback {
        bool hit = false;
        bool ReportFixture(b2Fixture*) override {
            hit = true;
            return false;
        }
    } q;
    b2AABB box;
    box.lowerBound = p - b2Vec2(0.01f, 0.01f);
    box.upperBound = p + b2Vec2(0.01f, 0.01f);
    w->QueryAABB(&q, box);
    return q.hit;
}
bool covers(b2Body* body, b2Vec2 p) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (f->TestPoint(p)) return true;
    return false;
}

class ColliderRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        Physics::get().reset();
        Time::get().reset();
    }
    void TearDown() override {
        World::reset();
        Physics::get().reset();
    }
};

}  // namespace

TEST_F(ColliderRebuildTest, AnAnimatedScaleTransformsTheOutlineAndANewOutlineIsCutAgain) {
    // A "U" 3 wide and 2 high: posts at both sides, the gap open at the top middle.
    GameObject* o = World::get().create("Part");
    auto* rb = o->addComponent<Rigidbody2D>();
    rb->setBodyType(BodyType::Kinematic);
    auto* poly = o->addComponent<PolygonCollider2D>();
    poly->paths = {{{-1.5f, -1}, {1.5f, -1}, {1.5f, 1}, {0.5f, 1}, {0.5f, 0}, {-0.5f, 0}, {-0.5f, 1}, {-1.5f, 1}}};
    steps(1);
    const Coverage first = cover(rb->body());
    const auto built = fixtures(rb->body());
    ASSERT_GE(first.pieces, 2);
    EXPECT_NEAR(first.area, 5.f, 1e-3f);

    // Breathing: a tiny scale change every step, and one large one.
    for (float s : {1.002f, 0.998f, 1.001f, 2.f}) {
        o->transform().setLocalScale({s, s, 1});
        steps(1);
        const Coverage now = cover(rb->body());
        EXPECT_EQ(now.pieces, first.pieces) << "the same pieces, transformed, at scale " << s;
        EXPECT_NEAR(now.area, 5.f * s * s, 1e-3f * s * s) << "at scale " << s;
    }
    EXPECT_EQ(fixtures(rb->body()), built) << "a new scale moves the corners of the same fixtures";
    EXPECT_TRUE(covers(rb->body(), {-2.f, 1.5f})) << "a post, twice as far out";
    EXPECT_TRUE(broadPhaseFinds(Physics::get().world(), {-2.9f, 1.9f})) << "the broad phase knows the new bounds";
    EXPECT_FALSE(covers(rb->body(), {0, 1.5f})) << "the gap stays open";

    // A new outline (the sprite changed): the old pieces must not linger.
    poly->paths = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    steps(1);
    const Coverage square = cover(rb->body());
    EXPECT_EQ(square.pieces, 1);
    EXPECT_NE(fixtures(rb->body()), built);
    EXPECT_NEAR(square.area, 16.f, 1e-3f) << "a 2 x 2 square at scale 2";
    EXPECT_TRUE(covers(rb->body(), {0, 1.5f}));
}
