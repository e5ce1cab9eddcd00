// The end of a stage: the results by time (ties to the player), points into the standings
// (stable), the counters and badge flags saved as the results open, the host's clip by
// place, and the two continue buttons.
#include <gtest/gtest.h>

#include "engine/renderers.h"
#include "guidance/explain_badge.h"
#include "horse/horse.h"
#include "horse/horse_portrait.h"
#include "platform/save_file.h"
#include "riding/riding_results.h"
#include "riding_fixture.h"

using namespace eng;
using namespace ridingtest;

namespace {
// The object itself has to carry the TextRenderer; the result is used without a check.
std::string textOf(GameObject* o) { return o->getComponent<TextRenderer>()->text(); }
// Times go by opponent index, which is also the id in the results. The physics step works out
// finishTime again, so call this right before ShowResults, with no frames between, and pass no
// more times than there are opponents.
void setOpponentTimes(RidingGameManager& m, std::initializer_list<float> times) {
    size_t i = 0;
    for (float t : times) m.opponents[i++]->getComponent<RidingGameOpponent>()->finishTime = t;
}
}  // namespace

TEST(RidingResults, RidersByTimeWithATieListingThePlayerFirst) {
    open();
    RidingGameManager& m = mgr();
    m.timeSinceStart = 40;
    // With the player at 40 the order is 12.5 (opponent 2), 40 (player), 40 (opponent 1), 41
    // (opponent 0), 90 (opponent 3).
    setOpponentTimes(m, {41, 40, 12.5f, 90});
    m.ShowResults();
    ASSERT_EQ(m.resultEntries.size(), 5u);
    const int order[] = {2, -1, 1, 0, 3};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(m.resultEntries[k].id, order[k]) << "place " << k + 1;
    auto* first = m.resultsEntries[0]->getComponent<RidingGameResultsEntry>();
    EXPECT_EQ(textOf(first->name), "Tarvin");
    // 12.5 s is cut to full seconds, as on the ride's clock.
    EXPECT_EQ(textOf(first->time), "00:12");
    EXPECT_FALSE(first->bg->activeSelf());
    // The icons are indexed by opponent id, not by place: opponent 2 stands in row 0 and shows
    // icon 2.
    EXPECT_TRUE(first->opponentIcons[2]->activeSelf());
    // The player's row differs from the others in three ways: it bears the horse's name, its
    // background is on and it shows the portrait.
    auto* me = m.resultsEntries[1]->getComponent<RidingGameResultsEntry>();
    EXPECT_EQ(textOf(me->name), "Flocke");
    EXPECT_TRUE(me->bg->activeSelf());
    auto* portrait = me->horsePortrait->getComponent<HorsePortrait>();
    ASSERT_NE(portrait, nullptr) << "the player's row shows the horse's portrait";
    EXPECT_EQ(portrait->horseInfo, m.horseInfo);
    EXPECT_FALSE(first->horsePortrait->activeSelf());
}

TEST(RidingResults, ThreeWinsGiveEighteenAndThreeThirdPlacesSix) {
    std::vector<StandingEntry> s;
    for (int id = -1; id < 4; ++id) s.push_back({id, 0});
    // Both lists are already in finishing order, the player first in one and third in the other.
    const std::vector<ResultsEntry> won{{-1, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 5}};
    const std::vector<ResultsEntry> third{{0, 1}, {1, 2}, {-1, 3}, {2, 4}, {3, 5}};
    for (int stage = 0; stage < 3; ++stage) RidingGameManager::addStagePoints(won, s);
    EXPECT_EQ(s[0].id, -1);
    EXPECT_EQ(s[0].score, 18);
    // Only the scores go back to 0 and the rows stay in the order the first three stages left. The
    // points therefore have to find their row by id, not by position.
    for (auto& e : s) e.score = 0;
    for (int stage = 0; stage < 3; ++stage) RidingGameManager::addStagePoints(third, s);
    for (auto& e : s)
        if (e.id == -1) {
            // Third place is worth 2 points, so three stages make 6, against 3 * 6 = 18 for the
            // wins.
            EXPECT_EQ(e.score, 6);
        }
}

TEST(RidingResults, EqualPointsKeepThePreviousOrder) {
    // Before: opponent 2 leads opponent 0 by 1 point. Opponent 0 wins (6) and 2 comes
    // second (4): 2 has 8+4 = 12, 0 has 7+6 = 13. Then ties: 3 and the player both at 5.
    std::vector<StandingEntry> s{{2, 8}, {0, 7}, {3, 4}, {-1, 3}, {1, 0}};
    // The points by place are 6, 4, 2, 1, 0. Rider 3 gets 4 + 1 and the player 3 + 2, both 5.
    // Rider 3 stays ahead because it was ahead before, although the player finished this stage in
    // front of it.
    RidingGameManager::addStagePoints({{0, 1}, {2, 2}, {-1, 3}, {3, 4}, {1, 5}}, s);
    const int ids[] = {0, 2, 3, -1, 1};
    const int scores[] = {13, 12, 5, 5, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(s[k].id, ids[k]) << "row " << k;
        EXPECT_EQ(s[k].score, scores[k]) << "row " << k;
    }
}

