// Loading content by resource path, folder metadata, caching and release.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "engine/log.h"
#include "engine/resources.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    TempDir dir{"resources"};
    std::vector<std::string> logged;
    void SetUp() override {
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/UI/btn_play-half.png", 120, 80));
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/UI/plain.png", 40, 40));
        // Alpha 0 on the left half, opaque on the right.
        ASSERT_TRUE(writePng(dir / "Sprites/UI/half_clear.png", 10, 4,
                             [](int x, int) { return x < 5 ? 0x00FFFFFFu : 0xFFFFFFFFu; }));
        std::ofstream(dir / "Sprites/UI/_pivots.json") << R"({"btn_play": [10, 70], "plain": [0, 0]})";
        std::ofstream(dir / "Sprites/UI/_borders.json") << R"({"btn_play-half": [8, 9, 10, 11]})";
        // A sheet: a folder of PNGs, with its own pivots.
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/Horse/mane-half/mane_02.png", 30, 20));
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/Horse/mane-half/mane_01.png", 20, 20));
        std::ofstream(dir / "Sprites/Horse/mane-half/_pivots.json") << R"({"mane_02": [1, 2]})";
        std::ofstream(dir / "Sprites/Horse/mane-half/notes.txt") << "not an image";
        Resources::get().clear();
        Resources::get().setContentDir(dir.str());
        setLogSink([this](const std::string& l) { logged.push_back(l); });
    }
    void TearDown() override {
        setLogSink(nullptr);
        Resources::get().clear();
    }
};

}  // namespace

TEST_F(ResourcesTest, SpritesLoadByPathWithFolderMetadata) {
    auto& r = Resources::get();
    SpritePtr btn = r.sprite("Sprites/UI/btn_play-half");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->name, "btn_play-half");
    EXPECT_EQ(btn->w, 120);
    EXPECT_EQ(btn->h, 80);
    EXPECT_FLOAT_EQ(btn->size().x, 1.2f);
    // The pivot table may name the stem without "-half"; borders use the full stem here.
    EXPECT_EQ(btn->pivot, Vec2(10, 70));
    EXPECT_FLOAT_EQ(btn->border[0], 8);
    EXPECT_FLOAT_EQ(btn->border[3], 11);
    EXPECT_NEAR(btn->centerOffset().x, 0.5f, 1e-5f);
    EXPECT_NEAR(btn->centerOffset().y, 0.3f, 1e-5f);

    EXPECT_EQ(r.sprite("Sprites/UI/btn_play"), r.sprite("Sprites/UI/btn_play")) << "cached";
    EXPECT_EQ(r.sprite("Sprites/UI/btn_play")->texture, btn->texture) << "the \"-half\" file, one texture";
    EXPECT_EQ(r.sprite("Sprites/UI/plain")->pivot, Vec2(0, 0));
    EXPECT_EQ(r.sprite("Sprites/UI/plain.png")->w, 40) << "an extension is taken as given";

    auto clear = r.sprite("Sprites/UI/half_clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->pivot, Vec2(5, 2)) << "no metadata: the centre";
    EXPECT_EQ(clear->texture->alphaAt(1, 1), 0);
    EXPECT_EQ(clear->texture->alphaAt(8, 1), 255);
    EXPECT_EQ(clear->texture->alphaAt(10, 1), 0) << "outside";
}

TEST_F(ResourcesTest, MissingResourcesAreNullWithoutALogLine) {
    auto& r = Resources::get();
    EXPECT_EQ(r.sprite("Sprites/UI/nothing"), nullptr);
    EXPECT_TRUE(r.sheet("Sprites/None").empty());
    EXPECT_EQ(r.clip("Audio/SFX/none"), nullptr);
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(r.exists("Sprites/UI/nothing"));
    EXPECT_TRUE(r.exists("Sprites/UI/btn_play"));
    EXPECT_TRUE(r.exists("Sprites/Horse/mane"));
    // A file that is not an image is missing too.
    std::ofstream(dir / "Sprites/UI/broken.png") << "garbage";
    EXPECT_EQ(r.sprite("Sprites/UI/broken"), nullptr);
}

