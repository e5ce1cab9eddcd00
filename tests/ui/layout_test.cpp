// Screen-edge placement, the stretchable frame, the overlay and the version text.
#include <gtest/gtest.h>

#include "app/version.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "support/game_harness.h"
#include "ui/attach_to_screen.h"
#include "ui/auto_frame.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// A box of exactly w x h world units.
GameObject* box(World& w, const char* name, float bw, float bh, GameObject* parent = nullptr) {
    // Sliced drawing takes its extent from size and not from the sprite's own measures, which is
    // what makes the box exact. The tests below rely on this for their expected numbers.
    GameObject* o = w.create(name, parent);
    auto* r = o->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite("Sprites/UI/pod_square-half"));
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = {bw, bh};
    return o;
}
}  // namespace

// With the sprite counted, the object's outer edge meets the screen edge: the box is 2 wide, so
// its centre lands at 8.889 - 1 = 7.889. Without it, the centre itself sits on the edge.
// Vertically, half the height comes off, 5 - 0.5 = 4.5, and Top gives the negative value while
// Bottom gives the positive one.
TEST(AttachToScreen, PlacesObjectsOnTheEdgesWithTheVerticalSwap) {
    struct Case {
        LayoutPosition side;
        bool useSprite;
        float want;  // the coordinate that is replaced
    };
    // 16:9 window, orthographic size 5: W = 8.889.
    const Case cases[] = {{LayoutPosition::Right, true, 8.8889f - 1.f},
                          {LayoutPosition::Left, true, -(8.8889f - 1.f)},
                          {LayoutPosition::Top, true, -4.5f},
                          {LayoutPosition::Bottom, true, 4.5f},
                          {LayoutPosition::Right, false, 8.8889f}};
    for (const Case& c : cases) {
        harness::reset();
        World& w = World::get();
        GameObject* cam = scenekit::camera(w);
        cam->getComponent<Camera>()->orthographicSize = 5;
        GameObject* o = box(w, "Edge", 2, 1);
        // Neither value is an expected result, so a coordinate that was never replaced shows up.
        // For a horizontal side y must stay 2, for a vertical one x must stay 1.
        o->transform().setLocalPosition({1, 2, 0});
        auto* a = o->addComponent<AttachToScreen>();
        a->attachToSide = c.side;
        a->useSpriteRenderer = c.useSprite;
        // Side and sprite flag are set before this frame, in which the placing has to happen.
        harness::frames(1);
        Vec3 p = o->transform().position();
        bool horizontal = c.side == LayoutPosition::Left || c.side == LayoutPosition::Right;
        EXPECT_NEAR(horizontal ? p.x : p.y, c.want, 2e-3) << static_cast<int>(c.side);
        EXPECT_NEAR(horizontal ? p.y : p.x, horizontal ? 2.f : 1.f, 1e-5) << "the other axis stays";
    }
}

TEST(AutoFrame, StretchesEdgesBetweenTheCorners) {
    harness::reset();
    World& w = World::get();
    GameObject* root = w.create("Frame");
    auto* f = root->addComponent<AutoFrame>();
    f->bottomRight = box(w, "br", 0.3f, 0.3f, root);
    f->bottomLeft = box(w, "bl", 0.3f, 0.3f, root);
    f->topRight = box(w, "tr", 0.3f, 0.3f, root);
    f->topLeft = box(w, "tl", 0.3f, 0.3f, root);
    f->bottom = box(w, "b", 0.01f, 0.1f, root);
    f->top = box(w, "t", 0.01f, 0.1f, root);
    f->left = box(w, "l", 0.01f, 0.1f, root);
    f->right = box(w, "r", 0.01f, 0.1f, root);
    // The corner boxes are centred on the frame's corners, so each takes 0.15 off an edge at
    // either end. Across, 4 - 0.3 = 3.7 remains, and an edge piece 0.01 wide needs a scale of 370.
    // Upwards, 2.8 - 0.3 = 2.5 gives 250.
    f->setSize(4, 2.8f);
    EXPECT_NEAR(f->bottom->transform().localScale().x, 370, 1e-3);
    EXPECT_NEAR(f->top->transform().localScale().x, 370, 1e-3);
    // The top edge is the bottom one mirrored, hence the negative height.
    EXPECT_NEAR(f->top->transform().localScale().y, -1, 1e-6);
    EXPECT_NEAR(f->left->transform().localScale().x, 250, 1e-3);
    EXPECT_NEAR(f->right->transform().localScale().x, 250, 1e-3);
    EXPECT_EQ(f->topLeft->transform().localPosition(), Vec3(-2, 1.4f, 0));
    EXPECT_EQ(f->bottomRight->transform().localPosition(), Vec3(2, -1.4f, 0));

    f->setSorting("UI", 1);
    // Goes through the children and not the named fields, so all eight pieces have to take on the
    // layer and order.
    for (auto* c : root->children()) {
        EXPECT_EQ(c->getComponent<SpriteRenderer>()->sortingLayer(), "UI");
        EXPECT_EQ(c->getComponent<SpriteRenderer>()->sortingOrder(), 1);
    }
}

TEST(PinkOfDeath, ShowClosesTheAudiobookPanelAndIsIdempotent) {
    harness::reset();
    World& w = World::get();
    // Takes the place of the real panel and counts how often it is told to close.
    struct Panel : Component {
        int closes = 0;
        Panel() {
            on("closeAudiobookPlayer", [this] { ++closes; });
        }
    };
    GameObject* db = w.create("DefaultButtons");
    db->setTag("UIElement");
    auto* panel = db->addComponent<Panel>();
    PinkOfDeath* pod = PinkOfDeath::findOrCreate();
    ASSERT_NE(pod, nullptr);
    EXPECT_FALSE(pod->shown());
    EXPECT_EQ(PinkOfDeath::findOrCreate(), pod) << "one overlay per scene";
    pod->show();
    pod->show();
    EXPECT_TRUE(pod->shown());
    // Two closes for two calls: the second show() changes nothing on the overlay but still sends
    // the message, so a receiver must cope with being told twice.
    EXPECT_EQ(panel->closes, 2);
    pod->hide();
    pod->hide();
    EXPECT_FALSE(pod->shown());
}

TEST(VersionViewerGitCommit, FormatsTheVersionOrWarns) {
    harness::reset();
    World& w = World::get();
    // The format and the target text are set while the batch is open, and callers read the text
    // with no frame run in between, so the formatting has to be done by the time make returns. The
    // text "alt" serves as a marker: it survives only if nothing was written over it.
    auto make = [&](const std::string& fmt) {
        World::Batch b(w);
        GameObject* o = w.create("Version");
        auto* t = o->addComponent<TextRenderer>();
        t->setText("alt");
        auto* v = o->addComponent<VersionViewerGitCommit>();
        v->versionStringFormat = fmt;
        v->text = t;
        return t;
    };
    EXPECT_EQ(make("Version: {0} - {1}")->text(), std::string("Version: ") + lumoVersionText() + " - 2025080803");
    EXPECT_EQ(make("v{0}")->text(), std::string("v") + lumoVersionText());
    std::vector<std::string> logs;
    // Listens only around the bad format, so the count below covers that one warning.
    setLogSink([&](const std::string& l) { logs.push_back(l); });
    EXPECT_EQ(make("no version here")->text(), "alt");
    // The sink refers to the local logs, so it must be removed before the test ends, or a later
    // log line would write into a dead vector.
    setLogSink(nullptr);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "Invalid version string format. It must contain '{0}'!");
}
