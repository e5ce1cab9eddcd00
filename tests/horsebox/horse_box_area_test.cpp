// Touches in the box: taking accessories off by dragging, putting them back, taps, and
// the grooming tools; then the hoof-cleaning panel.
#include <gtest/gtest.h>

#include "box_fixture.h"
#include "creator/horse_creator_container.h"
#include "engine/audio.h"
#include "engine/renderers.h"
#include "engine/script_driver.h"
#include "engine/gestures.h"
#include "horsebox/horse_box_hoof_cleaning.h"
#include "ui/scene_kit.h"

using namespace eng;
using namespace boxtest;

namespace {
AudioSource& areaAudio() { return *area().getComponent<AudioSource>(); }
std::string clipName(AudioSource& s) { return s.clip() ? s.clip()->name : ""; }
// A point on the coat with coat 1.5 units to either side (the brush strokes there).
Vec2 coatPoint() {
    auto coat = [](Vec2 p) { return hasTag(Physics::get().overlapPointAll(p), "HorseDirtStencil"); };
    for (float y = 4.f; y > -3.f; y -= 0.15f)
        for (float x = -4.f; x < 4.f; x += 0.15f)
            if (coat({x, y}) && coat({x + 1.5f, y + 0.2f}) && coat({x - 1.5f, y - 0.2f})) return {x, y};
    return {99, 99};
}
}  // namespace

TEST(HorseBoxInteractiveArea, DraggingTheSaddleOffAndBackOn) {
    openBox({.worn = {{T::Saddle, 1}, {T::HeadCollar, 3}}});
    const Vec2 onSaddle = pointOnAccessory(T::Saddle);
    ASSERT_LT(onSaddle.x, 50) << "no point on the saddle";
    // Beside the horse: the saddle stays off; its bonus left already when the pan began.
    drag(onSaddle, {onSaddle + Vec2{0.3f, 0}}, false);
    EXPECT_EQ(clipName(areaAudio()), "pickup");
    EXPECT_EQ(horse().staminaPlus, 0) << "the bonus leaves at the start of the pan";
    ASSERT_NE(area().draggedAccessory(), nullptr);
    harness::move(besideHorse());
    harness::frames(2);
    harness::release(besideHorse());
    harness::frames(1);
    EXPECT_EQ(worn(), (std::vector<std::pair<T, int>>{{T::HeadCollar, 3}}));
    EXPECT_EQ(area().draggedAccessory(), nullptr);
    EXPECT_EQ(World::get().find("DraggedAccessory"), nullptr);
    EXPECT_GT(horse().unlockedAccessories.size(), 0u);

    // Dropped on the body: back on, as the last entry, with the equip sound.
    box().addItemToHorse(T::Saddle, 1);
    box().addItemToHorse(T::HeadCollar, 3);  // head collar last again
    const Vec2 p = pointOnAccessory(T::Saddle);
    drag(p, {p + Vec2{0.3f, 0}, bodyPoint()});
    EXPECT_EQ(worn(), (std::vector<std::pair<T, int>>{{T::HeadCollar, 3}, {T::Saddle, 1}}));
    EXPECT_EQ(horse().staminaPlus, 5);
    auto* boxAudio = box().getComponent<AudioSource>();
    EXPECT_EQ(clipName(*boxAudio), "equip");
}

TEST(HorseBoxInteractiveArea, ACardPulledOutOfTheDrawerOntoTheHorseGoesOn) {
    openBox();
    for (int id : {1, 2}) horse().unlockedAccessories.push_back(std::make_shared<HorseAccessory>(T::Saddle, id));
    World::get().findWithTag("StickerMenuContainer")->getComponent<HorseCreatorContainer>()->fillWithItems(0);
    harness::frames(1);
    GameObject* card = World::get().find("Item_Accessory_01");  // the first saddle
    ASSERT_NE(card, nullptr);
    const Vec2 start = harness::centerOf(card);
    drag(start, {start + Vec2{0, 1.5f}, bodyPoint()});
    EXPECT_EQ(worn(), (std::vector<std::pair<T, int>>{{T::Saddle, 1}}));
    EXPECT_EQ(horse().staminaPlus, 5);
    // A tap on a card and then on the horse does the same for the next saddle.
    harness::tap(harness::centerOf(World::get().find("Item_Accessory_02")));
    harness::tap(bodyPoint());
    EXPECT_EQ(worn(), (std::vector<std::pair<T, int>>{{T::Saddle, 2}}));
}

