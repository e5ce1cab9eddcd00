// The badges in the game: their announcement on the map (one after another, never during the
// tour, from saves whose badges and chapters disagree), and the audiobook tent with its
// chapter list, badge drawer, tour steps and banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/google_ads_manager.h"
#include "audiobook/audiobook_badges.h"
#include "audiobook/audiobook_room.h"
#include "audiobook/audiobook_test_scene.h"
#include "guidance/tutorial.h"
#include "map/map_manager.h"
#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "platform/ads_standin_sdk.h"
#include "platform/save_file.h"
#include "ui/pink_of_death.h"
#include "ui/tab.h"

using namespace eng;
using namespace abtest;

namespace {

// Looks the save up through the controller on each call, so a controller must exist first: call
// freshSave before it.
LumoSaveData& save() { return *LumoControl::control->saveData; }

// Adds a horse with a fresh trophy table. IDs count up from 1 with the size of the list, and
// activeHorse stays 1, the first horse's ID, however many are added.
void addHorse(LumoSaveData& s, TrophyType medal = TrophyType::Any) {
    auto h = std::make_shared<HorseInfo>();
    h->horseID = static_cast<int>(s.horses.size()) + 1;
    h->name = "Pony";
    h->trophies = NewTrophyTable();
    // TrophyType::Any stands for no medal here and leaves the table as it was made. Any other type
    // sets the matching trophy of the first group, [0][0], to 1.
    if (medal != TrophyType::Any)
        for (auto& t : h->trophies[0][0])
            if (t->type == medal) t->amount = 1;
    s.horses.push_back(h);
    s.activeHorse = 1;
}

// A fresh controller whose save the caller shapes before the scene opens.
LumoSaveData& freshSave(int tutorialState, int unlocked = 1) {
    // The reset has to come first: setUpSave makes a controller only when none exists, so without
    // it the next case would go on with the save of the last one. Callers take the returned
    // reference anew for each case.
    harness::reset();
    setUpSave(tutorialState, true, unlocked);
    return save();
}

// Unlike abtest::openScene this does not reset anything. The controller and the caller's changes
// to the save live on, so opening "Map" twice in a row acts as two arrivals with the same save.
void open(const std::string& scene) {
    harness::loadScene(scene);
    harness::frames(2);
}

// Needs the map scene to be open. Ask again after each open, since a pointer from before belongs
// to the scene that was left.
GameObject* mapDialog() { return World::get().findWithTag("SceneManager")->getComponent<MapManager>()->audiobookBadgeDialog; }

// Gives the IDs of the badges marked done, in the order of the save's list, so an expected list
// has to be written in that order too.
std::vector<int> doneBadges(const LumoSaveData& s) {
    std::vector<int> v;
    for (const auto& b : s.audiobookBadgeInfos)
        if (b->done) v.push_back(b->id);
    return v;
}

// Gives positions in the list, counted from 0; empty slots are passed over but still count, so the
// numbers stay true chapter indexes.
std::vector<int> openChapters(const LumoSaveData& s) {
    std::vector<int> v;
    for (size_t i = 0; i < s.audiobookChapters.size(); ++i)
        if (s.audiobookChapters[i] && s.audiobookChapters[i]->unlocked) v.push_back(static_cast<int>(i));
    return v;
}

// Waits, then taps the continue button of the dialog that is showing. The ASSERT leaves only this
// helper, not the test that called it, so the caller's next checks still run when no button was
// found.
void tapContinue() {
    harness::seconds(0.6f);  // the button arms itself first
    GameObject* btn = nullptr;
    // The search may also give buttons of dialogs that are hidden; only one that is active with
    // all its parents can be tapped.
    for (auto* b : World::get().findObjectsOfType<AudiobookDialogContinueBtn>())
        if (b->gameObject()->activeInHierarchy()) btn = b->gameObject();
    ASSERT_NE(btn, nullptr);
    harness::tap(harness::centerOf(btn));
    harness::frames(1);
}

}  // namespace

