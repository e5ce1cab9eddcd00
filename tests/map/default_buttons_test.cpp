// The default buttons: what shows at which tour step, home and the back key leading to the
// map with the story playing on, help and the voice switch, the overlay closing the panel,
// and the map's back key closing one thing per press.
#include <gtest/gtest.h>

#include "audiobook/audiobook_test_scene.h"
#include "engine/animator.h"
#include "engine/platform_services.h"
#include "map/help_btn.h"
#include "map/map_android_back_manager.h"
#include "ui/pink_of_death.h"
#include "ui/tab.h"

using namespace eng;
using namespace abtest;

namespace {
// Steps the game one frame at a time and stops as soon as the named scene is active, so 3 seconds
// allow at most 180 frames. A scene that is already active returns true without a step, and one
// that arrives on the last frame still counts because the name is compared again at the end.
bool runUntilScene(const std::string& name, float maxSeconds) {
    for (int i = 0; i < maxSeconds * 60 && World::get().activeSceneName() != name; ++i) harness::frames(1);
    return World::get().activeSceneName() == name;
}

// Counts the ShowHelp messages that reach the object it sits on. The help test puts it on the
// SceneManager object, so the count tells whether a tap on the button got through to the screen.
struct HelpListener : Component {
    int asked = 0;
    HelpListener() {
        on("ShowHelp", [this] { ++asked; });
    }
};
}  // namespace

TEST(DefaultButtons, WhatShowsFollowsTheTourAndTheScreen) {
    struct Case {
        int state;
        bool audiobook, help;
    };
    // The states sit on both sides of each threshold: the audiobook button is hidden at 8 and
    // shown at 9, the help button hidden at 9 and shown at 10.
    for (Case c : {Case{0, false, false}, Case{8, false, false}, Case{9, true, false}, Case{10, true, true},
                   Case{12, true, true}}) {
        openScene("TrophyRoom", c.state);
        EXPECT_TRUE(bar()->homeBtn->activeSelf()) << c.state;
        EXPECT_EQ(bar()->audiobookBtn->activeSelf(), c.audiobook) << c.state;
        EXPECT_EQ(bar()->helpBtn->activeSelf(), c.help) << c.state;
        EXPECT_FALSE(bar()->playerOpen);
        ASSERT_NE(player(), nullptr) << "every screen gets its player, shown or not";
        EXPECT_EQ(player()->gameObject()->parent(), bar()->audiobookPlayerContainer);
    }
    openScene("Map", 12);
    EXPECT_FALSE(bar()->homeBtn->activeSelf()) << "the map is home";
    EXPECT_NE(World::get().findObjectOfType<MapAndroidBackManager>(), nullptr);
    // The visible buttons close up from the corner, whatever is hidden.
    EXPECT_LT(bar()->audiobookBtn->transform().position().x, bar()->helpBtn->transform().position().x);
    // With the home button hidden the audiobook button is first in the row, so its centre lies
    // 1.25 units in from the left edge of the screen.
    EXPECT_NEAR(bar()->audiobookBtn->transform().position().x, -currentHalfWidth() + 1.25f, 0.01f);
}

TEST(DefaultButtons, HomeAndTheBackKeyLeadToTheMapAndTheStoryPlaysOn) {
    for (bool backKey : {false, true}) {
        ContentScope scope(Content{});
        openScene("TrophyRoom");
        // Set to something other than 0, so that the 0 found on the map proves that leaving the
        // room reset it.
        LumoControl::control->horseBoxSetup = 1;
        openPanel();
        harness::tap(harness::centerOf(player()->nextBtn));
        harness::seconds(0.6f);
        harness::tap(harness::centerOf(player()->playPauseBtn));
        // Lets the story run well past its beginning. The 0.2 second tolerance at the end could
        // not tell going on from starting over if the position were still near zero.
        harness::seconds(4);
        ASSERT_TRUE(player()->audioSource()->isPlaying());
        // Only the number is carried across the scene change. The player is looked up again on the
        // map, since the old screen's player must not be used after the switch.
        const float left = player()->audioSource()->time();
        if (backKey)
            pressBackKey();
        else
            harness::tap(harness::centerOf(bar()->homeBtn));
        ASSERT_TRUE(runUntilScene("Map", 3)) << (backKey ? "back key" : "home");
        EXPECT_EQ(LumoControl::control->horseBoxSetup, 0);
        harness::frames(1);
        ASSERT_NE(player(), nullptr);
        // Chapters count from 0: one tap on the next button leads from 0 to 1, which the title
        // shows as chapter 2.
        EXPECT_EQ(player()->currentChapter, 1);
        EXPECT_EQ(textOf(player()->chapterText), "Kapitel 2 - Der erste Ausritt");
        EXPECT_TRUE(player()->audioSource()->isPlaying());
        EXPECT_NEAR(player()->audioSource()->time(), left, 0.2f) << "it goes on from the same place";
        EXPECT_FALSE(bar()->playerOpen) << "a new screen starts with the panel closed";
    }
}

