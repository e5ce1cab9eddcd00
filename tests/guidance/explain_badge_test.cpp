// The talking host badge: timing, portraits, skipping, cutting in, silence and the audiobook.
#include <gtest/gtest.h>

#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "support/game_harness.h"
#include "support/test_content.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
// Follows a talking badge from talk() to the message that tells its delegate the line is over.
// makeScene() builds two badges and two Listeners over test clips of known length, so the tests
// can work out when a message is due; a Listener stores the messages it receives for later checks.
// Time passes only through the harness, by frames, seconds or taps. Tests that use makeScene()
// call restoreContent() at the end to bring the game's own content back, which the caption test
// relies on.
struct Listener : Component {
    std::vector<GameObject*> finished;
    std::vector<std::string> audiobook;
    Listener() {
        on("BadgeFinishedTalking", [this](const MsgArg& a) { finished.push_back(a.asObject()); });
        on("HostPausesAudiobook", [this] { audiobook.push_back("pause"); });
        on("HostRestoresAudiobook", [this] { audiobook.push_back("restore"); });
    }
};

// Badge a stands on the left at x = -6 and b on the right at x = 6. The world owns all four
// components, so the pointers are good only until the next reset.
struct BadgeScene {
    ExplainBadge* a;
    ExplainBadge* b;
    Listener* delegate;
    Listener* other;
};

BadgeScene makeScene(int tutorialState = 12, bool speech = true) {
    harness::reset();
    // Drops what is already loaded before the directory changes, so that clips come from the test
    // content.
    Resources::get().clear();
    Resources::get().setContentDir(testcontent::makeContentDir(
        "badge", {{"Audio/Speech/line_nr01_y", 3.2f}, {"Audio/Speech/line_nr01_i", 1.f}, {"Audio/Speech/other_yi", 2.f}}));
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>();  // loads the save at once
    // Opened only after LumoControl exists: inside the batch its awake would be held back, and the
    // save used on the next line would not be loaded yet. The badges wake when the batch closes on
    // return, with the tutorial and speech settings already in place.
    World::Batch batch(w);
    LumoControl::control->saveData->tutorialState = tutorialState;
    LumoControl::control->saveData->speechActive = speech;
    scenekit::camera(w);
    scenekit::sceneManager(w);
    BadgeScene s;
    GameObject* ga = w.instantiate("Prefabs/UI/ExplainBadge");
    ga->transform().setLocalPosition({-6, 0, 0});
    GameObject* gb = w.instantiate("Prefabs/UI/ExplainBadge");
    gb->transform().setLocalPosition({6, 0, 0});
    s.a = ga->getComponent<ExplainBadge>();
    s.b = gb->getComponent<ExplainBadge>();
    s.delegate = w.create("Delegate")->addComponent<Listener>();
    s.other = w.create("Other")->addComponent<Listener>();
    return s;
}

void restoreContent() {
    Resources::get().clear();
    Resources::get().setContentDir(LUMO_CONTENT_DIR);
}
}  // namespace

TEST(ExplainBadge, ReportsTheClipLengthPlusHalfASecondAfterStarting) {
    auto s = makeScene();
    harness::frames(1);
    s.a->talk("line_nr01_y", s.delegate->gameObject(), false);
    EXPECT_TRUE(s.a->gameObject()->activeSelf());
    EXPECT_TRUE(s.a->talking);
    harness::frames(2);
    EXPECT_EQ(s.a->talkIcon->getComponent<Animator>()->currentStateName(), "talk");
    // Counts the two frames already run since talk().
    int frames = 2;
    while (s.delegate->finished.empty() && frames < 400) {
        harness::frames(1);
        ++frames;
    }
    // The clip lasts 3.2 s and the half second makes 3.7 s, or 222 frames, with a margin of one
    // and a half frames. The limit of 400 in the loop only ends a run in which no message comes.
    EXPECT_NEAR(frames / 60.f, 3.7f, 1.5f / 60.f);
    ASSERT_EQ(s.delegate->finished.size(), 1u);
    EXPECT_EQ(s.delegate->finished[0], s.a->gameObject());
    EXPECT_FALSE(s.a->talking);
    EXPECT_EQ(s.a->currentSoundFile, "line_nr01_y");
    EXPECT_TRUE(s.a->gameObject()->activeSelf()) << "the receiver decides when to hide it";
    restoreContent();
}

