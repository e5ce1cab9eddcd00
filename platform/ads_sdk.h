#pragma once
// The mobile ads SDK as the game sees it: request configuration, initialization, full-screen
// interstitials and banner views. On a phone a real SDK sits behind this interface; this
// build has only the stand-in (ads_standin_sdk.h), which never opens a network connection.
// Every completion is delivered later, on the main thread, from pump().
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ads {

// The SDK's maximum content rating values; empty means unspecified.
struct RequestConfiguration {
    bool tagForUnderAgeOfConsent = false;
    bool tagForChildDirectedTreatment = false;
    std::string maxAdContentRating;  // "G", "PG", "T", "MA" or "" (unspecified)
    std::vector<std::string> testDeviceIds;
};

struct AdRequest {
    std::map<std::string, std::string> extras;
};

// The SDK's anchored positions.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
    int width = 320, height = 50;
    enum class Kind { Fixed, Smart, AnchoredAdaptive } kind = Kind::Fixed;
    static AdSize fixed(int w, int h) { return {w, h, Kind::Fixed}; }
    static AdSize smart() { return {-1, -1, Kind::Smart}; }
    static AdSize anchoredAdaptiveFullWidth() { return {-1, -1, Kind::AnchoredAdaptive}; }
    bool operator==(const AdSize&) const = default;
};

// A loaded full-screen ad. The SDK raises onOpened when it covers the screen and onClosed
// when the player has closed it.
class Interstitial {
public:
    virtual ~Interstitial() = default;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    virtual const std::string& adUnitId() const = 0;
    virtual bool canShowAd() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual const std::string& adUnitId() const = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void destroy() = 0;
};

using InterstitialLoaded = std::function<void(std::shared_ptr<Interstitial> ad, const std::string& error)>;

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // The SDK in use: the stand-in unless a test or a platform build installed another.
    static AdsSdk& get();
    static void install(std::unique_ptr<AdsSdk> sdk);

    virtual void setRaiseAdEventsOnMainThread(bool on) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& c) = 0;
    virtual void initialize(std::function<void()> onComplete) = 0;
    virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) = 0;
    // A banner at an anchored position, or at a pixel position when `pixelX` >= 0.
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                                     int pixelX = -1, int pixelY = -1) = 0;
    // Delivers what is due; the game calls it once a frame with the real (unscaled) frame time.
    virtual void pump(float seconds) = 0;

    // The ad network's published test units and sample application ids (public values,
    // meant for development builds).
    static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
    static constexpr const char* kSampleAndroidAppId = "ca-app-pub-3940256099942544~3347511713";
    static constexpr const char* kSampleIosAppId = "ca-app-pub-3940256099942544~1458002511";
};

}  // namespace ads
