// A screen's pictures are kept through the next screen for the way back. When that next
// screen is left in turn, the following screen's own pictures are asked for ahead; what was
// kept and is not among them goes then, so three screens' pictures are never held together.
#include <gtest/gtest.h>

#include <map>

#include "engine/resources.h"
#include "tests/engine/media_fixtures.h"

using namespace eng;
using namespace enginetest;

namespace {

class KeptImagesTest : public ::testing::Test {
protected:
    TempDir dir{"kept-images"};
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(writeSolidPng(dir / (std::string("Sprites/") + name + ".png"), 16, 16));
        ASSERT_TRUE(writeSolidPng(dir / "Sprites/sheet/s_01.png", 8, 8));
        Resources::get().clear();
        Resources::get().setContentDir(dir.str());
    }
    void TearDown() override { Resources::get().clear(); }

    // One visit of `scene` asking for `images` while it builds (and sheet "Sprites/sheet" if
    // asked); what it holds is let go when it ends.
    void visit(const std::string& scene, std::vector<std::string> images, bool withSheet = false) {
        auto& r = Resources::get();
        r.beginSceneChange();
        r.prefetchScene(scene);
        r.finishDecodes();
        r.sceneBuilding(scene);
        std::vector<SpritePtr> held;
        for (auto& i : images) held.push_back(r.sprite("Sprites/" + i));
        std::vector<SpritePtr> sheet;
        if (withSheet) sheet = r.sheet("Sprites/sheet");
        r.finishDecodes();
        r.sceneLoaded();
        textures.clear();
        for (auto& h : held) textures[h->name] = h->texture;
        if (!sheet.empty()) textures["sheet"] = sheet.front()->texture;
    }
    std::map<std::string, std::weak_ptr<Texture>> textures;
};

}  // namespace

TEST_F(KeptImagesTest, KeptPicturesTheNextScreenDoesNotShowGoWhenItsPicturesAreAskedFor) {
    auto& r = Resources::get();
    visit("C", {"c"});  // C's pictures are known from now on
    visit("A", {"a"}, true);
    auto a = textures["a"], sheet = textures["sheet"];
    visit("B", {"b"});  // A's picture and sheet are kept through B
    auto b = textures["b"];
    EXPECT_FALSE(a.expired()) << "kept for the way back";
    EXPECT_FALSE(sheet.expired());

    // Leaving B for C: A's pictures are not among C's, so they go before C has loaded.
    r.beginSceneChange();
    r.prefetchScene("C");
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(sheet.expired());
    EXPECT_FALSE(b.expired()) << "B's own picture waits for C to load (it may be kept for the way back)";
    r.sceneBuilding("C");
    r.sceneLoaded();
    EXPECT_FALSE(b.expired());
}

TEST_F(KeptImagesTest, KeptPicturesTheNextScreenShowsStay) {
    auto& r = Resources::get();
    visit("C", {"a", "c"}, true);
    visit("A", {"a"}, true);
    auto a = textures["a"], sheet = textures["sheet"];
    visit("B", {"b"});
    r.beginSceneChange();
    r.prefetchScene("C");
    EXPECT_FALSE(a.expired()) << "C shows it too: never decoded twice";
    EXPECT_FALSE(sheet.expired());
    r.sceneBuilding("C");
    EXPECT_EQ(r.sprite("Sprites/a")->texture, a.lock());
}

TEST_F(KeptImagesTest, AFirstVisitKeepsEverythingItMightUse) {
    auto& r = Resources::get();
    visit("A", {"a"});
    auto a = textures["a"];
    visit("B", {"b"});
    r.beginSceneChange();
    EXPECT_EQ(r.prefetchScene("New"), 0u);
    EXPECT_FALSE(a.expired()) << "nothing is known of the new screen";
}
