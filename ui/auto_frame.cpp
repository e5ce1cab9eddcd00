#include "ui/auto_frame.h"

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"

using namespace eng;

void AutoFrame::setSize(float width, float height) {
    const float a = width / 2, b = height / 2, ox = offset.x, oy = offset.y;
    auto place = [](GameObject* o, float x, float y) {
        if (o) o->transform().setLocalPosition({x, y, 0});
    };
    place(topLeft, -(a + ox), b + oy);
    place(topRight, a + ox, b + oy);
    place(bottomLeft, -(a + ox), -(b + oy));
    place(bottomRight, a + ox, -(b + oy));
    place(top, 0, b + oy);
    place(bottom, 0, -(b + oy));
    place(left, -(a + ox), 0);
    place(right, a + ox, 0);

    float cw = 0, ch = 0;
    if (bottomRight)
        if (auto* r = bottomRight->getComponent<SpriteRenderer>()) {
            Vec3 s = r->bounds().size();
            cw = s.x;
            ch = s.y;
        }
    // Edge sprites are one pixel long, so the x scale is the edge's length in pixels.
    const float horizontal = 100 * width - (100 * cw - 200 * ox);
    const float vertical = 100 * height - (100 * ch - 200 * oy);
    if (bottom) bottom->transform().setLocalScale({horizontal, 1, 1});
    if (top) top->transform().setLocalScale({horizontal, -1, 1});
    if (left) left->transform().setLocalScale({vertical, 1, 1});
    if (right) right->transform().setLocalScale({vertical, 1, 1});
}

void AutoFrame::setSorting(const std::string& sortingLayerName, int sortingOrder) {
    for (auto* c : gameObject()->children())
        if (auto* r = c->getComponent<SpriteRenderer>()) {
            r->setSortingLayer(sortingLayerName);
            r->setSortingOrder(sortingOrder);
        }
}

namespace {
// The frame template: corners and edges drawn in the game's warm yellow selection colour.
GameObject* buildAutoFrame(World& w, GameObject* parent) {
    GameObject* root = w.create("AutoFrame", parent);
    auto* frame = root->addComponent<AutoFrame>();
    auto corner = Resources::get().sprite("Sprites/UI/frame_corner-half");
    auto edge = Resources::get().sprite("Sprites/UI/frame_edge-half");
    auto piece = [&](const char* name, const SpritePtr& s, float rot, Vec3 scale) {
        GameObject* o = w.create(name, root);
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSprite(s);
        r->setSortingLayer("UI");
        o->transform().setLocalRotation(rot);
        o->transform().setLocalScale(scale);
        return o;
    };
    // One corner drawing, mirrored into the four corners.
    frame->topLeft = piece("topLeft", corner, 0, {1, 1, 1});
    frame->topRight = piece("topRight", corner, 0, {-1, 1, 1});
    frame->bottomLeft = piece("bottomLeft", corner, 0, {1, -1, 1});
    frame->bottomRight = piece("bottomRight", corner, 0, {-1, -1, 1});
    frame->top = piece("top", edge, 0, {1, -1, 1});
    frame->bottom = piece("bottom", edge, 0, {1, 1, 1});
    // The side pieces are turned upright, so their x axis runs vertically.
    frame->left = piece("left", edge, 90, {1, 1, 1});
    frame->right = piece("right", edge, -90, {1, 1, 1});
    frame->setSize(2, 2);
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/UI/AutoFrame", buildAutoFrame);
