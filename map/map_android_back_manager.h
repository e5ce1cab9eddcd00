#pragma once
// The back key on the map (escape on a desktop). The map has no home button, so the key
// closes what is open, one thing per press, in this order: the grown-ups' reading check
// (as denied; the parents' menu's or the audiobook link's), a sub-page of the parents' menu (back to its main page), the audiobook
// panel, and finally the parents' menu and the horse archive (both on the same press).
// With nothing open it does nothing.
//
// The parents' menu and the horse archive tell it how to ask and close them by filling in
// their hooks when the map is built; an empty hook counts as "not open".
#include <functional>

#include "engine/component.h"

namespace eng { class GameObject; }
class DefaultButtons;

class MapAndroidBackManager : public eng::Component {
public:
    struct ParentMenuHooks {
        std::function<bool()> parentCheckOpen;   // the menu's reading check is showing
        std::function<void()> closeParentCheck;  // closes it as denied
        std::function<void()> openBackButtonPage;  // the back button's page, the main page
        std::function<bool()> open;              // the menu is slid in
        std::function<void()> openClose;         // slides it in or out
    };
    struct HorseArchiveHooks {
        std::function<bool()> open;
        std::function<void()> openClose;
    };

    ParentMenuHooks parentMenu;
    HorseArchiveHooks horseArchive;
    eng::GameObject* parentMenuBackButton = nullptr;  // its back button shows on sub-pages
    DefaultButtons* audioPlayerControls = nullptr;    // the map's default buttons

    void update() override;
    void backPressed();
};
