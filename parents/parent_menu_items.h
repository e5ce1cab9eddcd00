#pragma once
// What sits on the pages of the parents' menu: the voice switch, the invisible link areas,
// the opt-out line, the sibling-app button and the platform texts of the privacy page.
#include <string>
#include <vector>

#include "engine/component.h"

namespace eng { class GameObject; }

// The voice switch, the only setting of the game: with the voices off, Yola and Ilvy stay
// silent once the tour is over, tutorials do not start and places open at once.
class ParentMenuSpeechCheckbox : public eng::Component {
public:
    ParentMenuSpeechCheckbox();
    eng::GameObject* check = nullptr;  // the tick mark
    bool isChecked = false;
    void start() override;

private:
    void toggle();
};

// An invisible tap area over a link text: opens its address in the browser, the Android
// one or, when that is empty, the iOS one. An area with no address hides itself.
class ParentMenuOverlay : public eng::Component {
public:
    ParentMenuOverlay();
    std::string iosURL;
    std::string androidURL;
    std::string amazonURL;  // kept with the others; never opened
    // What a tap opens.
    std::string target() const { return androidURL.empty() ? iosURL : androidURL; }
    void start() override;
};

// An invisible area over the advertising line of the privacy page. Personalised
// advertising is never requested, so there is nothing to switch off: a tap does nothing.
class OptOutButton : public eng::Component {
public:
    OptOutButton();
    eng::GameObject* optOutText = nullptr;
    eng::GameObject* underline = nullptr;
    void start() override;
};

// Opens the store page of our other app for children, after the reading check. Hidden
// when no address is set.
class GetKRButton : public eng::Component {
public:
    GetKRButton();
    eng::GameObject* parentCheck = nullptr;
    void start() override;
    // The address it opens ("siblingAppStore" of the links file).
    static std::string storeAddress();

private:
    void dropCheck();
};

// The platform's texts of a page: the objects for this platform are switched on, the
// others off, when the object is created.
class PrivacyContainer : public eng::Component {
public:
    std::vector<eng::GameObject*> androidObjects;  // on this computer these are the ones shown
    std::vector<eng::GameObject*> iosObjects;
    void awake() override;
};
