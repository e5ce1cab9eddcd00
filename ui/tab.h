#pragma once
#include <functional>
#include <vector>

#include "engine/component.h"

namespace eng {
class GameObject;
class Gesture;
}  // namespace eng
class TabManager;

// Width of the layout the scenes are placed for (half view width).
inline constexpr float kReferenceHalfWidth = 13.655f;
// The current half view width: the main camera's half height times the aspect.
float currentHalfWidth();
// The click sound, on the scene manager's audio source.
void playClickSound();

// One tab of a row; exactly one tab of its manager is selected.
class Tab : public eng::Component {
public:
    eng::GameObject* tabBackground = nullptr;
    eng::GameObject* selectedTabBackground = nullptr;
    int tabIndex = 0;
    eng::GameObject* tabManager = nullptr;
    bool correctX = true;

    virtual void tappedHandler();
    void setSelected(bool selected);

    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    int sub_ = 0;
};

class TabManager : public eng::Component {
public:
    TabManager();
    int selectedTabIndex = 0;
    std::vector<Tab*> tabs;

    void addTab(Tab* t);
    void selectStickerWithIndex(int index, bool useSendMessage);
    void start() override;
};

// The handle that slides a sticker drawer up and down.
class StickerMenuSwitch : public eng::Component {
public:
    eng::GameObject* arrow = nullptr;
    eng::GameObject* stickerMenu = nullptr;
    bool isUp = true;
    bool needsPositioning = true;

    // Raised after each toggle with the new isUp.
    struct Event {
        int add(std::function<void(bool)> f) {
            subs.emplace_back(++next, std::move(f));
            return next;
        }
        void remove(int id) {
            std::erase_if(subs, [id](auto& s) { return s.first == id; });
        }
        void raise(bool v) {
            auto copy = subs;
            for (auto& s : copy) s.second(v);
        }
        std::vector<std::pair<int, std::function<void(bool)>>> subs;
        int next = 0;
    } EventStickerMenuToggled;

    void tappedHandler();
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    int sub_ = 0;
};
