#pragma once
// The feeding station and the farrier: one timed catching game in two dresses. Items rain
// from above, the child pushes a cart on a wheel to catch them and tips it into the barrel
// at the far left; when the clock runs out, what landed in the barrel feeds the horse
// (feeding station: hunger) or shoes it (farrier: horseshoe status).
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace eng {
class GameObject;
class TextRenderer;
class AudioSource;
class Random;
}  // namespace eng
class ExplainBadge;
class Tutorial;
class Barrel;

class FoodStationManager : public eng::Component {
public:
    FoodStationManager();

    // ---- set in the scene ----
    // Item templates ("Prefabs/..." paths) of the six kinds.
    std::string apple, carrot, bucket, badapple, badcarrot, badbucket;
    float difficulty = 3;
    int iniTime = 40;
    bool isHorseShoeGame = false;
    int scoreMultiplier = 2;
    float gravityFallingOutOfCart = 3;
    float rotationSpeed = 1;  // degrees per physics step
    float worldMin = -8.f;
    float worldMax = 50.f;
    bool useVirtualAnalogStick = false;
    // Height at which new items appear, above the top of the view.
    float spawnHeight = 9.5f;

    eng::GameObject* gameCamera = nullptr;
    eng::GameObject* pushCart = nullptr;      // the cart body; its parent is the assembly
    eng::GameObject* pushCartWheel = nullptr;
    eng::GameObject* pushCartBack = nullptr;  // closes the cart while it tips
    eng::TextRenderer* countDownText = nullptr;
    eng::GameObject* gameOverDialog = nullptr;
    eng::GameObject* uiCounters = nullptr;
    eng::GameObject* analogStick = nullptr;  // the on-screen stick, away with the counters
    eng::GameObject* barrelObj = nullptr;
    eng::GameObject* horseProfile = nullptr;
    eng::GameObject* noHorseHint = nullptr;  // in the card's place when there is no horse
    ExplainBadge* explainBadge = nullptr;
    Tutorial* tutorial = nullptr;
    eng::AudioSource* countdownBeep = nullptr;
    eng::AudioSource* fanfare = nullptr;

    // ---- run time ----
    int time = 0;
    bool commentedOnCountdown = false;
    eng::RoutineHandle countDown;
    eng::RoutineHandle createGoodItems;
    float horizontal = 0;
    float vertical = 0;
    bool attack = false;
    bool gameOver = false;
    // The status the last game raised, and whether a horse got it.
    int lastStatus = -1;

    // The cart tips while it stands left of this.
    static constexpr float kTipLeftOf = -6.f;
    static constexpr float kTipAngle = 81.f;
    static constexpr float kCartStep = 0.25f;      // world units per physics step at full push
    static constexpr float kWheelTurn = -6.5f;     // degrees per physics step at full push
    static constexpr float kLoadPush = -5000.f;    // force on each item in the cart per full push
    static constexpr int kCardOrder = 44;  // the horse card's place in the end dialog
    static constexpr const char* kGameOverText = "Spiel vorbei!";

    void StartGame();
    void GameOver();
    void Reload();
    void ShowHelp();

    // One turn of the spawner: where the item appears, how fast it falls, which template
    // (empty: none this turn) and how long until the next turn.
    struct SpawnTurn {
        int x = 0;
        float gravityScale = 1;
        std::string item;
        float wait = 0;
    };
    SpawnTurn DrawTurn(eng::Random& rnd) const;
    // One draw of the spawner: which template the values c (1..6) and d (1..2) choose; ""
    // for none.
    std::string ItemFor(int c, int d) const;
    // Gravity scale of a new item for g in 4..9.
    float GravityScaleFor(int g) const { return g / (5.f / difficulty); }
    // The clock's text for a number of seconds: minutes and seconds, "01:05".
    static std::string FormatClock(int seconds);

    // ---- cart steps, one physics step ----
    void UpdateCameraPosition();
    void MovePushCart();
    void TransformObject(eng::GameObject* obj);
    void RotatePushCartWheel();
    void RotateCart(float max, float min);
    void CheckIfCartMayBeRotated();
    void MoveObjectsInCart();
    void ApplyForceOnFallingObject(eng::GameObject* obj);
    void TransformFallingObject(eng::GameObject* obj);
    void SetGravityScaleOfObject(eng::GameObject* obj);
    void UpdateArrowDirection();
    void GetInputValues();

    eng::GameObject* cartAssembly() const;
    Barrel* barrel() const;

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onDestroy() override;

private:
    eng::Routine greeting();
    eng::Routine spawner();
    eng::Routine countdownRoutine();
    void stopRoutines();
    void speak(const std::string& base, int count, bool invisible, const char* numberFormat);
    bool fireHeld_ = false;
};
