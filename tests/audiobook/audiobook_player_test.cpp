// The audiobook player panel: titles and times, the chapter end onto a lock, seeking with
// the knob, host lines pausing and resuming it, play silencing the hosts, the link button.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audiobook/audiobook_player.h"
#include "audiobook/audiobook_player_buttons.h"
#include "audiobook/audiobook_test_scene.h"
#include "engine/animator.h"
#include "engine/platform_services.h"
#include "parents/parent_check_dialog.h"

using namespace eng;
using namespace abtest;

namespace {
// Asked from the player on every call and not stored, because each test, and often each loop pass,
// builds a new scene.
AudioSource* src() { return player()->audioSource(); }
GameObject* part(const char* name) { return player()->gameObject()->findDeep(name); }
// Goes through the simulated touch input at the part's centre, so the button must really be
// reachable there; no handler is called directly.
void tapPart(const char* name) { harness::tap(harness::centerOf(part(name))); }
}  // namespace

TEST(AudiobookPlayer, TimeTextIsMinutesAndSeconds) {
    struct Case {
        float t;
        const char* text;
    };
    // Seconds are cut off, not rounded: 187.9 gives 3 * 60 + 7, and 59.999 stays below a minute.
    // Minutes run past 99 without turning into hours, and negative times show as zero.
    for (Case c : {Case{0, "00:00 Min."}, Case{187, "03:07 Min."}, Case{187.9f, "03:07 Min."}, Case{754.3f, "12:34 Min."},
                   Case{59.999f, "00:59 Min."}, Case{60, "01:00 Min."}, Case{6000, "100:00 Min."}, Case{-3, "00:00 Min."}})
        EXPECT_EQ(AudiobookPlayer::timeText(c.t), c.text) << c.t;
}

TEST(AudiobookPlayer, ShowsTitleLengthAndArrowsOfTheChapter) {
    Content content;
    // Lengths are in seconds. Chapters without an entry get the test content's default of 30,
    // which is what chapter 13 shows below.
    content.chapterLengths[0] = 187.4f;
    content.chapterLengths[9] = 65.f;
    ContentScope scope(content);
    // The last argument is the number of unlocked chapters, so of the three tested only chapter 0
    // is open.
    openPanelScene(12, true, 1);
    struct Case {
        int chapter;
        const char* title;
        const char* total;
        bool prev, next, locked;
    };
    for (Case c : {Case{0, "Kapitel 1 - Ein neues Pony im Stall", "03:07 Min.", false, true, false},
                   Case{9, "Kapitel 10 - Ein Fohlen kommt zur Welt", "01:05 Min.", true, true, true},
                   Case{13, "Kapitel 14 - Freundinnen für immer", "00:30 Min.", true, false, true}}) {
        // A locked chapter can still be selected and shows its title and length; only the play
        // button changes to the lock.
        player()->setChapter(c.chapter);
        EXPECT_EQ(textOf(player()->chapterText), c.title);
        EXPECT_EQ(textOf(player()->totalText), c.total);
        EXPECT_EQ(textOf(player()->progressText), "00:00 Min.");
        // The arrows depend on the position in the book, not on locks: chapter 9 is locked and has
        // both, while the two ends lack one each.
        EXPECT_EQ(player()->prevBtn->activeSelf(), c.prev) << c.chapter;
        EXPECT_EQ(player()->nextBtn->activeSelf(), c.next) << c.chapter;
        // This x is the left end of the bar. The filler's x scale is the share already played, so
        // a newly set chapter starts at 0.
        EXPECT_EQ(player()->indicator->transform().localPosition(), Vec3(-5.025f, 0, 0));
        EXPECT_EQ(player()->filler->transform().localScale(), Vec3(0, 1, 1));
        EXPECT_EQ(spriteOf(player()->playPauseBtn), c.locked ? "btn_locked-half" : "btn_play-half");
    }
}

