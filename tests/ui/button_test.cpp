// The touch button: arming delay, tap distance, message order, press feedback, click sound.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "support/game_harness.h"
#include "ui/button.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// Notes the button's messages in the order they arrive, so a test can compare the whole sequence
// at once. It has to sit on the button's own object, where makeScene puts it.
struct Recorder : Component {
    std::vector<std::string> got;
    Recorder() {
        for (const char* m : {"ButtonTouchedDown", "ButtonPressed", "ButtonReleased"})
            on(m, [this, m] { got.push_back(m); });
    }
};

struct ButtonScene {
    GameObject* mgr;
    GameObject* btn;
    Recorder* rec;
    Button* button;
};

// Every call starts from a cleared world, so pointers from an earlier ButtonScene must not be used
// after it. Side, sound and recorder are set within the same batch that creates the button.
ButtonScene makeScene(ButtonAttachmentPosition side = ButtonAttachmentPosition::Middle, std::string sound = "button") {
    harness::reset();
    World& w = World::get();
    ButtonScene s;
    World::Batch batch(w);
    scenekit::camera(w);
    s.mgr = scenekit::sceneManager(w);
    s.btn = scenekit::button(w, nullptr, "TestBtn", "Sprites/UI/btn_home", {2, 1, 0});
    s.button = s.btn->getComponent<Button>();
    s.button->attachedSide = side;
    s.button->sound = std::move(sound);
    s.rec = s.btn->addComponent<Recorder>();
    return s;
}
}  // namespace

// The first tap is over four frames after the start, about 0.07 s, well inside the delay. The half
// second that follows brings the button past it.
TEST(Button, IgnoresTouchesForHalfASecondAfterBecomingActive) {
    auto s = makeScene();
    harness::frames(1);
    harness::tap({2, 1});
    EXPECT_TRUE(s.rec->got.empty()) << "a fresh button ignores the tap";
    // An ignored touch must not leave the button shrunk either.
    EXPECT_EQ(s.btn->transform().localScale(), Vec3(1, 1, 1));
    harness::seconds(0.5f);
    harness::tap({2, 1});
    EXPECT_EQ(s.rec->got, (std::vector<std::string>{"ButtonTouchedDown", "ButtonPressed", "ButtonReleased"}));

    // Switching off and on arms it anew.
    s.rec->got.clear();
    // Both switches happen with no frame between them, and that alone must start the delay again.
    s.btn->setActive(false);
    s.btn->setActive(true);
    harness::frames(1);
    harness::tap({2, 1});
    EXPECT_TRUE(s.rec->got.empty());
    harness::seconds(0.5f);
    harness::tap({2, 1});
    EXPECT_EQ(s.rec->got.size(), 3u);
}

TEST(Button, ReleaseDistanceDecidesWhetherItWasATap) {
    struct Case {
        float dx;
        bool pressed;
    };
    // Touches arrive in whole screen pixels (about 0.02 units here), so the cases sit a
    // pixel or two either side of the 0.4 limit.
    for (Case c : {Case{0.f, true}, Case{0.37f, true}, Case{0.43f, false}, Case{1.5f, false}}) {
        auto s = makeScene();
        harness::seconds(0.6f);
        harness::press({2, 1});
        harness::frames(1);
        // Only the release point differs between the cases. Touch down and release are reported
        // each time; ButtonPressed between them is what the distance decides.
        harness::release({2 + c.dx, 1});
        harness::frames(1);
        std::vector<std::string> want =
            c.pressed ? std::vector<std::string>{"ButtonTouchedDown", "ButtonPressed", "ButtonReleased"}
                      : std::vector<std::string>{"ButtonTouchedDown", "ButtonReleased"};
        EXPECT_EQ(s.rec->got, want) << "released " << c.dx << " units away";
    }
}

TEST(Button, ShrinksWhileHeldKeepingTheAttachedEdge) {
    for (auto side : {ButtonAttachmentPosition::Middle, ButtonAttachmentPosition::Left}) {
        auto s = makeScene(side);
        harness::seconds(0.6f);
        auto* r = s.btn->getComponent<SpriteRenderer>();
        ASSERT_NE(r->sprite(), nullptr);
        Bounds before = r->bounds();
        harness::press({2, 1});
        harness::frames(1);
        Bounds held = r->bounds();
        EXPECT_NEAR(held.size().x, before.size().x * 0.9f, 1e-3);
        if (side == ButtonAttachmentPosition::Left)
            EXPECT_NEAR(held.min().x, before.min().x, 1e-3) << "left edge stays";
        else
            EXPECT_NEAR(held.center.x, before.center.x, 1e-3) << "shrinks about its centre";
        harness::release({2, 1});
        harness::frames(1);
        // Release has to undo the shift as well as the scale, or a left-attached button would
        // creep with every touch.
        EXPECT_NEAR(r->bounds().center.x, before.center.x, 1e-4);
        EXPECT_EQ(s.btn->transform().localScale(), Vec3(1, 1, 1));
    }
}

// The sound is looked for on the scene manager's source, not on the button. An empty sound name
// leaves that source without a clip, yet the three messages still arrive.
TEST(Button, ClickSoundPlaysOnTheSceneManagerUnlessSilent) {
    auto s = makeScene();
    harness::seconds(0.6f);
    harness::tap({2, 1});
    auto* src = s.mgr->getComponent<AudioSource>();
    ASSERT_NE(src->clip(), nullptr);
    EXPECT_EQ(src->clip()->name, "button");

    // A new scene brings a new source, so the null clip below cannot be confused with the one
    // played above.
    auto quiet = makeScene(ButtonAttachmentPosition::Middle, "");
    harness::seconds(0.6f);
    harness::tap({2, 1});
    EXPECT_EQ(quiet.mgr->getComponent<AudioSource>()->clip(), nullptr);
    EXPECT_EQ(quiet.rec->got.size(), 3u);
}
