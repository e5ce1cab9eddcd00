/*
 * Hides or shows a cover by switching its own game object, driven by the ads manager's opening and
 * closing notifications, and keeps it centred on the main camera.
 */
#include "ads/black_screen.h"

#include "engine/game_object.h"
#include "engine/world.h"

using namespace eng;
using Modules::GoogleAdsPackage::GoogleAdsManager;

namespace Lumo2::Scripts::UI {

void BlackScreen::awake() {
    Instance = this;
    gameObject()->setActive(false);
    // The returned handlers are kept because onDestroy() can only unsubscribe with these same
    // pointers; both lambdas hold a raw this.
    open_ = GoogleAdsManager::EventOnInterstitialAdOpening.add([this] { OnAdOpen(); });
    close_ = GoogleAdsManager::EventOnInterstitialAdClosed.add([this] { OnAdClose(); });
}

void BlackScreen::lateUpdate() {
    // Cover the view of whatever screen is showing.
    GameObject* cam = world().findWithTag("MainCamera");
    Vec3 p = cam ? cam->transform().position() : Vec3{};
    transform().setPosition({p.x, p.y, 0});
}

void BlackScreen::onDestroy() {
    GoogleAdsManager::EventOnInterstitialAdOpening.remove(open_);
    GoogleAdsManager::EventOnInterstitialAdClosed.remove(close_);
    if (Instance == this) Instance = nullptr;
}

void BlackScreen::OnAdOpen() {
    gameObject()->setActive(true);
    // Moves the cover to the camera now, without waiting for the next late update.
    lateUpdate();
}

void BlackScreen::OnAdClose() { gameObject()->setActive(false); }

bool BlackScreen::shown() const { return gameObject()->activeSelf(); }

}  // namespace Lumo2::Scripts::UI
