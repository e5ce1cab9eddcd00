// The horse list open on the real map, drawn frame after frame as the headless game draws
// it (again only where something changed since the last frame): at every step a child
// takes, the screen matches the same frame drawn whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/horse_archive.h"
#include "core/lumo_control.h"
#include "engine/app.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/render_internal.h"
#include "engine/world.h"
#include "horse/horse_profile.h"
#include "support/game_harness.h"

using namespace eng;

namespace {

void drawnFrames(int n) {
    for (int i = 0; i < n; ++i) {
        harness::frames(1);
        App::get().render();
    }
}

std::vector<uint32_t> screen() {
    const int w = Screen::width(), h = Screen::height();
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    SDL_RenderReadPixels(App::get().renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    return px;
}

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 8) return false;
    return true;
}

// The next frame drawn as the game draws it, against the same frame drawn whole: the
// pixels that differ by more than a neighbouring texel. Where an area cuts the board's
// stretched middle, a plank's line there may lie a pixel apart (a few pixels); a part left
// from an older frame, or one drawn twice over, is thousands.
constexpr int kCutLines = 40;
int differsFromWhole() {
    App::get().render();
    const std::vector<uint32_t> parts = screen();
    detail::forgetLastFrame(App::get().renderer());
    App::get().render();
    const std::vector<uint32_t> whole = screen();
    int differ = 0;
    for (size_t i = 0; i < parts.size(); ++i) differ += !near(parts[i], whole[i]);
    return differ;
}

void tapObject(GameObject* o) {
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->activeInHierarchy()) << o->path();
    harness::tap(harness::centerOf(o));
}

}  // namespace

TEST(ArchiveDrawing, TheOpenListDrawnInPartsMatchesTheWholeFrameAtEveryStep) {
    const std::string dir = harness::reset();
    Screen::setSize(1280, 720);
    std::filesystem::create_directories(dir + "/saveData");
    std::filesystem::copy_file(std::string(LUMO_TEST_DATA) + "/archive/five-horses.dat", dir + "/saveData/save.dat");
    World::get().create("LumoControl")->addComponent<LumoControl>();
    ASSERT_FALSE(LumoControl::LoadError());
    harness::loadScene("Map");
    drawnFrames(90);
    tapObject(World::get().find("HorseArchiveBtn"));
    drawnFrames(90);
    auto* archive = World::get().findWithTag("HorseArchive")->getComponent<HorseArchive>();
    ASSERT_TRUE(archive && archive->open);
    EXPECT_LE(differsFromWhole(), kCutLines) << "open: the horses idle, the host talks";

    // The list follows a finger, frame by frame, and settles.
    const Vec2 at = harness::centerOf(archive->scrollArea);
    harness::press(at);
    for (int i = 1; i <= 12; ++i) {
        harness::move({at.x, at.y + 0.4f * static_cast<float>(i)});
        drawnFrames(1);
    }
    EXPECT_LE(differsFromWhole(), kCutLines) << "while the list follows the finger";
    harness::release({at.x, at.y + 4.8f});
    drawnFrames(3);
    EXPECT_LE(differsFromWhole(), kCutLines) << "the list gliding on";
    drawnFrames(90);
    EXPECT_LE(differsFromWhole(), kCutLines) << "the list at rest";

    // A horse is chosen, its bin asks first, the horse goes.
    std::vector<HorseProfile*> cards;
    for (GameObject* c : archive->scrollArea->children())
        if (auto* p = c->getComponent<HorseProfile>(); p && c->activeSelf()) cards.push_back(p);
    ASSERT_GE(cards.size(), 2u);
    tapObject(cards[1]->gameObject());
    drawnFrames(40);
    EXPECT_LE(differsFromWhole(), kCutLines) << "a horse chosen";
    tapObject(cards[1]->deleteBtn);
    drawnFrames(60);
    ASSERT_TRUE(archive->deleteHorseDialog->activeSelf());
    EXPECT_LE(differsFromWhole(), kCutLines) << "the delete dialog over the list";
    tapObject(archive->deleteHorseDialog->findDeep("DeleteHorseDeleteBtn"));
    drawnFrames(60);
    EXPECT_EQ(LumoControl::control->saveData->horses.size(), 4u);
    EXPECT_LE(differsFromWhole(), kCutLines) << "a horse deleted";

    tapObject(World::get().find("HorseArchiveBtn"));
    drawnFrames(60);
    EXPECT_FALSE(archive->open);
    EXPECT_LE(differsFromWhole(), kCutLines) << "the board gone again";
}
