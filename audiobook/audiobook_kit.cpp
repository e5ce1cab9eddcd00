/*
 * Builders and helpers for the audiobook's dialogs: they register the dialogs' sorting layer, move
 * finished pieces onto a layer and create sprites, texts and veils with a common look.
 */
#include "audiobook/audiobook_kit.h"

#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace audiobookkit {

void ensureDialogLayer() {
    // After the archive's layer when it exists, else right at the front.
    const auto& names = SortingLayers::names();
    // The layer list is searched first, because the archive's layer need not be registered. The
    // fallback takes the last name, so the list must not be empty.
    bool archive = false;
    for (const auto& n : names) archive = archive || n == "Archive";
    SortingLayers::add(kDialogLayer, archive ? "Archive" : names.back());
}

// Works through the whole subtree and adds to each order, so the pieces keep their places among
// themselves: orders 1 and 3 raised by 40 become 41 and 43. A second call adds the amount again.
void raise(GameObject* o, const std::string& layer, int by) {
    if (!o) return;
    for (auto* r : o->getComponents<Renderer>()) {
        r->setSortingLayer(layer);
        r->setSortingOrder(r->sortingOrder() + by);
    }
    for (GameObject* c : o->children()) raise(c, layer, by);
}

void setSprite(GameObject* o, const std::string& path) {
    if (!o) return;
    if (auto* r = o->getComponent<SpriteRenderer>()) r->setSprite(Resources::get().sprite(scenekit::half(path)));
}

GameObject* sliced(World& w, GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos,
                   Vec2 size, const std::string& layer, int order) {
    GameObject* o = scenekit::sprite(w, parent, name, sprite, pos, layer, order);
    auto* r = o->getComponent<SpriteRenderer>();
    r->drawMode = SpriteRenderer::DrawMode::Sliced;
    r->size = size;
    return o;
}

GameObject* inkText(World& w, GameObject* parent, const std::string& name, const std::string& text, Vec3 pos,
                    float size, const std::string& layer, int order, float maxWidth) {
    GameObject* o = scenekit::text(w, parent, name, text, pos, size, layer, order);
    auto* r = o->getComponent<TextRenderer>();
    r->color = Color::rgb8(91, 58, 41);
    r->maxWidth = maxWidth;
    return o;
}

// The collider and the tap gesture are what catch the touches; the colour alone would only tint.
// Panel and buttons need a higher order than the veil to stay visible above it.
GameObject* veil(World& w, GameObject* parent, const std::string& layer, int order) {
    GameObject* v = scenekit::sprite(w, parent, "Veil", "Sprites/UI/pod_square", {}, layer, order);
    v->getComponent<SpriteRenderer>()->setColor(Color::rgb8(247, 168, 200, 120));
    v->transform().setLocalScale({80, 40, 1});
    v->addComponent<BoxCollider2D>();
    v->addComponent<TapGesture>();
    return v;
}

}  // namespace audiobookkit
