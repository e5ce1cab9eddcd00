#pragma once
// The parents' menu: a panel that slides in from the right edge of the map with pages for
// grown-ups (the main page, the help page, privacy and advertising), shown one at a time in
// a vertically scrolling area, with a back button, an open/close button and a question-mark
// button. Page buttons can be locked behind the reading check (ParentCheckDialog); once a
// locked page has been passed it stays open until the scene is left.
//
// ---- For the map ----------------------------------------------------------------------
// Build it with  world.instantiate("Prefabs/General/ParentMenu")  (a root object that the
// menu places just beyond the right screen edge when it starts) and take the component with
// ParentMenu::find() or root->getComponentInChildren<ParentMenu>(true). Then:
//   "ShowHelp"  ->  menu->showHelp();          (openClose(), then openMenu(1): page 1, no check)
//   MapAndroidBackManager hooks:
//     parentCheckOpen    = [m] { return m->parentCheckShowing(); }
//     closeParentCheck   = [m] { m->closeParentCheck(); }        (closes it as denied)
//     openBackButtonPage = [m] { m->openMenu(nullptr); }         (the back button's page)
//     open               = [m] { return m->open; }
//     openClose          = [m] { m->openClose(); }
//     parentMenuBackButton = m->backBtn;
// parentCheckShowing()/closeParentCheck() also cover the check of the sibling-app button,
// which asks on its own; `parentCheckOpen` alone is only the menu's own check.
// ----------------------------------------------------------------------------------------
#include <string>
#include <vector>

#include "engine/component.h"

namespace eng { class GameObject; }
class ParentMenuButton;

class ParentMenu : public eng::Component {
public:
    ParentMenu();

    bool open = false;             // the panel is slid in
    bool parentCheckOpen = false;  // a reading check asked by the menu is showing
    eng::GameObject* openBtn = nullptr;
    eng::GameObject* backBtn = nullptr;  // carries a ParentMenuButton with index 0
    eng::GameObject* qmBtn = nullptr;
    std::vector<eng::GameObject*> menus;  // the pages: 0 main, 1 help, 2 privacy and advertising
    eng::GameObject* scrollArea = nullptr;  // box collider and MenuContainer; the pages are its children
    ParentMenuButton* menuToOpen = nullptr;  // the page button waiting for the check
    float camHalfWidth = 0, camHalfHeight = 0, camHeight = 0;
    eng::GameObject* parentCheck = nullptr;  // the open reading check
    float scrollAreaHeight = 0;  // the scrolling area's height for the page shown

    static constexpr float kPanelWidth = 14.f;
    static constexpr float kEdgeOffset = 7.005f;  // the panel's centre beyond the right screen edge
    static constexpr int kOverlayOrder = 49;
    static constexpr const char* kOpenState = "ParentMenuOpen";
    static constexpr const char* kCloseState = "ParentMenuClose";

    // Slides the panel in (with the overlay under it) or out.
    void openClose();
    // A page button was used (none: the back button's). Locked pages ask the check first.
    void openMenu(ParentMenuButton* button);
    // Only while open: shows the page without a back button and never asks the check.
    void openMenu(int index);
    void loadMenu(int index, bool withoutBackBtn);
    // The map's help: openClose(), then openMenu(1).
    void showHelp();

    // A reading check of the menu or of one of its buttons is showing.
    bool parentCheckShowing() const;
    // Closes that check as denied.
    void closeParentCheck();
    // While the panel is open the overlay lies right under it; a reading check hides it when
    // it closes, so whoever asked puts it back with this.
    void restoreOverlay();
    // The page shown, -1 before the first.
    int currentPage() const { return currentPage_; }

    // The menu of the current scene, or null.
    static ParentMenu* find();

    void start() override;

private:
    void showPage(int index);
    void showOverlay(const char* layer, bool shown);
    void placeSideButtons();
    void accepted();
    void denied();
    int currentPage_ = -1;
};

// A page button: opens page `index` (the back button has index 0 and opens the main page).
// A locked one asks the reading check first; passing it unlocks the button for good.
class ParentMenuButton : public eng::Component {
public:
    ParentMenuButton();
    bool locked = false;
    int index = 0;
    eng::GameObject* lockIcon = nullptr;  // shown while locked (optional)

    void unlock();
    // The menu this button belongs to: on its parent for the back button, three levels up
    // for the page buttons (button, page, scrolling area, menu).
    ParentMenu* menu() const;
    void awake() override;
};

// The open/close button: slides the panel in or out and shows the main page.
class ParentMenuOpenBtn : public eng::Component {
public:
    ParentMenuOpenBtn();
};

// The question-mark button beside the open button: the help page, without the check. When
// the help page was opened on its own it stands in for the open button and closes the panel.
class ParentMenuHelpBtn : public eng::Component {
public:
    ParentMenuHelpBtn();
};
