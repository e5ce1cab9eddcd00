#pragma once
// One stage of a tournament: the track scene's manager. It sets the stage up, runs the
// loop (rounds, clock, wear of hunger and horseshoes, head-up display, camera, warnings and
// obstacle pointers), moves the horse and the opponents, handles stamina, boost, jumps,
// hits and pick-ups, and shows the results and the standings at the end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "core/standing_entry.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace eng {
class GameObject;
class Animator;
class Rigidbody2D;
class Camera;
}  // namespace eng

// One rider's stage time: id -1 the player, else the opponent's index.
struct ResultsEntry {
    int32_t id = 0;
    float time = 0;
};

// An opponent rider: a random speed around a top speed set by the difficulty.
class RidingGameOpponent : public eng::Component {
public:
    int opponentIndex = 0;
    int round = 0;
    float maxSpeed = 0.55f;
    float horseSpeed = 0.05f;
    double speedSum = 0;
    int64_t steps = 0;
    double averageSpeed = 0;
    float finishTime = 0;

    void start() override;  // the horse in its rider's colours, the rider on its back
    // One random-walk step of the speed (r uniform in [-1, 1]).
    void stepSpeed(float r);
    void fixedUpdate() override;  // stepSpeed with a fresh r, unless the game is paused
};

class RidingGameManager : public eng::Component {
public:
    RidingGameManager();

    // ---- shared by every track scene ----
    static inline bool paused = false;

    // ---- set by the scene builder ----
    float cameraYShift = 0;
    eng::GameObject* horse = nullptr;
    eng::GameObject* loopStart = nullptr;
    eng::GameObject* loopEnd = nullptr;
    eng::GameObject* ui = nullptr;
    eng::GameObject* roundCounter = nullptr;
    eng::GameObject* timeLabel = nullptr;
    eng::GameObject* staminaBar = nullptr;
    eng::GameObject* finishLine = nullptr;
    std::vector<eng::GameObject*> uiOpponents;
    eng::GameObject* results = nullptr;
    std::vector<eng::GameObject*> resultsEntries;
    eng::GameObject* standings = nullptr;
    std::vector<eng::GameObject*> standingsEntries;
    eng::GameObject* gameCamera = nullptr;
    eng::GameObject* explainBadge = nullptr;
    std::vector<eng::GameObject*> tutorials;  // 0..2 first ride, 3 pick-up, 4 help
    eng::GameObject* pauseBtn = nullptr;
    std::vector<eng::GameObject*> bonusBadges;  // 0 stamina, 1 jumping, 2 speed
    // Lowest and highest height of the horse's shadow (the course's outer lanes).
    float groundMinY = -1e6f, groundMaxY = 1e6f;
    // Where each opponent starts and the lane it rides in (by opponent index); an opponent
    // without an entry starts at the horse.
    std::vector<eng::Vec3> opponentStarts;
    std::vector<int> opponentLanes;

    // ---- run time ----
    int round = 0;
    int roundCount = 1;
    float timeSinceStart = 0;
    float uiTrackHalfWidth = 0;
    float trackHalfWidth = 0;
    std::vector<eng::GameObject*> opponents;
    int horseDepth = 0;
    eng::GameObject* floater = nullptr;
    eng::GameObject* shadow = nullptr;
    float horizontal = 0, vertical = 0;
    float cameraTargetZ = -20;
    std::vector<eng::GameObject*> warnings;
    std::vector<ResultsEntry> resultEntries;
    int tutorialProgress = 0;
    std::shared_ptr<HorseInfo> horseInfo;
    int obstaclesHit = 0;
    bool finished = false;  // the results are open

    // ---- tuning (fresh each stage; levels and pick-ups change them) ----
    float baseHorseSpeed = 0.065f;
    float maxDeltaHorseSpeed = 0.3f;
    float boost = 0.19f;
    float boostCost = 1;
    float baseJumpHeight = 3.5f;
    float jumpHeightSpeedMultiplier = 3;
    float jumpCost = 4;
    float maxStamina = 100;
    float staminaGainPerSecond = 5;
    float penaltyDuration = 2.5f;
    float pushBackDuration = 0.5f;
    float invincibilityDuration = 4;
    float addedMaxStaminaPerLevel = 10;
    float addedStaminaGainPerSecondPerLevel = 0.03f;
    float addedMaxDeltaHorseSpeedPerLevel = 0.0155f;
    float addedBoostPerLevel = 0.0093f;
    float addedBaseJumpHeightPerLevel = 0.27f;
    static constexpr int horseshoeLostPerRound = 10;
    static constexpr int foodLostPerRound = 10;