TEST(ExplainBadge, PortraitFollowsTheLastPieceOfTheClipName) {
    struct Case {
        const char* clip;
        int portrait;  // 0 Yola, 1 Ilvy, 2 both, -1 none
    };
    // The last name starts with y_ but ends in newStar, which shows that only the piece after the
    // final underscore picks the host.
    for (Case c : {Case{"welcome_01_map_nr02_y", 0}, Case{"welcome_01_map_nr02_i", 1}, Case{"welcome_01_map_nr02_yi", 2},
                   Case{"y_misc_newStar", -1}}) {
        auto s = makeScene();
        s.a->talk(c.clip, nullptr, false);
        GameObject* ps[] = {s.a->yolaBadge, s.a->ilvyBadge, s.a->yolaIlvyBadge};
        // A portrait of -1 matches no index, so all three must be hidden in that case.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ps[i]->activeSelf(), i == c.portrait) << c.clip << " portrait " << i;
        EXPECT_EQ(s.a->neutralBadge->activeSelf(), c.portrait == -1) << "a line of no host shows the horseshoe";
        EXPECT_TRUE(s.a->talkIcon->activeSelf());
        s.a->talk(c.clip, nullptr, true);
        EXPECT_FALSE(s.a->talkIcon->activeSelf()) << "invisible talks show no icon";
    }
    EXPECT_EQ(ExplainBadge::speakerKeyOf("misc_newStar"), "");
    restoreContent();
}

TEST(ExplainBadge, TapSkipsUnlessLocked) {
    auto s = makeScene();
    s.a->talk("line_nr01_y", s.delegate->gameObject(), false);
    harness::seconds(0.7f);  // the badge's button arms after half a second
    s.a->locked = true;
    // The tap lands on badge a, where makeScene() placed it. While locked, the badge neither
    // reports nor stops talking.
    harness::tap({-6, 0});
    EXPECT_TRUE(s.delegate->finished.empty());
    EXPECT_TRUE(s.a->talking);
    s.a->locked = false;
    harness::tap({-6, 0});
    ASSERT_EQ(s.delegate->finished.size(), 1u);
    EXPECT_FALSE(s.a->talking);
    // Runs past the 3.7 s at which the line would have ended by itself, to catch a second report.
    harness::seconds(4);
    EXPECT_EQ(s.delegate->finished.size(), 1u) << "a skipped talk reports once";
    restoreContent();
}

TEST(ExplainBadge, AnotherBadgeCutsInAndTheFirstDelegateHears) {
    auto s = makeScene();
    s.b->talk("other_yi", s.other->gameObject(), false);
    harness::frames(3);
    s.a->talk("line_nr01_i", s.delegate->gameObject(), false);
    // The interrupted badge reports inside the other badge's talk() call, before any further
    // frame, and to its own delegate.
    ASSERT_EQ(s.other->finished.size(), 1u);
    EXPECT_EQ(s.other->finished[0], s.b->gameObject());
    EXPECT_FALSE(s.b->talking);
    EXPECT_TRUE(s.a->talking);
    // The 1 s clip plus the half second ends within these two seconds, so the second delegate gets
    // its message too, and the first gets no other.
    harness::seconds(2);
    EXPECT_EQ(s.delegate->finished.size(), 1u);
    EXPECT_EQ(s.other->finished.size(), 1u);
    restoreContent();
}

TEST(ExplainBadge, SilentWithSpeechOffAfterTheTourButNotBefore) {
    auto off = makeScene(12, false);
    off.a->talk("line_nr01_y", off.delegate->gameObject(), false);
    EXPECT_FALSE(off.a->gameObject()->activeSelf());
    harness::seconds(5);
    // A muted talk sends no finished message at all, even after 5 s, so a caller cannot rely on
    // one to continue.
    EXPECT_TRUE(off.delegate->finished.empty());

    auto early = makeScene(9, false);
    early.a->talk("line_nr01_y", early.delegate->gameObject(), false);
    EXPECT_TRUE(early.a->talking) << "the hosts still guide the first steps";
    restoreContent();
}

