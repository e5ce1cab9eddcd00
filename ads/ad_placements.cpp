/*
 * Puts the ad rules between the screens and GoogleAdsManager: both show functions also ask
 * LumoControl, while clearing and preloading need only a live manager.
 */
#include "ads/ad_placements.h"

#include "ads/google_ads_manager.h"
#include "core/lumo_control.h"

namespace adplacements {

void ShowBannerIfAllowed(const std::string& bannerId) {
    if (GoogleAdsManager::Instance && LumoControl::MayShowAd())
        GoogleAdsManager::Instance->ShowBanner(bannerId, false, -1, -1);
}

void ClearBanner() {
    if (GoogleAdsManager::Instance) GoogleAdsManager::Instance->ClearBanner();
}

void PreloadInterstitial() {
    if (GoogleAdsManager::Instance) GoogleAdsManager::Instance->PreLoadInterstitial("Turnier_Interstitial", false);
}

bool ShowInterstitialIfAllowed() {
    // The && chain stops at the first refusal, so a refused screen leaves the loaded interstitial
    // unused.
    return GoogleAdsManager::Instance && LumoControl::MayShowAd() && LumoControl::MayShowInterstitial() &&
           GoogleAdsManager::Instance->ShowInterstitialAd();
}

const char* TournamentBanner(int discipline) {
    switch (discipline) {
        case 0: return "Turnier_Wettreiten";
        case 1: return "Turnier_Gelaendereiten";
        case 2: return "Turnier_Springreiten";
    }
    // ShowBanner() returns at once on an empty identifier, so an unknown discipline shows no new
    // banner.
    return "";
}

}  // namespace adplacements
