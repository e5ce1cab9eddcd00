#pragma once
// The buttons of the audiobook: play/pause and previous/next on the player panel, and the
// audiobook button of the default buttons that slides the panel in and out. Each sits
// beside a Button on its object and answers its "ButtonPressed".
#include "engine/component.h"

class AudiobookPlayer;

class AudiobookPlayPauseBtn : public eng::Component {
public:
    AudiobookPlayPauseBtn();
    bool paused = true;
    bool locked = false;  // the current chapter is still locked: the button does nothing

private:
    void pressed();
};

class AudiobookPrevNextBtn : public eng::Component {
public:
    AudiobookPrevNextBtn();
    bool prev = false;  // true for the previous-chapter button

private:
    void pressed();
};

// Toggles the panel of the default buttons it belongs to (its parent object).
class AudiobookBtn : public eng::Component {
public:
    AudiobookBtn();
};

// The player on the button's parent object, or null.
AudiobookPlayer* playerOfParent(const eng::Component& c);
