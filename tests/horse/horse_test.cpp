// The horse template and the Horse component: what setHorseInfo draws where, sorting,
// touch outlines and the hoof sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "horse/auto_sd_sprites.h"
#include "horse/horse.h"
#include "horse/horse_accessory_behaviour.h"
#include "horse/horse_animations.h"
#include "engine/resources.h"
#include "riding/riding_animations.h"
#include "horse_fixture.h"

using namespace eng;
using Type = HorseCreatorItemType;

namespace {

// Visits the object itself first, then its children depth first. The order is the same on each
// call as long as the tree does not change, which orders() depends on.
void walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (GameObject* c : o->children()) walk(c, fn);
}

// Lists the sorting orders in walk() order, root included. Two lists taken from an unchanged tree
// can therefore be compared index by index, as the sorting test does.
std::vector<int> orders(GameObject* root) {
    std::vector<int> v;
    walk(root, [&](GameObject* o) {
        for (auto* r : o->getComponents<SpriteRenderer>()) v.push_back(r->sortingOrder());
    });
    return v;
}

// Gives each test its own horse, freshly instantiated from the prefab, so components and infos
// added by one test do not reach the next.
class HorseTest : public horsetest::HorseWorld {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the prefab is instantiated in the World right
        // after it.
        HorseWorld::SetUp();
        root = World::get().instantiate("Prefabs/Horse/Horse");
        ASSERT_TRUE(root);
        horse = root->getComponent<Horse>();
        ASSERT_TRUE(horse);
    }
    // A null slot or one without a loader gives an empty path instead of a crash, so a wrong slot
    // shows up as a failed comparison.
    static std::string pathOf(GameObject* slot) {
        auto* l = slot ? slot->getComponent<AutoSDSprites>() : nullptr;
        return l ? l->loadedPath() : "";
    }
    // Needs a slot that has a renderer, as tintOf does; the template test below checks that for
    // the parts.
    static bool hasSprite(GameObject* slot) { return slot->getComponent<SpriteRenderer>()->sprite() != nullptr; }
    static Color tintOf(GameObject* o) { return o->getComponent<SpriteRenderer>()->color(); }
    // Hands back the slot's own shared pointer, so a comparison with it tests for the same object,
    // not for an equal type and id.
    static std::shared_ptr<HorseAccessory> shown(GameObject* slot) {
        return slot->getComponent<HorseAccessoryBehaviour>()->accessory;
    }
    GameObject* root = nullptr;
    Horse* horse = nullptr;
};

TEST_F(HorseTest, TemplateHasEveryPartWithRendererAndDistinctOrders) {
    GameObject* parts[] = {horse->front, horse->back, horse->tail, horse->maneNeck, horse->maneHead,
                           horse->blanket, horse->saddlePad, horse->saddle, horse->headCollar,
                           horse->decorationManeHead, horse->decorationManeNeck, horse->decorationTail,
                           horse->bandage1, horse->bandage2, horse->bandage3, horse->bandage4,
                           horse->hoof1, horse->hoof2, horse->hoof3, horse->hoof4, horse->eye};
    for (GameObject* p : parts) {
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->getComponent<SpriteRenderer>()) << p->name();
    }
    for (GameObject* p : {horse->front, horse->back, horse->hoof1, horse->hoof4, horse->eye})
        EXPECT_TRUE(hasSprite(p)) << p->name() << " is a fixed part with its own sprite";
    walk(root, [](GameObject* o) { EXPECT_TRUE(o->getComponent<SpriteRenderer>()) << o->path(); });
    // The rig gives each part its own order; the root shares the lowest.
    std::vector<int> v = orders(root);
    // Sorted, so that equal orders end up side by side where adjacent_find can see them.
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v.front(), 0);
    // Starts at the second entry because the root and the lowest part both have 0: from 0, 0, 1, 2
    // the check sees 0, 1, 2 and finds no pair.
    EXPECT_EQ(std::adjacent_find(v.begin() + 1, v.end()), v.end()) << "two parts share an order";
    // Orders start at 0, so the depth is the highest one plus one: a top order of 20 would mean a
    // depth of 21.
    EXPECT_EQ(horse->horseDepth, v.back() + 1);
}

