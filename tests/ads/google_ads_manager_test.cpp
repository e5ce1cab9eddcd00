// The ads manager against the stand-in SDK: the region rule, the child-directed request
// configuration, interstitials and banners one at a time, the black screen and the tour's gate.
#include <gtest/gtest.h>

#include "ads/ad_placements.h"
#include "ads/black_screen.h"
#include "ads/google_ads_manager.h"
#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "platform/ads_standin_sdk.h"
#include "support/game_harness.h"

using namespace Modules::GoogleAdsPackage;
using eng::World;

namespace {

struct AdsTest : ::testing::Test {
    ads::StandInAdsSdk* sdk = nullptr;
    GoogleAdsManager* m = nullptr;

    void SetUp() override {
        harness::initApp();
        harness::reset();
        // The manager keeps region, hooks and its initialized flag in statics, so they are reset
        // before and after each test to keep one from colouring the next.
        GoogleAdsManager::resetForTests();
        setSdk({});
    }
    void TearDown() override {
        harness::reset();
        GoogleAdsManager::resetForTests();
        // An open ad holds the time scale at 0; a test that ends early would otherwise leave the
        // next one paused.
        eng::Time::get().setTimeScale(1);
    }
    void setSdk(ads::StandInSettings s) {
        auto p = std::make_unique<ads::StandInAdsSdk>(s);
        // Ownership goes to install below, so the raw pointer is taken first. It serves to look at
        // the SDK and change its settings, and each setSdk call points it at the new one.
        sdk = p.get();
        ads::AdsSdk::install(std::move(p));
    }
    // The game's manager with its black screen, on a map scene with a controller at `state`.
    void makeManager(int tutorialState = 12) {
        harness::loadScene("Map");
        // Needs the map scene loaded above, since the controller and its save data are used
        // without a check.
        LumoControl::control->saveData->tutorialState = tutorialState;
        // A fixed German region makes the outcome independent of the machine's locale; the
        // under-age tag expected after initialization rests on it.
        GoogleAdsManager::runtimeRegion = [] { return std::optional<RegionNames>(RegionNames{"DEU", "DE"}); };
        World::get().instantiate("Prefabs/General/AdsManager");
        m = GoogleAdsManager::Instance;
        ASSERT_NE(m, nullptr);
        harness::frames(1);
    }
    void initialize() {
        m->Initialize();
        // Initialization is not immediate. The harness runs 60 frames to the second, so this waits
        // about two thirds of a second.
        harness::frames(40);
        ASSERT_TRUE(GoogleAdsManager::IsInitialized);
    }
    // Only objects active in the hierarchy count, so 0 means either absent or hidden.
    static int count(const char* name) {
        int n = 0;
        World::get().forEachObject([&](eng::GameObject* o) {
            if (o->name() == name && o->activeInHierarchy()) ++n;
        });
        return n;
    }
};

// One row of the region table: what the two lookups report, whether a region is found at all, and
// whether it counts as European.
struct RegionCase {
    std::optional<RegionNames> region;
    std::optional<std::string> systemCountry;
    bool detected;
    bool eea;
};

TEST_F(AdsTest, RegionRuleOverEveryColumnAndTheInvariantFallback) {
    const RegionCase cases[] = {
        {RegionNames{"AUT", "AT"}, std::nullopt, true, true},
        {RegionNames{"chE", "xx"}, std::nullopt, true, true},    // three letters, any case
        {RegionNames{"XYZ", "no"}, std::nullopt, true, true},    // two letters
        {RegionNames{"440", "440"}, std::nullopt, true, true},   // numeric code, Lithuania
        {RegionNames{"040", "040"}, std::nullopt, true, true},   // leading zero kept
        {RegionNames{"USA", "US"}, std::nullopt, true, false},
        {RegionNames{"ivc", "IV"}, std::string("DE"), true, true},
        {RegionNames{"ivc", "IV"}, std::string("US"), true, false},
    };
    for (const auto& c : cases) {
        // The result is static and survives a failed lookup, so without the reset a row could pass
        // on the answer of the row before.
        GoogleAdsManager::resetForTests();
        GoogleAdsManager g;
        GoogleAdsManager::runtimeRegion = [&] { return c.region; };
        GoogleAdsManager::systemCountry = [&] { return c.systemCountry; };
        GoogleAdsManager::osVersion = [] { return 34; };
        // The return value says whether a region was found, not which: "USA" gives true here and
        // false from EuropeanSettings. For the invariant "ivc" the system country decides, so "DE"
        // and "US" part ways.
        EXPECT_EQ(g.DetectEurope(), c.detected) << c.region->threeLetter;
        EXPECT_EQ(GoogleAdsManager::EuropeanSettings(), c.eea) << c.region->threeLetter;
    }
}

// The lookup fails in two ways here: an invariant region without a system country, and no region
// at all. Both return false and leave the result of the first, successful lookup standing.
TEST_F(AdsTest, AFailedLookupKeepsThePreviousResult) {
    GoogleAdsManager g;
    GoogleAdsManager::runtimeRegion = [] { return std::optional<RegionNames>(RegionNames{"USA", "US"}); };
    ASSERT_TRUE(g.DetectEurope());
    ASSERT_FALSE(GoogleAdsManager::EuropeanSettings());
    GoogleAdsManager::runtimeRegion = [] { return std::optional<RegionNames>(RegionNames{"ivc", "IV"}); };
    GoogleAdsManager::systemCountry = [] { return std::optional<std::string>(); };
    EXPECT_FALSE(g.DetectEurope());
    EXPECT_FALSE(GoogleAdsManager::EuropeanSettings());
    GoogleAdsManager::runtimeRegion = [] { return std::optional<RegionNames>(); };
    EXPECT_FALSE(g.DetectEurope());
    EXPECT_FALSE(GoogleAdsManager::EuropeanSettings());
}

TEST_F(AdsTest, ProcessLocaleGivesTheRegion) {
    GoogleAdsManager g;
    // No runtimeRegion hook is set in this test, so the region comes from the process environment.
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_TRUE(g.DetectEurope());
    EXPECT_TRUE(GoogleAdsManager::EuropeanSettings());
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_TRUE(g.DetectEurope());
    EXPECT_FALSE(GoogleAdsManager::EuropeanSettings());
    // "C" is the invariant region: the machine's country decides.
    setenv("LC_ALL", "C", 1);
    GoogleAdsManager::systemCountry = [] { return std::optional<std::string>("AT"); };
    EXPECT_TRUE(g.DetectEurope());
    EXPECT_TRUE(GoogleAdsManager::EuropeanSettings());
    // The environment belongs to the whole process and is not part of the fixture's reset, so the
    // variable is removed by hand.
    unsetenv("LC_ALL");
}

// One setting, targetsUnderage, becomes one of two tags by region: under age of consent for
// Germany, child-directed for the USA. Switched off, it sets neither.
TEST_F(AdsTest, RequestConfigurationIsChildDirectedOrUnderAgeNeverBoth) {
    GoogleAdsManager g;
    g.targetsUnderage = true;
    g.maxAdContentRating = AgeContentRating::G;
    GoogleAdsManager::runtimeRegion = [] { return std::optional<RegionNames>(RegionNames{"DEU", "DE"}); };
    g.DetectEurope();
    auto c = g.BuildRequestConfiguration();
    EXPECT_TRUE(c.tagForUnderAgeOfConsent);
    EXPECT_FALSE(c.tagForChildDirectedTreatment);
    EXPECT_EQ(c.maxAdContentRating, "G");
    GoogleAdsManager::runtimeRegion = [] { return std::optional<RegionNames>(RegionNames{"USA", "US"}); };
    // The configuration follows the last detected region, so detection has to run again before it
    // is rebuilt.
    g.DetectEurope();
    c = g.BuildRequestConfiguration();
    EXPECT_FALSE(c.tagForUnderAgeOfConsent);
    EXPECT_TRUE(c.tagForChildDirectedTreatment);
    g.targetsUnderage = false;
    g.maxAdContentRating = AgeContentRating::Unspecified;
    c = g.BuildRequestConfiguration();
    EXPECT_FALSE(c.tagForUnderAgeOfConsent || c.tagForChildDirectedTreatment);
    EXPECT_EQ(c.maxAdContentRating, "");
    // Test devices only in the test-device mode, and only when there are some.
    g.testDeviceIds = {"dev-1"};
    // The id is already listed, but the debug mode is still the default one, so it must not reach
    // the request.
    EXPECT_TRUE(g.BuildRequestConfiguration().testDeviceIds.empty());
    g.debugMode = DebugType::TestDevice;
    EXPECT_EQ(g.BuildRequestConfiguration().testDeviceIds, std::vector<std::string>{"dev-1"});
}

TEST_F(AdsTest, AdUnitByDebugModeAndRequestExtras) {
    GoogleAdsManager g;
    const char* test = ads::AdsSdk::kTestInterstitialUnit;
    g.debugMode = DebugType::None;
    EXPECT_EQ(g.ChooseAdUnit("real", test), "real");
    g.debugMode = DebugType::DebugAdIds;
    EXPECT_EQ(g.ChooseAdUnit("real", test), test);
    g.debugMode = DebugType::TestDevice;
    EXPECT_EQ(g.ChooseAdUnit("real", test), test);  // no test devices: the published test unit
    g.testDeviceIds = {"d"};
    EXPECT_EQ(g.ChooseAdUnit("real", test), "real");
    // A value outside the enum checks the fallback: neither the real nor the test unit, but
    // "NONE".
    g.debugMode = static_cast<DebugType>(7);
    EXPECT_EQ(g.ChooseAdUnit("real", test), "NONE");

    // Some languages get a code that differs from their own: "da" becomes "dk" and "sv" becomes
    // "se". Unlisted ones such as "ja", and an empty language, fall back to "en".
    const std::pair<const char*, const char*> langs[] = {{"de", "de"}, {"da", "dk"}, {"sv", "se"}, {"cs", "cs"},
                                                         {"ja", "en"}, {"", "en"}};
    for (auto [lang, code] : langs) {
        GoogleAdsManager::systemLanguage = [lang] { return std::string(lang); };
        EXPECT_EQ(GoogleAdsManager::GetIsoCodeForCurrentLanguage(), code) << lang;
    }
    g.nonPersonalizedAd = true;
    GoogleAdsManager::systemLanguage = [] { return std::string("de"); };
    auto r = g.BuildRequest();
    EXPECT_EQ(r.extras["npa"], "1");
    EXPECT_EQ(r.extras["language"], "de");
    EXPECT_EQ(BannerSizesExtension::ToSizeString(BannerSize::Leaderboard), "728x90");
    EXPECT_EQ(BannerSizesExtension::ToSizeString(static_cast<BannerSize>(9)), "Uknown");
    EXPECT_EQ(BannerSizesExtension::ToAdSize(static_cast<BannerSize>(9)).kind, ads::AdSize::Kind::Smart);
}

TEST_F(AdsTest, InterstitialCoversThePausedGameAndClosesBackToIt) {
    makeManager();
    EXPECT_FALSE(m->ShowInterstitialAd());  // not initialized, nothing loaded
    initialize();
    EXPECT_EQ(sdk->lastConfiguration.tagForUnderAgeOfConsent, true);
    // An unknown placement must not start a load, so the counter stays at 0 and the next, known
    // one brings it to 1.
    m->PreLoadInterstitial("Unbekannt", false);
    EXPECT_EQ(sdk->loadsStarted, 0);
    // With false the ad is only loaded and waits for ShowInterstitialAd; the later tests pass
    // true, which shows it as soon as it has arrived.
    m->PreLoadInterstitial("Turnier_Interstitial", false);
    EXPECT_EQ(sdk->loadsStarted, 1);
    EXPECT_EQ(sdk->lastRequest.extras.count("language"), 1u);
    harness::frames(70);
    ASSERT_TRUE(m->hasInterstitial());
    EXPECT_EQ(count("AdInterstitial"), 0);  // loaded, not shown

    bool destroyedBeforeClosedEvent = false;
    // The listener notes whether the manager had already let go of the ad when the event came, so
    // a listener may ask for the next one at once.
    auto h = GoogleAdsManager::EventOnInterstitialAdClosed.add([&] { destroyedBeforeClosedEvent = !m->hasInterstitial(); });
    ASSERT_TRUE(m->ShowInterstitialAd());
    harness::frames(1);
    EXPECT_EQ(count("AdInterstitial"), 1);
    ASSERT_NE(BlackScreen::Instance, nullptr);
    EXPECT_TRUE(BlackScreen::Instance->shown());
    EXPECT_EQ(eng::Time::get().timeScale(), 0.f);
    EXPECT_EQ(count("AdCloseBtn"), 0);  // the cross comes after a moment
    // The cross turns up although the time scale is 0, so its delay must not depend on scaled game
    // time.
    harness::frames(120);
    eng::GameObject* close = World::get().find("AdCloseBtn");
    ASSERT_NE(close, nullptr);
    harness::tap(harness::centerOf(close));
    harness::frames(2);
    EXPECT_TRUE(destroyedBeforeClosedEvent);
    EXPECT_EQ(count("AdInterstitial"), 0);
    EXPECT_FALSE(BlackScreen::Instance->shown());
    EXPECT_EQ(eng::Time::get().timeScale(), 1.f);
    EXPECT_FALSE(m->ShowInterstitialAd());  // it was used up
    // The event is static and the listener captures locals of this test, so it has to be removed
    // before they go out of scope.
    GoogleAdsManager::EventOnInterstitialAdClosed.remove(h);
}

TEST_F(AdsTest, FailingAndSilentSdkLeaveTheGamePlaying) {
    ads::StandInSettings failing;
    failing.failureRate = 1;
    // Installed before the manager starts, so that initialization already runs against the failing
    // SDK.
    setSdk(failing);
    makeManager();
    initialize();
    m->PreLoadInterstitial("Turnier_Interstitial", true);
    harness::frames(90);
    EXPECT_FALSE(m->hasInterstitial());
    EXPECT_FALSE(m->ShowInterstitialAd());
    EXPECT_FALSE(BlackScreen::Instance->shown());

    // A load that never answers is given up; the next request works again.
    ads::StandInSettings silent;
    silent.neverComplete = true;
    silent.initDelay = 0;
    // Replaces the SDK under a manager that is already initialized; from here on `sdk` means the
    // silent one.
    setSdk(silent);
    m->PreLoadInterstitial("Turnier_Interstitial", true);
    // The timeout is in seconds and is turned into frames at 60 a second, with 10 to spare: 5
    // seconds would make 310 frames.
    harness::frames(static_cast<int>(GoogleAdsManager::kLoadTimeout * 60) + 10);
    EXPECT_FALSE(m->hasInterstitial());
    EXPECT_EQ(eng::Time::get().timeScale(), 1.f);
    // The same SDK answers again, so the load below shows that giving up left no request pending
    // that would block a new one.
    sdk->settings.neverComplete = false;
    m->PreLoadInterstitial("Turnier_Interstitial", true);
    harness::frames(70);
    EXPECT_EQ(count("AdInterstitial"), 1);
}

TEST_F(AdsTest, SceneChangeUnderAnOpenAdResumesTheGameWhenClosed) {
    makeManager();
    initialize();
    m->PreLoadInterstitial("Turnier_Interstitial", true);
    harness::frames(70);
    ASSERT_EQ(count("AdInterstitial"), 1);
    // The ad and its black screen have to outlive the scene they were opened in, and closing them
    // must still restore the time scale in the new one.
    World::get().loadScene("HorseCreator");
    harness::frames(3);
    EXPECT_EQ(count("AdInterstitial"), 1);  // the ad stays over the new screen
    EXPECT_TRUE(BlackScreen::Instance->shown());
    harness::frames(120);
    harness::tap(harness::centerOf(World::get().find("AdCloseBtn")));
    harness::frames(2);
    EXPECT_FALSE(BlackScreen::Instance->shown());
    EXPECT_EQ(eng::Time::get().timeScale(), 1.f);
}

TEST_F(AdsTest, OneBannerAtATimeAndUnknownIdsKeepIt) {
    makeManager();
    m->ShowBanner("Turnier_Wettreiten", false, -1, -1);
    EXPECT_FALSE(m->hasBanner());  // not before initialization
    initialize();
    m->ShowBanner("Turnier_Wettreiten", false, -1, -1);
    harness::frames(1);
    EXPECT_EQ(m->currentBannerId(), "Turnier_Wettreiten");
    // Neither an unknown nor an empty id may take down the banner on show; only a known placement
    // replaces it.
    m->ShowBanner("Gibt_es_nicht", false, -1, -1);
    m->ShowBanner("", false, -1, -1);
    EXPECT_EQ(m->currentBannerId(), "Turnier_Wettreiten");
    m->ShowBanner("Turnier_Pokalzimmer", false, -1, -1);
    // A moment for the old banner's object to go, so that the count below sees just the new one.
    harness::frames(2);
    EXPECT_EQ(m->currentBannerId(), "Turnier_Pokalzimmer");
    EXPECT_EQ(count("AdBanner"), 1);
    m->ClearBanner();
    harness::frames(2);
    EXPECT_EQ(count("AdBanner"), 0);
}

TEST_F(AdsTest, TourGateAndTheMapOnlyInterstitial) {
    for (int state : {10, 11, 12}) {
        // SetUp runs once per test, not once per pass, so each tour state repeats its reset and
        // its fresh SDK here.
        harness::reset();
        GoogleAdsManager::resetForTests();
        setSdk({});
        makeManager(state);
        initialize();
        adplacements::ShowBannerIfAllowed("Turnier_Springreiten");
        // State 10 expects no banner, 11 and 12 expect one.
        EXPECT_EQ(m->hasBanner(), state > 10) << state;
        adplacements::ClearBanner();
        // Loading is not gated: the ad arrives in state 10 too. The gate sits at showing it.
        adplacements::PreloadInterstitial();
        harness::frames(70);
        ASSERT_TRUE(m->hasInterstitial());
        // The map may show it from tour state 11 on; no other screen ever does.
        World::get().loadScene("HorseCreator");
        harness::frames(2);
        // False for 12 as well, since this is not the map, although an ad is loaded and ready.
        EXPECT_FALSE(adplacements::ShowInterstitialIfAllowed()) << state;
        // Back on the map (not its first visit of the run): the map asks for an ad that shows
        // itself once loaded, from tour state 11 on.
        World::get().loadScene("Map");
        // Long enough for the map to start, request its ad and show it; in state 10 the same wait
        // must end without one.
        harness::frames(90);
        EXPECT_EQ(count("AdInterstitial"), state > 10 ? 1 : 0) << state;
        EXPECT_EQ(BlackScreen::Instance->shown(), state > 10) << state;
    }
}

// Counts the notifications, so a doubled registration would show up as 2.
struct CountingBehaviour : Behaviour::GoogleAdsBehaviour {
    int calls = 0;
    void OnEventMobileAdsInitialized() override { ++calls; }
};

TEST_F(AdsTest, BehavioursHearOfInitializationOnce) {
    makeManager();
    auto* a = World::get().create("A")->addComponent<CountingBehaviour>();
    auto* b = World::get().create("B")->addComponent<CountingBehaviour>();
    // The first frame starts both components, which registers them; initialization must come after
    // it for the event to reach them.
    harness::frames(1);
    b->start();  // started twice: still registered once
    initialize();
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    // Created after the event has passed, so it can only hear of it by finding the manager already
    // initialized when it starts.
    auto* late = World::get().create("C")->addComponent<CountingBehaviour>();
    harness::frames(1);
    EXPECT_EQ(late->calls, 1);  // after initialization: at once
}

}  // namespace
