// The engine's demo scene built headless and played with touches at world points.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/audio.h"
#include "engine/gestures.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "support/game_harness.h"

using namespace eng;

namespace {

// Loads the demo scene and plays it with touches given as world points, then reads the result from
// object positions and the counter text. SetUp resets the harness, loads the scene and runs one
// frame before a test looks anything up. The obj() helper reports a missing name as a failure, and
// text() builds on it.
class EngineDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness::reset();
        World::get().loadSceneNow("EngineDemo");
        harness::frames(1);
    }
    void TearDown() override { World::reset(); }
    GameObject* obj(const char* name) {
        GameObject* o = World::get().find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    std::string text(const char* name) { return obj(name)->getComponent<TextRenderer>()->text(); }
};

}  // namespace

TEST_F(EngineDemoTest, TappingTheButtonClicksAndMovesTheSprite) {
    GameObject* button = obj("DemoButton");
    GameObject* sprite = obj("DemoSprite");
    float x0 = sprite->transform().position().x;
    Vec2 at = harness::centerOf(button);
    // The router works in screen points while the harness takes world points, hence the
    // conversion. It also proves that nothing else takes the touch before the taps begin.
    ASSERT_EQ(TouchRouter::get().hitTest(App::get().worldToScreen(at)), button);

    harness::press(at);
    harness::frames(2);
    harness::release(at);
    EXPECT_FLOAT_EQ(sprite->transform().position().x, x0 + 1);
    auto* click = button->getComponent<AudioSource>();
    // The sound is checked only if its file is there; the movement is checked either way.
    if (Resources::get().exists("Audio/SFX/button")) {
        EXPECT_TRUE(click->isPlaying());
    }
    harness::tap(at);
    EXPECT_FLOAT_EQ(sprite->transform().position().x, x0 + 2);

    // A touch that wanders off is no tap.
    harness::press(at);
    harness::move(at + Vec2{2, 0});
    harness::release(at + Vec2{2, 0});
    EXPECT_FLOAT_EQ(sprite->transform().position().x, x0 + 2);
}

TEST_F(EngineDemoTest, TheStripFollowsADragSideways) {
    GameObject* strip = obj("DemoStrip");
    Vec3 p0 = strip->transform().position();
    Vec2 at = harness::centerOf(strip);
    harness::press(at);
    for (int i = 1; i <= 10; ++i) {
        // Ten steps lead the finger to 3 across and 1 up, with a frame after each so the strip can
        // follow.
        harness::move(at + Vec2{0.3f * i, 0.1f * i});
        harness::frames(1);
    }
    harness::release(at + Vec2{3, 1});
    Vec3 p = strip->transform().position();
    // The strip takes on the full 3 units sideways and none of the finger's rise.
    EXPECT_NEAR(p.x - p0.x, 3, 1e-3);
    EXPECT_FLOAT_EQ(p.y, p0.y) << "horizontal only";
}

TEST_F(EngineDemoTest, TheFallingBoxesAreCountedInTheBin) {
    EXPECT_EQ(text("DemoCount"), "Kisten: 0");
    // Gives the boxes time to fall and settle before the counter and their heights are read.
    harness::seconds(3);
    EXPECT_EQ(text("DemoCount"), "Kisten: 5");
    GameObject* bin = obj("DemoBin");
    for (GameObject* box : World::get().findAllWithTag("DemoBox")) {
        Vec3 p = box->transform().position();
        // The expected height is measured from the bin, so moving the bin in the scene doesn't
        // break the check; a box still in the air would miss the 0.05 margin.
        EXPECT_NEAR(p.y, bin->transform().position().y + 0.35f, 0.05f) << box->name() << " rests on the floor";
    }
}
