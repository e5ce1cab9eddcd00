#pragma once
// The task badges that earn the audiobook's chapters. Each badge is a little task (its
// summary) and a condition over the save; on each arrival at the map the next fulfilled
// badge is announced in a dialog, marked done and opens the next locked chapter.
//
// The rules are plain functions over the save so that the map, the audiobook room and the
// tests read the same thing; the dialog that announces a badge is the template
// "Prefabs/Audiobook/AudiobookBadgeDialog" (component AudiobookBadgeDialog).
#include <string>
#include <vector>

#include "engine/component.h"

namespace eng { class GameObject; }
class LumoSaveData;

namespace audiobookbadges {

// Whether the badge with this id has its task fulfilled in `save`; ids outside 0..15 never do.
bool conditionHolds(const LumoSaveData& save, int badgeID);
// Position in audiobookBadgeInfos of the first badge, in array order, that is not done and
// whose condition holds; -1 when there is none.
int nextFulfilledBadge(const LumoSaveData& save);
// Opens the first chapter (in array order) that is still locked and returns its index;
// -1 when every chapter is open already. Never closes a chapter.
int unlockNextChapter(LumoSaveData& save);

// Pictures of a badge's task and of a chapter's story (resource paths without "-half").
std::string badgeIconPath(int badgeID, bool locked);
std::string chapterPicturePath(int chapter);

// The hint lines a host says when a badge is earned, each by Yola and by Ilvy.
const std::vector<std::string>& hintLines();

// What the map hands to the announcement: its dialog, the dialog's text and host badge,
// the horse archive (hidden while the dialog shows) and the delegate of the hint line.
struct MapDialogParts {
    eng::GameObject* dialog = nullptr;
    eng::GameObject* summary = nullptr;
    eng::GameObject* badge = nullptr;
    eng::GameObject* horseArchiveContainer = nullptr;
    eng::GameObject* delegate = nullptr;
};
// Announces the next fulfilled badge on the map (only once the tour has passed state 10):
// marks it done, opens the next chapter, saves. True when the dialog was opened.
bool CheckNextAudiobookBadge(const MapDialogParts& parts);

}  // namespace audiobookbadges

// The announcement dialog's own pieces: the earned badge's picture and the picture and
// number of the chapter it opened (nothing when every chapter was open already).
class AudiobookBadgeDialog : public eng::Component {
public:
    eng::GameObject* badgeIcon = nullptr;
    eng::GameObject* chapterPicture = nullptr;
    eng::GameObject* chapterLabel = nullptr;
    eng::GameObject* chapterGroup = nullptr;  // picture, frame and label together
    int shownBadge = -1;
    int shownChapter = -1;

    // Fills the pictures and plays the chime.
    void show(int badgeID, int chapter);
    // The back key answers as the continue button does, and goes no further this frame.
    void update() override;
};

// Closes a badge dialog (its parent); on the map the next earned badge follows at once.
class AudiobookDialogContinueBtn : public eng::Component {
public:
    AudiobookDialogContinueBtn();

private:
    void pressed();
};