// Two badges wait at once: the bronze medal earns badge 0 and the thirty apples earn badge 3. Each
// tap on continue brings the next one in the same open dialog, and the dialog closes when none is
// left.
TEST(AudiobookBadgesOnMap, EarnedBadgesAreAnnouncedOneAfterAnother) {
    LumoSaveData& s = freshSave(12);
    addHorse(s, TrophyType::Bronze);
    s.audiobookBadgeProgress->collectedApples = 30;
    open("Map");

    GameObject* dialog = mapDialog();
    ASSERT_NE(dialog, nullptr);
    auto* d = dialog->getComponent<AudiobookBadgeDialog>();
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_TRUE(PinkOfDeath::find()->shown());
    // The lower badge ID comes first. Only chapter 0 was open, so the chapter that comes with it
    // is 1, the first one still locked.
    EXPECT_EQ(d->shownBadge, 0);
    EXPECT_EQ(d->shownChapter, 1);
    EXPECT_EQ(textOf(dialog->findDeep("Summary")), s.audiobookBadgeInfos[0]->summary);
    EXPECT_EQ(doneBadges(s), std::vector<int>{0});
    EXPECT_EQ(openChapters(s), (std::vector<int>{0, 1}));
    // The hint is said and the save on disk already agrees.
    auto* host = dialog->findDeep("AudiobookBadgeDialogBadge")->getComponent<ExplainBadge>();
    // rfind with position 0 can match only at the very start, so this asks whether the clip name
    // begins with the hint's name, whatever follows it.
    EXPECT_EQ(host->currentSoundFile.rfind("audiobook_chapter_hint0", 0), 0u) << host->currentSoundFile;
    // Read before continue is tapped: the badge and its chapter must be written when they are
    // announced, so that quitting with the dialog open loses neither.
    const SaveFileReadResult disk = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_TRUE(disk.data);
    EXPECT_EQ(doneBadges(*disk.data), std::vector<int>{0});
    EXPECT_EQ(openChapters(*disk.data), (std::vector<int>{0, 1}));

    tapContinue();
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(d->shownBadge, 3);
    // Badge 3 opens chapter 2, not chapter 3 or 4: the chapter follows from what is still locked,
    // not from the badge's ID.
    EXPECT_EQ(d->shownChapter, 2);
    EXPECT_EQ(openChapters(s), (std::vector<int>{0, 1, 2}));

    tapContinue();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(PinkOfDeath::find()->shown());
    EXPECT_EQ(doneBadges(s), (std::vector<int>{0, 3}));
    // The horse archive must be on show again once the last announcement is gone.
    GameObject* archive = World::get().findWithTag("SceneManager")->getComponent<MapManager>()->horseArchiveContainer;
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->activeSelf());
}

// A badge is marked as done when it is shown, not when it is continued. Leaving the map with badge
// 0 on show therefore brings badge 3 at the second arrival and nothing at the third.
TEST(AudiobookBadgesOnMap, OneBadgePerMapStartWhenTheDialogIsNotContinued) {
    LumoSaveData& s = freshSave(12);
    addHorse(s, TrophyType::Bronze);
    s.audiobookBadgeProgress->collectedApples = 30;
    open("Map");
    EXPECT_EQ(doneBadges(s), std::vector<int>{0});
    open("Map");
    EXPECT_EQ(mapDialog()->getComponent<AudiobookBadgeDialog>()->shownBadge, 3);
    EXPECT_EQ(doneBadges(s), (std::vector<int>{0, 3}));
    EXPECT_EQ(openChapters(s), (std::vector<int>{0, 1, 2}));
    open("Map");
    EXPECT_FALSE(mapDialog()->activeSelf());
}

// Pins the border between states 10 and 11. The same twelve smith visits, which earn badge 1, stay
// unannounced in states 9 and 10 and are announced in state 11, so a badge earned on the tour is
// delayed, not lost.
TEST(AudiobookBadgesOnMap, DuringTheTourNothingIsAnnouncedOrMarked) {
    for (int state : {9, 10}) {
        LumoSaveData& s = freshSave(state);
        s.audiobookBadgeProgress->smithVisits = 12;
        open("Map");
        EXPECT_FALSE(mapDialog()->activeSelf()) << state;
        // A badge marked here would count as announced and never be shown after the tour, so the
        // save must stay untouched as well as the dialog.
        EXPECT_TRUE(doneBadges(s).empty()) << state;
        EXPECT_EQ(openChapters(s), std::vector<int>{0}) << state;
    }
    // Once the tour has passed state 10 the waiting badge comes.
    LumoSaveData& s = freshSave(11);
    s.audiobookBadgeProgress->smithVisits = 12;
    open("Map");
    EXPECT_TRUE(mapDialog()->activeSelf());
    EXPECT_EQ(doneBadges(s), std::vector<int>{1});
}

