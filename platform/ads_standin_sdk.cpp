/*
 * Simulates an ad network inside the game: initialization and interstitial loads are queued
 * against a clock that advances only in pump(), which also runs their callbacks. An interstitial
 * builds its panel in the world when shown, a banner its strip when loaded. Components on the
 * panel hold weak pointers to the ad, while the ad keeps a raw panel pointer. Closing, destroying
 * and losing the panel meet in a few flags, so the close handler runs at most once.
 */
#include "platform/ads_standin_sdk.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/sorting_layers.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;

namespace ads {

namespace {

std::unique_ptr<AdsSdk>& installed() {
    static std::unique_ptr<AdsSdk> sdk;
    return sdk;
}

// The stand-in's panels are drawn above everything else of the game.
constexpr const char* kAdsLayer = "Ads";

// Adds the layer after the last existing one, once; show() and loadAd() call it before any
// renderer names the layer.
void ensureLayer() {
    const auto& names = SortingLayers::names();
    if (std::find(names.begin(), names.end(), kAdsLayer) == names.end()) SortingLayers::add(kAdsLayer, names.back());
}

SpriteRenderer* addSprite(GameObject* o, const std::string& path, int order, Color c) {
    auto* r = o->addComponent<SpriteRenderer>();
    r->setSprite(Resources::get().sprite(path));
    r->setSortingLayer(kAdsLayer);
    r->setSortingOrder(order);
    r->setColor(c);
    return r;
}

TextRenderer* addText(GameObject* o, const std::string& t, float size, int order, Color c) {
    auto* r = o->addComponent<TextRenderer>();
    r->setText(t);
    r->fontSize = size;
    r->color = c;
    r->setSortingLayer(kAdsLayer);
    r->setSortingOrder(order);
    return r;
}

// Keeps a full-screen stand-in panel over the main camera's view, whatever the window shape.
class StandInAdFollowCamera : public Component {
public:
    bool coverScreen = true;
    void lateUpdate() override {
        GameObject* cam = world().findWithTag("MainCamera");
        Vec3 p = cam ? cam->transform().position() : Vec3{};
        transform().setPosition({p.x, p.y, 0});
    }
};

class StandInInterstitial;

// The close cross of the stand-in interstitial; it shows after a delay of real time (the
// game itself is paused under the ad).
class StandInAdCloser : public Component {
public:
    std::weak_ptr<StandInInterstitial> ad;
    float delay = 1.5f;
    GameObject* button = nullptr;
    void update() override;

private:
    float waited_ = 0;
};

// Tells the ad when its panel goes away by any road (closed, or torn down with the world).
class StandInAdPanel : public Component {
public:
    std::weak_ptr<StandInInterstitial> ad;
    void onDestroy() override;
};

// An ad can be shown once, as its three flags only go from false to true. It must be owned by a
// shared_ptr, because show() hands out weak references to it.
class StandInInterstitial : public Interstitial, public std::enable_shared_from_this<StandInInterstitial> {
public:
    StandInInterstitial(std::string unit, float closeDelay) : unit_(std::move(unit)), closeDelay_(closeDelay) {}
    // The panel belongs to the world, which may already be gone (the game is quitting): an ad
    // that is let go without destroy() leaves its panel alone.
    ~StandInInterstitial() override = default;

    const std::string& adUnitId() const override { return unit_; }
    bool canShowAd() const override { return !shown_ && !destroyed_; }

    void show() override {
        if (!canShowAd()) return;
        shown_ = true;
        ensureLayer();
        World& w = World::get();
        panel_ = w.create("AdInterstitial");
        w.dontDestroyOnLoad(panel_);
        panel_->addComponent<StandInAdFollowCamera>();
        panel_->addComponent<StandInAdPanel>()->ad = weak_from_this();
        GameObject* veil = w.create("Cover", panel_);
        addSprite(veil, "Sprites/UI/pod_square-half", 0, Color::rgb8(40, 52, 84));
        veil->transform().setLocalScale({120, 60, 1});
        // The cover takes every touch, so nothing of the game under it can be pressed.
        auto* cover = veil->addComponent<BoxCollider2D>();
        cover->isTrigger = true;
        veil->addComponent<PressGesture>();
        GameObject* title = w.create("Title", panel_);
        addText(title, "Werbung", 1.6f, 2, Color::white());
        title->transform().setLocalPosition({0, 1.2f, 0});
        GameObject* note = w.create("Note", panel_);
        addText(note, "Beispielanzeige – es werden keine Daten gesendet", 0.5f, 2, Color::rgb8(220, 228, 245));
        note->transform().setLocalPosition({0, -0.6f, 0});

        GameObject* close = w.create("AdCloseBtn", panel_);
        addSprite(close, "Sprites/UI/btn_close-half", 5, Color::white());
        // The view is taken as 15.36 units high, so its top right corner lies at (aspect * 7.68,
        // 7.68); the button sits 1.6 units in from both edges. At aspect 2 that is (13.76, 6.08).
        close->transform().setLocalPosition({Screen::aspect() * 7.68f - 1.6f, 7.68f - 1.6f, 0});
        close->transform().setLocalScale({1.4f, 1.4f, 1});
        close->addComponent<BoxCollider2D>()->isTrigger = true;
        std::weak_ptr<StandInInterstitial> self = weak_from_this();
        close->addComponent<TapGesture>()->onCompleted([self](Gesture&) {
            if (auto s = self.lock()) s->closeByPlayer();
        });
        close->setActive(false);
        auto* closer = panel_->addComponent<StandInAdCloser>();
        closer->ad = self;
        closer->delay = closeDelay_;
        closer->button = close;
        if (onOpened) onOpened();
    }