TEST_F(ResourcesTest, SheetsAreFoldersOfNamedSprites) {
    auto sheet = Resources::get().sheet("Sprites/Horse/mane-half");
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[0]->name, "mane_01");
    EXPECT_EQ(sheet[1]->name, "mane_02");
    EXPECT_EQ(sheet[1]->pivot, Vec2(1, 2));
    EXPECT_EQ(sheet[0]->pivot, Vec2(10, 10));
    EXPECT_EQ(Resources::get().sheet("Sprites/Horse/mane")[1], sheet[1]) << "the -half folder, cached";
    // A single entry of the sheet loads as a sprite by its file path.
    EXPECT_EQ(Resources::get().sprite("Sprites/Horse/mane-half/mane_02")->w, 30);
}

// Asked for many times in a frame (a horse dressed part by part), the release is done
// once, at the next pump: until then a picture let go and asked for again is the same one.
TEST_F(ResourcesTest, ReleaseAskedForSoonIsDoneOnceAtTheNextPump) {
    auto& r = Resources::get();
    SpritePtr held = r.sprite("Sprites/UI/plain");
    Sprite* loose = r.sprite("Sprites/UI/btn_play-half").get();
    const size_t before = r.cachedCount();
    r.releaseUnusedSoon();
    r.releaseUnusedSoon();
    EXPECT_EQ(r.cachedCount(), before) << "nothing goes before the pump";
    EXPECT_EQ(r.sprite("Sprites/UI/btn_play-half").get(), loose);
    r.pump();
    EXPECT_LT(r.cachedCount(), before);
    EXPECT_EQ(r.sprite("Sprites/UI/plain"), held) << "still referenced: kept";
    const size_t after = r.cachedCount();
    r.pump();
    EXPECT_EQ(r.cachedCount(), after) << "one release per request";
}

// An outlined text has a font of its own with the outline set once: the plain font is
// never switched (which would throw away its rendered letters), and both stay through the
// releases within a screen.
TEST_F(ResourcesTest, OutlinedTextsHaveAFontOfTheirOwn) {
    auto& r = Resources::get();
    FontPtr plain = r.font("Fonts/Comfortaa-Bold", 40);
    FontPtr outlined = r.font("Fonts/Comfortaa-Bold", 40, 3);
    if (!plain) GTEST_SKIP() << "no font on this machine";
    ASSERT_TRUE(outlined);
    EXPECT_NE(plain->font, outlined->font);
    EXPECT_EQ(TTF_GetFontOutline(plain->font), 0);
    EXPECT_EQ(TTF_GetFontOutline(outlined->font), 3);
    EXPECT_EQ(r.font("Fonts/Comfortaa-Bold", 40, 3), outlined);
    TTF_Font* was = plain->font;
    plain.reset();
    outlined.reset();
    r.releaseUnused();
    EXPECT_EQ(r.font("Fonts/Comfortaa-Bold", 40)->font, was) << "kept through a release within the screen";
}

TEST_F(ResourcesTest, ReleaseUnusedKeepsWhatIsStillHeld) {
    auto& r = Resources::get();
    SpritePtr held = r.sprite("Sprites/UI/plain");
    r.sprite("Sprites/UI/btn_play-half");
    auto sheet = r.sheet("Sprites/Horse/mane");
    SpritePtr one = sheet[0];
    sheet.clear();
    Texture* heldTexture = held->texture.get();
    size_t before = r.cachedCount();
    r.releaseUnused();
    EXPECT_LT(r.cachedCount(), before);
    EXPECT_EQ(r.sprite("Sprites/UI/plain"), held) << "still referenced: kept";
    EXPECT_EQ(r.sprite("Sprites/UI/plain")->texture.get(), heldTexture);
    EXPECT_EQ(r.sheet("Sprites/Horse/mane")[0], one) << "one held sprite keeps its sheet";

    held.reset();
    one.reset();
    r.releaseUnused();
    EXPECT_EQ(r.cachedCount(), 0u);
}