// One announcement opens at most one chapter, the first locked one, and never tries to bring the
// number of chapters into line with the number of badges.
TEST(AudiobookBadgesOnMap, SavesWhoseBadgesAndChaptersDisagree) {
    struct Case {
        const char* what;
        std::vector<int> done;      // badges already done
        int unlocked;               // chapters 0 .. unlocked-1 open
        std::vector<int> expectOpen;
        // False when no chapter is left to open: the dialog then hides its chapter part but still
        // shows the badge.
        bool chapterShown;
    };
    // In the first case badge 3 opens chapter 1, though three badges were done before; the
    // chapters they might have opened are not made up for. In the second, badge 0 finds chapters 0
    // to 5 open and opens 6. In the third all fourteen are open and the list stays as it is.
    const std::vector<Case> cases = {
        {"badges done, their chapters still locked: only the next locked one opens", {0, 1, 2}, 1, {0, 1}, true},
        {"more chapters than badges: the next locked one opens, none closes", {}, 6, {0, 1, 2, 3, 4, 5, 6}, true},
        {"every chapter open: the badge is still announced, nothing opens", {}, 14,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, false},
    };
    for (const Case& c : cases) {
        LumoSaveData& s = freshSave(12, c.unlocked);
        // Uses the ID as the position in the list, which holds as long as the save keeps its
        // badges in ID order.
        for (int id : c.done) s.audiobookBadgeInfos[id]->done = true;
        addHorse(s, TrophyType::Bronze);           // badge 0 (maybe done already)
        s.audiobookBadgeProgress->collectedApples = 30;  // badge 3
        open("Map");
        auto* d = mapDialog()->getComponent<AudiobookBadgeDialog>();
        // The medal and the apples are there in every case. Where badge 0 is done already the
        // medal earns nothing new and badge 3 is next; otherwise badge 0 comes and badge 3 goes on
        // waiting.
        EXPECT_EQ(d->shownBadge, c.done.empty() ? 0 : 3) << c.what;
        EXPECT_EQ(openChapters(s), c.expectOpen) << c.what;
        EXPECT_EQ(d->chapterGroup->activeSelf(), c.chapterShown) << c.what;
        // Exactly one badge may be added to those the case began with: {0, 1, 2} becomes {0, 1, 2,
        // 3}, and the empty list becomes {0}.
        std::vector<int> expectDone = c.done;
        expectDone.push_back(c.done.empty() ? 0 : 3);
        std::sort(expectDone.begin(), expectDone.end());
        EXPECT_EQ(doneBadges(s), expectDone) << c.what;
    }
}

// ---- the tent -------------------------------------------------------------------------

namespace {
AudiobookManager* manager() { return World::get().findWithTag("SceneManager")->getComponent<AudiobookManager>(); }
AudiobookChaptersMenu* chapters() { return World::get().findObjectOfType<AudiobookChaptersMenu>(); }
std::vector<AudiobookBadge*> badges() { return World::get().findObjectsOfType<AudiobookBadge>(); }
StickerMenuSwitch* drawerSwitch() { return manager()->badgesMenuSwitch->getComponent<StickerMenuSwitch>(); }
// An entry's own sprite is its highlight in the chapter list: alpha 1 for the chosen row, 0 for
// the others.
float alphaOf(GameObject* o) { return o->getComponent<SpriteRenderer>()->color().a; }

}  // namespace

