#pragma once
#include <string>

#include "engine/component.h"
#include "engine/routine.h"

// The very first run's welcome: the hosts greet the child, then the map opens.
class WelcomeManager : public eng::Component {
public:
    WelcomeManager();
    void start() override;

private:
    eng::Routine toMap();
    bool leaving_ = false;
};

// The loading scene: drops the banner, frees what no one uses and opens sceneToLoad.
class LoadingScreen : public eng::Component {
public:
    void start() override;

private:
    eng::Routine openWhenDecoded();
    std::string target_;
};
