// "EngineDemo": a small scene that exercises the engine's pieces together — a button with a
// sound that moves a sprite, a strip dragged sideways, boxes falling into a bin that counts
// them, and texts. The engine's own scene tests and the scripted demo run drive it.
#include <SDL.h>

#include <string>
#include <tuple>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"

namespace eng {

namespace {

// A flat coloured rectangle with a darker rim, pivot in the middle. Made at run time so the
// demo needs no artwork files.
SpritePtr makeBlock(const std::string& name, int w, int h, Color fill, int rim = 4) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto px = [](Color c) {
        auto ch = [](float v) { return static_cast<Uint32>(clampf(v, 0, 1) * 255.f + 0.5f); };
        return (ch(c.a) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    };
    Color dark{fill.r * 0.7f, fill.g * 0.7f, fill.b * 0.7f, fill.a};
    SDL_FillRect(s, nullptr, px(rim > 0 ? dark : fill));
    if (rim > 0 && w > 2 * rim && h > 2 * rim) {
        SDL_Rect inner{rim, rim, w - 2 * rim, h - 2 * rim};
        SDL_FillRect(s, &inner, px(fill));
    }
    auto sp = std::make_shared<Sprite>();
    sp->name = name;
    sp->texture = std::make_shared<Texture>(s, "generated/" + name);
    sp->w = w;
    sp->h = h;
    sp->pivot = {w * 0.5f, h * 0.5f};
    return sp;
}

GameObject* block(World& w, const std::string& name, Vec3 pos, int pw, int ph, Color c, const std::string& layer,
                  int order = 0, GameObject* parent = nullptr) {
    GameObject* o = w.create(name, parent);
    o->transform().setLocalPosition(pos);
    auto* sr = o->addComponent<SpriteRenderer>();
    sr->setSprite(makeBlock(name, pw, ph, c));
    sr->setSortingLayer(layer);
    sr->setSortingOrder(order);
    return o;
}

GameObject* label(World& w, const std::string& name, Vec3 pos, const std::string& text, float size) {
    GameObject* o = w.create(name);
    o->transform().setLocalPosition(pos);
    auto* t = o->addComponent<TextRenderer>();
    t->setText(text);
    t->fontSize = size;
    t->setSortingLayer("UI");
    return o;
}

// Plays the click and moves the demo sprite one step to the right (back to the left edge
// once it would leave the screen).
class DemoButton : public Component {
public:
    int taps = 0;
    void onEnable() override {
        if (auto* tap = getComponent<TapGesture>()) sub_ = tap->onCompleted([this](Gesture&) { tapped(); });
    }
    void onDisable() override {
        if (auto* tap = getComponent<TapGesture>(); tap && sub_) tap->unsubscribe(sub_);
        sub_ = 0;
    }

private:
    void tapped() {
        ++taps;
        if (auto* audio = getComponent<AudioSource>()) audio->play();
        if (GameObject* s = world().find("DemoSprite")) {
            Vec3 p = s->transform().localPosition();
            p.x = p.x + 1.f > 12.f ? -12.f : p.x + 1.f;
            s->transform().setLocalPosition(p);
        }
    }
    int sub_ = 0;
};

// Follows a horizontal pan.
class DemoStrip : public Component {
public:
    float minX = -8.f, maxX = 8.f;
    void onEnable() override {
        if (auto* pan = getComponent<PanGesture>()) {
            subs_[0] = pan->onStarted([this](Gesture& g) { follow(g); });
            subs_[1] = pan->onChanged([this](Gesture& g) { follow(g); });
        }
    }
    void onDisable() override {
        if (auto* pan = getComponent<PanGesture>())
            for (int& s : subs_)
                if (s) pan->unsubscribe(s);
        subs_[0] = subs_[1] = 0;
    }

private:
    void follow(Gesture& g) {
        Vec3 p = transform().localPosition();
        p.x = clampf(p.x + g.deltaLocal().x, minX, maxX);
        transform().setLocalPosition(p);
    }
    int subs_[2] = {0, 0};
};

// Counts the boxes inside its trigger and shows the number.
class DemoBin : public Component {
public:
    int count = 0;
    void start() override { show(); }
    void onTriggerEnter(Collider2D* other) override {
        if (other->gameObject()->compareTag("DemoBox")) {
            ++count;
            show();
        }
    }
    void onTriggerExit(Collider2D* other) override {
        if (other->gameObject()->compareTag("DemoBox")) {
            --count;
            show();
        }
    }

private:
    void show() {
        if (GameObject* o = world().find("DemoCount"))
            if (auto* t = o->getComponent<TextRenderer>()) t->setText("Kisten: " + std::to_string(count));
    }
};

void buildEngineDemo(World& w) {
    GameObject* cam = w.create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition({0, 0, -10});
    auto* c = cam->addComponent<Camera>();
    c->orthographicSize = 7.68f;
    c->clearColor = Color::rgb8(135, 206, 235);

    GameObject* bg = block(w, "DemoBackground", {0, -6.4f, 0}, 2800, 260, Color::rgb8(120, 190, 90), "BG");
    (void)bg;

    GameObject* sprite = block(w, "DemoSprite", {-10, 1.5f, 0}, 90, 90, Color::rgb8(250, 200, 60), "Default");
    (void)sprite;

    GameObject* button = block(w, "DemoButton", {-9, 4.5f, 0}, 260, 110, Color::rgb8(230, 90, 140), "Interactive");
    button->addComponent<BoxCollider2D>();
    button->addComponent<TapGesture>();
    auto* click = button->addComponent<AudioSource>();
    click->setClip(Resources::get().clip("Audio/SFX/button"));
    button->addComponent<DemoButton>();
    GameObject* caption = w.create("DemoButtonText", button);
    auto* ct = caption->addComponent<TextRenderer>();
    ct->setText("Tippen");
    ct->fontSize = 0.5f;
    ct->color = Color::white();
    ct->setSortingLayer("UI");

    GameObject* strip = block(w, "DemoStrip", {-4, -3.6f, 0}, 600, 100, Color::rgb8(90, 140, 230), "Interactive");
    strip->addComponent<BoxCollider2D>();
    strip->addComponent<PanGesture>();
    strip->addComponent<DemoStrip>();

    // The bin: a floor and two walls round a trigger that covers its inside.
    GameObject* bin = w.create("DemoBin");
    bin->transform().setLocalPosition({7, -5, 0});
    auto* inside = bin->addComponent<BoxCollider2D>();
    inside->isTrigger = true;
    inside->setSize({4.4f, 3.f});
    inside->offset = {0, 1.5f};
    bin->addComponent<DemoBin>();
    const Color wood = Color::rgb8(150, 100, 60);
    for (auto [name, pos, pw, ph] : {std::tuple{"Floor", Vec3{0, -0.15f, 0}, 480, 30},
                                     std::tuple{"WallLeft", Vec3{-2.35f, 1.f, 0}, 30, 260},
                                     std::tuple{"WallRight", Vec3{2.35f, 1.f, 0}, 30, 260}}) {
        GameObject* part = block(w, name, pos, pw, ph, wood, "Default", 1, bin);
        part->addComponent<BoxCollider2D>();
    }

    // Five boxes side by side above the bin, dropped from different heights.
    for (int i = 0; i < 5; ++i) {
        Color col = Color::rgb8(200 - i * 25, 80 + i * 30, 60 + i * 20);
        GameObject* box = block(w, "DemoBox" + std::to_string(i + 1), {5.2f + i * 0.85f, 1.f + i * 1.1f, 0}, 70, 70,
                                col, "Default", 2);
        box->setTag("DemoBox");
        box->addComponent<Rigidbody2D>();
        box->addComponent<BoxCollider2D>();
    }

    label(w, "DemoTitle", {0, 6.6f, 0}, "Lumo Engine-Demo", 0.8f);
    label(w, "DemoCount", {7, -1.2f, 0}, "Kisten: 0", 0.6f);
    label(w, "DemoHint", {-4, -2.3f, 0}, "Streifen ziehen", 0.45f);
}

}  // namespace

LUMO_SCENE("EngineDemo", buildEngineDemo);

}  // namespace eng
