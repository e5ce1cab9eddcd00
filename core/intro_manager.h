#pragma once
#include <functional>

#include "engine/component.h"
#include "engine/routine.h"

namespace eng { class GameObject; }
class ExplainBadge;

// The first scene: plays the app-name line, waits for the controller, deals with a damaged
// save and the first start's ad information, then hands over to the next screen.
class IntroManager : public eng::Component {
public:
    IntroManager();

    ExplainBadge* helpBadge = nullptr;
    eng::GameObject* AdInfo = nullptr;
    eng::GameObject* OBBInfo = nullptr;
    eng::GameObject* LoadErrorInfo = nullptr;
    // Shown when another copy of the game already uses the data folder; its button quits.
    eng::GameObject* AlreadyOpenInfo = nullptr;

    void OnLoadErrorAccepted();
    void OnLoadErrorDecline();

    void start() override;
    void update() override;

    // The generated content is complete as far as known yet: every file the manifest lists
    // is there with its size (its hash is checked in the background, see ContentCheck).
    // This platform's stand-in for the phone's expansion file.
    static bool contentPresent();
    bool nextScreenStarted() const { return nextStarted_; }

private:
    void showContentMissing();
    eng::Routine nextScreen();
    void startNextScreen();
    bool nextStarted_ = false;
};

// The load-error dialog's two buttons, each raising one wired action.
class SaveErrorButtonConfirm : public eng::Component {
public:
    SaveErrorButtonConfirm();
    std::function<void()> onConfirm;
};
class SaveErrorButtonDecline : public eng::Component {
public:
    SaveErrorButtonDecline();
    std::function<void()> onDecline;
};

// The ad information dialog's buttons.
class AdButtonConfirm : public eng::Component {
public:
    AdButtonConfirm();
};
class AdButtonDeny : public eng::Component {
public:
    AdButtonDeny();
};
