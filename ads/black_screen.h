#pragma once
// The black cover over the game while a full-screen ad is open.
#include "ads/google_ads_manager.h"
#include "engine/component.h"

namespace Lumo2::Scripts::UI {

class BlackScreen : public eng::Component {
public:
    static inline BlackScreen* Instance = nullptr;

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;
    void OnAdOpen();
    void OnAdClose();
    bool shown() const;

private:
    Modules::GoogleAdsPackage::Notification::Handler open_, close_;
};

}  // namespace Lumo2::Scripts::UI

using BlackScreen = Lumo2::Scripts::UI::BlackScreen;