TEST(RidingResults, CountersAndFlagsAreSavedWhenTheResultsOpen) {
    struct Case {
        int discipline, length, track, hits;
        bool crashFree, longTournament, cup;
    };
    // Each flag needs all its conditions at once. The crash-free flag wants discipline 2 and no
    // hits, the long tournament wants length 2 and the last track, and the cup wants just the last
    // track. The last row has the length but not the track, so it sets none.
    const Case cases[] = {
        {2, 0, 0, 0, true, false, false},  // show jumping without a touch, first stage
        {2, 0, 0, 1, false, false, false},
        {1, 2, 2, 0, false, true, true},   // last stage of a long cross-country tournament
        {1, 1, 2, 0, false, false, true},
        {0, 2, 1, 0, false, false, false},
    };
    for (const Case& k : cases) {
        open({.discipline = k.discipline, .length = k.length, .track = k.track});
        RidingGameManager& m = mgr();
        m.obstaclesHit = k.hits;
        m.ShowResults();
        // Read right after the results open, before any continue button is tapped: a child who
        // quits on this screen keeps the race and the flags.
        auto disk = ReadSaveFile(LumoControl::saveFilePath());
        ASSERT_EQ(disk.status, SaveFileReadResult::Status::Loaded);
        const auto& p = *disk.data->audiobookBadgeProgress;
        const std::string what = "discipline " + std::to_string(k.discipline) + " track " + std::to_string(k.track);
        EXPECT_EQ(p.jumpingWithoutCrash, k.crashFree) << what;
        EXPECT_EQ(p.finishedLongTournament, k.longTournament) << what;
        EXPECT_EQ(disk.data->horses[0]->finishedRaces, 1) << what;
        // The cups are kept per discipline, so the entry of the discipline just ridden is the one
        // to look at.
        EXPECT_EQ(disk.data->horses[0]->finishedCub[k.discipline], k.cup) << what;
        EXPECT_TRUE(RidingGameManager::paused);
    }
}

// Places count from 0 here: the winner is cheered, second and third are liked, and fourth and
// fifth are motivated.
TEST(RidingResults, TheHostsClipFollowsThePlace) {
    struct Case {
        int place;
        const char* family;
        size_t clips;
    };
    for (Case k : {Case{0, "misc_cheer_nr", 14}, Case{1, "misc_like_nr", 12}, Case{2, "misc_like_nr", 12},
                   Case{3, "misc_motivation_nr", 10}, Case{4, "misc_motivation_nr", 10}}) {
        auto clips = RidingGameManager::placeClips(k.place);
        EXPECT_EQ(clips.size(), k.clips);
        // rfind with start 0 matches only at the beginning, so this is a prefix check.
        for (auto& c : clips) EXPECT_EQ(c.rfind(k.family, 0), 0u) << c;
    }
    for (auto& c : RidingGameManager::placeClips(1)) EXPECT_EQ(c.find("nr07"), std::string::npos);

    open();
    RidingGameManager& m = mgr();
    // Three opponents are faster, so the place is 3, and the clip must come from the motivation
    // family.
    m.timeSinceStart = 100;  // fourth
    setOpponentTimes(m, {10, 20, 30, 200});
    m.ShowResults();
    auto* badge = m.explainBadge->getComponent<ExplainBadge>();
    // Any clip of the family may be picked, so only the prefix is compared.
    EXPECT_EQ(badge->currentSoundFile.rfind("misc_motivation_nr", 0), 0u) << badge->currentSoundFile;
}

TEST(RidingResults, TheContinueButtonsLeadToTheStandingsAndOn) {
    open({.track = 1});
    RidingGameManager& m = mgr();
    m.timeSinceStart = 10;
    // The player wins with 10 s and gets 6 points. Opponent 0, Yola, comes second with 20 s and so
    // fills standings row 1.
    setOpponentTimes(m, {20, 30, 40, 50});
    m.ShowResults();
    GameObject* resultsBtn = World::get().find("ResultsContinueBtn");
    ASSERT_NE(resultsBtn, nullptr);
    // The points go into the standings on this tap, not when the results open.
    resultsBtn->sendMessage("ButtonPressed");
    EXPECT_FALSE(m.results->activeSelf());
    EXPECT_TRUE(m.standings->activeSelf());
    EXPECT_EQ(LumoControl::control->tournamentStandings[0].id, -1);
    EXPECT_EQ(textOf(m.standingsEntries[0]->getComponent<RidingGameStandingsEntry>()->score), "6");
    EXPECT_EQ(textOf(m.standingsEntries[1]->getComponent<RidingGameStandingsEntry>()->name), "Yola");
    auto* badge = m.explainBadge->getComponent<ExplainBadge>();
    EXPECT_EQ(badge->currentSoundFile.rfind("highscore_feedback_0", 0), 0u) << badge->currentSoundFile;
    // A second tap on either button (a child taps twice) counts nothing more.
    resultsBtn->sendMessage("ButtonPressed");
    // The button's panel is hidden by now, yet the message still reaches it. Points added twice
    // would show as 12.
    EXPECT_EQ(LumoControl::control->tournamentStandings[0].score, 6);
    GameObject* standingsBtn = World::get().find("StandingsContinueBtn");
    ASSERT_NE(standingsBtn, nullptr);
    standingsBtn->sendMessage("ButtonPressed");
    // The second tap must not move the tournament on again: from track 1 it goes to 2, and 3 would
    // skip the last stage.
    standingsBtn->sendMessage("ButtonPressed");
    EXPECT_EQ(LumoControl::control->sceneToLoad, "PreGameScreen");
    EXPECT_EQ(LumoControl::control->tournamentCurrentTrack, 2) << "one stage on, not two";
}