TEST(AudiobookRoom, ChapterListFollowsTheSaveAndPlaysOnlyOpenChapters) {
    LumoSaveData& s = freshSave(12, 3);
    s.audiobookChapters[5]->unlocked = true;  // a save with a gap
    open("AudiobookRoom");
    harness::seconds(0.6f);
    const auto& entries = chapters()->unlockableChapters;
    ASSERT_EQ(entries.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        auto* e = entries[i]->getComponent<AudiobookUnlockableChapter>();
        EXPECT_EQ(e->index, i);
        // Chapters 0, 1, 2 and 5 are open, while 3, 4 and 6 to 13 are locked. The gap shows that
        // each row reads its own chapter and not a count of open ones.
        EXPECT_EQ(e->locked, !(i < 3 || i == 5)) << i;
        EXPECT_EQ(e->lockedIcon->activeSelf(), e->locked) << i;
        EXPECT_EQ(e->playIcon->activeSelf(), !e->locked) << i;
        // Top to bottom in the list.
        if (i > 0) EXPECT_LT(entries[i]->transform().position().y, entries[i - 1]->transform().position().y);
    }
    EXPECT_EQ(textOf(entries[0]->getComponent<AudiobookUnlockableChapter>()->nameLabel),
              "Kapitel 1: Ein neues Pony\nim Stall");

    // An open chapter: chosen, highlighted alone, and it plays.
    harness::tap(harness::centerOf(entries[1]));
    harness::frames(2);
    EXPECT_EQ(player()->currentChapter, 1);
    EXPECT_FALSE(player()->paused);
    EXPECT_TRUE(player()->audioSource()->isPlaying());
    EXPECT_FLOAT_EQ(alphaOf(entries[1]), 1.f);
    // The first row has to lose its highlight when the second gains it, so that one row alone is
    // marked.
    EXPECT_FLOAT_EQ(alphaOf(entries[0]), 0.f);
    // The easel follows the player's chapter, with a lock on one still to earn.
    auto* stage = World::get().findObjectOfType<AudiobookRoomStage>();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(spriteOf(stage->picture), "chapter_01-half");
    EXPECT_FALSE(stage->lock->activeSelf());
    // Set on the player directly, past the list, which would not play a locked chapter. The easel
    // must follow the player, whoever changed it.
    player()->setChapter(3);
    harness::frames(1);
    EXPECT_EQ(spriteOf(stage->picture), "chapter_03-half");
    EXPECT_TRUE(stage->lock->activeSelf());
    // Back to the open chapter 1, so that the check after the tap on a locked row can tell that
    // the player was left alone.
    player()->setChapter(1);
    harness::frames(1);

    // A locked chapter: the story stops at the lock and the drawer of tasks opens.
    EXPECT_FALSE(manager()->_isUp);
    harness::tap(harness::centerOf(entries[4]));
    harness::frames(2);
    // The manager and the switch each keep a flag of their own for the raised drawer; the two must
    // agree, or the next tap on the switch would go the wrong way.
    EXPECT_TRUE(manager()->_isUp);
    EXPECT_TRUE(drawerSwitch()->isUp);
    // The highlight goes to the tapped row even though it is locked, so the marked row and the
    // player's chapter differ here: row 4 is lit while the player stays on 1.
    EXPECT_FLOAT_EQ(alphaOf(entries[4]), 1.f);
    EXPECT_FLOAT_EQ(alphaOf(entries[1]), 0.f);
    EXPECT_EQ(player()->currentChapter, 1);  // the locked one is not played
    // Choosing another locked chapter with the drawer up leaves it up.
    harness::tap(harness::centerOf(entries[6]));
    harness::frames(2);
    // Opening must not work as a toggle: a second locked choice would otherwise lower the drawer
    // again.
    EXPECT_TRUE(manager()->_isUp);
}