TEST(HorseBoxInteractiveArea, ThePanOnTheBareBodyAndATapWithoutSelectionChangeNothing) {
    openBox({.worn = {{T::Saddle, 1}}});
    const Vec2 body = bodyPoint();
    drag(body, {body + Vec2{0.3f, 0}, besideHorse()});
    EXPECT_EQ(worn(), (std::vector<std::pair<T, int>>{{T::Saddle, 1}}));
    harness::tap(body);
    EXPECT_EQ(worn(), (std::vector<std::pair<T, int>>{{T::Saddle, 1}}));
    EXPECT_EQ(horse().maneID, 1);
}

TEST(HorseBoxInteractiveArea, BrushingLeavesStrandsWithItsSoundAndTheBrushGoesBack) {
    openBox();
    GameObject* brush = World::get().find("brush_1");
    const Vec2 from = harness::centerOf(brush);
    const Vec2 body = coatPoint();
    ASSERT_LT(body.x, 50);
    drag(from, {from + Vec2{0.3f, 0}, body, body + Vec2{1.5f, 0.2f}, body + Vec2{-1.5f, -0.2f}}, false);
    ASSERT_NE(area().heldTool(), nullptr);
    EXPECT_FALSE(brush->activeSelf()) << "the hook shows empty while the brush is held";
    EXPECT_TRUE(areaAudio().isPlaying());
    EXPECT_EQ(clipName(areaAudio()), "inside_box_brush");
    EXPECT_TRUE(areaAudio().loop);
    GameObject* hairs = area().hairs;
    EXPECT_GT(hairs->children().size(), 5u);
    // Off the horse the sound stops; letting go hangs the brush back up.
    harness::move(besideHorse());
    harness::frames(2);
    EXPECT_FALSE(areaAudio().isPlaying());
    harness::release(besideHorse());
    harness::frames(1);
    EXPECT_EQ(area().heldTool(), nullptr);
    EXPECT_TRUE(brush->activeSelf());
    // The strands fade out and go.
    harness::seconds(3.5f);
    EXPECT_EQ(hairs->children().size(), 0u);

    // The comb has its own sound.
    const Vec2 comb = harness::centerOf(World::get().find("brush_2"));
    harness::frames(1);
    drag(comb, {comb + Vec2{0.3f, 0}, body, body + Vec2{1.f, 0}}, false);
    EXPECT_EQ(clipName(areaAudio()), "inside_box_comb");
    harness::release(body + Vec2{1.f, 0});
    harness::frames(1);
    EXPECT_FALSE(areaAudio().isPlaying()) << "lifting the finger stops the sound";
}

