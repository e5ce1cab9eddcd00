#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng { class GameObject; }

// Five stars showing one ability of a horse (stamina, speed or jumping). After a level-up
// the child may add one "new" star, tinted differently, and take it back again while
// choosing between the abilities.
class LevelBar : public eng::Component {
public:
    static constexpr int kMaxLevel = 5;

    int level = 0;
    std::vector<eng::GameObject*> levels;  // the five stars, lowest first
    eng::Color notReachedColor = eng::Color::rgb8(255, 255, 255, 90);
    eng::Color reachedColor = eng::Color::rgb8(255, 200, 40);
    eng::Color newColor = eng::Color::rgb8(120, 220, 90);
    bool newLevel = false;

    void setLevel(int level);
    // true: add one new star (false when the bar is already full); false: take back the
    // new star, if any. Returns whether the request could be served.
    bool SetNewLevel(bool n);

    void start() override;

private:
    void tint(int star, eng::Color c);
};
