#include "map/map_manager.h"

#include <algorithm>

#include "archive/horse_archive.h"

#include "audiobook/audiobook_badges.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "ui/tab.h"
#include "parents/parent_menu.h"


using namespace eng;

namespace {
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

MapManager::MapManager() {
    on("BadgeFinishedTalking", [this](const MsgArg& a) { BadgeFinishedTalking(a.asObject()); });
    on("TutorialFinished", [this](const MsgArg& a) { TutorialFinished(a.asObject()); });
    on("ShowHelp", [this] { ShowHelp(); });
    on("HorseArchiveOpens", [this] { HorseArchiveOpens(); });
    on("HorseArchiveClosed", [this] { HorseArchiveClosed(); });
    // The badge dialog's continue button asks for the next earned badge.
    on("CheckNextAudiobookBadge", [this] { CheckNextAudiobookBadge(); });
}

const std::vector<std::string>& MapManager::welcomeLines() {
    static const std::vector<std::string> lines{
        "welcome_01_map_nr01_i", "welcome_01_map_nr02_y", "welcome_01_map_nr02_i", "welcome_01_map_nr03_y",
        "welcome_01_map_nr03_i", "welcome_01_map_nr04_y", "welcome_01_map_nr04_i", "welcome_01_map_nr05_y",
        "welcome_01_map_nr05_i", "welcome_01_map_nr06_y"};
    return lines;
}

std::string MapManager::announcementFor(const std::string& scene, int tournament) {
    if (scene == "Tournament") {
        switch (tournament) {
            case 0: return "overview_riding";
            case 1: return "overview_area_riding";
            case 2: return "overview_jumping";
            default: return "";
        }
    }
    if (scene == "FoodStation") return "overview_feed";
    if (scene == "Horseshoegame") return "overview_horseshoe";
    if (scene == "AudiobookRoom") return "overview_audiobook";
    if (scene == "TrophyRoom") return "overview_cuproom";
    return "";
}

int MapManager::tutorialForState(int s) {
    switch (s) {
        case 0: return 0;
        case 1: return 2;
        case 5: return 3;
        case 6: return 4;
        case 8: return 5;
        case 10: return 6;
        default: return -1;
    }
}

int MapManager::tutorialState() const {
    auto* c = LumoControl::control;
    return c && c->saveData ? c->saveData->tutorialState : 0;
}

void MapManager::setTutorialState(int s) {
    auto* c = LumoControl::control;
    if (!c || !c->saveData) return;
    c->saveData->tutorialState = s;
    c->Save();
}

void MapManager::start() {
    LumoControl* c = LumoControl::control;
    const int state = tutorialState();
    if (c && c->firstStart && state > 10) {
        if (helpBadge) helpBadge->talk(welcomeLines(), gameObject(), true);
        c->firstStart = false;
    } else {
        if (c) c->firstStart = false;
        const int t = tutorialForState(state);
        if (t >= 0 && t < static_cast<int>(tutorials.size()) && tutorials[t]) tutorials[t]->StartTutorial();
    }
    // With the voices off no line ends, so the tour steps the map's dialogue would take
    // after its lines are taken at once: the opening (0 to 1) and the farewell (11 to 12).
    if (c && c->saveData && !c->saveData->speechActive) {
        if (state == 0) setTutorialState(1);
        else if (state == 11) setTutorialState(12);
    }
    if (!CheckNextAudiobookBadge() && !FirstMapLoad && LumoControl::MayShowAd()) requestInterstitial();
    FirstMapLoad = false;
}

bool MapManager::CheckNextAudiobookBadge() {
    return audiobookbadges::CheckNextAudiobookBadge({audiobookBadgeDialog, audiobookBadgeDialogSummary,
                                                     audiobookBadgeDialogBadge, horseArchiveContainer, gameObject()});
}

void MapManager::requestInterstitial() {
    // The ads manager is optional: without one nothing is asked for.
    if (GameObject* ads = world().findWithTag("AdsManager"))
        ads->sendMessage("PreLoadInterstitialAndShow", std::string("Turnier_Interstitial"), false);
}

bool MapManager::anyTutorialRunning() const {
    for (auto* t : tutorials)
        if (t && t->running) return true;
    return false;
}

bool MapManager::acceptsPlaceTaps() const { return !mapPlaceLocked && !anyTutorialRunning(); }

void MapManager::openMapPlace() {
    if (!acceptsPlaceTaps()) return;
    mapPlaceLocked = true;
    LumoControl* c = LumoControl::control;
    if (!c) return;
    const std::string scene = c->sceneToLoad;
    if (scene == "FoodStation") {
        c->previousScene = world().activeSceneName();
        c->hungerNeededToPlay = 30;
    } else if (scene == "Horseshoegame") {
        c->previousScene = world().activeSceneName();
        c->horseshoeNeededToPlay = 30;
    }
    // The tour moves on with the first tournament whether or not the hosts announce it.
    if (scene == "Tournament" && tutorialState() == 1) setTutorialState(2);
    if (c->saveData && !c->saveData->speechActive) {
        leave();
        return;
    }
    const std::string clip = announcementFor(scene, c->tournament);
    if (clip.empty() || !helpBadge) return;
    helpBadge->talk(std::vector<std::string>{clip + "_y", clip + "_i"}, gameObject(), true);
}

void MapManager::leave() {
    if (leaving_) return;
    leaving_ = true;
    LumoControl* c = LumoControl::control;
    sceneflow::changeScene(c ? c->sceneToLoad : std::string("Map"), true);
}

void MapManager::BadgeFinishedTalking(GameObject* b) {
    ExplainBadge* badge = b ? b->getComponent<ExplainBadge>() : nullptr;
    if (!badge) return;
    const std::string clip = badge->currentSoundFile;
    if (contains(clip, "app_name_")) {
        if (helpBadge) helpBadge->hideBadge();
        playNextDialog();
    } else if (clip == "i_tutorial_06_bridge") {
        talkAndLock("y_tutorial_07_bridge", nullptr);
    } else if (clip == "y_tutorial_15_bridge") {
        talkAndLock("y_tutorial_16_selfie01", nullptr);
    } else if (contains(clip, "overview")) {
        leave();
    } else if (helpBadge) {
        helpBadge->hideBadge();
    }
}

void MapManager::talkAndLock(const std::string& clip, const char* pointerAnimation) {
    if (!helpBadge) return;
    helpBadge->talk(clip, gameObject(), false);
    helpBadge->locked = true;
    // After the talk: its start quiets the other badges, which would end the pointer again.
    if (pointerAnimation)
        if (GameObject* t = world().findWithTag("Tutorial"))
            if (auto* a = t->getComponent<Animator>()) a->play(pointerAnimation);
}

void MapManager::playNextDialog() {
    const int state = tutorialState();
    dialogState_ = state;
    switch (state) {
        case 0:
            setTutorialState(1);
            talkAndLock("yi_tutorial_01_welcome_map", "Tut_Map_01");
            break;
        case 4: talkAndLock("i_tutorial_06_bridge", "Tut_Map_02"); break;
        case 7: talkAndLock("y_tutorial_11_bridge", "Tut_Map_03"); break;
        case 8: talkAndLock("y_tutorial_13_bridge", "Tut_Map_04"); break;
        case 9: talkAndLock("y_tutorial_15_bridge", "Tut_Map_05"); break;
        case 10: talkAndLock("y_tutorial_18_bridge", "Tut_Map_06"); break;
        case 11:
            talkAndLock("yi_tutorial_21_bye_map", nullptr);
            setTutorialState(12);
            break;
        default:
            if (helpBadge) helpBadge->hideBadge();
            break;
    }
}

void MapManager::TutorialFinished(GameObject* tutorialObject) {
    const int state = tutorialState();
    int next = -1;
    switch (state) {
        case 1: next = 2; break;
        case 6: next = 7; break;
        case 8: next = 9; break;
        case 10: next = 11; break;
        default: return;
    }
    // Only the step that belongs to this state completes it: the first-horse steps, stopped
    // by the archive while the map's opening line had just moved the tour on, must not also
    // complete the next step.
    const int own = tutorialForState(state);
    for (size_t i = 0; i < tutorials.size(); ++i)
        if (tutorials[i] && tutorialObject == tutorials[i]->gameObject() && static_cast<int>(i) != own) return;
    setTutorialState(next);
    // The farewell follows the last step; unheard with the voices off, it ends the tour at once.
    LumoControl* c = LumoControl::control;
    if (next == 11 && c && c->saveData && !c->saveData->speechActive) setTutorialState(12);
}

void MapManager::ShowHelp() {
    // On the map, help is the grown-ups' page of the parents' menu: it slides in (or out)
    // and shows its help page, without a back button.
    if (!parentMenu) return;
    if (auto* menu = parentMenu->getComponentInChildren<ParentMenu>(true)) menu->showHelp();
}

void MapManager::placeHostWords(bool archiveOpen) {
    if (!helpBadge) return;
    eng::Transform& t = helpBadge->transform();
    if (!archiveOpen) {
        if (hostMoved_) t.setLocalPosition(hostRest_);
        hostMoved_ = false;
        helpBadge->clearCaptionRoom();
        return;
    }
    if (!hostMoved_) hostRest_ = t.localPosition();
    hostMoved_ = true;
    // The open list covers the left of the screen: the hosts talk from the room right of
    // it, below the big card (or below the board's tabs while there is no horse yet).
    const float hw = currentHalfWidth();
    LumoControl* c = LumoControl::control;
    const bool anyHorse = c && c->saveData && !c->saveData->horses.empty();
    constexpr float kGap = 0.2f, kCardBelow = 1.0f, kBadgeRadius = 1.5f;
    float top = 0.f;  // the tabs' lower end
    if (anyHorse) {
        const ProfilePlace card = activeProfilePlace(hw);
        top = std::min(top, card.y - kCardBelow * card.scale - kGap);
    }
    const ExplainBadge::CaptionRoom room{-hw + 2 * HorseArchive::kPanelHalfWidth + kGap, -7.68f + 0.1f, hw - kGap, top};
    const eng::Vec3 corner{room.right - kBadgeRadius - 0.1f, -7.68f + kBadgeRadius + 0.1f, 0};
    t.setLocalPosition(corner);
    // The words left of her where that leaves them a good width, else over the whole room.
    ExplainBadge::CaptionRoom words = room;
    if (corner.x - kBadgeRadius - 0.3f - room.left >= 6.f) words.right = corner.x - kBadgeRadius - 0.3f;
    helpBadge->setCaptionRoom(words);
}

void MapManager::HorseArchiveOpens() {
    placeHostWords(true);
    // With no horse yet the list is empty: whatever the tour state, the hosts point at the
    // new-horse door and say so.
    LumoControl* c = LumoControl::control;
    const bool noHorse = c && c->saveData && c->saveData->horses.empty();
    if ((tutorialState() != 0 && !noHorse) || tutorials.size() < 2) return;
    // Stopping the step force-quits its badge, so only a step that still talks is stopped:
    // otherwise the forced quit would cut whatever line the badge plays now.
    if (tutorials[0] && tutorials[0]->running) tutorials[0]->StopTutorial();
    if (tutorials[1] && (tutorialState() == 0 || noHorse)) tutorials[1]->StartTutorial();
}

void MapManager::HorseArchiveClosed() { placeHostWords(false); }
