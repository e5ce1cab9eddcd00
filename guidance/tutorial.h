#pragma once
#include <string>
#include <vector>

#include "engine/component.h"

namespace eng {
class GameObject;
class ParticleSystem;
}  // namespace eng
class ExplainBadge;

// One highlight of a tutorial step: shown from startTime for duration seconds.
struct TutorialSegment {
    eng::GameObject* animation = nullptr;       // the highlight; may be a map place
    float startTime = 0;
    float duration = 1;
    eng::ParticleSystem* particleSystem = nullptr;  // set: the segment ends by stopping emission
    bool isPlaying = false;
    bool finished = false;
    float startedAt = 0;
};

// Marks highlight objects (pointing hands, sparkles).
class TutorialAnimation : public eng::Component {};

// One guided step: a host speaks a line while highlights come and go on a timetable; when
// the line ends the step cleans up and sends "TutorialFinished" to the scene manager.
class Tutorial : public eng::Component {
public:
    Tutorial();

    bool startImmediately = false;
    ExplainBadge* explainBadge = nullptr;
    std::vector<TutorialSegment> segments;
    std::string soundFile;
    std::string mapAnimation;
    bool quittable = false;
    float secondsSinceStart = 0;
    bool running = false;
    eng::GameObject* tutorialQuitter = nullptr;

    void StartTutorial();
    void StopTutorial();

    void start() override;
    void update() override;

    // A segment object that is a map place keeps showing; only its highlight animation stops.
    static bool isMapPlace(const eng::GameObject* o);

private:
    eng::Routine silentStep();
    void badgeFinished();
    void resetSegments();
    void destroyQuitter();
};

// Covers the whole screen during a help replay: a release anywhere stops the tutorial.
class TutorialQuitter : public eng::Component {
public:
    Tutorial* tutorial = nullptr;
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    int sub_ = 0;
};
