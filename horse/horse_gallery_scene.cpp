// "HorseGallery": a review board for the horse artwork. Twelve horses with random coats,
// hair and accessories stand, walk and gallop in two rows (every mane and tail style
// appears), one of them jumps now and then, and below them three horse cards show the
// card modes 3, 4 and 5. Start it with --scene HorseGallery (and --seed N for others).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/horse.h"
#include "horse/horse_profile.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {

// Coats from the classic horse colours to a few playful ones, and hair colours (RRGGBB).
const char* const kCoats[] = {"f4f1ea", "e0b86a", "b5562a", "7a3f1d", "2e2a2b", "a7a4a6",
                              "c9a878", "f2e5c8", "f4a9be", "8f8c90", "d17a3a", "5b3a2e"};
const char* const kHair[] = {"1f1a17", "f3e3b5", "4a3020", "ffffff", "6b4226", "e8e2d6",
                             "3d3536", "d15780", "8a6646", "e8b64c", "d9c089", "b8b0b6"};

int rnd(int from, int to) { return Random::get().range(from, to + 1); }

std::shared_ptr<HorseInfo> randomHorse(int index) {
    auto h = std::make_shared<HorseInfo>();
    static const char* const names[] = {"Blitz", "Luna", "Sternchen", "Karamell", "Wolke", "Flocke",
                                        "Zimt", "Nugget", "Möhre", "Sturmwind", "Perle", "Funke"};
    h->name = names[index % 12];
    h->horseID = index;
    // Each coat once, shuffled by the seed; the hair never the coat's own colour.
    static std::vector<int> coats;
    if (index == 0 || coats.size() != 12) {
        coats = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        for (int i = 11; i > 0; --i) std::swap(coats[i], coats[rnd(0, i)]);
    }
    h->furColor = kCoats[coats[index % 12]];
    std::string hair = kHair[(coats[index % 12] + rnd(1, 11)) % 12];
    h->maneColor = hair;
    h->tailColor = hair;
    // Every style shows once in the first eight horses.
    h->maneID = index < 8 ? index + 1 : rnd(1, 8);
    h->tailID = index < 8 ? 8 - index : rnd(1, 8);
    h->level = rnd(1, 15);
    h->levelProgress = rnd(0, 99);
    h->staminaLevel = rnd(0, 5);
    h->speedLevel = rnd(0, 5);
    h->jumpingLevel = rnd(0, 5);
    h->hunger = rnd(10, 100);
    h->horseshoeStatus = rnd(10, 100);
    using T = HorseCreatorItemType;
    auto add = [&](T t, int id) { h->accessories.push_back(std::make_shared<HorseAccessory>(t, id)); };
    // The first horse is bare, to judge the coat and the hair alone.
    if (index == 0) return h;
    if (rnd(0, 2) == 0) add(T::Blanket, rnd(1, 12));
    if (rnd(0, 3) != 0) add(T::SaddlePad, rnd(1, 50));
    if (rnd(0, 3) != 0) add(T::Saddle, rnd(1, 33));
    if (rnd(0, 3) != 0) add(T::HeadCollar, rnd(1, 53));
    if (rnd(0, 2) != 0) add(T::Bandage, rnd(1, 46));
    if (rnd(0, 1) == 0) add(T::Decoration, rnd(1, 27));
    if (rnd(0, 1) == 0) add(T::Decoration, rnd(28, 54));
    for (const auto& a : h->accessories) {
        int id = a->itemID;
        if (id > 15 || a->itemType == T::Blanket || a->itemType == T::Decoration) continue;
        int amount = 5 - (id - 1) / 3;
        (id % 3 == 1 ? h->staminaPlus : id % 3 == 2 ? h->jumpingPlus : h->speedPlus) += amount;
    }
    return h;
}

// Makes its horse jump every few seconds.
class GalleryJumper : public Component {
public:
    float every = 3.f;
    Routine jumpNowAndThen() {
        for (;;) {
            co_await waitSeconds(every);
            if (auto* a = getComponent<Animator>()) a->setTrigger("jump");
        }
    }
    void start() override { startRoutine(jumpNowAndThen()); }
};

void buildBackground(World& w) {
    for (const char* bg : {"Sprites/Backgrounds/bg_creator", "Sprites/Backgrounds/bg_plain", "Sprites/Backgrounds/bg_welcome"}) {
        if (Resources::get().sprite(scenekit::half(bg))) {
            scenekit::background(w, bg);
            return;
        }
    }
    // No painted backdrop yet: sky from the camera, a meadow from the card picture's
    // landscape stretched over the whole screen.
    GameObject* o = scenekit::sprite(w, nullptr, "Background", "Sprites/UI/portrait_bg", {0, 0, 0}, "BG", -100);
    if (auto* r = o->getComponent<SpriteRenderer>(); r && r->sprite()) {
        Vec2 s = r->sprite()->size();
        o->transform().setLocalScale({40.f / s.x, 22.f / s.y, 1});
    }
}

void buildHorseGallery(World& w) {
    GameObject* cam = scenekit::camera(w);
    cam->getComponent<Camera>()->orthographicSize = 7.68f;
    cam->getComponent<Camera>()->clearColor = Color::rgb8(190, 228, 250);
    scenekit::sceneManager(w);
    buildBackground(w);

    // Laid out for 16:9; a narrower window shrinks the rows so no horse is cut by its edges.
    const float fit = std::min(1.f, currentHalfWidth() / kReferenceHalfWidth);
    const float scale = 0.52f * fit;
    float xs[6] = {-11.3f, -6.8f, -2.3f, 2.2f, 6.7f, 11.2f};
    for (float& x : xs) x *= fit;
    const float ys[2] = {4.3f, 0.6f};
    int order = 0;
    for (int i = 0; i < 12; ++i) {
        GameObject* o = w.instantiate("Prefabs/Horse/Horse");
        if (!o) continue;
        o->setName("GalleryHorse" + std::to_string(i + 1));
        o->transform().setLocalPosition({xs[i % 6], ys[i / 6], 0});
        o->transform().setLocalScale({scale, scale, 1});
        auto* horse = o->getComponent<Horse>();
        horse->setHorseInfo(randomHorse(i));
        horse->DisableCollider();
        // Back row drawn first; each horse gets its own band of orders.
        order = horse->sortHorseToIndex(order);
        if (auto* anim = o->getComponent<Animator>()) {
            // Top row stands; the bottom row walks, gallops and jumps.
            int k = i - 6;
            if (i >= 6) {
                anim->setFloat("walkingSpeed", 1.f);
                anim->setFloat("speed", k < 2 ? 0.5f : 1.2f);
                anim->play(k < 2 ? "horse_walking" : "horse_running", 0.17f * static_cast<float>(k));
                if (k == 5) o->addComponent<GalleryJumper>();
            }
        }
    }

    const int modes[3] = {3, 4, 5};
    const float cardX[3] = {-7.f, 0.f, 7.f};
    int cardOrder = 0;
    for (int i = 0; i < 3; ++i) {
        GameObject* c = w.instantiate("Prefabs/Horse/HorseProfile");
        if (!c) continue;
        c->setName("GalleryCard" + std::to_string(modes[i]));
        c->transform().setLocalPosition({cardX[i], -4.3f, 0});
        c->transform().setLocalScale({0.6f, 0.6f, 1});
        auto* card = c->getComponent<HorseProfile>();
        card->setHorseInfo(randomHorse(i + 1));
        card->profileMode = modes[i];
        cardOrder = card->sortToIndex(cardOrder);
    }
}

}  // namespace
LUMO_SCENE("HorseGallery", buildHorseGallery);