TEST(AudiobookPlayer, ChapterEndPlaysOnStopsAtALockOrRestsAtTheEnd) {
    struct Case {
        const char* what;
        // chapter is a zero-based index while unlocked is a count: with 2 unlocked, chapters 0 and
        // 1 are open.
        int chapter, unlocked;
        int chapterAfter;
        bool playingAfter;
        const char* sprite;
    };
    for (Case c : {Case{"next unlocked", 0, 2, 1, true, "btn_pause-half"},
                   Case{"next locked", 0, 1, 1, false, "btn_locked-half"},
                   Case{"last chapter", 13, 14, 13, false, "btn_play-half"}}) {
        ContentScope scope(Content{});
        openPanelScene(12, true, c.unlocked);
        openPanel();
        player()->setChapter(c.chapter);
        player()->play();
        // One second before the end of a 30 second chapter, so 1.5 seconds carry the player past
        // it and about half a second into the next.
        src()->setTime(29.f);
        harness::seconds(1.5f);
        // With the next chapter locked the player still moves on to it, but rests there paused.
        // Only the last chapter keeps its own number.
        EXPECT_EQ(player()->currentChapter, c.chapterAfter) << c.what;
        EXPECT_EQ(src()->isPlaying(), c.playingAfter) << c.what;
        EXPECT_EQ(player()->paused, !c.playingAfter) << c.what;
        EXPECT_EQ(spriteOf(player()->playPauseBtn), c.sprite) << c.what;
        // The record in LumoControl outlives the screen, so it must follow what the player did by
        // itself at the chapter end.
        const AudiobookPlayerState& s = LumoControl::control->playerState;
        EXPECT_EQ(s.currentChapter, c.chapterAfter) << c.what;
        EXPECT_EQ(s.paused, !c.playingAfter) << c.what;
        if (c.playingAfter) {
            EXPECT_LT(src()->time(), 1.5f) << "the next chapter starts at its beginning";
        }

        // Play on the lock does nothing; play at the very end of the book starts it over.
        tapPart("PlayPauseBtn");
        if (std::string(c.what) == "next locked") {
            EXPECT_TRUE(player()->paused);
            EXPECT_FALSE(src()->isPlaying());
        }
        if (std::string(c.what) == "last chapter") {
            EXPECT_TRUE(src()->isPlaying());
            // Without a jump back the source would still stand near 30 seconds and end again at
            // once.
            EXPECT_LT(src()->time(), 0.5f);
            EXPECT_EQ(player()->currentChapter, 13);
        }
    }
}

TEST(AudiobookPlayer, DraggingTheKnobSeeksPlayingOrPaused) {
    for (bool playing : {true, false}) {
        ContentScope scope(Content{});
        openPanelScene();
        openPanel();
        player()->setChapter(0);
        if (playing) player()->play();
        harness::seconds(2);
        Vec2 knob = harness::centerOf(player()->indicator);
        // The knob's parent has its origin in the middle of the bar, so this point is knob
        // position x = 0, half of the chapter.
        Vec2 middle = player()->indicator->parent()->transform().position().xy();
        harness::press(knob);
        // The press gets a frame of its own so that it is seen on the knob before the finger
        // moves.
        harness::frames(1);
        // Six equal steps, one per frame, make it a drag and not a jump; the last step lands
        // exactly on the middle.
        for (int i = 1; i <= 6; ++i) {
            harness::move(knob + (middle - knob) * (i / 6.f));
            harness::frames(1);
        }
        EXPECT_TRUE(player()->scrubbing);
        EXPECT_NEAR(player()->indicator->transform().localPosition().x, 0, 0.05f);
        // During the drag the bar already follows the finger; the sound's position is checked
        // after the release.
        EXPECT_NEAR(player()->filler->transform().localScale().x, 0.5f, 0.01f);
        harness::release(middle);
        harness::frames(1);
        EXPECT_FALSE(player()->scrubbing);
        // Half of the 30 second chapter. Seeking must not start a paused story or stop a playing
        // one.
        EXPECT_NEAR(src()->time(), 15.f, 0.3f) << (playing ? "playing" : "paused");
        EXPECT_EQ(src()->isPlaying(), playing);
        EXPECT_NEAR(LumoControl::control->playerState.currentTime, 15.f, 0.3f) << "the new place is recorded";
        EXPECT_EQ(textOf(player()->progressText), "00:15 Min.");
        harness::seconds(1);
        // One second later a playing story has moved from 15 to 16, while a paused one still
        // stands at 15.
        EXPECT_NEAR(src()->time(), playing ? 16.f : 15.f, 0.3f);
        if (!playing) {
            player()->play();
            harness::seconds(1);
            EXPECT_NEAR(src()->time(), 16.f, 0.3f) << "play goes on from where the knob was left";
        }
    }
}