TEST(HorseBoxInteractiveArea, TheBucketGrowsAtTheHorseAndTheHorseDrinks) {
    openBox();
    const Vec2 from = harness::centerOf(World::get().find("bucket"));
    const Vec2 body = bodyPoint();
    drag(from, {from + Vec2{0.3f, 0}, besideHorse()}, false);
    ASSERT_NE(area().heldTool(), nullptr);
    EXPECT_FLOAT_EQ(area().heldTool()->transform().localScale().x, 1.f);
    for (int i = 1; i <= 8; ++i) {
        harness::move(besideHorse() + (body - besideHorse()) * (i / 8.f));
        harness::frames(1);
    }
    EXPECT_FLOAT_EQ(area().heldTool()->transform().localScale().x, HorseBoxInteractiveArea::kBucketScale);
    EXPECT_FLOAT_EQ(area().heldTool()->transform().localScale().y, HorseBoxInteractiveArea::kBucketScale);
    EXPECT_EQ(area().hairs->children().size(), 0u) << "the bucket leaves no strands";
    harness::release(body);
    harness::frames(1);
    EXPECT_EQ(clipName(areaAudio()), "inside_box_drink");
    EXPECT_TRUE(World::get().find("bucket")->activeSelf());
    EXPECT_NE(World::get().find("Joy"), nullptr) << "the horse shows it likes the water";
    harness::seconds(2.f);
    EXPECT_EQ(World::get().find("Joy"), nullptr) << "the hearts fade and go";
}

// ---- hoof cleaning ------------------------------------------------------------------

TEST(HorseBoxHoofCleaning, EachMovementFadesADirtSpotByFiveHundredths) {
    struct Case {
        float from, to;
    };
    // 12.5 rounds to 12 and 37.5 to 38: a half goes to the even neighbour.
    for (Case c : {Case{1.f, 0.95f}, Case{0.5f, 0.45f}, Case{0.125f, 0.07f}, Case{0.375f, 0.33f},
                   Case{0.03f, 0.f}, Case{0.f, 0.f}, Case{0.05f, 0.f}})
        EXPECT_FLOAT_EQ(HorseBoxHoofCleaning::fadedAlpha(c.from), c.to) << c.from;
    float a = 1.f;
    for (int i = 0; i < 19; ++i) a = HorseBoxHoofCleaning::fadedAlpha(a);
    EXPECT_GT(a, 0.f) << "19 movements are not enough";
    a = HorseBoxHoofCleaning::fadedAlpha(a);
    EXPECT_EQ(a, 0.f);
    EXPECT_EQ(HorseBoxHoofCleaning::fadedAlpha(a), 0.f);
}

namespace {
// A small panel: a hoof at the origin, one clod on it and one clod far beside it, and a
// pick of 0.4 x 0.4 units.
struct Panel {
    HorseBoxHoofCleaning* cleaning;
    SpriteRenderer* onHoof;
    SpriteRenderer* beside;
    AudioSource* audio;
};

GameObject* square(World& w, GameObject* parent, const char* name, Vec2 at, float half, const char* tag) {
    GameObject* o = w.create(name, parent);
    o->transform().setLocalPosition({at.x, at.y, 0});
    if (tag) o->setTag(tag);
    o->addComponent<SpriteRenderer>();
    auto* pc = o->addComponent<PolygonCollider2D>();
    pc->paths = {{{-half, -half}, {half, -half}, {half, half}, {-half, half}}};
    pc->refresh();
    return o;
}

Panel smallPanel() {
    harness::reset();
    World& w = World::get();
    World::Batch b(w);
    scenekit::camera(w);
    scenekit::sceneManager(w);
    GameObject* root = w.create("Panel");
    root->addComponent<BoxCollider2D>()->setSize({60, 30});
    root->addComponent<PanGesture>();
    root->addComponent<AudioSource>();
    square(w, root, "Hoof", {0, 0}, 2, "Hoof");
    GameObject* dirt = w.create("Dirt", root);
    SpriteRenderer* on = square(w, dirt, "OnHoof", {0, 0}, 0.3f, "HoofDirt")->getComponent<SpriteRenderer>();
    SpriteRenderer* off = square(w, dirt, "Beside", {8, 0}, 0.3f, "HoofDirt")->getComponent<SpriteRenderer>();
    GameObject* pick = square(w, nullptr, "Pick", {-9, -5}, 0.2f, nullptr);
    auto* c = root->addComponent<HorseBoxHoofCleaning>();
    c->tool = pick;
    c->hoofDirtContainer = dirt;
    return {c, on, off, root->getComponent<AudioSource>()};
}
}  // namespace