    void destroy() override {
        // Set before the panel is removed, so a resulting panelLost() does not count this as a
        // close and onClosed stays silent.
        destroyed_ = true;
        removePanel();
    }

    void closeByPlayer() {
        if (closed_) return;
        // Set before removePanel() and onClosed, so a second tap or the panel's own onDestroy()
        // cannot run the handler again.
        closed_ = true;
        removePanel();
        // The handler may drop the last reference to this ad: keep it alive until done.
        auto keep = shared_from_this();
        if (onClosed) onClosed();
    }

    // The panel went away without the close button (a scene change tore it down): count
    // that as closed so the game never stays paused.
    void panelLost() {
        panel_ = nullptr;
        // A normal close or destroy() has set its flag by now, so only an unexpected loss gets
        // through; closeByPlayer() then has no panel to remove.
        if (shown_ && !closed_ && !destroyed_) closeByPlayer();
    }

    GameObject* panel() const { return panel_; }

private:
    void removePanel() {
        if (panel_) {
            // The pointer is cleared before the world is told to destroy, so whenever onDestroy()
            // runs, a repeated call finds nothing left to remove.
            GameObject* p = panel_;
            panel_ = nullptr;
            World::get().destroy(p);
        }
    }
    std::string unit_;
    float closeDelay_;
    GameObject* panel_ = nullptr;
    bool shown_ = false, closed_ = false, destroyed_ = false;
};

void StandInAdPanel::onDestroy() {
    if (auto a = ad.lock()) a->panelLost();
}

void StandInAdCloser::update() {
    waited_ += Time::get().unscaledDeltaTime();
    if (button && !button->activeSelf() && waited_ >= delay) button->setActive(true);
}

class StandInBanner : public BannerView {
public:
    StandInBanner(std::string unit, AdSize size, AdPosition pos, int px, int py)
        : unit_(std::move(unit)), size_(size), pos_(pos), px_(px), py_(py) {}
    ~StandInBanner() override = default;
    const std::string& adUnitId() const override { return unit_; }

    void loadAd(const AdRequest&) override {
        if (strip_) return;
        ensureLayer();
        World& w = World::get();
        strip_ = w.create("AdBanner");
        strip_->addComponent<StandInAdFollowCamera>();
        GameObject* body = w.create("Strip", strip_);
        // 320 x 50 device pixels at the phone's density is about a sixth of the screen height.
        const float hw = Screen::aspect() * 7.68f;
        float wUnits = 7.5f, hUnits = 1.2f;
        // Smart and adaptive banners span the full view width, so their corner anchors come out at
        // x = 0. Fixed ones get one of two shapes: 320 x 50 stays 7.5 by 1.2 units, 300 x 250
        // becomes 4.8 by 4.
        if (size_.kind != AdSize::Kind::Fixed) wUnits = 2 * hw;
        else if (size_.height > 100) hUnits = 4.0f, wUnits = 4.8f;
        addSprite(body, "Sprites/UI/pod_square-half", 0, Color::rgb8(250, 250, 250, 235));
        body->transform().setLocalScale({wUnits, hUnits, 1});
        GameObject* label = w.create("Label", strip_);
        addText(label, "Werbung", 0.5f, 1, Color::rgb8(90, 90, 110));
        float x = 0, y = 0;
        switch (pos_) {
            case AdPosition::Top: y = 7.68f - hUnits / 2; break;
            case AdPosition::Bottom: y = -7.68f + hUnits / 2; break;
            case AdPosition::TopLeft: x = -hw + wUnits / 2, y = 7.68f - hUnits / 2; break;
            case AdPosition::TopRight: x = hw - wUnits / 2, y = 7.68f - hUnits / 2; break;
            case AdPosition::BottomLeft: x = -hw + wUnits / 2, y = -7.68f + hUnits / 2; break;
            case AdPosition::BottomRight: x = hw - wUnits / 2, y = -7.68f + hUnits / 2; break;
            case AdPosition::Center: break;
        }
        // A pixel position replaces the anchor and gives the strip's top left corner, counted
        // right and down from the view's top left. On a screen 768 pixels high one pixel is 0.02
        // units, so (100, 50) lies 2 units in and 1 down.
        if (px_ >= 0 && Screen::height() > 0) {
            const float unitsPerPx = 15.36f / Screen::height();
            x = -hw + px_ * unitsPerPx + wUnits / 2;
            y = 7.68f - py_ * unitsPerPx - hUnits / 2;
        }
        body->transform().setLocalPosition({x, y, 0});
        label->transform().setLocalPosition({x, y, 0});
    }

