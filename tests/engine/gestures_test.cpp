// Hit testing of touches, propagation to ancestors, thresholds and gesture reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"

using namespace eng;

namespace {

// Feeds synthetic touches to the touch router over small scenes and checks which object is hit and
// what its gestures report, in which order. The helpers work as a chain: touchable() builds a
// target, record() hooks a gesture's reports into the shared log, and scr() turns a world point
// into the pixel a touch is sent to. The router and the world are singletons, so both ends of a
// test cancel touches first and reset the world after. Most checks compare the whole log, which
// also proves that no unwanted report came.
class GestureTest : public ::testing::Test {
protected:
    std::vector<std::string> log;

    void SetUp() override {
        // Touches are dropped while the objects they reached still exist, since the next line
        // clears the world.
        TouchRouter::get().cancelAll();
        World::reset();
        Screen::setSize(1280, 720);
        GameObject* cam = World::get().create("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setLocalPosition({0, 0, -10});
        mainCam = cam->addComponent<Camera>();
    }
    void TearDown() override {
        TouchRouter::get().cancelAll();
        World::reset();
        Screen::setSize(1280, 720);
    }

    // Uses the main camera and the current screen size, with z taken as 0. For an object seen
    // through another camera the pixel would be wrong.
    Vec2 scr(Vec2 world) const { return mainCam->worldToScreen(Vec3(world, 0)).xy(); }

    // The position is local to the parent, so it is a world position only without one. With
    // renderer false, layer and order are ignored. No gesture is added here, and an object without
    // one is not hit, so callers add it themselves.
    GameObject* touchable(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr,
                          const std::string& layer = "Default", int order = 0, bool renderer = true) {
        GameObject* o = World::get().create(name, parent);
        o->transform().setLocalPosition(Vec3(pos, 0));
        if (renderer) {
            auto* r = o->addComponent<SpriteRenderer>();
            r->setSortingLayer(layer);
            r->setSortingOrder(order);
        }
        // The size is given outright because the renderer above has no sprite to take one from.
        o->addComponent<BoxCollider2D>()->setSize(size);
        return o;
    }

    // Reuses a gesture already on the object and adds handlers to those it has. Calling it twice
    // with the same gesture type on one object would therefore log its reports twice.
    template <class G>
    G* record(GameObject* o, const std::string& tag) {
        G* g = o->getComponent<G>();
        if (!g) g = o->addComponent<G>();
        g->onStarted([this, tag](Gesture&) { log.push_back(tag + " started"); });
        g->onChanged([this, tag](Gesture&) { log.push_back(tag + " changed"); });
        g->onCompleted([this, tag](Gesture&) { log.push_back(tag + " completed"); });
        return g;
    }

    // Belongs to its game object, so it is valid only until the next World::reset(); SetUp()
    // stores the new one.
    Camera* mainCam = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

// One percent of 1080 is 10.8, and of 600 exactly the minimum of 6. Heights 400 and 100 would give
// 4 and 1 and are raised to 6.
TEST_F(GestureTest, ThresholdIsOnePercentOfTheScreenHeightAndAtLeastSixPixels) {
    const std::vector<std::pair<int, float>> cases = {{720, 7.2f}, {1080, 10.8f}, {600, 6.f}, {400, 6.f}, {100, 6.f}};
    for (auto [h, want] : cases) {
        Screen::setSize(h * 16 / 9, h);
        EXPECT_FLOAT_EQ(Gesture::moveThreshold(), want) << h;
    }
}

// At 720 pixels the threshold is 7.2, so the moves tried are 0, 6.7, 7.7 and 36 pixels: the first
// two still tap, the last two do not.
TEST_F(GestureTest, ATapCompletesOnlyWhileTheTouchStaysWithinTheThreshold) {
    GameObject* card = touchable("Card", {0, 0}, {4, 4});
    record<TapGesture>(card, "tap");
    const float t = Gesture::moveThreshold();
    const std::vector<std::pair<float, bool>> moves = {{0, true}, {t - 0.5f, true}, {t + 0.5f, false}, {5 * t, false}};
    for (auto [dx, completes] : moves) {
        log.clear();
        Vec2 p = scr({0, 0});
        TouchRouter::get().touchDown(0, p);
        TouchRouter::get().touchMove(0, p + Vec2{dx, 0});
        // The router keeps tracking the touch even when the move has already failed the tap.
        EXPECT_EQ(TouchRouter::get().activeTouchCount(), 1u);
        TouchRouter::get().touchUp(0, p + Vec2{dx, 0});
        EXPECT_EQ(log, completes ? Log{"tap completed"} : Log{}) << dx;
        EXPECT_EQ(TouchRouter::get().activeTouchCount(), 0u);
    }
    // Moving back inside the threshold does not revive a failed tap.
    log.clear();
    Vec2 p = scr({0, 0});
    TouchRouter::get().touchDown(0, p);
    TouchRouter::get().touchMove(0, p + Vec2{3 * t, 0});
    // The release is exactly at the start point, so judging the tap by its final distance alone
    // would wrongly complete it.
    TouchRouter::get().touchUp(0, p);
    EXPECT_EQ(log, Log{});
}

TEST_F(GestureTest, ATouchOnAChildReachesThePanOfItsParent) {
    // The strip sits in a turned, scaled holder so its local units differ from the world's.
    GameObject* holder = World::get().create("Holder");
    holder->transform().setLocalScale({2, 2, 1});
    holder->transform().setLocalRotation(90);
    // The strip has no collider of its own, so a touch can reach its pan only by way of the card
    // below it.
    GameObject* strip = World::get().create("Strip", holder);
    auto* pan = record<PanGesture>(strip, "pan");
    GameObject* card = touchable("Card", {0, 0}, {1, 1}, strip);
    record<TapGesture>(card, "tap");
    ASSERT_EQ(TouchRouter::get().hitTest(scr(card->transform().position().xy())), card);

    // A short touch is a tap; the pan never starts.
    Vec2 c = scr(card->transform().position().xy());
    TouchRouter::get().touchDown(0, c);
    TouchRouter::get().touchMove(0, c + Vec2{2, 0});
    TouchRouter::get().touchUp(0, c + Vec2{2, 0});
    EXPECT_EQ(log, Log{"tap completed"});

    // A long one fails the tap and pans; the first report carries the whole movement.
    log.clear();
    // 720 / 15.36 gives 46.875 pixels per unit; 7.68 is half the height the camera shows.
    const float ppu = 720 / (2 * 7.68f);  // pixels per world unit
    Vec3 total;
    Vec3 totalLocal;
    // Sums the started report as well as the changed ones. Without the first, the movement made
    // before the pan began would be lost.
    auto add = [&](Gesture& g) {
        total += g.deltaWorld();
        totalLocal += g.deltaLocal();
    };
    pan->onStarted(add);
    pan->onChanged(add);
    TouchRouter::get().touchDown(0, c);
    TouchRouter::get().touchMove(0, c + Vec2{5, 0});
    EXPECT_EQ(log, Log{}) << "still within the threshold";
    // The start is measured from the touch down, giving 46.875 / 46.875 = 1 unit. Counted from the
    // previous move at 5 pixels it would be about 0.89.
    TouchRouter::get().touchMove(0, c + Vec2{ppu, 0});
    EXPECT_EQ(pan->state(), Gesture::State::Began);
    EXPECT_NEAR(pan->deltaWorld().x, 1.f, 1e-4);
    TouchRouter::get().touchMove(0, c + Vec2{2 * ppu, ppu});
    EXPECT_EQ(pan->state(), Gesture::State::Changed);
    EXPECT_NEAR(pan->deltaWorld().x, 1.f, 1e-4);
    EXPECT_NEAR(pan->deltaWorld().y, 1.f, 1e-4);
    // World (1, 1) in the holder's units: turned back by 90 degrees and halved.
    EXPECT_NEAR(pan->deltaLocal().x, 0.5f, 1e-4);
    // Turning (1, 1) back by 90 degrees gives (1, -1), and halving it gives (0.5, -0.5).
    EXPECT_NEAR(pan->deltaLocal().y, -0.5f, 1e-4);
    EXPECT_EQ(pan->screenPosition(), c + Vec2(2 * ppu, ppu));
    EXPECT_EQ(pan->previousScreenPosition(), c + Vec2(ppu, 0));
    TouchRouter::get().touchUp(0, c + Vec2{2 * ppu, ppu});
    EXPECT_EQ(log, (Log{"pan started", "pan changed", "pan completed"}));
    // The reports (1, 0) and (1, 1) add up to (2, 1). In local units they are (0, -0.5) and (0.5,
    // -0.5), together (0.5, -1).
    EXPECT_NEAR(total.x, 2, 1e-4);
    EXPECT_NEAR(total.y, 1, 1e-4);
    EXPECT_NEAR(totalLocal.x, 0.5f, 1e-4);
    EXPECT_NEAR(totalLocal.y, -1.f, 1e-4);
    EXPECT_NEAR(pan->deltaWorld().x, 1.f, 1e-4) << "a release where the touch was keeps the last movement";
}

// First covers x -1..1 and Second -0.5..1.5. The probe at 0.2 lies in both, the one at -0.8 in
// First alone.
TEST_F(GestureTest, TheFrontMostColliderUnderTheTouchWins) {
    struct Side {
        const char* layer;
        int order;
        bool ownRenderer;
    };
    struct Case {
        const char* what;
        Side first, second;  // created in this order
        const char* winner;
    };
    const std::vector<Case> cases = {
        {"higher layer beats higher order", {"UI", 0, true}, {"Default", 50, true}, "First"},
        {"higher order in the same layer", {"Default", 2, true}, {"Default", 1, true}, "First"},
        {"a tie goes to the later object", {"Default", 0, true}, {"Default", 0, true}, "Second"},
        {"no renderer: the parent's counts", {"Default", 3, true}, {"UI", 0, false}, "Second"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A clean world per case, so colliders of the previous one cannot win. This also replaces
        // mainCam, which scr() reads.
        TearDown();
        SetUp();
        GameObject* first = touchable("First", {0, 0}, {2, 2}, nullptr, c.first.layer, c.first.order);
        first->addComponent<TapGesture>();
        GameObject* parent = nullptr;
        if (!c.second.ownRenderer) {
            parent = World::get().create("Parent");
            auto* r = parent->addComponent<SpriteRenderer>();
            r->setSortingLayer(c.second.layer);
            r->setSortingOrder(c.second.order);
        }
        GameObject* second = touchable("Second", {0.5f, 0}, {2, 2}, parent, c.second.layer, c.second.order,
                                       c.second.ownRenderer);
        second->addComponent<TapGesture>();
        GameObject* hit = TouchRouter::get().hitTest(scr({0.2f, 0}));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->name(), c.winner);
        EXPECT_EQ(TouchRouter::get().hitTest(scr({-0.8f, 0}))->name(), "First") << "only First is there";
    }
}

TEST_F(GestureTest, EachCameraSeesItsOwnLayersAndTheDeeperCameraIsInFront) {
    mainCam->layers = {"BG", "Default", "Interactive"};
    GameObject* uiCamObj = World::get().create("UI Camera");
    // The pixel in the middle of the screen shows x = 100 through this camera and x = 0 through
    // the main one, so Hud and Ground compete for it although they are far apart in the world.
    uiCamObj->transform().setLocalPosition({100, 0, -10});
    auto* ui = uiCamObj->addComponent<Camera>();
    ui->depth = 1;
    ui->layers = {"UI"};
    ui->clear = false;

    // Order 99 against Hud's 0 shows that camera depth is compared before sorting order.
    GameObject* ground = touchable("Ground", {0, 0}, {4, 4}, nullptr, "Interactive", 99);
    ground->addComponent<TapGesture>();
    // Seen through the interface camera in the middle of the screen.
    GameObject* hud = touchable("Hud", {100, 0}, {1, 1}, nullptr, "UI", 0);
    hud->addComponent<TapGesture>();
    // In the world at the origin, but on a layer the main camera does not draw.
    GameObject* ghost = touchable("Ghost", {1.5f, 0}, {1, 1}, nullptr, "UI", 5);
    ghost->addComponent<TapGesture>();
    // A collider without any gesture never takes a touch.
    touchable("Plain", {0, 0}, {10, 10}, nullptr, "UI", 100);

    Vec2 middle{640, 360};
    EXPECT_EQ(TouchRouter::get().hitTest(middle), hud);
    EXPECT_EQ(TouchRouter::get().hitTest(scr({1.5f, 0})), ground) << "Ghost is not drawn there";
    hud->setActive(false);
    EXPECT_EQ(TouchRouter::get().hitTest(middle), ground);
    // The collider is still active, so this shows that a disabled gesture does not count as a
    // taker.
    ground->getComponent<TapGesture>()->setEnabled(false);
    EXPECT_EQ(TouchRouter::get().hitTest(middle), nullptr) << "no gesture left on the way";
}

TEST_F(GestureTest, DeactivationMidTouchStopsTheGesture) {
    GameObject* back = touchable("Back", {0, 0}, {3, 3}, nullptr, "Default", 0);
    auto* pan = record<PanGesture>(back, "back pan");
    GameObject* front = touchable("Front", {0, 0}, {1, 1}, nullptr, "Default", 1);
    record<TapGesture>(front, "front tap");
    // Front would win the hit by its higher order. Its handlers stay connected, so a stray front
    // tap would show in the log.
    front->setActive(false);
    EXPECT_EQ(TouchRouter::get().hitTest(scr({0, 0})), back) << "inactive objects are not hit";

    Vec2 p = scr({0, 0});
    TouchRouter::get().touchDown(3, p);
    TouchRouter::get().touchMove(3, p + Vec2{40, 0});
    TouchRouter::get().touchMove(3, p + Vec2{50, 0});
    EXPECT_EQ(log, (Log{"back pan started", "back pan changed"}));
    // The gesture resets within this call and reports neither a change nor a completion.
    back->setActive(false);
    EXPECT_EQ(pan->state(), Gesture::State::Idle);
    EXPECT_TRUE(pan->activeTouches().empty());
    TouchRouter::get().touchMove(3, p + Vec2{60, 0});
    TouchRouter::get().touchUp(3, p + Vec2{60, 0});
    EXPECT_EQ(log.size(), 2u) << "nothing after the deactivation";

    // Back again, it pans from scratch.
    log.clear();
    back->setActive(true);
    TouchRouter::get().touchDown(3, p);
    TouchRouter::get().touchMove(3, p + Vec2{40, 0});
    TouchRouter::get().touchUp(3, p + Vec2{40, 0});
    // One move past the threshold gives the start and no change, so the release follows directly.
    EXPECT_EQ(log, (Log{"back pan started", "back pan completed"}));
}

TEST_F(GestureTest, PressCompletesOnTouchAndReleaseWhenTheLastTouchEnds) {
    GameObject* btn = touchable("Btn", {0, 0}, {2, 2});
    record<PressGesture>(btn, "press");
    auto* release = record<ReleaseGesture>(btn, "release");
    Vec2 p = scr({0, 0});
    TouchRouter::get().touchDown(1, p);
    EXPECT_EQ(log, (Log{"press completed", "release started"}));
    // Ten pixels are about 0.2 units, still on the button. The touch joins the running release
    // gesture, and the press does not report again.
    TouchRouter::get().touchDown(2, p + Vec2{10, 0});
    EXPECT_EQ(release->activeTouches().size(), 2u);
    EXPECT_EQ(TouchRouter::get().activeTouchCount(), 2u);
    TouchRouter::get().touchMove(1, scr({8, 5}));  // far off the button
    TouchRouter::get().touchUp(1, scr({8, 5}));
    EXPECT_EQ(log.size(), 2u) << "one touch still down";
    TouchRouter::get().touchUp(2, p + Vec2{10, 0});
    EXPECT_EQ(log.back(), "release completed");
    EXPECT_EQ(release->screenPosition(), p + Vec2(10, 0)) << "where the last touch ended";

    // A touch that begins beside the button reaches none of its gestures.
    log.clear();
    TouchRouter::get().touchDown(1, scr({5, 5}));
    TouchRouter::get().touchUp(1, scr({0, 0}));
    EXPECT_EQ(log, Log{});
    // Cancelling ends touches without completions.
    TouchRouter::get().touchDown(1, p);
    // Cleared after the touch down, so the press and the release start it caused do not hide what
    // cancelAll() might report.
    log.clear();
    TouchRouter::get().cancelAll();
    EXPECT_EQ(TouchRouter::get().activeTouchCount(), 0u);
    EXPECT_TRUE(release->activeTouches().empty());
    EXPECT_EQ(log, Log{});
}