TEST(RidingResults, AStageWithoutStandingsStartsThemAtZero) {
    open();
    // Drops the rows the fixture filled in, so the standings have to be built for the five riders
    // before points can be added.
    LumoControl::control->tournamentStandings.clear();
    RidingGameManager& m = mgr();
    m.timeSinceStart = 25;
    // Opponent 0 is ahead of the player, 20 s to 25 s, and gets 6 points against 4.
    setOpponentTimes(m, {20, 30, 40, 50});
    m.ShowResults();
    m.ShowStandings();
    const auto& s = LumoControl::control->tournamentStandings;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].id, 0);
    EXPECT_EQ(s[0].score, 6);
    EXPECT_EQ(s[1].id, -1);
    EXPECT_EQ(s[1].score, 4);
    // The slowest rider, opponent 3, gets no points but still has a named row.
    EXPECT_EQ(textOf(m.standingsEntries[4]->getComponent<RidingGameStandingsEntry>()->name), "Wendo");
}

// Every row gets the player's portrait made ahead while the ride runs, hidden; the row the
// player finishes in shows that very portrait (no horse is built at the finish), the
// others keep it hidden.
TEST(RidingResults, PortraitsMadeDuringTheRideAreShownAtTheFinish) {
    open();
    RidingGameManager& m = mgr();
    std::vector<GameObject*> rows = m.resultsEntries;
    // The results rows come first, so index k in the list of horses made ahead is also results row
    // k. The comparison at the end relies on that.
    rows.insert(rows.end(), m.standingsEntries.begin(), m.standingsEntries.end());
    ASSERT_FALSE(rows.empty());
    // Leaves at least one frame for each row and 40 to spare, since the portraits are made while
    // the ride runs.
    harness::frames(static_cast<int>(rows.size()) + 40);
    std::vector<GameObject*> made;
    for (GameObject* o : rows) {
        auto* row = o->getComponent<RidingGameRowBase>();
        ASSERT_TRUE(row->riderPrepared());
        auto* portrait = row->horsePortrait->getComponent<HorsePortrait>();
        ASSERT_NE(portrait, nullptr);
        EXPECT_FALSE(row->horsePortrait->activeSelf()) << "hidden until the finish";
        ASSERT_NE(portrait->horse->getComponent<Horse>(), nullptr) << "its horse is built ahead";
        // Remembers the horse object itself, so a horse built anew at the finish would show up as
        // a different pointer.
        made.push_back(portrait->horse);
    }
    m.timeSinceStart = 40;
    // With the player at 40 s and a tie won against opponent 1, the player lands in row 1, the
    // only row whose portrait may show.
    setOpponentTimes(m, {41, 40, 12.5f, 90});
    m.ShowResults();
    harness::frames(1);
    for (size_t k = 0; k < m.resultsEntries.size(); ++k) {
        auto* row = m.resultsEntries[k]->getComponent<RidingGameResultsEntry>();
        auto* portrait = row->horsePortrait->getComponent<HorsePortrait>();
        ASSERT_NE(portrait, nullptr);
        EXPECT_EQ(portrait->horse, made[k]) << "row " << k << " keeps the horse made ahead";
        EXPECT_EQ(row->horsePortrait->activeInHierarchy(), k == 1) << "row " << k;
    }
    auto* mine = m.resultsEntries[1]->getComponent<RidingGameResultsEntry>()->horsePortrait->getComponent<HorsePortrait>();
    EXPECT_EQ(mine->horseInfo, m.horseInfo);
    // The portrait and the horse inside it have to refer to the same stored horse as the ride, not
    // to equal copies.
    EXPECT_EQ(mine->horse->getComponent<Horse>()->horseInfo, m.horseInfo);
    EXPECT_EQ(mine->horse->getComponentInChildren<SpriteRenderer>()->sortingLayer(), "UI");
}
