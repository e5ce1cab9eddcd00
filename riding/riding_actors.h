#pragma once
// The actors of a track: the player's horse and its two helpers (shadow and floater), the
// invisible depth zones and magnets, obstacles, pick-ups and warning icons.
//
// Depth lanes: screen height stands for depth. Every lane has an integer levelZIndex; a
// higher index is nearer the viewer and drawn in front. Lane L owns the sorting orders from
// L x horseDepth on, where horseDepth is the number of orders the horse's parts use plus one.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/save_data.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace eng {
class GameObject;
class SpriteRenderer;
class Renderer;
class Collider2D;
}  // namespace eng
class RidingGameManager;

// Tags the riding game looks for.
namespace riding_tags {
inline constexpr const char* kMinorObstacle = "MinorObstacle";
inline constexpr const char* kMajorObstacle = "MajorObstacle";
inline constexpr const char* kPickUp = "PickUp";
inline constexpr const char* kSeparator = "Seperator";  // spelled as the game has always spelled it
inline constexpr const char* kLevelZSorter = "LevelZSorter";
inline constexpr const char* kFloaterMagnet = "FloaterMagnet";
inline constexpr const char* kObstacleNotifier = "ObstacleNotifier";
inline constexpr const char* kObstaclePointer = "ObstaclePointer";
inline constexpr const char* kAnalogStick = "AnalogStick";
}  // namespace riding_tags

enum class PickUpType : int32_t { Invincibility = 0, Bonus = 1 };

// Whether an object asking for `required` is present at tournament difficulty `difficulty`
// (0 easy, 1 medium, 2 hard). Returns -1 for a difficulty outside 0..2 (state left alone),
// else 1 present / 0 absent.
int presenceAtDifficulty(TournamentDifficulty required, int difficulty);
// "All", "OnlyEasy", ... as written in course files; false when unknown.
bool tournamentDifficultyFromName(const std::string& name, TournamentDifficulty& out);

// On the player's horse (beside Horse). Its collider parts forward their contacts here.
class RidingGameHorse : public eng::Component {
public:
    RidingGameManager* ridingGameManager = nullptr;
    int levelZIndex = 0;                    // current lane
    float invincibilityDuration = 3;        // immunity after a counted contact
    int numberOfFlicker = 5;
    bool canTrigger = true;
    std::map<const eng::SpriteRenderer*, eng::Color> originalColors;

    // Contact handling (called by RidingGameHorsePart).
    void contactBegins(eng::GameObject* other);
    void contactStays(eng::GameObject* other);

    // Five red flashes over invincibilityDuration, then canTrigger again.
    void startFlicker();
    bool flickering() const { return flickering_; }
    // The tint of one flash: a quarter of the way to opaque red.
    static eng::Color tint(eng::Color c);

private:
    eng::Routine flicker();
    bool flickering_ = false;
};

// On each collider part that is a direct child of the horse: hands its trigger contacts
// (begin and stay) to the RidingGameHorse of its parent.
class RidingGameHorsePart : public eng::Component {
public:
    void onTriggerEnter(eng::Collider2D* other) override;
    void onTriggerStay(eng::Collider2D* other) override;
};

class LevelZSorter;

// Always on the ground under the horse; its contacts with depth zones decide the horse's lane.
class RidingGameShadow : public eng::Component {
public:
    eng::GameObject* horse = nullptr;
    int horseDepth = 0;
    std::vector<LevelZSorter*> currentSorters;  // in order of entry
    bool dominantSorterPresent = false;
    RidingGameManager* manager = nullptr;  // for MagnetizeFloater; found by name when unset

    void SetHorseLevelZIndexTo(int levelZIndex);
    // Contact bookkeeping, also callable directly.
    void zoneEntered(LevelZSorter* zone);
    void zoneLeft(LevelZSorter* zone);

    void onTriggerEnter(eng::Collider2D* other) override;
    void onTriggerExit(eng::Collider2D* other) override;
};

// The upper bound of the shadow's height and the base of a jump; follows the horse in x.
// A magnet pulls it down to the shadow; otherwise it drifts back up to the ceiling (the top
// of the course) at riseSpeed units per second.
class Floater : public eng::Component {
public:
    float ceilingY = 1e6f;
    float riseSpeed = 3;
    void update() override;
};

// Invisible zone (tag "FloaterMagnet") that pulls the floater down to the shadow.
class FloaterMagnet : public eng::Component {
public:
    void awake() override;  // hides its own sprites
};

// Invisible depth zone (tag "LevelZSorter").
class LevelZSorter : public eng::Component {
public:
    int levelZIndex = 0;
    bool dominant = false;
    void awake() override;  // hides its own sprites
};

// On obstacles, pick-ups, separators and other course objects: the lane, the drawing order
// inside the lane and the difficulties at which the object is there at all.
class SortedInteractiveGameAsset : public eng::Component {
public:
    SortedInteractiveGameAsset();
    int levelZIndex = 0;
    int offset = 0;
    TournamentDifficulty requiredDifficulty = TournamentDifficulty::All;

    // Present or absent by requiredDifficulty at the controller's tournamentDifficulty.
    void awake() override;
    // Every renderer of the object and its children gets offset + horseDepth x levelZIndex
    // plus the order it had when the object was built (so multi-part objects keep their
    // inner order).
    void SortWithHorseDepth(int horseDepth);

private:
    std::map<eng::Renderer*, int> baseOrders_;
};

// Tag "MinorObstacle": costs a penalty when touched in the horse's lane.
class MinorObstacle : public eng::Component {};

// Tag "MajorObstacle": pushes the horse back to returnPoint unless it jumps over.
class MajorObstacle : public eng::Component {
public:
    eng::GameObject* returnPoint = nullptr;
};

// A slanted obstacle with a two-point edge collider whose upper end follows the height of the
// horse's lane, so the horse meets it where the slant crosses its lane.
class JumpingObstacle : public eng::Component {
public:
    float maxY = 0, minY = 0, calcDistance = 0, slope = 0;
    int topPointIndex = 1, bottomPointIndex = 0;
    eng::GameObject* horseShadow = nullptr;

    void start() override;
    void update() override;
    bool initialised() const { return initialised_; }

private:
    bool initialised_ = false;
    float bottomX_ = 0, bottomY_ = 0;
};

// Tag "PickUp": a bonus (three levels of one stat for 30 seconds) or invincibility.
class PickUp : public eng::Component {
public:
    PickUpType type = PickUpType::Bonus;
    HorseCreatorItemBonusType bonusType = HorseCreatorItemBonusType::Speed;
    eng::GameObject* shimmer = nullptr;
    eng::GameObject* pickupParticles = nullptr;

    static constexpr float kBuffSeconds = 30;

    // Taken: starts the 30-second routine, plays its sound, hides its sprite, switches off
    // its circle collider, hides the shimmer and shows the particles.
    void PickUpCowntdown();
    // Still to be taken (its circle collider is on).
    bool available() const;

private:
    eng::Routine WaitAndRemoveBuff();
};

// On a warning icon: the notifier it warns of.
class Warning : public eng::Component {
public:
    eng::GameObject* danger = nullptr;
};