TEST(ExplainBadge, PausesTheAudiobookAndRestoresItAtTheEndOrSkip) {
    auto s = makeScene();
    GameObject* player = World::get().create("AudiobookPlayer");
    // The badge finds the player by its tag; this Listener stands in for the real player and
    // records what it is told.
    player->setTag("AudiobookPlayer");
    auto* book = player->addComponent<Listener>();
    s.a->talk("line_nr01_i", s.delegate->gameObject(), false);
    EXPECT_EQ(book->audiobook, std::vector<std::string>{"pause"});
    harness::seconds(2);
    // After 1.5 s the line is over, and the restore has followed the pause exactly once.
    EXPECT_EQ(book->audiobook, (std::vector<std::string>{"pause", "restore"}));
    book->audiobook.clear();
    s.a->talk("line_nr01_y", s.delegate->gameObject(), false);
    s.a->forceQuit(false, false);
    // Quitting early restores the audiobook at once, without a frame in between.
    EXPECT_EQ(book->audiobook, (std::vector<std::string>{"pause", "restore"}));
    restoreContent();
}

TEST(ExplainBadge, MissingClipEndsTheTalkWithTheMessage) {
    auto s = makeScene();
    s.a->talk("no_such_line_y", s.delegate->gameObject(), false);
    harness::frames(2);
    // A clip that cannot be found still sends the message within two frames, so a delegate waiting
    // for it is not left hanging.
    EXPECT_EQ(s.delegate->finished.size(), 1u);
    EXPECT_FALSE(s.a->talking);
    restoreContent();
}

TEST(ExplainBadge, CaptionsWaitWhileTheAudiobookPanelIsOpen) {
    // The game's own content: a real line with its caption text.
    harness::reset();
    World& w = World::get();
    w.create("LumoControl")->addComponent<LumoControl>();
    scenekit::camera(w);
    scenekit::sceneManager(w);
    auto* badge = w.instantiate("Prefabs/UI/ExplainBadge")->getComponent<ExplainBadge>();
    badge->talk("app_name_nr01_y", nullptr, false);
    ASSERT_TRUE(badge->caption->activeSelf()) << "a visible talk shows its words";
    // The setting is static rather than tied to one badge, and it acts at once on a caption
    // already showing.
    ExplainBadge::setCaptionsSuppressed(true);
    EXPECT_FALSE(badge->caption->activeSelf()) << "the open panel hides them";
    badge->talk("app_name_nr02_i", nullptr, false);
    EXPECT_FALSE(badge->caption->activeSelf()) << "and keeps new ones hidden";
    ExplainBadge::setCaptionsSuppressed(false);
    // The caption returns for the line begun while the panel was open, without another talk().
    EXPECT_TRUE(badge->caption->activeSelf()) << "closing the panel brings the talking host's words back";
}

TEST(ExplainBadge, TheSpeakingGirlNodsAndRestsWhenTheLineIsOver) {
    BadgeScene s = makeScene();
    harness::frames(1);
    s.a->talk("line_nr01_y", s.delegate->gameObject(), false);
    GameObject* yola = s.a->yolaBadge;
    ASSERT_EQ(s.a->speakingPortrait(), yola);
    // Both start beyond any real position, so the first sample replaces them.
    float low = 1e9f, high = -1e9f;
    // Forty frames are about 0.67 s, well inside the 3.2 s clip, so all samples fall while she
    // speaks.
    for (int i = 0; i < 40; ++i) {
        harness::frames(1);
        low = std::min(low, yola->transform().localPosition().y);
        high = std::max(high, yola->transform().localPosition().y);
    }
    EXPECT_GT(high - low, 0.05f) << "her portrait bobs while she speaks";
    EXPECT_FALSE(s.a->ilvyBadge->activeSelf());
    harness::seconds(4.f);
    EXPECT_EQ(s.a->speakingPortrait(), nullptr);
    // The portrait must return to exactly zero, not stop wherever the nod happened to be.
    EXPECT_FLOAT_EQ(yola->transform().localPosition().y, 0.f) << "and rests when the line is over";
    // A voice-over shows no portrait, so nothing nods.
    s.a->talk("line_nr01_i", nullptr, true);
    EXPECT_EQ(s.a->speakingPortrait(), nullptr);
    restoreContent();
}
