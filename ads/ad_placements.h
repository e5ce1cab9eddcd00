#pragma once
// Where the screens ask for advertising. Every call checks that the ads manager exists and
// the tour's gate, so a screen only says what it would like to show.
#include <string>

namespace adplacements {

// A banner by its identifier ("Turnier_Wettreiten", ...), when ads are allowed (tour past 10).
void ShowBannerIfAllowed(const std::string& bannerId);
void ClearBanner();
// Loads "Turnier_Interstitial" for later, without showing it.
void PreloadInterstitial();
// Shows the loaded interstitial when ads are allowed on this screen; true if it shows.
bool ShowInterstitialIfAllowed();
// The banner identifier of a tournament discipline (0 race, 1 cross-country, 2 show jumping).
const char* TournamentBanner(int discipline);

}  // namespace adplacements
