/*
 * Adds each frame's time to one clock and works out the logo's scale, the subtitle's opacity and
 * the horse's place from it; start() saves the subtitle's colours first, because each frame scales
 * those saved alphas, not the current ones.
 */
#include "core/intro_title_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/time.h"

using namespace eng;

float IntroTitleMotion::titleScaleAt(float t) {
    if (t <= 0) return 0;
    if (t >= 1.1f) return 1;
    // An ease-out with one soft overshoot (a damped spring).
    const float x = t / 1.1f;
    // Peaks at about 1.15 near t = 0.31 and is within 0.003 of 1 at t = 1.1, so the switch to the
    // fixed 1 doesn't show.
    return 1.f - std::exp(-6.f * x) * std::cos(9.f * x);
}

void IntroTitleMotion::start() {
    if (subtitle) {
        subtitleColor_ = subtitle->color;
        subtitleOutline_ = subtitle->outlineColor;
    }
    if (horse)
        if (auto* a = horse->getComponent<Animator>()) {
            a->setFloat("walkingSpeed", 1.2f);
            a->play("horse_walking");
        }
    // Applies the opening pose now, before the logo can appear at full size.
    update();
}

void IntroTitleMotion::update() {
    t_ += Time::get().deltaTime();
    if (title) {
        const float k = titleScaleAt(t_);
        title->transform().setLocalScale({k, k, 1});
    }
    if (subtitle) {
        // 0 until 0.7 s, 0.5 at 1.0 s, 1 from 1.3 s on.
        const float a = std::clamp((t_ - 0.7f) / 0.6f, 0.f, 1.f);
        Color c = subtitleColor_, o = subtitleOutline_;
        c.a *= a;
        o.a *= a;
        subtitle->color = c;
        subtitle->outlineColor = o;
    }
    if (horse) {
        // Trots in from beyond the left edge and out past the right one, then comes again.
        const float hw = 7.68f * Screen::aspect();
        const float span = 2 * hw + 10.f;
        // At 16:9 `span` is about 37.3, so a lap takes some 14 s.
        const float x = -hw - 5.f + std::fmod(t_ * horseSpeed, span);
        horse->transform().setLocalPosition({x, horseY, 0});
    }
}