TEST(DefaultButtons, HelpAsksTheScreenUnlessTheVoicesAreOff) {
    struct Case {
        bool speech, speechDependent;
        int asked;
    };
    // Of the four combinations only one swallows the tap: voices off and a button that depends on
    // them. With voices off, a button that does not depend on them still asks once.
    for (Case c : {Case{true, true, 1}, Case{false, true, 0}, Case{false, false, 1}, Case{true, false, 1}}) {
        openPanelScene(12, c.speech);
        // Added after the scene is open because it needs that scene's SceneManager. Each case gets
        // a new listener, so its count starts at 0.
        auto* listener = World::get().findWithTag("SceneManager")->addComponent<HelpListener>();
        bar()->helpBtn->getComponent<HelpBtn>()->speechDependent = c.speechDependent;
        harness::seconds(0.6f);
        harness::tap(harness::centerOf(bar()->helpBtn));
        EXPECT_EQ(listener->asked, c.asked) << "speech " << c.speech << ", dependent " << c.speechDependent;
    }
}

TEST(DefaultButtons, AudiobookButtonTogglesThePanelAndTheOverlayClosesIt) {
    ContentScope scope(Content{});
    openPanelScene();
    auto* anim = player()->getComponent<Animator>();
    // The container's own height is where the open panel has to come to rest.
    const float openY = bar()->audiobookPlayerContainer->transform().position().y;
    harness::seconds(0.6f);
    harness::tap(harness::centerOf(bar()->audiobookBtn));
    harness::seconds(0.6f);
    EXPECT_TRUE(bar()->playerOpen);
    EXPECT_EQ(spriteOf(bar()->audiobookBtn), "btn_close_audiobook-half");
    EXPECT_NEAR(player()->transform().position().y, openY, 0.01f) << "slid in under the buttons";

    PinkOfDeath* pod = PinkOfDeath::findOrCreate();
    // The checks that follow run without a frame in between, so showing the overlay must close the
    // panel within the call itself.
    pod->show();
    EXPECT_FALSE(bar()->playerOpen);
    EXPECT_EQ(spriteOf(bar()->audiobookBtn), "btn_audiobook-half");
    EXPECT_EQ(anim->currentStateName(), "CloseAudiobookPlayer");
    // Leaves the closing animation partly played. If the second show() started it again, its
    // normalized time would fall back to near 0 and fail the check for more than 0.5.
    harness::seconds(0.3f);
    pod->show();  // a second dialog: nothing to close, nothing replays
    EXPECT_GT(anim->normalizedTime(), 0.5f);
    harness::seconds(0.5f);
    EXPECT_GT(player()->transform().position().y - 3.05f, 7.68f) << "out of view above the screen";
    pod->hide();

    // Two taps with no wait for the slide: the open flag has to flip with each tap and not when
    // the animation ends.
    harness::tap(harness::centerOf(bar()->audiobookBtn));
    EXPECT_TRUE(bar()->playerOpen);
    harness::tap(harness::centerOf(bar()->audiobookBtn));
    EXPECT_FALSE(bar()->playerOpen);
}

