/*
 * Builds the common objects of a scene in code: camera, scene manager, sprites, backgrounds, texts
 * and buttons. The builders stack: a labelled button is a button plus a child text, and both a
 * button and a background start as a plain sprite. Each returns the new object so the caller can
 * add its own components. Sizes and positions assume a view 15.36 units high.
 */
#include "ui/scene_kit.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "ui/button.h"

using namespace eng;

namespace scenekit {

// Idempotent, so paths that already end in "-half" may be passed again. "-quarter" is 8 characters
// long, hence the 8 cut off: "a-quarter" becomes "a-half". An empty path would become "-half",
// which is why sprite() tests for empty first.
std::string half(const std::string& path) {
    auto ends = [&](const std::string& s) { return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0; };
    if (ends("-half")) return path;
    if (ends("-quarter")) return path.substr(0, path.size() - 8) + "-half";
    return path + "-half";
}

GameObject* camera(World& w) {
    GameObject* o = w.create("Main Camera");
    o->setTag("MainCamera");
    auto* c = o->addComponent<Camera>();
    // background() repeats this half height in its 7.68 and 15.36, and currentHalfWidth() uses it
    // as its fallback, so they must change together.
    c->orthographicSize = 7.68f;
    c->clearColor = Color::rgb8(250, 240, 220);
    o->transform().setLocalPosition({0, 0, -10});
    return o;
}

GameObject* sceneManager(World& w, const std::string& name) {
    GameObject* o = w.create(name);
    // playClickSound() and TabManager find the object by this tag; without the audio source below,
    // clicks stay silent.
    o->setTag("SceneManager");
    o->addComponent<AudioSource>();
    return o;
}

GameObject* sprite(World& w, GameObject* parent, const std::string& name, const std::string& spr, Vec3 pos,
                   const std::string& layer, int order) {
    GameObject* o = w.create(name, parent);
    auto* r = o->addComponent<SpriteRenderer>();
    if (!spr.empty()) r->setSprite(Resources::get().sprite(half(spr)));
    r->setSortingLayer(layer);
    r->setSortingOrder(order);
    o->transform().setLocalPosition(pos);
    return o;
}

GameObject* background(World& w, const std::string& spr) {
    GameObject* o = sprite(w, nullptr, "Background", spr, {0, 0, 0}, "BG", -100);
    auto* r = o->getComponent<SpriteRenderer>();
    // Without a sprite there is no size to divide by, so the scale is left alone.
    if (r->sprite()) {
        // Cover the reference height and any width up to 21:9, or the window's own width
        // when it is wider still (a 1920 x 800 window showed bare sky at both sides).
        Vec2 s = r->sprite()->size();
        // The aspect is read once here, so a later change of window shape does not rescale the
        // picture.
        const float aspect = std::max(21.f / 9.f, Screen::aspect());
        // The larger ratio wins, so the picture overflows one direction instead of leaving a gap.
        // A 20.48 x 15.36 sprite in a 16:9 window needs max(1, 35.84 / 20.48) = 1.75; at 1920 x
        // 800 the aspect is 2.4 and k is 1.8.
        float k = std::max(15.36f / s.y, 2 * 7.68f * aspect / s.x);
        // Larger pictures are never shrunk.
        k = std::max(k, 1.f);
        o->transform().setLocalScale({k, k, 1});
    }
    return o;
}

GameObject* text(World& w, GameObject* parent, const std::string& name, const std::string& t, Vec3 pos, float size,
                 const std::string& layer, int order) {
    GameObject* o = w.create(name, parent);
    auto* r = o->addComponent<TextRenderer>();
    r->setText(t);
    r->fontSize = size;
    r->setSortingLayer(layer);
    r->setSortingOrder(order);
    o->transform().setLocalPosition(pos);
    return o;
}

GameObject* button(World& w, GameObject* parent, const std::string& name, const std::string& spr, Vec3 pos,
                   const std::string& layer, int order) {
    GameObject* o = sprite(w, parent, name, spr, pos, layer, order);
    o->addComponent<Button>();
    return o;
}

GameObject* labelButton(World& w, GameObject* parent, const std::string& name, const std::string& spr,
                        const std::string& label, Vec3 pos, const std::string& layer, int order, float labelSize) {
    GameObject* b = button(w, parent, name, spr, pos, layer, order);
    // As a child the label moves with its button, and order + 1 draws it above the button's sprite
    // in the same layer.
    GameObject* t = text(w, b, "Label", label, {0, 0.05f, 0}, labelSize, layer, order + 1);
    t->getComponent<TextRenderer>()->color = Color::white();
    t->getComponent<TextRenderer>()->outlineColor = Color::rgb8(74, 44, 26, 160);
    t->getComponent<TextRenderer>()->outlineWidth = 0.04f;
    return b;
}

}  // namespace scenekit
