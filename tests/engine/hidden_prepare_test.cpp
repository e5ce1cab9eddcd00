// What a settled screen keeps hidden (a dialog not open yet) is made ready in spare time.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/platform_services.h"
#include "engine/press_look.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

class HiddenPrepareTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        Screen::setSize(1280, 720);
        Resources::get().setContentDir(LUMO_CONTENT_DIR);
        auto* cam = World::get().create("Cam");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        auto* shown = World::get().create("Title")->addComponent<TextRenderer>();
        shown->setText("Der Stall");
        dialog = World::get().create("NameDialog");
        dialog->setActive(false);
        for (const char* words : {"Wie soll dein Pferd heißen?", "Fertig"}) {
            auto* o = World::get().create("Line");
            o->setParent(dialog);
            o->addComponent<TextRenderer>()->setText(words);
        }
        // Switched off within a shown object: waiting too (a button shown later).
        auto* later = World::get().create("Later")->addComponent<TextRenderer>();
        later->setText("Noch einmal");
        later->setEnabled(false);
    }
    void TearDown() override { World::reset(); }
    GameObject* dialog = nullptr;
};

}  // namespace

TEST_F(HiddenPrepareTest, HiddenTextsAreReadyBeforeTheyAreShown) {
    Canvas cv(1280, 720);
    renderWorld(cv.renderer, cv.w(), cv.h());
    const size_t drawn = detail::textTextureCount();
    detail::prepareHidden(cv.renderer, cv.w(), cv.h(), [] { return true; });
    EXPECT_EQ(detail::textTextureCount(), drawn + 3) << "the dialog's two lines and the switched-off button";

    // Opening the dialog and showing the button make no text of their own in that frame.
    dialog->setActive(true);
    World::get().find("Later")->getComponent<TextRenderer>()->setEnabled(true);
    renderWorld(cv.renderer, cv.w(), cv.h());
    EXPECT_EQ(detail::textTextureCount(), drawn + 3);
}

TEST_F(HiddenPrepareTest, NoSpareTimeMakesNothing) {
    Canvas cv(1280, 720);
    renderWorld(cv.renderer, cv.w(), cv.h());
    const size_t drawn = detail::textTextureCount();
    detail::prepareHidden(cv.renderer, cv.w(), cv.h(), [] { return false; });
    EXPECT_EQ(detail::textTextureCount(), drawn);
    // Time again in a later frame: the round goes on where it stopped.
    renderWorld(cv.renderer, cv.w(), cv.h());
    detail::prepareHidden(cv.renderer, cv.w(), cv.h(), [] { return true; });
    EXPECT_EQ(detail::textTextureCount(), drawn + 3);
}

// A button's look while pressed (drawn smaller) is made in spare time too, without the
// button itself changing: the press then makes no text of its own.
TEST_F(HiddenPrepareTest, APressedLookIsReadyBeforeThePress) {
    GameObject* btn = World::get().create("NewSlot");
    btn->transform().setLocalPosition({3, -2, 0});
    auto* label = World::get().create("Label");
    label->setParent(btn);
    auto* t = label->addComponent<TextRenderer>();
    t->setText("Neues Pferd");
    t->fontSize = 1.1f;
    Canvas cv(1280, 720);
    renderWorld(cv.renderer, cv.w(), cv.h());
    detail::prepareHidden(cv.renderer, cv.w(), cv.h(), [] { return true; });
    const size_t before = detail::textTextureCount();

    addPressLook(btn, 0.9f);
    for (int i = 0; i < 25; ++i) renderWorld(cv.renderer, cv.w(), cv.h());  // the next round
    detail::prepareHidden(cv.renderer, cv.w(), cv.h(), [] { return true; });
    const size_t ready = detail::textTextureCount();
    EXPECT_GT(ready, before) << "the label at the pressed size";
    EXPECT_EQ(btn->transform().localScale().x, 1.f) << "the button itself is left as it is";

    btn->transform().setLocalScale({0.9f, 0.9f, 0.9f});
    renderWorld(cv.renderer, cv.w(), cv.h());
    EXPECT_EQ(detail::textTextureCount(), ready) << "the press draws what was made ahead";
    removePressLook(btn);
}