TEST(MapAndroidBackManager, ClosesOneThingPerPressInItsOrder) {
    struct Case {
        const char* what;
        bool check, backBtn, panel, menu, archive;
        const char* closed;  // what one press closes
    };
    // Each row takes away what the row before it closed, so together they spell out the order:
    // check, sub-page, panel, then the menu and the archive in the same press.
    for (Case c : {Case{"everything", true, true, true, true, true, "check"},
                   Case{"sub-page", false, true, true, true, true, "page"},
                   Case{"panel", false, false, true, true, true, "panel"},
                   Case{"menu and archive together", false, false, false, true, true, "menu archive"},
                   Case{"archive", false, false, false, false, true, "archive"},
                   Case{"nothing", false, false, false, false, false, ""}}) {
        openScene("Map");
        auto* mgr = World::get().findObjectOfType<MapAndroidBackManager>();
        ASSERT_NE(mgr, nullptr);
        ASSERT_EQ(mgr->audioPlayerControls, bar());
        std::string closed;
        // Copies that the callbacks below can change, so that a closed thing also reports itself
        // closed. The callbacks hold references to these locals and are good only within this pass
        // of the loop.
        bool check = c.check, menu = c.menu, archive = c.archive;
        GameObject* backBtn = World::get().create("ParentMenuBackBtn");
        backBtn->setActive(c.backBtn);
        mgr->parentMenuBackButton = backBtn;
        mgr->parentMenu.parentCheckOpen = [&] { return check; };
        mgr->parentMenu.closeParentCheck = [&] { closed += "check "; check = false; };
        mgr->parentMenu.openBackButtonPage = [&] { closed += "page "; backBtn->setActive(false); };
        mgr->parentMenu.open = [&] { return menu; };
        mgr->parentMenu.openClose = [&] { closed += "menu "; menu = !menu; };
        mgr->horseArchive.open = [&] { return archive; };
        mgr->horseArchive.openClose = [&] { closed += "archive "; archive = !archive; };
        if (c.panel) bar()->openAudiobookPlayer();
        // One frame without the key shows that the manager acts on the press alone. FAIL also
        // leaves the test, so later rows do not run after a failure here.
        harness::frames(1);
        if (!closed.empty() || bar()->playerOpen != c.panel) FAIL() << "nothing may close without the key";
        pressBackKey();
        // The panel has no callback to note its closing, so a change of its open flag is read
        // afterwards. Its word therefore comes last in the text, whatever the real order was.
        if (bar()->playerOpen != c.panel) closed += "panel ";
        // Each word brings a trailing space, so "menu archive " becomes "menu archive". The guard
        // is needed because pop_back on an empty string is undefined.
        if (!closed.empty()) closed.pop_back();
        EXPECT_EQ(closed, c.closed) << c.what;
    }
}

TEST(MapAndroidBackManager, OnTheMapTheKeyClosesThePanelAndNeverLeaves) {
    ContentScope scope(Content{});
    openScene("Map");
    openPanel();
    pressBackKey();
    EXPECT_FALSE(bar()->playerOpen);
    pressBackKey();
    // A scene change takes time, so the test waits a second before it concludes that the second
    // press, with nothing left to close, did not leave the map.
    harness::seconds(1);
    EXPECT_EQ(World::get().activeSceneName(), "Map");
}

TEST(MapAndroidBackManager, TheKeyGivesUpTheAudiobookLinksCheckFirst) {
    // The last argument replaces a value that is already set. Nothing here unsets it, so it stays
    // for the rest of the test process.
    setenv("LUMO_NO_BROWSER", "1", 1);
    Content content;
    content.linksJson = R"({"videoChannel": "https://example.org/lumo"})";
    ContentScope scope(content);
    openScene("Map");
    openPanel();
    // The last opened address may stem from an earlier test, so the end is compared with this
    // value and not with an empty string.
    const std::string before = PlatformServices::lastOpenedURL();
    harness::tap(harness::centerOf(player()->extraTextBtn));
    ASSERT_NE(player()->parentCheck, nullptr);
    ASSERT_FALSE(bar()->playerOpen) << "the check's overlay closed the panel";
    pressBackKey();
    EXPECT_EQ(player()->parentCheck, nullptr);
    // Either no overlay at all or a hidden one passes; find() is tested first because it may
    // return null.
    EXPECT_FALSE(PinkOfDeath::find() && PinkOfDeath::find()->shown()) << "the overlay went with the check";
    EXPECT_EQ(PlatformServices::lastOpenedURL(), before);
    EXPECT_EQ(World::get().activeSceneName(), "Map");
}