TEST(HorseBoxHoofCleaning, TheSoundPlaysOnlyWhileThePickTouchesTheHoof) {
    Panel p = smallPanel();
    harness::frames(1);
    // Beside the hoof: the clod there fades, silently.
    drag({8.3f, 3}, {{8.2f, 2}, {8.f, 0.f}}, false);
    EXPECT_LT(p.beside->color().a, 1.f);
    EXPECT_FALSE(p.audio->isPlaying());
    EXPECT_EQ(p.onHoof->color().a, 1.f);
    // Onto the hoof: the scraping starts and is not restarted while the pick moves on it.
    for (int i = 1; i <= 6; ++i) {
        harness::move({8.f - 8.f * i / 6.f, 0});
        harness::frames(1);
    }
    ASSERT_TRUE(p.audio->isPlaying());
    EXPECT_EQ(clipName(*p.audio), "inside_box_hoof_pick");
    EXPECT_TRUE(p.audio->loop);
    const float t0 = p.audio->time();
    harness::move({0.1f, 0.1f});
    harness::frames(3);
    EXPECT_GT(p.audio->time(), t0) << "not restarted";
    harness::move({0, 0});
    harness::frames(1);
    EXPECT_LT(p.onHoof->color().a, 1.f);
    // Lifting the finger always stops it.
    harness::release({0, 0});
    harness::frames(1);
    EXPECT_FALSE(p.audio->isPlaying());
}

TEST(HorseBoxHoofCleaning, TheHoofShinesOnceEveryClodIsGoneAndTheCrossCloses) {
    openBox();
    World::get().find("HoofBtn")->sendMessage("ButtonPressed");
    ASSERT_TRUE(box().hoofCleaningOpen());
    auto* c = World::get().findObjectOfType<HorseBoxHoofCleaning>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->shine->activeSelf());
    // All clods but one are clean; the last one at 0.05 goes with the next movement over it.
    std::vector<GameObject*> clods = c->hoofDirtContainer->children();
    ASSERT_GE(clods.size(), 2u);
    for (GameObject* o : clods) o->getComponent<SpriteRenderer>()->setColor({1, 1, 1, 0});
    clods[0]->getComponent<SpriteRenderer>()->setColor({1, 1, 1, 0.05f});
    EXPECT_FALSE(c->clean());
    const Vec2 at = clods[0]->transform().position().xy();
    drag(at + Vec2{0.5f, 0.5f}, {at}, false);
    EXPECT_TRUE(c->clean());
    EXPECT_TRUE(c->shine->activeSelf());
    harness::release(at);
    harness::frames(1);

    World::get().find("HoofCloseBtn")->sendMessage("ButtonPressed");
    EXPECT_FALSE(box().hoofCleaningOpen());
    // The back key closes it too.
    box().openHoofCleaning();
    std::string error;
    ScriptDriver::get().loadText("key escape", error);
    for (int i = 0; i < 5 && ScriptDriver::get().active(); ++i) harness::frames(1);
    harness::frames(1);
    ASSERT_EQ(World::get().activeSceneName(), "HorseBox");
    ASSERT_EQ(LumoControl::control->sceneToLoad, "");
    EXPECT_FALSE(box().hoofCleaningOpen());
    // The next visit shows a dirty hoof again.
    box().openHoofCleaning();
    EXPECT_FALSE(c->clean());
    EXPECT_FALSE(c->shine->activeSelf());
    EXPECT_FLOAT_EQ(clods[3]->getComponent<SpriteRenderer>()->color().a, 1.f);
    box().closeHoofCleaning();
    // With the panel closed the key leaves the box, as on every screen.
    ScriptDriver::get().loadText("key escape", error);
    for (int i = 0; i < 5 && ScriptDriver::get().active(); ++i) harness::frames(1);
    EXPECT_EQ(LumoControl::control->sceneToLoad, "Map");
}
