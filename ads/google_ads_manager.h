#pragma once
// The one way the game asks for advertising. It decides whether the player's region falls
// under the European consent rules, builds a child-directed request configuration,
// initializes the ads SDK once, preloads and shows interstitials by name and shows one
// banner at a time by name. Screens reach it through GoogleAdsManager::Instance, only after
// asking LumoControl::MayShowAd (and MayShowInterstitial for full-screen ads).
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "platform/ads_sdk.h"

namespace Modules::GoogleAdsPackage {

enum class GoogleAdsPlatform { None = 0, Android = 1, IOS = 2 };
enum class AvailableAds { None = 0, Interstitials = 1, RewardedAds = 2, Banner = 4 };
inline AvailableAds operator|(AvailableAds a, AvailableAds b) {
    return static_cast<AvailableAds>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool hasFlag(AvailableAds set, AvailableAds f) { return (static_cast<int>(set) & static_cast<int>(f)) != 0; }
enum class AgeContentRating { G = 0, PG = 1, T = 2, MA = 3, Unspecified = 4 };
enum class DebugType { None = 0, DebugAdIds = 1, TestDevice = 2 };
enum class BannerSize { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3 };

namespace Banners {
enum class BannerType { Standard = 0, Custom = 1, Smart = 2, Adaptive = 3 };
}

namespace Interstitials {
struct InterstitialDefinition {
    std::string identifier;
    std::string androidAdUnitID;
    std::string iosAdUnitID;
};
}  // namespace Interstitials

struct BannerDefinition {
    std::string identifier = "New Banner";
    Banners::BannerType type = Banners::BannerType::Standard;
    std::string androidBannerAddId = ads::AdsSdk::kSampleAndroidAppId;
    std::string iosBannerAddId = ads::AdsSdk::kSampleIosAppId;
    ads::AdPosition adPosition = ads::AdPosition::Bottom;
    BannerSize bannerSize = BannerSize::Banner;
    bool useCustomPosition = false;
    float customPosition[2] = {0, 0};
    float customSize[2] = {0, 0};
};

struct BannerSizesExtension {
    static std::string ToSizeString(BannerSize size);
    static ads::AdSize ToAdSize(BannerSize size);
};

// A multicast notification whose list is replaced whole on every add and remove, so a
// handler may add or remove handlers while the notification is being raised.
class Notification {
public:
    using Handler = std::shared_ptr<std::function<void()>>;
    Handler add(std::function<void()> fn);
    void add(const Handler& h);
    void remove(const Handler& h);
    void raise() const;
    size_t count() const;
    void clear();

private:
    using List = std::vector<Handler>;
    std::shared_ptr<const List> list_ = std::make_shared<const List>();
};

// The current region's names as the runtime reports them, or nothing when it cannot.
struct RegionNames {
    std::string threeLetter, twoLetter;
};

class GoogleAdsManager : public eng::Component {
public:
    // ---- settings (the scene's values win over these defaults) ----
    bool autoInitialize = true;
    GoogleAdsPlatform platform = GoogleAdsPlatform::None;
    bool targetsUnderage = false;
    bool nonPersonalizedAd = false;
    AvailableAds availableAds = AvailableAds::None;
    AgeContentRating maxAdContentRating = AgeContentRating::Unspecified;
    DebugType debugMode = DebugType::DebugAdIds;
    std::vector<std::string> testDeviceIds;
    std::vector<Interstitials::InterstitialDefinition> interstitialDefinitions;
    std::vector<BannerDefinition> banners;

    // ---- class-wide state ----
    static inline GoogleAdsManager* Instance = nullptr;
    static inline bool IsInitialized = false;
    static inline Notification EventMobileAdsInitialized;
    static inline Notification EventOnInterstitialAdOpening;
    static inline Notification EventOnInterstitialAdClosed;
    static bool EuropeanSettings() { return europeanSettings_; }

    // The 32 rows of (three-letter, two-letter, numeric) codes of the consent rule.
    struct Country {
        const char* three;
        const char* two;
        const char* numeric;
    };
    static const std::vector<Country>& EuropeanCountries();

    // Where region detection looks; tests replace them. `runtimeRegion` is the process
    // locale (LC_ALL, LC_MESSAGES, LANG); `systemCountry` the machine's configured country
    // (asked when the process runs in the invariant "C"/"POSIX" locale); `osVersion` the
    // number logged with it. An empty optional is a failed lookup.
    static inline std::function<std::optional<RegionNames>()> runtimeRegion;
    static inline std::function<std::optional<std::string>()> systemCountry;
    static inline std::function<int()> osVersion;
    // The system language as the game knows it ("de", "en", ...); tests replace it.
    static inline std::function<std::string()> systemLanguage;

    GoogleAdsManager();
    ~GoogleAdsManager() override;
    void awake() override;
    void update() override;
    void onDestroy() override;

    void Initialize();
    bool ShowInterstitialAd();
    void PreLoadInterstitial(const std::string& identifier, bool autoShow);
    void ShowBanner(const std::string& bannerId, bool overWritePos, int xPos, int yPos);
    void ClearBanner();
    static std::string GetIsoCodeForCurrentLanguage();

    // Region detection; returns false when it failed (the previous result is kept).
    bool DetectEurope();
    // The request configuration for the current settings and region.
    ads::RequestConfiguration BuildRequestConfiguration() const;
    // The ad-unit identifier for a definition's Android identifier and the ad kind's test unit.
    std::string ChooseAdUnit(const std::string& androidId, const char* testUnit) const;
    ads::AdRequest BuildRequest() const;

    // What is showing, for the screens and tests.
    bool hasInterstitial() const { return interstitial_ != nullptr; }
    bool interstitialOpen() const { return adOpen_; }
    const std::string& currentBannerId() const { return bannerId_; }
    bool hasBanner() const { return banner_ != nullptr; }

    // The game's own settings: child-directed, both ad kinds, the identifiers the screens use.
    void applyGameSettings();

    // Forgets the class-wide state between tests.
    static void resetForTests();

    // A load that has not answered after this long is given up, so nothing waits for ever.
    static constexpr float kLoadTimeout = 20.f;

private:
    void requestInterstitial(const std::string& unit, bool autoShow);
    void onInterstitialLoaded(std::shared_ptr<ads::Interstitial> ad, const std::string& error, bool autoShow,
                              uint64_t request);
    void clearInterstitial();
    void pauseGameForAd();
    void resumeGameAfterAd();

    static inline bool europeanSettings_ = true;
    std::shared_ptr<ads::Interstitial> interstitial_;
    std::shared_ptr<ads::BannerView> banner_;
    std::string bannerId_;
    uint64_t loadRequest_ = 0;   // the request whose answer is still awaited (0: none)
    uint64_t loadCounter_ = 0;
    bool savedMuted_ = false;
    float loadWaited_ = 0;
    bool adOpen_ = false;
    float savedTimeScale_ = 1;
    bool initStarted_ = false;
    // SDK answers arrive later; they check that this manager still lives.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

namespace Behaviour {
// A base for objects that must act once the ads SDK is ready.
class GoogleAdsBehaviour : public eng::Component {
public:
    void start() override;
    void onDestroy() override;
    virtual void OnEventMobileAdsInitialized() {}

private:
    void OnInit();
    Notification::Handler handler_;
};
}  // namespace Behaviour

}  // namespace Modules::GoogleAdsPackage

using GoogleAdsManager = Modules::GoogleAdsPackage::GoogleAdsManager;
