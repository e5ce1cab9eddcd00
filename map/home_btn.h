#pragma once
#include "engine/component.h"

// Back to the map. The Android back key (escape on a desktop) counts as a press on every
// screen that shows a home button. The audiobook's place is recorded before leaving, so
// the story goes on where it was on the map.
class HomeBtn : public eng::Component {
public:
    HomeBtn();
    // After every update, so a screen's own dialog can take the back key first.
    void lateUpdate() override;
    void goHome();

private:
    bool leaving_ = false;  // one press leaves once, even if the key and a tap come together
};
