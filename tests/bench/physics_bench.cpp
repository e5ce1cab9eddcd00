// Costs of the touch and physics queries the screens lean on: finding the front-most
// touchable collider among many, rectangle queries, and tracing a large sprite's outline.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <random>

#include "engine/camera.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/world.h"

using namespace eng;

namespace {

// 500 turned and scaled touchables over the reference view, a fifth of them with gestures.
struct TouchScene {
    // Builds the same scene each time from a fixed seed. The tagged camera and the 1280 x 720
    // screen match the pixel positions that the hit test benchmark passes in.
    TouchScene() {
        World::reset();
        Screen::setSize(1280, 720);
        auto& w = World::get();
        GameObject* cam = w.create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> ux(-13, 13), uy(-7.4f, 7.4f), u01(0, 1);
        for (int i = 0; i < 500; ++i) {
            GameObject* o = w.create("T" + std::to_string(i));
            o->transform().setLocalPosition({ux(rng), uy(rng), 0});
            o->transform().setLocalRotation(u01(rng) * 360);
            // Width and height are drawn separately, each from 0.5 to 1.5, so most shapes are
            // stretched unevenly.
            o->transform().setLocalScale({0.5f + u01(rng), 0.5f + u01(rng), 1});
            // No sprite is set; the renderer is there for its sorting order, 0 to 6, which leaves
            // many objects sharing one.
            o->addComponent<SpriteRenderer>()->setSortingOrder(i % 7);
            if (i % 3 == 0)
                o->addComponent<CircleCollider2D>()->radius = 0.4f;
            else
                o->addComponent<BoxCollider2D>()->setSize({1, 0.6f});
            // The divisors 3, 5 and 7 have no common factor, so shape, gesture and order mix in
            // every combination.
            if (i % 5 == 0) o->addComponent<TapGesture>();
        }
    }
    ~TouchScene() { World::reset(); }
};

// A new random point each time spreads the cost over crowded and empty spots; drawing the two
// numbers is part of the measured time.
void BM_HitTest500Colliders(benchmark::State& state) {
    TouchScene scene;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> sx(0, 1280), sy(0, 720);
    for (auto _ : state) benchmark::DoNotOptimize(TouchRouter::get().hitTest({sx(rng), sy(rng)}));
}
BENCHMARK(BM_HitTest500Colliders)->Unit(benchmark::kMicrosecond);

void BM_OverlapArea500Colliders(benchmark::State& state) {
    TouchScene scene;
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> ux(-13, 13), uy(-7.4f, 7.4f);
    for (auto _ : state) {
        // The lower corner of a 2 x 2 square. Near the upper right it reaches to 15 and 9.4, past
        // the objects' centres, so some queries find little.
        Vec2 a{ux(rng), uy(rng)};
        benchmark::DoNotOptimize(Physics::get().overlapAreaAll(a, a + Vec2{2, 2}));
    }
}
BENCHMARK(BM_OverlapArea500Colliders)->Unit(benchmark::kMicrosecond);

void BM_TraceSprite512(benchmark::State& state) {
    // A blob with a wavy rim, like a character part.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 512; ++y) {
        // Rows are found through the pitch, which counts bytes and may exceed 512 * 4.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 512; ++x) {
            float dx = x - 256.f, dy = y - 256.f;
            // Six waves around the rim, with a radius from 170 to 230: at 15 degrees sin(90
            // degrees) = 1 gives 230. This stays below 256, so the outline never touches the image
            // border.
            float r = 200 + 30 * std::sin(6 * std::atan2(dy, dx));
            row[x] = dx * dx + dy * dy < r * r ? 0xFFFFFFFFu : 0;
        }
    }
    Sprite sprite;
    sprite.texture = std::make_shared<Texture>(s, "bench");
    // Size and pivot are filled in by hand to match the surface, with the pivot at its centre.
    sprite.w = sprite.h = 512;
    sprite.pivot = {256, 256};
    // One collider without a GameObject serves all rounds, and each round traces the same sprite
    // into it again.
    PolygonCollider2D poly;
    for (auto _ : state) {
        poly.traceFromSprite(sprite);
        benchmark::DoNotOptimize(poly.paths.data());
    }
}
BENCHMARK(BM_TraceSprite512)->Unit(benchmark::kMillisecond);

}  // namespace
