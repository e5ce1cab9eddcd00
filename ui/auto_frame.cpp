/*
 * Lays out a frame from eight child pieces and registers the prefab that builds it. setSize()
 * moves corners and edges around the frame's own centre and then stretches the edges to fill the
 * gaps between the corners. The builder makes the pieces, hands them to the AutoFrame and gives it
 * a first size; owners can call setSize() and setSorting() again later.
 */
#include "ui/auto_frame.h"

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"

using namespace eng;

// A positive offset pushes the pieces outward: width 2 with offset.x 0.1 puts the corners at x =
// -1.1 and 1.1. Pieces that are null are skipped.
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
    // The bottom right corner stands in for all four, so the corners need sprites of equal size.
    // Without it the edges are stretched as if the corners had no size.
    if (bottomRight)
        if (auto* r = bottomRight->getComponent<SpriteRenderer>()) {
            Vec3 s = r->bounds().size();
            cw = s.x;
            ch = s.y;
        }
    // Edge sprites are one pixel long, so the x scale is the edge's length in pixels.
    const float horizontal = 100 * width - (100 * cw - 200 * ox);
    // An edge spans the distance between two corner centres less half a corner at each end, at 100
    // pixels per unit. Height 2, corner height 0.5 and offset.y 0.1 give 200 - (50 - 20) = 170.
    const float vertical = 100 * height - (100 * ch - 200 * oy);
    if (bottom) bottom->transform().setLocalScale({horizontal, 1, 1});
    // The scale is overwritten as a whole, so the -1 that mirrors the shared edge sprite for the
    // top has to be repeated here.
    if (top) top->transform().setLocalScale({horizontal, -1, 1});
    if (left) left->transform().setLocalScale({vertical, 1, 1});
    if (right) right->transform().setLocalScale({vertical, 1, 1});
}

void AutoFrame::setSorting(const std::string& sortingLayerName, int sortingOrder) {
    // Reaches direct children only, which is where the builder puts the pieces.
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
    auto piece = [&](const char* name, const char* sprite, float rot, Vec3 scale) {
        GameObject* o = w.create(name, root);
        auto* r = o->addComponent<SpriteRenderer>();
        r->setSprite(Resources::get().sprite(std::string("Sprites/UI/") + sprite + "-half"));
        r->setSortingLayer("UI");
        o->transform().setLocalRotation(rot);
        o->transform().setLocalScale(scale);
        return o;
    };
    frame->topLeft = piece("topLeft", "frame_corner_tl", 0, {1, 1, 1});
    frame->topRight = piece("topRight", "frame_corner_tr", 0, {1, 1, 1});
    frame->bottomLeft = piece("bottomLeft", "frame_corner_bl", 0, {1, 1, 1});
    frame->bottomRight = piece("bottomRight", "frame_corner_br", 0, {1, 1, 1});
    frame->top = piece("top", "frame_edge", 0, {1, -1, 1});
    frame->bottom = piece("bottom", "frame_edge", 0, {1, 1, 1});
    // The side pieces are turned upright, so their x axis runs vertically.
    frame->left = piece("left", "frame_edge", 90, {1, 1, 1});
    frame->right = piece("right", "frame_edge", -90, {1, 1, 1});
    // Comes last because it needs the piece pointers and the corner's sprite to measure.
    frame->setSize(2, 2);
    return root;
}
}  // namespace
LUMO_PREFAB("Prefabs/UI/AutoFrame", buildAutoFrame);