TEST(AudiobookRoom, BadgeDrawerShowsEarnedAndLockedBadgesAndReadsTheTask) {
    LumoSaveData& s = freshSave(12, 3);
    s.audiobookBadgeInfos[0]->done = true;
    s.audiobookBadgeInfos[3]->done = true;
    open("AudiobookRoom");
    auto all = badges();
    ASSERT_EQ(all.size(), 16u);
    for (auto* b : all) {
        const bool earned = b->badgeID == 0 || b->badgeID == 3;
        EXPECT_EQ(b->locked, !earned) << b->badgeID;
        EXPECT_EQ(b->unlockedIcon->activeSelf(), earned) << b->badgeID;
        // substr(18) cuts the first 18 characters, the folder part, off the path, and "-half" is
        // added as in the sprite's name. The locked picture is set on earned badges too, even
        // though their unlocked icon is showing.
        EXPECT_EQ(spriteOf(b->lockedIcon), audiobookbadges::badgeIconPath(b->badgeID, true).substr(18) + "-half");
    }
    // Two columns, row by row in array order.
    EXPECT_LT(all[0]->transform().position().x, all[1]->transform().position().x);
    // Badges 0 and 1 of the array share a row, and number 2 begins the row below, since y grows
    // upwards.
    EXPECT_FLOAT_EQ(all[0]->transform().position().y, all[1]->transform().position().y);
    EXPECT_GT(all[1]->transform().position().y, all[2]->transform().position().y);

    drawerSwitch()->tappedHandler();
    // The drawer needs time to arrive, as the tap below aims at where the badge is at that moment.
    harness::seconds(0.8f);
    AudiobookBadge* four = nullptr;
    // Found by its ID, so the test does not depend on where the badge lies in the array.
    for (auto* b : all)
        if (b->badgeID == 4) four = b;
    harness::tap(harness::centerOf(four->gameObject()));
    harness::frames(2);
    AudiobookManager* m = manager();
    EXPECT_TRUE(m->dialog->activeSelf());
    EXPECT_EQ(textOf(m->dialogText), s.audiobookBadgeInfos[4]->summary);
    EXPECT_TRUE(m->lockedIcon->activeSelf());
    EXPECT_FALSE(m->unlockedIcon->activeSelf());
    EXPECT_EQ(spriteOf(m->lockedIcon), "badge_04_locked-half");
    // The clips count from 1 and the badges from 0, so badge 4 reads the clip with nr05.
    EXPECT_EQ(m->explainBadge->getComponent<ExplainBadge>()->currentSoundFile, "tasks_audiobook_nr05_i");

    tapContinue();
    EXPECT_FALSE(m->dialog->activeSelf());
    // Called directly, without a tap on a badge: the same dialog must now swap its icons for an
    // earned badge, with nothing left over from badge 4.
    m->openDialogWithBadgeID(3);
    EXPECT_TRUE(m->unlockedIcon->activeSelf());
    EXPECT_EQ(spriteOf(m->unlockedIcon), "badge_03-half");
}

// Arriving in the tent moves the tour on by one step from states 9 and 10 and leaves state 12
// alone. Only an arrival in state 9 starts the tent's tutorial, which holds the story back while
// it runs.
TEST(AudiobookRoom, TourStepsOfTheTent) {
    struct Case {
        int arrival, after;
        bool tutorialRuns;
        const char* helpClip;  // what the hosts' badge says first ("" for nothing)
    };
    for (Case c : {Case{9, 10, true, "tutorial_17_audiobook_y"}, Case{10, 11, false, "i_tutorial_19_audiobook01"},
                   Case{12, 12, false, ""}}) {
        // Two open chapters, so that chapter 1 below is one the player may play and only the
        // tutorial can keep it paused.
        freshSave(c.arrival, 2);
        open("AudiobookRoom");
        EXPECT_EQ(save().tutorialState, c.after) << c.arrival;
        // The new state must be on disk straight after the arrival. Where the state does not
        // change, no write is asked for.
        if (c.after != c.arrival) {
            const SaveFileReadResult disk = ReadSaveFile(LumoControl::saveFilePath());
            ASSERT_TRUE(disk.data) << c.arrival;
            EXPECT_EQ(disk.data->tutorialState, c.after) << c.arrival;
        }
        AudiobookManager* m = manager();
        EXPECT_EQ(m->tutorial->running, c.tutorialRuns) << c.arrival;
        auto* host = m->explainBadge->getComponent<ExplainBadge>();
        // The clip counts only while the host is talking; a silent host gives the empty text that
        // the state 12 case expects.
        EXPECT_EQ(host->talking ? host->currentSoundFile : std::string(), c.helpClip) << c.arrival;
        // The panel opens on arrival; while the tent's tutorial runs, the story waits.
        EXPECT_TRUE(bar()->playerOpen) << c.arrival;
        player()->setChapter(1);
        player()->play();
        // play() was called just before, yet the player stays paused in the first case, because
        // the tutorial is running; in the other two it plays.
        EXPECT_EQ(player()->paused, c.tutorialRuns) << c.arrival;
        // Choosing a chapter during the tent's step sets it, but the step goes on talking.
        m->ChapterChosen(chapters()->unlockableChapters[0]->getComponent<AudiobookUnlockableChapter>());
        EXPECT_EQ(player()->currentChapter, 0) << c.arrival;
        EXPECT_EQ(player()->paused, c.tutorialRuns) << c.arrival;
        EXPECT_EQ(m->tutorial->running, c.tutorialRuns) << c.arrival;
    }
    // After the tour, help replays the tent's step, and a touch anywhere may end it.
    World::get().findWithTag("SceneManager")->sendMessage("ShowHelp");
    EXPECT_TRUE(manager()->tutorial->running);
    EXPECT_TRUE(manager()->tutorial->quittable);
    EXPECT_EQ(manager()->explainBadge->getComponent<ExplainBadge>()->currentSoundFile, "tutorial_17_audiobook_y");
    // Replaying the step for help must not count as an arrival on the tour, so the saved state
    // does not move.
    EXPECT_EQ(save().tutorialState, 12);
}