TEST(AudiobookPlayer, HostLinePausesTheBookAndItsEndOrASkipResumesIt) {
    for (bool skip : {false, true}) {
        Content content;
        // Gives the named voice clip a length in seconds, which sets how long the host talks.
        content.speech = {{"test_line_y", 2.f}};
        ContentScope scope(content);
        ExplainBadge* badge = openPanelScene(12, true, 2, true);
        openPanel();
        player()->setChapter(1);
        player()->play();
        harness::seconds(3);
        badge->talk("test_line_y", nullptr, false);
        EXPECT_TRUE(player()->paused);
        EXPECT_FALSE(src()->isPlaying());
        // The player's own flag and the recorded one differ on purpose here: a host's pause is
        // temporary, and the record keeps that the story should come back.
        EXPECT_FALSE(LumoControl::control->playerState.paused) << "the recorded state still says playing";
        const float at = src()->time();
        harness::seconds(1);
        EXPECT_FLOAT_EQ(src()->time(), at) << "quiet while the host talks";
        if (skip) {
            harness::tap({9, -4});  // the badge's button is armed by now
            EXPECT_FALSE(badge->talking);
        } else {
            // Together with the second above this is 2.6 seconds, just past the 2.5 at which the
            // host is done.
            harness::seconds(1.6f);  // 2 s of voice and half a second after it
        }
        EXPECT_FALSE(player()->paused) << (skip ? "skip" : "end");
        EXPECT_TRUE(src()->isPlaying());
        EXPECT_EQ(player()->currentChapter, 1);
        // The tolerance is small enough to catch a story that ran on silently or started over.
        EXPECT_NEAR(src()->time(), at, 0.1f) << "the story goes on where it stopped";
    }
}