    // ---- motion state ----
    float horseSpeed = 0;
    float stamina = 0;
    bool isBoosting = false;
    bool boostWasHeld = false;  // the whoosh plays once per press, not every boosted frame
    bool isJumping = false;
    float timeSinceJumpStart = 0, horseStartY = 0, horseStartSpeed = 0, jumpHeight = 0;
    int jumpSoundPlayed = 0;
    bool isPenalized = false;
    float timeSincePenaltyStart = 0;
    bool isInvincible = false;
    float timeSinceInvincibilityStart = 0;
    bool isPushingBack = false;
    eng::Vec3 pushBackTarget;
    float pushBackDistance = 0;
    float timeSincePushBackStart = 0;
    float previousVertical = 0;

    // ---- operations ----
    void PausUnPause();
    void ContinueTournament();
    void ShowResults();
    void ShowStandings();
    void Jump();
    void ApplyHorseLevels();
    bool HorseGotHit(eng::GameObject* obstacle);
    void ApplyPickUp(eng::GameObject* pickUp);
    void RemovePickUpBonus(eng::GameObject* pickUp);
    void MagnetizeFloater();

    // The steps of the loop, callable one by one from tests.
    void setUp();              // the scene start (start() calls it)
    void frameStep(float dt);  // the per-frame loop (update() calls it)
    void physicsStep(float dt);  // the physics step (fixedUpdate() calls it)
    void boostAndStamina(float dt);
    void playEffect(const char* clip);  // a one-shot sound on the scene's speaker
    void jumpArc(float dt);
    void timers(float dt);
    void updateCamera();          // target z and x
    void followCameraStep();      // y and z each physics step
    void updateWarnings();
    void updateObstaclePointers();
    void updateTrackBar();
    void checkRoundChange();
    void stopForTutorial(int k);

    // Where opponent i's marker sits on the track bar (local x).
    float trackBarOffset(float opponentX, int opponentRound) const;
    // A rider past loopEnd goes to loopStart.x + loopEnd.x - x (the overshoot lands before
    // loopStart).
    float wrapX(float x) const;
    // Reference top speed of an opponent at difficulty d with random R in [0, 8).
    float opponentMaxSpeed(int difficulty, float R) const;
    // Points for a place index: 6, 4, 2, 1, then 0.
    static int pointsForPlace(int placeIndex);
    // "MM:SS" of a time in seconds (minutes wrap at 60, seconds truncated).
    static std::string clockText(float seconds);
    // Sorts fastest first, ties in the given order.
    static void sortResults(std::vector<ResultsEntry>& entries);
    // The clips the host may say for the player's place index (0 first).
    static std::vector<std::string> placeClips(int placeIndex);
    // Adds a stage's points (sorted results) to the standings and sorts them, highest first,
    // equal scores keeping their order.
    static void addStagePoints(const std::vector<ResultsEntry>& sorted, std::vector<StandingEntry>& standings);
    // Fixed physics step length (seconds).
    static constexpr float kPhysicsStep = 0.02f;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onDestroy() override;

    eng::Animator* horseAnimator() const;
    eng::Camera* camera() const;
    float cameraHalfHeight() const;

private:
    eng::Routine PlayFirstSound();
    eng::Routine PlayNextTutorial();
    eng::Routine voiceOffTutorialEnd(eng::GameObject* step);
    void setAnimatorSpeeds(float speed, float walkingSpeed);
    void zeroHorseVelocity();
    void sayRandom(const std::vector<std::string>& clips, bool visible);
    void onTutorialFinished(eng::GameObject* step);
    void showHelp();
    void setUpDone();
    void prepareNextResultRow();
    bool setUpRan_ = false;
    int framesRidden_ = 0;
    bool standingsShown_ = false;  // a second tap must not count the stage twice
    bool continued_ = false;       // nor skip a stage
};