TEST(AudiobookRoom, BannerWaitsWhileTheDrawerIsUp) {
    using Modules::GoogleAdsPackage::GoogleAdsManager;
    freshSave(12, 2);
    // The ads manager keeps static state that outlives a world, so it is cleared before and after
    // this test.
    GoogleAdsManager::resetForTests();
    ads::AdsSdk::install(std::make_unique<ads::StandInAdsSdk>(ads::StandInSettings{}));
    // A fixed region keeps the result the same on every machine, whatever its own settings are.
    GoogleAdsManager::runtimeRegion = [] {
        return std::optional<Modules::GoogleAdsPackage::RegionNames>(Modules::GoogleAdsPackage::RegionNames{"DEU", "DE"});
    };
    // Made before the tent is opened, and the pointer is used long after: the manager has to live
    // through the scene change.
    World::get().instantiate("Prefabs/General/AdsManager");
    GoogleAdsManager* ads = GoogleAdsManager::Instance;
    ASSERT_NE(ads, nullptr);
    ads->Initialize();
    harness::frames(40);
    ASSERT_TRUE(GoogleAdsManager::IsInitialized);

    open("AudiobookRoom");
    EXPECT_TRUE(ads->hasBanner());
    EXPECT_EQ(ads->currentBannerId(), "Turnier_Hörspiel");
    // Taking the banner away starts its cooldown, which must be over within the 31 seconds that
    // follow.
    ads->ClearBanner();
    harness::seconds(31);
    EXPECT_TRUE(ads->hasBanner());  // back after its cooldown

    drawerSwitch()->tappedHandler();
    // No frame is run in between: raising the drawer itself has to remove the banner, not a later
    // update.
    EXPECT_FALSE(ads->hasBanner());
    // Longer than the 31 seconds that were enough above, so it is the raised drawer and not the
    // cooldown that keeps the banner away.
    harness::seconds(40);
    EXPECT_FALSE(ads->hasBanner());  // not while the drawer is up
    drawerSwitch()->tappedHandler();
    harness::frames(1);
    EXPECT_TRUE(ads->hasBanner());  // at once: the cooldown ran out long ago
    harness::reset();
    GoogleAdsManager::resetForTests();
}

// On a 4:3 window the open player panel lies over the top of the list: the first chapter
// begins below the panel, the list glides up into the free room when the panel closes and
// down again when it opens.
TEST(AudiobookRoom, OnANarrowWindowTheChaptersMakeRoomForTheOpenPanel) {
    // Puts the window back from its destructor, so the size is restored even when an ASSERT leaves
    // the test early and the tests after it do not run in a narrow window.
    struct Reset {
        ~Reset() { Screen::setSize(1280, 720); }
    } reset;
    freshSave(12, 2);
    // Set before the scene opens, so that the tent is laid out for this size from the start.
    Screen::setSize(1024, 768);
    open("AudiobookRoom");
    harness::seconds(1.f);
    auto* bar = World::get().findObjectOfType<DefaultButtons>();
    ASSERT_TRUE(bar && bar->playerOpen) << "the panel opens on arrival";
    GameObject* panel = World::get().findWithTag("AudiobookPlayer");
    GameObject* first = chapters()->unlockableChapters.front();
    // Measured anew on each call, because the list moves between the checks.
    const auto top = [&] { return first->getComponent<Collider2D>()->bounds().max().y; };
    // The list's upper edge must lie under the panel's lower edge, so no part of the first row is
    // covered.
    EXPECT_LT(top(), panel->getComponent<Collider2D>()->bounds().min().y);

    bar->closeAudiobookPlayer();
    harness::seconds(1.f);
    EXPECT_GT(top(), 4.f) << "the first chapter is back at the top";

    bar->openAudiobookPlayer();
    harness::seconds(1.f);
    EXPECT_LT(top(), panel->getComponent<Collider2D>()->bounds().min().y);
}

