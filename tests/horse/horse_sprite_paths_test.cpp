// Every sprite the horse code can ask for, for every id in range, is in the generated
// content: hair, accessories, the fixed parts of the rig and the card artwork.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/renderers.h"
#include "horse/auto_sd_sprites.h"
#include "horse/horse.h"
#include "horse/horse_rig.h"
#include "horse/item_unlock_logic.h"
#include "horse_fixture.h"

using namespace eng;
using Type = HorseCreatorItemType;

namespace {

using SpritePathTest = horsetest::HorseWorld;

TEST(SpritePathRules, SuffixAndTwoDigitIds) {
    // Just the ending decides: a path already ending in -half is left alone, a trailing -quarter
    // is swapped for -half, and -quarter-half stays because it already ends in -half.
    const std::pair<const char*, const char*> suffix[] = {
        {"Sprites/Horse/tail/horse_tail_03", "Sprites/Horse/tail/horse_tail_03-half"},
        {"Sprites/UI/star-half", "Sprites/UI/star-half"},
        {"Sprites/UI/star-quarter", "Sprites/UI/star-half"},
        {"Sprites/UI/star-quarter-half", "Sprites/UI/star-quarter-half"},
        {"", "-half"},
    };
    for (auto [in, out] : suffix) EXPECT_EQ(applyResolutionSuffix(in), out) << in;
    EXPECT_EQ(twoDigitId(3), "03");
    EXPECT_EQ(twoDigitId(12), "12");
    // Two digits are a minimum, not a cut: 3 is padded to 03, while 105 keeps its three digits.
    EXPECT_EQ(twoDigitId(105), "105");
    EXPECT_EQ(twoDigitId(0), "00");
}

TEST_F(SpritePathTest, EveryIdInRangeHasItsSprite) {
    std::vector<std::string> paths;
    for (int id = 1; id <= 8; ++id) {
        paths.push_back(horseTailSpritePath(id));
        paths.push_back(horseManeNeckSpritePath(id));
        paths.push_back(horseManeHeadSpritePath(id));
    }
    for (int id = 1; id <= 12; ++id) paths.push_back(horseAccessorySpritePath(Type::Blanket, id));
    // The unlock rules' categories with their counts; decorations 28 to 54 are tail ones.
    for (const auto& tab : ItemUnlockLogic::horseBoxTabs) {
        // Hair was added above, eight ids with three paths each, so taking these tabs too would
        // throw off the sum below.
        if (tab.itemType == Type::Mane || tab.itemType == Type::Tail) continue;
        for (int id = 1; id <= tab.count; ++id) paths.push_back(horseAccessorySpritePath(tab.itemType, id));
    }
    // Adds up to 272 paths. A changed count in horseBoxTabs fails here instead of quietly
    // shortening the loop.
    ASSERT_EQ(paths.size(), 24u + 12u + 50u + 33u + 53u + 46u + 54u);
    int missing = 0;
    for (const std::string& p : paths) {
        if (!Resources::get().sprite(applyResolutionSuffix(p))) {
            ADD_FAILURE() << "missing " << p;
            // Gives up at the 21st missing sprite, so absent content does not print hundreds of
            // failures.
            if (++missing > 20) break;
        }
        // Inside the loop, so that unused artwork is let go path by path rather than piling up.
        Resources::get().releaseUnused();
    }
}

TEST_F(SpritePathTest, LoaderPutsSheetAndSingleSpritesOnItsRenderer) {
    GameObject* o = World::get().create("Card");
    auto* r = o->addComponent<SpriteRenderer>();
    auto* loader = o->addComponent<AutoSDSprites>();
    // The suffix goes on the sheet, not on the entry: mane-half is loaded and horse_mane_03 is
    // looked up in it by its bare name.
    loader->loadSprite("Sprites/Horse/mane", "horse_mane_03");
    ASSERT_TRUE(r->sprite());
    EXPECT_EQ(r->sprite()->name, "horse_mane_03");
    EXPECT_EQ(loader->loadedPath(), "Sprites/Horse/mane-half");
    // A failed load must clear the renderer; the sprite from the load before may not stay visible.
    loader->loadSprite("Sprites/Horse/mane", "horse_mane_99");
    EXPECT_FALSE(r->sprite()) << "no entry of that name";
    loader->loadSprite("Sprites/Horse/tail/horse_tail_02-quarter");
    ASSERT_TRUE(r->sprite());
    // Unlike an entry of a sheet, a single sprite carries the suffix in its name.
    EXPECT_EQ(r->sprite()->name, "horse_tail_02-half");
    loader->loadSprite("Sprites/Horse/tail/horse_tail_42");
    EXPECT_FALSE(r->sprite());
}

TEST_F(SpritePathTest, FixedPartsOfTheRigHaveTheirSprites) {
    auto rig = HorseRig::current();
    ASSERT_TRUE(rig) << "Data/horse_rig.json in the content folder";
    int fixed = 0;
    for (const auto& p : rig->parts) {
        if (p.sprite.empty()) continue;
        ++fixed;
        EXPECT_TRUE(Resources::get().sprite(applyResolutionSuffix(p.sprite))) << p.name << ": " << p.sprite;
    }
    // 2 + 4 + 4 + 1 = 11. Without this floor a rig whose parts had lost their sprite paths would
    // pass with nothing checked.
    EXPECT_GE(fixed, 11) << "body halves, four legs, four hooves, eye";
}

TEST_F(SpritePathTest, CardAndPortraitArtworkIsThere) {
    for (const char* prefab : {"Prefabs/Horse/HorseProfile", "Prefabs/Horse/HorsePortrait"}) {
        GameObject* root = World::get().instantiate(prefab);
        ASSERT_TRUE(root) << prefab;
        std::function<void(GameObject*)> walk = [&](GameObject* o) {
            // Returning here leaves out the horse's children as well, since the loop that descends
            // comes later.
            if (o->getComponent<Horse>()) return;  // the horse's slots start empty
            if (auto* r = o->getComponent<SpriteRenderer>()) {
                EXPECT_TRUE(r->sprite()) << o->path();
            }
            for (GameObject* c : o->children()) walk(c);
        };
        walk(root);
    }
}

}  // namespace
