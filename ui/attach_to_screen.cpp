/*
 * Places objects once, in start(), so a later change of window size or camera does not move them.
 * The edges are worked out around the world origin from the camera's half height.
 */
#include "ui/attach_to_screen.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"

using namespace eng;

void AttachToScreen::start() {
    Vec3 p = transform().position();
    float w = 0, h = 0;
    if (useSpriteRenderer) {
        if (auto* r = getComponent<Renderer>()) {
            Vec3 s = r->bounds().size();
            w = s.x;
            h = s.y;
        }
    }
    Camera* cam = Camera::main();
    const float H = cam ? cam->orthographicSize : 7.68f;
    const float W = H * Screen::aspect();
    switch (attachToSide) {
        // Half the sprite's size is taken off so that it ends at the edge: with W = 10 and w = 2
        // the centre goes to -9.
        case LayoutPosition::Left: p.x = -(W - w / 2); break;
        case LayoutPosition::Right: p.x = W - w / 2; break;
        case LayoutPosition::Top: p.y = -(H - h / 2); break;
        case LayoutPosition::Bottom: p.y = H - h / 2; break;
    }
    transform().setPosition(p + offset);
}

void AndroidCorrector::start() {
    transform().setPosition(transform().position() + correction);
    if (!available) gameObject()->setActive(false);
}
