#pragma once
// The audiobook tent: the list of chapters on the left (a lock on the ones still to earn, a
// play icon on the open ones, each with a picture from its story), the drawer of task
// badges on the right edge, the player panel at the top, and the hosts who explain it.
//
// Its scene manager object carries AudiobookManager (badges, chapters, the banner, the
// tour's step at state 9) and AudiobookRoomManager (greets the child at state 10 and opens
// the panel).
#include <memory>
#include <string>
#include <vector>

#include "audiobook/audiobook_player.h"
#include "engine/component.h"

namespace eng { class GameObject; }
class ExplainBadge;
class Tutorial;
class StickerMenuSwitch;
class AudiobookUnlockableChapter;

// One task badge in the drawer: its picture earned or still to earn; a tap reads the task.
class AudiobookBadge : public eng::Component {
public:
    AudiobookBadge();
    eng::GameObject* unlockedIcon = nullptr;
    eng::GameObject* lockedIcon = nullptr;
    bool locked = true;
    int badgeID = 0;

    // Shows the locked or the earned picture of badge `badgeID`.
    void SetLocked(bool locked);

private:
    void pressed();
};

// Fills the badge drawer: two columns of badges in array order, scrollable.
class AudiobookBadgesMenu : public eng::Component {
public:
    eng::GameObject* scrollArea = nullptr;  // carries the MenuContainer
    float camHalfWidth = 0, camHalfHeight = 0, camHeight = 0;

    static constexpr float kColumnX = 1.53f;
    static constexpr float kFirstRowY = -2.3f;
    static constexpr float kRowStep = 3.1f;
    static constexpr float kEdgeInset = 3.735f;

    // Local position of badge i, and the content height of n badges on a screen of half height H.
    static eng::Vec3 badgePosition(int i);
    static float contentHeight(int n, float halfHeight);

    void start() override;
};

// One chapter of the list.
class AudiobookUnlockableChapter : public eng::Component {
public:
    eng::GameObject* nameLabel = nullptr;
    eng::GameObject* lockedIcon = nullptr;
    eng::GameObject* playIcon = nullptr;
    eng::GameObject* picture = nullptr;  // the chapter's picture from its story
    int index = 0;
    bool locked = true;

    void SetValues(const std::string& name, bool locked, int index);
    // Opaque white when chosen, fully transparent otherwise.
    void setHighlighted(bool on);

    void onEnable() override;
    void onDisable() override;

private:
    void tapped();
    int sub_ = 0;
};

// The chapter list on the left edge.
class AudiobookChaptersMenu : public eng::Component {
public:
    eng::GameObject* chaptersMenuContainer = nullptr;  // carries the MenuContainer
    std::vector<eng::GameObject*> unlockableChapters;
    float camHalfWidth = 0, camHalfHeight = 0, camHeight = 0;
    // Room kept free above the first row (on narrow windows the player panel lies there):
    // the list starts this much lower and may scroll up under the panel. While the panel
    // is closed the list glides back up into the free room.
    float topInset = 0;

    static constexpr float kEdgeInset = 5.285f;

    void ChapterChosen(AudiobookUnlockableChapter* chapter);
    void start() override;
    void update() override;

private:
    float shownInset_ = 0;  // how much of topInset the list keeps free now
    float lowestWithoutInset_ = 0;  // the container's lowest place with no room kept free
};

// Manager of the audiobook screen.
class AudiobookManager : public eng::Component, public AudiobookPlaybackHold {
public:
    AudiobookManager();
    eng::GameObject* chaptersMenu = nullptr;
    eng::GameObject* badgesMenu = nullptr;
    eng::GameObject* badgesMenuSwitch = nullptr;  // carries the StickerMenuSwitch
    eng::GameObject* dialog = nullptr;
    eng::GameObject* explainBadge = nullptr;
    eng::GameObject* dialogText = nullptr;
    eng::GameObject* unlockedIcon = nullptr;
    eng::GameObject* lockedIcon = nullptr;
    Tutorial* tutorial = nullptr;
    float camHalfWidth = 0, camHalfHeight = 0, camHeight = 0;
    float bannerCooldown = 30.f;
    float currCooldown = 0;
    bool _isUp = false;

    void openDialogWithBadgeID(int badgeID);
    void ChapterChosen(AudiobookUnlockableChapter* chapter);
    void ShowHelp();
    void drawerToggled(bool isUp);
    // "tasks_audiobook_nr05_i" for badge 4.
    static std::string taskClip(int badgeID);

    bool holdsAudiobookPlayback() const override;

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void showBanner();
    void sendToDefaultButtons(const char* message);
    StickerMenuSwitch* drawerSwitch() const;
    int toggleSub_ = 0;
    std::shared_ptr<StickerMenuSwitch*> switchLink_;
};

// Sits beside the drawer switch and clears the manager's link to it when the switch goes.
class SwitchWatch : public eng::Component {
public:
    std::shared_ptr<StickerMenuSwitch*> link;
    void onDestroy() override {
        if (link) *link = nullptr;
    }
};

// Greets the child in the tent once, during the tour, and opens the player panel.
class AudiobookRoomManager : public eng::Component {
public:
    AudiobookRoomManager();
    eng::GameObject* defaultButtons = nullptr;
    ExplainBadge* helpBadge = nullptr;

    void awake() override;
    void start() override;

private:
    // The tour state as the tent opened: the manager of the badges may move it on at its
    // own start, and one arrival must not play both steps.
    int arrivalState_ = -1;
};

// The easel in the middle of the tent: the big picture of the chapter the player holds, so
// the child sees which story is on, faded behind a lock while that chapter is still to earn.
class AudiobookRoomStage : public eng::Component {
public:
    eng::GameObject* picture = nullptr;
    eng::GameObject* lock = nullptr;
    int shownChapter = -2;

    void update() override;

private:
    AudiobookPlayer* player_ = nullptr;
};

// The arrow on the handle of the sideways badge drawer: it points out of the drawer while the
// drawer is in, and back once it is out (the switch's own arrow flip suits drawers that move
// up and down).
class AudiobookDrawerArrow : public eng::Component {
public:
    StickerMenuSwitch* drawerSwitch = nullptr;
    void update() override;
};

// Marks the play symbol of a chapter entry; it has no behaviour of its own.
class AudiobookRoomPlayBtn : public eng::Component {};
