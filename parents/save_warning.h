#pragma once
// Tells the grown-ups that the game cannot save right now (a full or read-only disk): the
// object `sign` is shown exactly while the last save failed, and goes away after the next
// good one. The child's play is not interrupted; only the parents' button and the parents'
// main page carry it.
#include "engine/component.h"

namespace eng { class GameObject; }

class SaveWarning : public eng::Component {
public:
    eng::GameObject* sign = nullptr;

    void onEnable() override { refresh(); }
    void update() override { refresh(); }

private:
    void refresh();
};