// Scrolled to either end the list stops at its first and at its last row, on wide and on
// narrow windows, with the panel open and closed; a list scrolled to its end keeps its last
// row at the bottom while the closing panel makes room above.
TEST(AudiobookRoom, TheChapterListStopsAtItsFirstAndItsLastRow) {
    struct Reset {
        ~Reset() { Screen::setSize(1280, 720); }
    } reset;
    struct Size {
        int w, h;
    };
    // 16:9, 4:3 and 20:9: the usual shape, a narrow one and a very wide one.
    for (Size sz : {Size{1280, 720}, Size{1024, 768}, Size{2400, 1080}}) {
        const std::string where = std::to_string(sz.w) + "x" + std::to_string(sz.h);
        freshSave(12, 2);
        Screen::setSize(sz.w, sz.h);
        open("AudiobookRoom");
        harness::seconds(1.f);
        auto* bar = World::get().findObjectOfType<DefaultButtons>();
        ASSERT_TRUE(bar && bar->playerOpen) << where;
        // With the camera centred at y 0, the lower edge of the view is -H, where the last row has
        // to come to rest.
        const float H = Camera::main()->halfHeight();
        GameObject* first = chapters()->unlockableChapters.front();
        GameObject* last = chapters()->unlockableChapters.back();
        const auto top = [&] { return first->getComponent<Collider2D>()->bounds().max().y; };
        const auto bottom = [&] { return last->getComponent<Collider2D>()->bounds().min().y; };
        const float x = harness::centerOf(first).x;
        // Slow strokes low on the list (below the panel), held still before the finger lifts.
        const auto scroll = [&](float dy) {
            // Each stroke covers 5 units, so scroll(45) makes nine of them. A positive dy moves
            // the finger up and brings later rows into view; a negative one goes back towards the
            // first row.
            for (float done = 0; std::abs(done) < std::abs(dy); done += dy > 0 ? 5.f : -5.f) {
                // Both directions use the same band, from 0.8 to 5.8 above the lower edge, only
                // from opposite ends.
                const float from = dy > 0 ? -H + 0.8f : -H + 5.8f;
                const float sign = dy > 0 ? 1.f : -1.f;
                harness::press({x, from});
                harness::frames(1);
                for (int i = 1; i <= 10; ++i) {
                    harness::move({x, from + sign * 0.5f * static_cast<float>(i)});
                    harness::frames(1);
                }
                // Without these still frames the release could throw the list on, and the distance
                // would depend on the speed of the stroke.
                harness::frames(3);
                harness::release({x, from + sign * 5.f});
                harness::frames(1);
            }
            // Gives the list time to settle at its end before it is measured.
            harness::seconds(2.f);
        };
        // Two resting places are noted, the first row under the open panel and the first row with
        // the panel closed. Opening the panel again must lead back to the first of them, and the
        // scrolls below are measured against both.
        const float startTop = top();
        bar->closeAudiobookPlayer();
        harness::seconds(1.f);
        const float closedTop = top();
        bar->openAudiobookPlayer();
        harness::seconds(1.f);
        ASSERT_NEAR(top(), startTop, 0.05f) << where;

        // Meant to reach further than the list is long, so that the stop at the end and not the
        // length of the strokes decides where it rests.
        scroll(45);
        EXPECT_NEAR(bottom(), -H, 0.3f) << where << ": the open panel's list ends at its last row";
        bar->closeAudiobookPlayer();
        harness::seconds(1.f);
        EXPECT_NEAR(bottom(), -H, 0.3f) << where << ": the closing panel does not lift the end";
        // Scrolled with the panel closed, so the first row returns to closedTop and not to its
        // lower place under the panel.
        scroll(-45);
        EXPECT_NEAR(top(), closedTop, 0.05f) << where << ": back at the first row";
        scroll(45);
        EXPECT_NEAR(bottom(), -H, 0.3f) << where << ": the closed panel's list ends at its last row";
        bar->openAudiobookPlayer();
        harness::seconds(1.f);
        // The panel was opened while the list stood at its end; the upper stop must still have
        // moved down to leave room for it.
        scroll(-45);
        EXPECT_NEAR(top(), startTop, 0.05f) << where << ": the first row below the open panel again";
    }
}