    void destroy() override {
        if (strip_) {
            GameObject* s = strip_;
            strip_ = nullptr;
            World::get().destroy(s);
        }
    }

private:
    std::string unit_;
    AdSize size_;
    AdPosition pos_;
    int px_, py_;
    GameObject* strip_ = nullptr;
};

}  // namespace

AdsSdk& AdsSdk::get() {
    auto& s = installed();
    if (!s) s = std::make_unique<StandInAdsSdk>();
    return *s;
}

void AdsSdk::install(std::unique_ptr<AdsSdk> sdk) { installed() = std::move(sdk); }

StandInSettings StandInSettings::load() {
    StandInSettings s;
    std::ifstream in(Resources::get().contentDir() + "/Data/ads_standin.json");
    if (!in) return s;
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
        eng::log("ads stand-in: Data/ads_standin.json is damaged, using the default settings");
        return s;
    }
    // A value of the wrong type counts as missing. Ranges are not checked here: later() raises a
    // negative initDelay or loadDelay to 0, and a failureRate of 1 or more fails every load that
    // reports back.
    auto num = [&](const char* k, float& v) {
        if (j.contains(k) && j[k].is_number()) v = j[k].get<float>();
    };
    num("initDelay", s.initDelay);
    num("loadDelay", s.loadDelay);
    num("failureRate", s.failureRate);
    num("closeButtonDelay", s.closeButtonDelay);
    if (j.contains("neverComplete") && j["neverComplete"].is_boolean()) s.neverComplete = j["neverComplete"].get<bool>();
    if (j.contains("seed") && j["seed"].is_number_unsigned()) s.seed = j["seed"].get<uint32_t>();
    return s;
}

// Zero is replaced because xorshift never leaves it: every draw would be 0 and fail at any
// positive rate.
StandInAdsSdk::StandInAdsSdk(StandInSettings s) : settings(s), rng_(s.seed ? s.seed : 1) {}

void StandInAdsSdk::setRequestConfiguration(const RequestConfiguration& c) {
    lastConfiguration = c;
    ++configurationsSet;
}

void StandInAdsSdk::initialize(std::function<void()> onComplete) {
    ++initializeCalls;
    if (initStarted_) return;
    initStarted_ = true;
    later(settings.initDelay, std::move(onComplete));
}

bool StandInAdsSdk::nextLoadFails() {
    // xorshift32: its own sequence, so ads never change the game's random numbers.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The draw lies in 0 to 0.9999, so rate 0 never fails and rate 1 always does. From seed 1 the
    // first state is 270369 and the draw 0.0369, so that load fails only at a rate above this.
    return (rng_ % 10000) / 10000.f < settings.failureRate;
}

void StandInAdsSdk::loadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) {
    ++loadsStarted;
    lastRequest = request;
    // Returns before the draw, so a stuck load does not advance the failure sequence, and nothing
    // is queued.
    if (settings.neverComplete) return;
    const bool fails = nextLoadFails();
    const float closeDelay = settings.closeButtonDelay;
    later(settings.loadDelay, [adUnitId, fails, closeDelay, done = std::move(done)] {
        if (fails) {
            done(nullptr, "No fill.");
            return;
        }
        done(std::make_shared<StandInInterstitial>(adUnitId, closeDelay), "");
    });
}

std::shared_ptr<BannerView> StandInAdsSdk::createBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                                        int pixelX, int pixelY) {
    return std::make_shared<StandInBanner>(adUnitId, size, position, pixelX, pixelY);
}

void StandInAdsSdk::later(float delay, std::function<void()> fire) {
    // A negative delay counts as 0, yet the callback still waits for a pump() and never runs
    // inside the call that queued it. At clock 2 with a delay of 1 it falls due at 3.
    pending_.push_back({clock_ + std::max(0.f, delay), std::move(fire)});
}

void StandInAdsSdk::pump(float seconds) {
    clock_ += seconds;
    // Fire what is due in order; a callback may queue more (it waits for a later pump).
    size_t n = pending_.size();
    // Entries are visited in queue order, not by due time. With the clock at 2 and entries due at
    // 1, 3 and 2, the first fires, the second is stepped over and the third fires. Shrinking n
    // with each erase keeps newly queued entries out.
    for (size_t i = 0; i < n && !pending_.empty();) {
        if (pending_[i].due <= clock_) {
            // Taken out before it runs, so the entry is gone whatever the callback queues, and
            // cannot fire twice.
            auto fire = std::move(pending_[i].fire);
            pending_.erase(pending_.begin() + static_cast<long>(i));
            --n;
            if (fire) fire();
        } else {
            ++i;
        }
    }
}

}  // namespace ads