// One case per slot rule: which accessories the horse wears, which slot is looked at,
// the path it loads and which of the worn accessories it names.
TEST_F(HorseTest, SlotsShowTheWornAccessories) {
    struct Case {
        const char* what;
        std::vector<std::pair<Type, int>> worn;
        // A pointer to member, so the table can name a slot without a horse; horse->*(c.slot)
        // below turns it into the object.
        GameObject* Horse::*slot;
        const char* path;  // "" = no sprite
        int namedIndex;    // index into worn, -1 = none
    };
    // Mane decorations end at 27 and the tail's file numbers start again from there: 28 - 27 = 1
    // gives 01. The path and the named accessory are separate columns because the head slot names
    // a decoration while drawing none.
    const Case cases[] = {
        {"mane decoration 27", {{Type::Decoration, 27}}, &Horse::decorationManeNeck,
         "Sprites/Horse/decoration/deko_mane_neck_27-half", 0},
        {"head slot names the mane decoration without drawing it", {{Type::Decoration, 27}}, &Horse::decorationManeHead, "", 0},
        {"decoration 28 goes to the tail as 01", {{Type::Decoration, 28}}, &Horse::decorationTail,
         "Sprites/Horse/decoration/assets_horse_deko_tail_01-half", 0},
        {"tail decoration leaves the mane empty", {{Type::Decoration, 28}}, &Horse::decorationManeNeck, "", -1},
        {"the later of two saddles wins", {{Type::Saddle, 2}, {Type::Saddle, 31}}, &Horse::saddle,
         "Sprites/Horse/saddle/assets_horse_saettel_31-half", 1},
        {"saddle pad", {{Type::SaddlePad, 4}}, &Horse::saddlePad, "Sprites/Horse/saddle_pad/assets_horse_schabracke_04-half", 0},
        {"head collar", {{Type::HeadCollar, 53}}, &Horse::headCollar, "Sprites/Horse/head_collar/assets_horse_halfter_53-half", 0},
        {"blanket", {{Type::Blanket, 12}}, &Horse::blanket, "Sprites/Horse/blanket/assets_horse_decke_12-half", 0},
        {"bandage on the near front leg", {{Type::Bandage, 7}}, &Horse::bandage1, "Sprites/Horse/bandage/assets_horse_bandagen_07-half", 0},
        {"bandage on the far hind leg", {{Type::Bandage, 7}}, &Horse::bandage4, "Sprites/Horse/bandage/assets_horse_bandagen_07-half", 0},
        {"mane and colour items draw nothing", {{Type::Mane, 3}, {Type::Color, 2}, {Type::Tail, 1}}, &Horse::saddle, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto info = std::make_shared<HorseInfo>();
        // Pushed in the order of the table, so namedIndex can be used on info->accessories
        // directly.
        for (auto [t, id] : c.worn) info->accessories.push_back(std::make_shared<HorseAccessory>(t, id));
        // Start from a horse wearing something everywhere, so leftovers would show.
        auto dressed = std::make_shared<HorseInfo>();
        // Two decorations, since 1 fills the mane slots and 30 the tail slot; one alone would
        // leave a slot that could not show leftovers.
        for (auto [t, id] : std::vector<std::pair<Type, int>>{{Type::Saddle, 1}, {Type::SaddlePad, 1}, {Type::Blanket, 1},
                                                              {Type::HeadCollar, 1}, {Type::Bandage, 1}, {Type::Decoration, 1},
                                                              {Type::Decoration, 30}})
            dressed->accessories.push_back(std::make_shared<HorseAccessory>(t, id));
        horse->setHorseInfo(dressed);
        // The second call has to empty whatever the first one filled and the new info does not
        // mention.
        horse->setHorseInfo(info);
        GameObject* slot = horse->*(c.slot);
        if (*c.path) {
            EXPECT_EQ(pathOf(slot), c.path);
            EXPECT_TRUE(hasSprite(slot)) << "the artwork for this path exists";
        } else {
            EXPECT_FALSE(hasSprite(slot));
        }
        // Compares pointers. With two saddles worn, index 1 means the slot must hold the very
        // object for saddle 31, and -1 means it must hold none.
        EXPECT_EQ(shown(slot), c.namedIndex < 0 ? nullptr : info->accessories[c.namedIndex]);
    }
}

TEST_F(HorseTest, HairPathsAndColoursComeFromTheManeFields) {
    auto info = std::make_shared<HorseInfo>();
    info->tailID = 3;
    info->maneID = 12;
    info->maneColor = "8a6646";
    // Deliberately far from the mane colour, so a tail tinted from its own field would fail the
    // brown check below.
    info->tailColor = "00ff00";  // not drawn
    info->furColor = "FFFFFF";
    horse->setHorseInfo(info);
    EXPECT_EQ(pathOf(horse->tail), "Sprites/Horse/tail/horse_tail_03-half");
    // A mane beyond the eight there are (an old or edited save keeps it) is drawn as the
    // nearest one, never as a bald horse.
    EXPECT_EQ(pathOf(horse->maneNeck), "Sprites/Horse/mane/horse_mane_neck_08-half");
    EXPECT_EQ(pathOf(horse->maneHead), "Sprites/Horse/mane/horse_mane_head_08-half");
    EXPECT_EQ(info->maneID, 12) << "the stored value stays";
    // The stored text is read as three hex pairs: 8a, 66, 46. Hair artwork on the tail, neck and
    // head shares this one tint.
    const Color brown = Color::rgb8(0x8a, 0x66, 0x46);
    for (GameObject* o : {horse->tail, horse->maneNeck, horse->maneHead}) EXPECT_EQ(tintOf(o), brown) << o->name();
    EXPECT_TRUE(hasSprite(horse->tail));
    EXPECT_TRUE(hasSprite(horse->maneNeck));
    // Tail ids are pulled into 1 to 8 from both sides: 0 and -4 become 1, 99 becomes 8.
    for (auto [stored, drawn] : {std::pair{0, "01"}, std::pair{-4, "01"}, std::pair{99, "08"}}) {
        info->tailID = stored;
        // The same info object is passed again after a change, so setHorseInfo must redraw even
        // when the pointer is the one it already had.
        horse->setHorseInfo(info);
        EXPECT_EQ(pathOf(horse->tail), std::string("Sprites/Horse/tail/horse_tail_") + drawn + "-half") << stored;
        EXPECT_TRUE(hasSprite(horse->tail));
    }
    // Front, back and the coat parts follow furColor, which is white here, and must not pick up
    // the brown of the hair.
    for (GameObject* o : {horse->front, horse->back}) EXPECT_EQ(tintOf(o), Color::white());
    for (GameObject* o : horse->coatParts) EXPECT_EQ(tintOf(o), Color::white()) << o->name();

    // Zero is treated differently for the two kinds of hair: the tail above falls back to 01,
    // while the mane is not drawn at all.
    info->maneID = 0;
    horse->setHorseInfo(info);
    EXPECT_FALSE(hasSprite(horse->maneNeck)) << "mane 0 is no mane";
    EXPECT_FALSE(hasSprite(horse->maneHead));
}

TEST_F(HorseTest, BrokenColourStringsDrawLightGreySilently) {
    std::vector<std::string> logged;
    // The sink refers to the local list, so it has to be taken out again before the test returns.
    // The checks in between are EXPECTs, which do not leave the function early.
    setLogSink([&](const std::string& l) { logged.push_back(l); });
    struct Case {
        std::optional<std::string> text;
        Color want;
    };
    // A valid colour is exactly six hex digits in either case, without a leading #. Five digits or
    // a letter such as z make the whole text fall back; nothing is read in part.
    const Case cases[] = {
        {std::nullopt, kHorseFallbackColor}, {"", kHorseFallbackColor},      {"zz0000", kHorseFallbackColor},
        {"12345", kHorseFallbackColor},      {"#ff0000", kHorseFallbackColor}, {"c68642", Color::rgb8(0xc6, 0x86, 0x42)},
        {"C68642", Color::rgb8(0xc6, 0x86, 0x42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)"));
        auto info = std::make_shared<HorseInfo>();
        info->furColor = c.text;
        // The fur text reaches back and front, the mane text reaches mane and tail, so both ways
        // of reading a colour are covered by the four checks.
        info->maneColor = c.text;
        horse->setHorseInfo(info);
        EXPECT_EQ(tintOf(horse->back), c.want);
        EXPECT_EQ(tintOf(horse->front), c.want);
        EXPECT_EQ(tintOf(horse->maneNeck), c.want);
        EXPECT_EQ(tintOf(horse->tail), c.want);
    }
    setLogSink(nullptr);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(HorseTest, SortingMovesTheWholeTreeKeepingItsOrder) {
    std::vector<int> before = orders(root);
    int lo = *std::min_element(before.begin(), before.end());
    int hi = *std::max_element(before.begin(), before.end());
    ASSERT_EQ(lo, 0);
    // Returns the first order above the horse, where the next thing can be placed: with a top
    // order of 20, index 8 gives 29.
    EXPECT_EQ(horse->sortHorseToIndex(8), hi + 8 + 1);
    std::vector<int> at8 = orders(root);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(at8[i], before[i] + 8);
    EXPECT_EQ(horse->lowestIndex, 8);
    EXPECT_EQ(horse->sortHorseToIndex(52), hi + 52 + 1);
    std::vector<int> at52 = orders(root);
    // The index is absolute. Going from 8 to 52 must give the original order plus 52, not plus 60,
    // so shifts do not add up.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(at52[i], before[i] + 52);
    EXPECT_EQ(horse->sortHorseToIndex(0), hi + 1) << "and back";
    EXPECT_EQ(orders(root), before);
}

TEST_F(HorseTest, DepthIsTheSpanOfOrdersInAnyTreeShape) {
    // Twenty-one renderers with orders 0 to 20 (shuffled), laid out flat, as a chain and as
    // a little tree; a root without its own renderer must not count.
    const int shuffled[21] = {7, 0, 13, 20, 1, 5, 9, 2, 19, 3, 11, 4, 17, 6, 15, 8, 10, 12, 14, 16, 18};
    // Adds a renderer with the given order to an object; objects not passed through here have
    // none.
    auto withOrder = [](GameObject* o, int order) { o->addComponent<SpriteRenderer>()->setSortingOrder(order); };
    std::vector<std::function<GameObject*()>> shapes = {
        [&] {
            GameObject* r = World::get().create("Flat");
            for (int o : shuffled) withOrder(World::get().create("p", r), o);
            return r;
        },
        [&] {
            GameObject* r = World::get().create("Chain");
            GameObject* at = r;
            for (int o : shuffled) {
                // Each new object becomes the parent of the next, so the chain is 21 levels deep
                // below its bare root.
                at = World::get().create("p", at);
                withOrder(at, o);
            }
            return r;
        },
        [&] {
            GameObject* r = World::get().create("Tree");
            withOrder(r, shuffled[0]);
            GameObject* a = World::get().create("a", r);
            GameObject* b = World::get().create("b", r);
            // Multiples of three hang below b, each under an extra q without a renderer, and the
            // rest below a. That is 6 + 14 parts plus the root's own order 7, again 21 renderers.
            for (int i = 1; i < 21; ++i) withOrder(World::get().create("p", i % 3 ? a : World::get().create("q", b)), shuffled[i]);
            return r;
        },
    };
    for (auto& make : shapes) {
        GameObject* r = make();
        SCOPED_TRACE(r->name());
        // Highest minus lowest plus one: 20 - 0 + 1 = 21.
        EXPECT_EQ(horse->GetHorseDepth(r), 21);
        // Measuring also stores the result in the horse, even when the tree measured is not its
        // own. Whoever measures something else changes horseDepth.
        EXPECT_EQ(horse->horseDepth, 21);
    }
    // Shifted orders span the same depth.
    horse->sortHorseToIndex(100);
    int d = horse->GetHorseDepth(root);
    std::vector<int> v = orders(root);
    // Both ends move by 100 and cancel out, so a horse sorted far up is no deeper than before.
    EXPECT_EQ(d, *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end()) + 1);
}

TEST_F(HorseTest, TagAndLayerReachEveryPart) {
    horse->setTag("HorseManeTail");
    horse->putHorseOnSortingLayer("UI");
    walk(root, [](GameObject* o) {
        // The root is part of the walk, so it has to take the tag and the layer too.
        EXPECT_EQ(o->tag(), "HorseManeTail") << o->path();
        for (auto* r : o->getComponents<SpriteRenderer>()) EXPECT_EQ(r->sortingLayer(), "UI") << o->path();
    });
}

TEST_F(HorseTest, TouchOutlinesFollowTheSprites) {
    auto info = std::make_shared<HorseInfo>();
    info->maneID = 2;
    info->accessories.push_back(std::make_shared<HorseAccessory>(Type::Saddle, 5));
    horse->setHorseInfo(info);
    // Added after the info is set and before the outlines are made, so that addPolygonCollider2D
    // finds a foreign collider to clear away.
    horse->saddle->addComponent<BoxCollider2D>();  // an old outline is replaced
    horse->addPolygonCollider2D();
    horse->addPolygonCollider2D();  // calling again does not pile them up
    walk(root, [](GameObject* o) {
        // An object with a sprite must end up with exactly one polygon, one without a sprite with
        // none, so empty slots cannot be touched.
        bool drawn = o->getComponent<SpriteRenderer>()->sprite() != nullptr;
        EXPECT_EQ(o->getComponents<PolygonCollider2D>().size(), drawn ? 1u : 0u) << o->path();
        EXPECT_FALSE(o->getComponent<BoxCollider2D>()) << o->path();
        if (auto* pc = o->getComponent<PolygonCollider2D>()) {
            EXPECT_FALSE(pc->paths.empty()) << o->path();
        }
    });
    // A point on the mane's hair hits the mane; the empty corner of its sprite does not.
    const Sprite& s = *horse->maneNeck->getComponent<SpriteRenderer>()->sprite();
    auto* pc = horse->maneNeck->getComponent<PolygonCollider2D>();
    auto world = [&](int px, int py) {
        // Pixels count down from the top and local units count up, hence the swapped subtraction
        // for y. With a pivot of 50, 40 and 100 pixels per unit, pixel 70, 10 lands at 0.2, 0.3.
        Vec3 local{(px - s.pivot.x) / s.pixelsPerUnit, (s.pivot.y - py) / s.pixelsPerUnit, 0};
        return horse->maneNeck->transform().transformPoint(local).xy();
    };
    int hx = -1, hy = -1;
    // Looks for the first pixel in the middle of a fully opaque 5 by 5 block, so a slightly
    // simplified outline still encloses it. The margin of 2 keeps the block inside the sprite, and
    // s.x and s.y shift it to the sprite's place in the texture.
    for (int y = 2; y < s.h - 2 && hx < 0; ++y)
        for (int x = 2; x < s.w - 2 && hx < 0; ++x) {
            bool solid = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) solid = solid && s.texture->alphaAt(s.x + x + dx, s.y + y + dy) == 255;
            if (solid) hx = x, hy = y;
        }
    // hx stays -1 when no such block exists, and there would be no point to test.
    ASSERT_GE(hx, 0);
    EXPECT_TRUE(pc->overlapPoint(world(hx, hy)));
    // Checked first, because a miss at this corner proves nothing unless the corner is
    // transparent.
    ASSERT_EQ(s.texture->alphaAt(s.x, s.y), 0) << "the mane sprite's corner is clear";
    EXPECT_FALSE(pc->overlapPoint(world(0, 0)));
}

TEST_F(HorseTest, DisableColliderSwitchesOffEveryOutlineAndDropsTheBody) {
    horse->setHorseInfo(std::make_shared<HorseInfo>());
    horse->addPolygonCollider2D();
    root->addComponent<Rigidbody2D>();
    // Put on the root after the outlines, so switching off must reach colliders of another kind as
    // well as the polygons.
    root->addComponent<BoxCollider2D>();
    horse->DisableCollider();
    // No frame runs in between, so the body has to be gone as soon as the call returns. The
    // colliders stay in place and are merely disabled.
    EXPECT_FALSE(root->getComponent<Rigidbody2D>());
    int outlines = 0;
    walk(root, [&](GameObject* o) {
        for (auto* c : o->getComponents<Collider2D>()) {
            ++outlines;
            EXPECT_FALSE(c->enabled()) << o->path();
        }
    });
    // Shows that the loop had outlines to look at; with none, the checks inside would pass
    // untested.
    EXPECT_GT(outlines, 10);
}

// On the track the gallop runs at the horse's speed, and so do its hoof beats; a ride held
// still, a standing horse and a jump or landing sound are without them.
TEST_F(HorseTest, HoofBeatsKeepStepWithTheTracksGallop) {
    auto* anim = root->getComponent<Animator>();
    auto* audio = root->getComponent<AudioSource>();
    ASSERT_TRUE(anim && audio);
    const auto usual = anim->controller;
    anim->controller = ridingHorseController(usual);
    // Counts the beats during a stretch of simulated time at 60 steps a second. The horse and its
    // animator are stepped by hand, and the difference of two totals keeps earlier beats out.
    const auto beatsIn = [&](float seconds) {
        const int before = horse->hoofBeatsPlayed();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            horse->update();
            anim->advance(1.f / 60);
        }
        return horse->hoofBeatsPlayed() - before;
    };
    anim->play("horse_running");
    for (float horseSpeed : {0.065f, 0.2f, 0.365f}) {  // the track's slowest, middle and fastest
        // The three values come to 0.825, 1.5 and 2.325.
        const float speed = horseSpeed * 5 + 0.5f;     // as the ride sets it
        anim->setFloat("speed", speed);
        // Half a second is run uncounted first, so the change of speed does not fall into the
        // measured stretch.
        beatsIn(0.5f);
        // Four beats per stride, and speed / kGallopLength strides a second: at speed 1.5 that is
        // 3 * 4 * 1.5 = 18 over the length. The 1.5 of tolerance covers a beat falling just inside
        // or outside the stretch.
        EXPECT_NEAR(beatsIn(3.f), 3.f * 4.f * speed / HorseAnimations::kGallopLength, 1.5f) << speed;
        EXPECT_FALSE(audio->isPlaying()) << "beats sound on top, the horse's own clip stays free";
    }
    anim->setFloat("speed", 0.0001f);  // the ride paused: frozen mid-stride
    EXPECT_EQ(beatsIn(2.f), 0);
    // Back to a speed that does give beats, so the silence checked next can come only from the
    // clip being played.
    anim->setFloat("speed", 1.5f);
    for (const char* clip : {"horse_jump", "horse_land"}) {
        audio->setClip(Resources::get().clip(std::string("Audio/SFX/") + clip));
        ASSERT_TRUE(audio->clip()) << clip;
        audio->play();
        EXPECT_EQ(beatsIn(0.3f), 0) << clip << " plays to its end alone";
        // Stopping the clip must be enough to bring the beats back; the animator is not restarted.
        audio->stop();
        EXPECT_GT(beatsIn(1.f), 4) << "after " << clip;
    }
    // Off the track the usual controller walks and stands.
    anim->controller = usual;
    anim->play("horse_standing");
    anim->setFloat("speed", 0.f);
    EXPECT_EQ(beatsIn(2.f), 0);
    anim->play("horse_walking");
    anim->setFloat("speed", 0.5f);
    anim->setFloat("walkingSpeed", 1.f);
    // No speed factor here: 0.5 belongs to the walk, and walkingSpeed 1 plays it at its own
    // length.
    EXPECT_NEAR(beatsIn(3.f), 3.f * 4.f / HorseAnimations::kWalkLength, 1.5f);
}

