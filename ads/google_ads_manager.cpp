/*
 * Chooses, loads and shows ads through ads::AdsSdk and freezes the game while a full-screen ad is
 * open. awake() makes one manager the Instance and, on the Android path, detects the region;
 * Initialize() then hands the matching request configuration to the SDK, and ShowBanner() and
 * ShowInterstitialAd() do nothing until its callback has set IsInitialized. An interstitial goes
 * from a named definition through a numbered request to onInterstitialLoaded(), whose callbacks
 * pause and resume the game and raise the static notifications. Region, initialization flag and
 * notifications outlive a manager, while the ads themselves belong to it.
 */
#include "ads/google_ads_manager.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/time.h"
#include "engine/world.h"

using namespace eng;

namespace Modules::GoogleAdsPackage {

namespace {

bool equalsIgnoreCase(const std::string& a, const char* b) {
    const size_t n = std::char_traits<char>::length(b);
    // Comparing lengths first keeps the loop inside both strings and stops a mere prefix from
    // matching.
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string upper(std::string s) {
    // The cast to unsigned char matters: std::toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Two-letter to three-letter country codes for the regions a locale commonly names.
const char* threeLetterOf(const std::string& two) {
    static const std::pair<const char*, const char*> table[] = {
        {"AT", "AUT"}, {"BE", "BEL"}, {"BG", "BGR"}, {"HR", "HRV"}, {"CY", "CYP"}, {"CZ", "CZE"}, {"DK", "DNK"},
        {"EE", "EST"}, {"FI", "FIN"}, {"FR", "FRA"}, {"DE", "DEU"}, {"GR", "GRC"}, {"HU", "HUN"}, {"IE", "IRL"},
        {"IT", "ITA"}, {"LV", "LVA"}, {"LT", "LTU"}, {"LU", "LUX"}, {"MT", "MLT"}, {"NL", "NLD"}, {"PL", "POL"},
        {"PT", "PRT"}, {"RO", "ROU"}, {"SK", "SVK"}, {"SI", "SVN"}, {"ES", "ESP"}, {"SE", "SWE"}, {"IS", "ISL"},
        {"NO", "NOR"}, {"LI", "LIE"}, {"GB", "GBR"}, {"CH", "CHE"}, {"US", "USA"}, {"CA", "CAN"}, {"AU", "AUS"},
        {"NZ", "NZL"}, {"BR", "BRA"}, {"MX", "MEX"}, {"AR", "ARG"}, {"JP", "JPN"}, {"CN", "CHN"}, {"IN", "IND"},
        {"RU", "RUS"}, {"UA", "UKR"}, {"TR", "TUR"}, {"ZA", "ZAF"}, {"KR", "KOR"}, {"IL", "ISR"}, {"EG", "EGY"},
        {"RS", "SRB"}, {"BA", "BIH"}, {"AL", "ALB"}, {"MK", "MKD"}, {"ME", "MNE"}, {"BY", "BLR"}, {"MD", "MDA"},
        {"AD", "AND"}, {"MC", "MCO"}, {"SM", "SMR"}, {"VA", "VAT"},
    };
    // The comparison is case-sensitive, so the caller passes the code in upper case.
    for (auto& [t, th] : table)
        if (two == t) return th;
    return nullptr;
}

// The country part of a POSIX locale name ("de_DE.UTF-8@euro" -> "DE"); empty for "C",
// "POSIX" and names without a country.
std::string countryOfLocale(const std::string& locale) {
    // Encoding and modifier go first, so "C.UTF-8" becomes "C" and yields no country. Without
    // either mark find_first_of gives npos and substr keeps the whole name.
    std::string s = locale.substr(0, locale.find_first_of(".@"));
    const size_t us = s.find('_');
    if (us == std::string::npos) return "";
    return s.substr(us + 1);
}

std::string localeFromEnvironment() {
    // Listed by precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable set to
    // an empty string counts as unset.
    for (const char* k : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(k);
        if (v && *v) return v;
    }
    return "C";
}

// This lookup always returns a value: "de_DE.UTF-8" gives DEU and DE, and a locale without a
// country gives the invariant pair, which makes DetectEurope() ask the system settings instead.
std::optional<RegionNames> regionFromProcessLocale() {
    const std::string locale = localeFromEnvironment();
    const std::string country = countryOfLocale(locale);
    if (country.empty()) return RegionNames{"ivc", "IV"};  // the invariant region
    RegionNames r;
    r.twoLetter = upper(country);
    if (const char* three = threeLetterOf(r.twoLetter)) {
        r.threeLetter = three;
    } else {
        r.threeLetter = r.twoLetter;  // numeric regions ("419") and the rarer countries
    }
    return r;
}

// The machine's own configured locale, as the system settings files hold it.
std::optional<std::string> countryFromSystemSettings() {
    for (const char* path : {"/etc/locale.conf", "/etc/default/locale"}) {
        std::ifstream in(path);
        std::string line;
        // A file that cannot be opened ends this loop at once, and the next path is tried. The
        // first line that names a country wins, in file order rather than key order.
        while (std::getline(in, line)) {
            for (const char* key : {"LC_ALL=", "LC_MESSAGES=", "LANG="}) {
                // Only a key at the very start of the line counts, so a commented line such as
                // "#LANG=de_DE" is passed over.
                if (line.rfind(key, 0) != 0) continue;
                std::string v = line.substr(std::char_traits<char>::length(key));
                v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
                std::string c = countryOfLocale(v);
                if (!c.empty()) return upper(c);
            }
        }
    }
    return std::nullopt;
}

int kernelMajorVersion() {
    utsname u{};
    if (uname(&u) != 0) return 0;
    // atoi stops at the first character that is not a digit, so a release of "6.8.0" gives 6.
    return std::atoi(u.release);
}

}  // namespace

// ---- notifications ------------------------------------------------------------

Notification::Handler Notification::add(std::function<void()> fn) {
    // The shared pointer doubles as the subscription's identity: std::function objects cannot be
    // compared with each other, but remove() can compare pointers.
    auto h = std::make_shared<std::function<void()>>(std::move(fn));
    add(h);
    return h;
}

// Copies the list instead of changing it, so a raise() in progress keeps walking its old one.
// Duplicates are not filtered: a handler added twice is called twice.
void Notification::add(const Handler& h) {
    auto next = std::make_shared<List>(*list_);
    next->push_back(h);
    list_ = std::move(next);
}

void Notification::remove(const Handler& h) {
    auto next = std::make_shared<List>(*list_);
    // Drops every entry with this pointer; a handler that is not in the list changes nothing.
    next->erase(std::remove(next->begin(), next->end(), h), next->end());
    list_ = std::move(next);
}

void Notification::raise() const {
    // A handler added during the raise is first called at the next one, and a handler removed
    // during it is still called this time, because the snapshot keeps it alive.
    auto snapshot = list_;  // handlers may change the list while it is raised
    for (const auto& h : *snapshot)
        if (h && *h) (*h)();
}

size_t Notification::count() const { return list_->size(); }
void Notification::clear() { list_ = std::make_shared<const List>(); }

// ---- sizes ----------------------------------------------------------------------

std::string BannerSizesExtension::ToSizeString(BannerSize size) {
    switch (size) {
        case BannerSize::Banner: return "320x50";
        case BannerSize::MediumRectangle: return "300x250";
        case BannerSize::IABBanner: return "468x60";
        case BannerSize::Leaderboard: return "728x90";
    }
    return "Uknown";
}

ads::AdSize BannerSizesExtension::ToAdSize(BannerSize size) {
    switch (size) {
        case BannerSize::Banner: return ads::AdSize::fixed(320, 50);
        case BannerSize::MediumRectangle: return ads::AdSize::fixed(300, 250);
        case BannerSize::IABBanner: return ads::AdSize::fixed(468, 60);
        case BannerSize::Leaderboard: return ads::AdSize::fixed(728, 90);
    }
    // Reached only by a value outside the enumeration, such as a bad number cast to BannerSize.
    return ads::AdSize::smart();
}

// ---- the manager ----------------------------------------------------------------

const std::vector<GoogleAdsManager::Country>& GoogleAdsManager::EuropeanCountries() {
    // Built once, on the first call. The rows are the 27 EU members followed by Iceland, Norway,
    // Liechtenstein, the United Kingdom and Switzerland, so the rule reaches beyond the EU.
    static const std::vector<Country> t = {
        {"AUT", "AT", "040"}, {"BEL", "BE", "056"}, {"BGR", "BG", "100"}, {"HRV", "HR", "191"},
        {"CYP", "CY", "196"}, {"CZE", "CZ", "203"}, {"DNK", "DK", "208"}, {"EST", "EE", "233"},
        {"FIN", "FI", "246"}, {"FRA", "FR", "250"}, {"DEU", "DE", "276"}, {"GRC", "GR", "300"},
        {"HUN", "HU", "348"}, {"IRL", "IE", "372"}, {"ITA", "IT", "380"}, {"LVA", "LV", "428"},
        {"LTU", "LT", "440"}, {"LUX", "LU", "442"}, {"MLT", "MT", "470"}, {"NLD", "NL", "528"},
        {"POL", "PL", "616"}, {"PRT", "PT", "620"}, {"ROU", "RO", "642"}, {"SVK", "SK", "703"},
        {"SVN", "SI", "705"}, {"ESP", "ES", "724"}, {"SWE", "SE", "752"}, {"ISL", "IS", "352"},
        {"NOR", "NO", "578"}, {"LIE", "LI", "438"}, {"GBR", "GB", "826"}, {"CHE", "CH", "756"},
    };
    return t;
}

GoogleAdsManager::GoogleAdsManager() {
    // Scripts and screens that still speak to the ads manager by message reach it too.
    on("Initialize", [this] { Initialize(); });
    on("ClearBanner", [this] { ClearBanner(); });
    on("PreLoadInterstitialAndShow", [this](const MsgArg& a) {
        // A message without an identifier falls back to the tournament interstitial; the ad is
        // shown as soon as it has loaded.
        const std::string id = a.asString();
        PreLoadInterstitial(id.empty() ? "Turnier_Interstitial" : id, true);
    });
}

GoogleAdsManager::~GoogleAdsManager() {
    // Compares first, so that a duplicate being deleted does not clear the pointer to the
    // surviving manager.
    if (Instance == this) Instance = nullptr;
}

void GoogleAdsManager::awake() {
    // The first manager wins. A second one destroys its game object before it touches the SDK, and
    // its onDestroy() returns early because it is not the Instance.
    if (Instance && Instance != this) {
        world().destroy(gameObject());
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(gameObject());
    if (availableAds != AvailableAds::None && platform == GoogleAdsPlatform::Android) {
        // Detection runs before Initialize() because the request configuration depends on its
        // result. If it fails, automatic initialization is skipped too, and Initialize() has to be
        // called from elsewhere.
        const bool detected = DetectEurope();
        if (detected && autoInitialize) Initialize();
    }
}

void GoogleAdsManager::onDestroy() {
    if (Instance != this) return;
    clearInterstitial();
    ClearBanner();
    // clearInterstitial() has already detached the closing callback, so the time scale and sound
    // must be restored here or the game would stay frozen and mute.
    if (adOpen_) resumeGameAfterAd();
    Instance = nullptr;
}

void GoogleAdsManager::update() {
    // Unscaled time is needed because an open ad sets the time scale to 0; with scaled time the
    // SDK would stand still just when the ad has to run and close.
    ads::AdsSdk::get().pump(Time::get().unscaledDeltaTime());
    if (loadRequest_ != 0) {
        loadWaited_ += Time::get().unscaledDeltaTime();
        if (loadWaited_ > kLoadTimeout) {
            eng::log("[ADS] interstitial load gave no answer in time; giving up");
            // Zero matches no request number, since numbering starts at 1, so an answer that comes
            // after the timeout is destroyed in onInterstitialLoaded().
            loadRequest_ = 0;
        }
    }
}

bool GoogleAdsManager::DetectEurope() {
    // A function set in the static hook replaces the real lookup; the same holds for osVersion and
    // systemCountry below.
    auto region = runtimeRegion ? runtimeRegion() : regionFromProcessLocale();
    if (!region) {
        eng::log("[ADS EEA DETECTOR] - the region could not be read; keeping EEA=" +
                 std::string(europeanSettings_ ? "True" : "False"));
        return false;
    }
    RegionNames r = *region;
    // The invariant locale names no country, so the machine's settings decide. The kernel version
    // read here is only logged.
    if (equalsIgnoreCase(r.threeLetter, "ivc") || equalsIgnoreCase(r.twoLetter, "IV")) {
        eng::log("[ADS EEA DETECTOR] - INVARIANT CULTURE!!!");
        const int version = osVersion ? osVersion() : kernelMajorVersion();
        eng::log("[ADS EEA DETECTOR] - Got OS Version: " + std::to_string(version));
        auto country = systemCountry ? systemCountry() : countryFromSystemSettings();
        if (!country) {
            eng::log("[ADS EEA DETECTOR] - the system's country could not be read; keeping EEA=" +
                     std::string(europeanSettings_ ? "True" : "False"));
            return false;
        }
        // The one code found fills both fields. With "DE" the three-letter comparison fails, but
        // the two-letter one matches the DEU row, so the result is still EEA.
        r.threeLetter = *country;
        r.twoLetter = *country;
    }
    bool eea = false;
    for (const Country& c : EuropeanCountries()) {
        // One matching code is enough. The numeric column is compared with the three-letter field,
        // because that is where a numeric region lands: "276" matches Germany, while "419" matches
        // no row.
        if (equalsIgnoreCase(r.threeLetter, c.three) || equalsIgnoreCase(r.twoLetter, c.two) ||
            equalsIgnoreCase(r.threeLetter, c.numeric)) {
            eea = true;
            break;
        }
    }
    eng::log("[ADS EEA DETECTOR] - Three=" + r.threeLetter + " Two=" + r.twoLetter + " EEA=" + (eea ? "True" : "False"));
    // Written only after a successful lookup; both failure paths return earlier and leave the
    // previous value.
    europeanSettings_ = eea;
    return true;
}

ads::RequestConfiguration GoogleAdsManager::BuildRequestConfiguration() const {
    ads::RequestConfiguration c;
    // At most one of the two tags is set: under-age-of-consent inside the listed countries,
    // child-directed treatment elsewhere. Without targetsUnderage neither is touched.
    if (targetsUnderage) {
        if (europeanSettings_) c.tagForUnderAgeOfConsent = true;
        else c.tagForChildDirectedTreatment = true;
    }
    switch (maxAdContentRating) {
        case AgeContentRating::G: c.maxAdContentRating = "G"; break;
        case AgeContentRating::PG: c.maxAdContentRating = "PG"; break;
        case AgeContentRating::T: c.maxAdContentRating = "T"; break;
        case AgeContentRating::MA: c.maxAdContentRating = "MA"; break;
        default: c.maxAdContentRating = ""; break;
    }
    if (debugMode == DebugType::TestDevice && !testDeviceIds.empty()) c.testDeviceIds = testDeviceIds;
    return c;
}

void GoogleAdsManager::Initialize() {
    // initStarted_ covers the time until the SDK answers and belongs to this manager;
    // IsInitialized is static, so a later manager does not initialize the SDK again.
    if (IsInitialized || initStarted_) return;
    initStarted_ = true;
    auto& sdk = ads::AdsSdk::get();
    // The ad callbacks change the time scale, audio and game objects without any lock, so they
    // have to arrive on the main thread.
    sdk.setRaiseAdEventsOnMainThread(true);
    sdk.setRequestConfiguration(BuildRequestConfiguration());
    // The callback captures nothing and works on static state, so it can still run after the
    // manager that started it has gone; hence the check of Instance.
    sdk.initialize([] {
        // The region may have been detected again meanwhile: hand the configuration over anew.
        if (Instance) ads::AdsSdk::get().setRequestConfiguration(Instance->BuildRequestConfiguration());
        EventMobileAdsInitialized.raise();
        IsInitialized = true;
        eng::log(std::string("[ADS] Mobile ads initialized, EEA=") + (europeanSettings_ ? "True" : "False"));
    });
}

std::string GoogleAdsManager::ChooseAdUnit(const std::string& androidId, const char* testUnit) const {
    switch (debugMode) {
        case DebugType::None: return androidId;
        case DebugType::DebugAdIds: return testUnit;
        // Without a registered device the test unit is used, so test mode never requests the real
        // unit by mistake.
        case DebugType::TestDevice: return testDeviceIds.empty() ? std::string(testUnit) : androidId;
    }
    return "NONE";
}

std::string GoogleAdsManager::GetIsoCodeForCurrentLanguage() {
    const std::string lang = systemLanguage ? systemLanguage() : PlatformServices::systemLanguage();
    // The codes are not all language codes: Danish "da" becomes "dk" and Swedish "sv" becomes
    // "se". Both written forms of Norwegian, "nb" and "nn", become "no", and an unlisted language
    // falls back to "en".
    static const std::pair<const char*, const char*> table[] = {
        {"cs", "cs"}, {"da", "dk"}, {"nl", "nl"}, {"en", "en"}, {"fi", "fi"}, {"fr", "fr"}, {"de", "de"},
        {"it", "it"}, {"no", "no"}, {"nb", "no"}, {"nn", "no"}, {"pl", "pl"}, {"ru", "ru"}, {"es", "es"},
        {"sv", "se"},
    };
    for (auto& [l, code] : table)
        if (lang == l) return code;
    return "en";
}

ads::AdRequest GoogleAdsManager::BuildRequest() const {
    ads::AdRequest r;
    // "npa" set to "1" is the request extra that asks Google for non-personalized ads; it is left
    // out altogether when personalization is allowed.
    if (nonPersonalizedAd) r.extras["npa"] = "1";
    r.extras["language"] = GetIsoCodeForCurrentLanguage();
    return r;
}

void GoogleAdsManager::PreLoadInterstitial(const std::string& identifier, bool autoShow) {
    if (interstitialDefinitions.empty()) return;
    auto it = std::find_if(interstitialDefinitions.begin(), interstitialDefinitions.end(),
                           [&](const auto& d) { return d.identifier == identifier; });
    // An unknown identifier is ignored without a log entry, and an interstitial already loaded
    // stays available.
    if (it == interstitialDefinitions.end()) return;
    requestInterstitial(ChooseAdUnit(it->androidAdUnitID, ads::AdsSdk::kTestInterstitialUnit), autoShow);
}

void GoogleAdsManager::requestInterstitial(const std::string& unit, bool autoShow) {
    if (!hasFlag(availableAds, AvailableAds::Interstitials)) return;
    // An open ad is never torn down from under the player by a new request.
    if (adOpen_) return;
    clearInterstitial();
    const uint64_t request = ++loadCounter_;
    // The number is stored before the SDK is called, so even an answer given during the call would
    // be recognized. It also replaces a pending request: if 2 is issued while 1 is loading, the
    // answer to 1 is dropped.
    loadRequest_ = request;
    loadWaited_ = 0;
    // The weak pointer expires with the manager. The callback tests it before using this, and
    // destroys an ad that no longer has an owner.
    std::weak_ptr<int> alive = life_;
    ads::AdsSdk::get().loadInterstitial(unit, BuildRequest(),
                                        [this, alive, autoShow, request](std::shared_ptr<ads::Interstitial> ad,
                                                                         const std::string& error) {
                                            if (alive.expired()) {
                                                if (ad) ad->destroy();
                                                return;
                                            }
                                            onInterstitialLoaded(std::move(ad), error, autoShow, request);
                                        });
}

void GoogleAdsManager::onInterstitialLoaded(std::shared_ptr<ads::Interstitial> ad, const std::string& error,
                                            bool autoShow, uint64_t request) {
    if (request != loadRequest_) {
        // The answer to a request that was replaced or given up: drop it quietly.
        if (ad) ad->destroy();
        return;
    }
    // Clearing the number ends the wait, so update() stops counting towards the timeout.
    loadRequest_ = 0;
    if (!error.empty() || !ad) {
        eng::log("[ADS] interstitial failed to load: " + (error.empty() ? std::string("no ad") : error));
        clearInterstitial();
        return;
    }
    interstitial_ = std::move(ad);
    // Both callbacks are attached before show() can run, so an automatically shown ad cannot open
    // unnoticed. The game is paused before the listeners hear of it.
    interstitial_->onOpened = [this] {
        pauseGameForAd();
        EventOnInterstitialAdOpening.raise();
    };
    interstitial_->onClosed = [this] {
        clearInterstitial();
        // Resuming comes before the notification because requestInterstitial() refuses while
        // adOpen_ is set; a listener may therefore ask for the next ad straight away.
        resumeGameAfterAd();
        EventOnInterstitialAdClosed.raise();
    };
    if (autoShow) interstitial_->show();
}

bool GoogleAdsManager::ShowInterstitialAd() {
    // Returns false when nothing is loaded or the ad can no longer be shown; it does not start a
    // new load, so the caller has to preload again.
    if (!IsInitialized || !interstitial_ || !interstitial_->canShowAd()) return false;
    interstitial_->show();
    return true;
}

void GoogleAdsManager::clearInterstitial() {
    if (!interstitial_) return;
    try {
        // The member is emptied before destroy() runs, so the manager holds no half-destroyed ad
        // if that call throws. The callbacks are detached first so that destroy() cannot trigger
        // them.
        auto ad = std::move(interstitial_);
        interstitial_.reset();
        ad->onOpened = nullptr;
        ad->onClosed = nullptr;
        ad->destroy();
    } catch (const std::exception& e) {
        eng::log(std::string("Silent catch! \n") + e.what());
    }
}

void GoogleAdsManager::pauseGameForAd() {
    // A second pause would save the frozen state as the normal one: a scale of 1 is saved and set
    // to 0, then 0 would be saved, and the game would never move again.
    if (adOpen_) return;
    adOpen_ = true;
    savedTimeScale_ = Time::get().timeScale();
    savedMuted_ = Audio::masterMuted();
    Time::get().setTimeScale(0);
    if (GameObject* p = world().findWithTag("AudiobookPlayer")) p->sendMessage("HostPausesAudiobook", {}, false);
    Audio::setDevicePaused(true);
    Audio::setMasterMuted(true);
}

void GoogleAdsManager::resumeGameAfterAd() {
    if (!adOpen_) return;
    adOpen_ = false;
    // Puts back the saved values rather than 1 and unmuted, so a game that was already paused or
    // muted before the ad stays that way.
    Time::get().setTimeScale(savedTimeScale_);
    Audio::setMasterMuted(savedMuted_);
    Audio::setDevicePaused(false);
    if (GameObject* p = world().findWithTag("AudiobookPlayer")) p->sendMessage("HostRestoresAudiobook", {}, false);
}

void GoogleAdsManager::ShowBanner(const std::string& bannerId, bool overWritePos, int xPos, int yPos) {
    if (!hasFlag(availableAds, AvailableAds::Banner) || !IsInitialized) return;
    if (banners.empty() || bannerId.empty()) return;
    auto it = std::find_if(banners.begin(), banners.end(), [&](const auto& b) { return b.identifier == bannerId; });
    // The definition is looked up before the old banner is removed, so an unknown identifier
    // leaves the current banner standing.
    if (it == banners.end()) return;
    // Only one banner exists at a time. It is replaced even when the same identifier is asked for
    // again, which starts a fresh load.
    if (banner_) {
        banner_->destroy();
        banner_.reset();
    }
    const BannerDefinition& d = *it;
    const std::string unit = ChooseAdUnit(d.androidBannerAddId, ads::AdsSdk::kTestBannerUnit);
    ads::AdSize size;
    switch (d.type) {
        case Banners::BannerType::Standard: size = BannerSizesExtension::ToAdSize(d.bannerSize); break;
        case Banners::BannerType::Custom:
            // The cast cuts off fractions: a custom width of 320.9 becomes 320.
            size = ads::AdSize::fixed(static_cast<int>(d.customSize[0]), static_cast<int>(d.customSize[1]));
            break;
        case Banners::BannerType::Smart: size = ads::AdSize::smart(); break;
        case Banners::BannerType::Adaptive: size = ads::AdSize::anchoredAdaptiveFullWidth(); break;
    }
    int px = -1, py = -1;
    if (overWritePos) {
        px = xPos, py = yPos;
    } else if (d.type == Banners::BannerType::Custom && !d.useCustomPosition) {
        px = static_cast<int>(d.customPosition[0]), py = static_cast<int>(d.customPosition[1]);
    }
    banner_ = ads::AdsSdk::get().createBanner(unit, size, d.adPosition, px, py);
    bannerId_ = bannerId;
    banner_->loadAd(BuildRequest());
}

void GoogleAdsManager::ClearBanner() {
    if (!banner_) return;
    banner_->destroy();
    banner_.reset();
    // The identifier is emptied with the banner, so currentBannerId() and hasBanner() agree.
    bannerId_.clear();
}

void GoogleAdsManager::applyGameSettings() {
    // This desktop build takes the phone's path: region rule, child-directed requests.
    platform = GoogleAdsPlatform::Android;
    autoInitialize = false;  // the intro initializes once the grown-up has read the ad notice
    targetsUnderage = true;
    nonPersonalizedAd = true;
    availableAds = AvailableAds::Interstitials | AvailableAds::Banner;
    maxAdContentRating = AgeContentRating::G;
    // In this mode ChooseAdUnit() returns the SDK's test units, so the unit names built below are
    // stored but not requested.
    debugMode = DebugType::DebugAdIds;
    interstitialDefinitions = {{"Turnier_Interstitial", "lumo-android/turnier-interstitial", "lumo-ios/turnier-interstitial"}};
    // Type and size keep their defaults, Standard and Banner, so each of these banners is
    // requested at 320x50.
    auto banner = [](const char* id) {
        BannerDefinition b;
        b.identifier = id;
        b.androidBannerAddId = std::string("lumo-android/") + id;
        b.iosBannerAddId = std::string("lumo-ios/") + id;
        b.adPosition = ads::AdPosition::Bottom;
        return b;
    };
    // Identifiers are matched byte for byte, including case and the umlaut, so callers must spell
    // them exactly like this.
    banners = {banner("Turnier_Wettreiten"), banner("Turnier_Gelaendereiten"), banner("Turnier_Springreiten"),
               banner("Turnier_Hörspiel"), banner("Turnier_Pokalzimmer")};
}

void GoogleAdsManager::resetForTests() {
    // Resets static state only. An existing manager keeps its own initStarted_, so a test that
    // wants to initialize again needs a new manager.
    Instance = nullptr;
    IsInitialized = false;
    europeanSettings_ = true;
    EventMobileAdsInitialized.clear();
    EventOnInterstitialAdOpening.clear();
    EventOnInterstitialAdClosed.clear();
    runtimeRegion = nullptr;
    systemCountry = nullptr;
    osVersion = nullptr;
    systemLanguage = nullptr;
    ads::AdsSdk::install(nullptr);
}

// ---- behaviour base ---------------------------------------------------------------

namespace Behaviour {

void GoogleAdsBehaviour::start() {
    // Covers both orders of events: if the SDK is ready the hook runs at once, otherwise OnInit()
    // runs it when the notification is raised.
    if (GoogleAdsManager::IsInitialized) {
        OnEventMobileAdsInitialized();
        return;
    }
    if (!handler_) handler_ = std::make_shared<std::function<void()>>([this] { OnInit(); });
    // Removing before adding keeps a single subscription even if start() runs twice.
    GoogleAdsManager::EventMobileAdsInitialized.remove(handler_);
    GoogleAdsManager::EventMobileAdsInitialized.add(handler_);
}

void GoogleAdsBehaviour::OnInit() {
    // Unsubscribes before calling the hook, so later raises do not reach this object.
    GoogleAdsManager::EventMobileAdsInitialized.remove(handler_);
    OnEventMobileAdsInitialized();
}

void GoogleAdsBehaviour::onDestroy() {
    // The handler holds a raw this, so it must leave the static list before the object dies. A
    // subclass that overrides onDestroy() has to call this one.
    if (handler_) GoogleAdsManager::EventMobileAdsInitialized.remove(handler_);
}

}  // namespace Behaviour

}  // namespace Modules::GoogleAdsPackage
