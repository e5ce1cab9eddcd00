#pragma once
// The stand-in ads SDK of the desktop build. It behaves like a real one from the game's side:
// initialization and loads complete on later frames, loads can fail or never complete, an
// interstitial covers the screen (object "AdInterstitial" with a close button "AdCloseBtn"
// that appears after a short delay) and a banner is a strip at its anchor ("AdBanner"). It
// shows our own "Werbung" panel and never talks to a network.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/ads_sdk.h"

namespace eng {
class GameObject;
}

namespace ads {

struct StandInSettings {
    float initDelay = 0.5f;       // seconds until initialization completes
    float loadDelay = 1.0f;       // seconds until a load completes
    float failureRate = 0.0f;     // 0..1: share of loads that fail
    bool neverComplete = false;   // loads never report back (a stuck network)
    float closeButtonDelay = 1.5f;  // seconds before the interstitial's close button shows
    uint32_t seed = 1;            // the failures' own random sequence

    // Reads "<content>/Data/ads_standin.json"; missing keys keep their defaults, a missing
    // file keeps them all.
    static StandInSettings load();
};

class StandInAdsSdk : public AdsSdk {
public:
    explicit StandInAdsSdk(StandInSettings s = StandInSettings::load());

    void setRaiseAdEventsOnMainThread(bool on) override { mainThreadEvents = on; }
    void setRequestConfiguration(const RequestConfiguration& c) override;
    void initialize(std::function<void()> onComplete) override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                             int pixelX, int pixelY) override;
    void pump(float seconds) override;

    // What the game asked for, for tests and the log.
    StandInSettings settings;
    bool mainThreadEvents = false;
    RequestConfiguration lastConfiguration;
    int configurationsSet = 0;
    int initializeCalls = 0;
    AdRequest lastRequest;
    int loadsStarted = 0;
    int pendingCount() const { return static_cast<int>(pending_.size()); }

private:
    struct Pending {
        float due;
        std::function<void()> fire;
    };
    bool nextLoadFails();
    void later(float delay, std::function<void()> fire);

    std::deque<Pending> pending_;
    float clock_ = 0;
    uint32_t rng_;
    bool initStarted_ = false;
};

}  // namespace ads