TEST_F(HorseTest, SpeedChoosesTheGaitAndJumpsReturnToIt) {
    auto* anim = root->getComponent<Animator>();
    frame();
    EXPECT_EQ(anim->currentStateName(), "horse_standing");
    // The order of the steps matters. Coming down from 0.75, a speed of 0.68 keeps the gallop and
    // 0.6 drops to the walk. The last step goes from standing straight to the gallop.
    const std::pair<float, const char*> steps[] = {
        {0.5f, "horse_walking"}, {0.75f, "horse_running"}, {0.68f, "horse_running"}, {0.6f, "horse_walking"},
        {0.0001f, "horse_standing"}, {1.2f, "horse_running"},
    };
    for (auto [speed, state] : steps) {
        anim->setFloat("speed", speed);
        // A single frame has to be enough for the change of gait.
        frame();
        EXPECT_EQ(anim->currentStateName(), state) << speed;
    }
    anim->setTrigger("jump");
    frame();
    EXPECT_EQ(anim->currentStateName(), "horse_jump");
    // A hundred frames leave time for the jump and the landing. Speed is still 1.2 from the last
    // step, so the gallop is the gait to return to.
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(anim->currentStateName(), "horse_running") << "back to the gallop after landing";
}

TEST_F(HorseTest, PosesMoveThePartsButNeverTheRoot) {
    auto* anim = root->getComponent<Animator>();
    // Away from the origin, so an animation that wrote the root's position would be noticed.
    root->transform().setLocalPosition({3, -2, 0});
    auto rest = [&](GameObject* o) { return o->transform().localRotation(); };
    anim->setFloat("speed", 1.2f);
    float minLeg = 1e9f, maxLeg = -1e9f;
    for (int i = 0; i < 60; ++i) {
        frame();
        // The hoof hangs from its leg, so the parent's rotation is the one that swings. The
        // extremes over 60 frames are kept because a single frame could catch the leg at rest.
        minLeg = std::min(minLeg, rest(horse->hoof1->parent()));
        maxLeg = std::max(maxLeg, rest(horse->hoof1->parent()));
    }
    EXPECT_GT(maxLeg - minLeg, 40.f) << "the legs gallop";
    EXPECT_EQ(root->transform().localPosition(), Vec3(3, -2, 0));
}

}  // namespace