TEST(AudiobookPlayer, PlayWhileAHostTalksSilencesTheHost) {
    Content content;
    // Four seconds of voice, so the tap after half a second falls well inside the line.
    content.speech = {{"test_line_y", 4.f}};
    ContentScope scope(content);
    ExplainBadge* badge = openPanelScene(12, true, 2, true);
    openPanel();
    badge->talk("test_line_y", nullptr, false);
    harness::seconds(0.5f);
    // Without a talking host the checks after the tap would prove nothing.
    ASSERT_TRUE(badge->talking);
    tapPart("PlayPauseBtn");
    EXPECT_FALSE(badge->talking);
    EXPECT_FALSE(badge->getComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(src()->isPlaying());
    EXPECT_EQ(spriteOf(player()->playPauseBtn), "btn_pause-half");
    // Longer than the rest of the line and its pause, 3.5 + 0.5 seconds, yet well short of the
    // chapter's 30. A late end of the line would show here.
    harness::seconds(5);
    EXPECT_TRUE(src()->isPlaying()) << "the silenced line does not come back to pause the book";

    // And the same button pauses it again, recorded.
    tapPart("PlayPauseBtn");
    EXPECT_FALSE(src()->isPlaying());
    // A pause by the button is recorded, unlike one made by a host, so a later host line does not
    // start the story again.
    EXPECT_TRUE(LumoControl::control->playerState.paused);
}

TEST(AudiobookPlayer, PrevAndNextRememberTheChapterAlsoWhilePaused) {
    ContentScope scope(Content{});
    // Three unlocked chapters let both taps land on open ones, so locks play no part here.
    openPanelScene(12, true, 3);
    openPanel();
    tapPart("NextBtn");
    harness::seconds(0.6f);
    tapPart("NextBtn");
    EXPECT_EQ(player()->currentChapter, 2);
    EXPECT_EQ(LumoControl::control->playerState.currentChapter, 2);
    EXPECT_TRUE(player()->paused);
    // A host line ending now restores chapter 2, not the chapter the screen started with.
    player()->gameObject()->sendMessage("HostRestoresAudiobook");
    EXPECT_EQ(player()->currentChapter, 2);
    // Restoring follows the recorded state, which says paused, so the chapter comes back without
    // sound.
    EXPECT_FALSE(src()->isPlaying());
}

TEST(AudiobookPlayer, LinkButtonShowsOnlyWithAnAddressAndAsksTheGrownUpsFirst) {
    // Set before any link is followed; the test reads the last opened address instead of watching
    // a browser.
    setenv("LUMO_NO_BROWSER", "1", 1);
    struct Case {
        const char* links;
        bool shown;
    };
    // A missing, empty or non-web address and unreadable JSON all just hide the button.
    for (Case c : {Case{"", false}, Case{R"({"videoChannel": ""})", false}, Case{R"({"videoChannel": "ftp://x"})", false},
                   Case{"not json", false}, Case{R"({"videoChannel": "https://example.org/lumo"})", true}}) {
        Content content;
        content.linksJson = c.links;
        ContentScope scope(content);
        openPanelScene();
        EXPECT_EQ(player()->extraTextBtn->activeSelf(), c.shown) << c.links;
    }

    Content content;
    content.linksJson = R"({"videoChannel": "https://example.org/lumo"})";
    ContentScope scope(content);
    openPanelScene();
    openPanel();
    // The last address is shared by the whole process and may come from an earlier test, so it is
    // compared with this value and not expected to be empty.
    const std::string before = PlatformServices::lastOpenedURL();
    tapPart("VideoBtn");
    ASSERT_NE(player()->parentCheck, nullptr) << "the grown-ups' check comes first";
    auto* check = player()->parentCheck->getComponent<ParentCheckDialog>();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->sender, player()->gameObject());
    EXPECT_FALSE(bar()->playerOpen) << "the check's overlay closes the panel";
    EXPECT_EQ(PlatformServices::lastOpenedURL(), before) << "nothing opens before the check";

    check->close();  // the grown-up gives up
    // The player lets go of the check and removes it within the next frame, not inside close().
    harness::frames(1);
    EXPECT_EQ(player()->parentCheck, nullptr);
    EXPECT_EQ(World::get().findObjectOfType<ParentCheckDialog>(), nullptr) << "the player removes the check";
    EXPECT_EQ(PlatformServices::lastOpenedURL(), before);

    // The check's overlay closed the panel, so it must be opened again before the button can be
    // tapped.
    openPanel();
    tapPart("VideoBtn");
    ASSERT_NE(player()->parentCheck, nullptr);
    // This is a new dialog; the pointer from the first round belongs to one already removed.
    check = player()->parentCheck->getComponent<ParentCheckDialog>();
    check->choice(check->rightChoice);
    // The right answer takes effect after a short while, so time must pass before the dialog is
    // gone and the address opened.
    harness::seconds(1.2f);
    EXPECT_EQ(player()->parentCheck, nullptr);
    EXPECT_EQ(PlatformServices::lastOpenedURL(), "https://example.org/lumo");
}

TEST(AudiobookPlayer, AHostGreetingAsTheScreenOpensKeepsTheStoryWaiting) {
    Content content;
    content.speech = {{"test_line_y", 2.f}};
    ContentScope scope(content);
    // The scene is built by hand here because the recorded state has to be in place before the
    // player exists.
    harness::reset();
    setUpSave();
    // Chapter 1 at 12 seconds, not paused: a new player would normally go on playing from there.
    LumoControl::control->playerState = AudiobookPlayerState{1, 12.f, false};  // it played on the last screen
    ExplainBadge* badge = nullptr;
    {
        World& w = World::get();
        World::Batch batch(w);
        scenekit::camera(w);
        scenekit::sceneManager(w);
        badge = w.instantiate("Prefabs/UI/ExplainBadge")->getComponent<ExplainBadge>();
        w.instantiate("Prefabs/General/DefaultButtons");
    }
    // Called after the batch has closed but before the first frame, so the host is already talking
    // when the player takes up the recorded state.
    badge->talk("test_line_y", nullptr, false);  // the screen's greeting, before anything started
    harness::frames(1);
    // Chapter and time are taken over at once; only the sound is held back.
    EXPECT_EQ(player()->currentChapter, 1);
    EXPECT_FALSE(src()->isPlaying()) << "no story over the greeting";
    EXPECT_NEAR(src()->time(), 12.f, 0.01f);
    harness::seconds(2.6f);
    EXPECT_TRUE(src()->isPlaying()) << "the end of the greeting brings the story back";
    // 2.6 seconds have passed, yet the story stands at about 12, so it waited and did not run on
    // unheard.
    EXPECT_NEAR(src()->time(), 12.f, 0.1f);
}
