#pragma once
// The map's manager (on the scene manager object). On arrival it greets the child once per
// launch when the tour is done, or runs the tour's next map step; it opens the places the
// child taps after a host has announced them; and it plays the map's part of the tour
// dialogue, which starts whenever a line whose clip name contains "app_name_" ends with the
// map as the badge's delegate.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng { class GameObject; }
class ExplainBadge;
class Tutorial;

class MapManager : public eng::Component {
public:
    MapManager();

    ExplainBadge* helpBadge = nullptr;
    eng::GameObject* parentMenu = nullptr;
    eng::GameObject* audiobookBadgeDialog = nullptr;
    eng::GameObject* audiobookBadgeDialogSummary = nullptr;
    eng::GameObject* audiobookBadgeDialogBadge = nullptr;
    eng::GameObject* horseArchiveContainer = nullptr;
    // The map's tour steps; entries 0 to 6 are used.
    std::vector<Tutorial*> tutorials;
    // Set once a place has been accepted: further taps wait for the next scene.
    bool mapPlaceLocked = false;
    // True until the first map visit of this run of the program has finished its start.
    static inline bool FirstMapLoad = true;

    void start() override;

    // A place was tapped (its scene and discipline are in the controller already).
    void openMapPlace();
    // Whether a tap on a place would be taken now.
    bool acceptsPlaceTaps() const;
    void BadgeFinishedTalking(eng::GameObject* badge);
    void playNextDialog();
    void TutorialFinished(eng::GameObject* tutorial);
    void ShowHelp();
    void HorseArchiveOpens();
    void HorseArchiveClosed();
    // With the horse list open the hosts and their words move out of the list's way.
    void placeHostWords(bool archiveOpen);
    // Announces the next earned task badge of the audiobook in its dialog; false when
    // there is none (or the tour has not passed state 10 yet).
    bool CheckNextAudiobookBadge();

    bool anyTutorialRunning() const;
    // The tour state the map's dialogue last played for in this visit (-1: none yet).
    int dialogState() const { return dialogState_; }

    // The welcome-back lines of a new launch after the tour, one picked at random.
    static const std::vector<std::string>& welcomeLines();
    // The announcement of a place (clip base without speaker key); "" for a scene or
    // discipline the map does not know.
    static std::string announcementFor(const std::string& scene, int tournament);
    // Which tour step the map runs on arrival at a tour state (-1: none).
    static int tutorialForState(int tutorialState);

private:
    void talkAndLock(const std::string& clip, const char* pointerAnimation);
    void leave();
    void requestInterstitial();
    int tutorialState() const;
    void setTutorialState(int s);

    int dialogState_ = -1;
    bool leaving_ = false;
    bool hostMoved_ = false;
    eng::Vec3 hostRest_{0, 0, 0};
};
