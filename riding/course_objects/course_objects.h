#pragma once
// The objects a course file places on the track: obstacles, pick-ups, warning notifiers,
// lane separators and decoration. Each kind registers itself with registerCourseObjectKind
// from its own file; the helpers here build what they have in common.
//
// Geometry of every course: y is depth on the flat track picture. An object's line gives the
// point on the ground of its lane where it stands (its sprite's foot); show-jumping fences
// stand slanted across every lane, their foot line running kSlantDepth deep and leaning
// kSlantLean to the right towards the far side.
#include <string>

#include "engine/component.h"
#include "riding/course.h"

namespace eng {
class GameObject;
class SpriteRenderer;
class World;
}  // namespace eng

namespace course_objects {

inline constexpr const char* kSpriteFolder = "Sprites/Riding/";
inline constexpr const char* kTrackLayer = "Interactive";  // the layer of the horse and the riders
inline constexpr float kSlantDepth = 4.5f;  // depth a slanted fence spans (the course's lanes)
inline constexpr float kSlantLean = 4.0f;   // x from its near foot to its far foot
inline constexpr float kLaneDepth = 1.5f;   // depth of one lane (three lanes make kSlantDepth)
inline constexpr float kContactHeight = 0.4f;  // how far above the horse's foot a fence's edge reaches
inline constexpr float kPushBack = 3.0f;    // a refusal sends the horse this far back

// Option of a course line as text / number; `fallback` when absent or not a number.
std::string option(const CourseObjectLine& line, const std::string& key, const std::string& fallback);
float optionNumber(const CourseObjectLine& line, const std::string& key, float fallback);

// An object named "<kind>" at the line's point under the track, tagged `tag`, with a
// SortedInteractiveGameAsset holding the line's lane, offset and difficulty.
eng::GameObject* makeCourseObject(eng::World& world, const CourseObjectLine& line, const CourseBuildContext& ctx,
                                  const std::string& tag);
// A sprite "Sprites/Riding/<name>-half" on `o` in the track's sorting layer; `order` is its
// order inside the object (it keeps it when the lanes are sorted).
eng::SpriteRenderer* addSprite(eng::GameObject* o, const std::string& name, int order = 0);
// A child tagged "Seperator" that draws `sprite` and is sorted into the parent's lane (an
// object whose own tag is not sorted at set-up, like a major obstacle, draws through it).
eng::GameObject* addSortedLook(eng::World& world, eng::GameObject* parent, const CourseObjectLine& line,
                               const std::string& sprite);

// Keeps an object at the height of the player's horse, so a refusal pushes the horse straight
// back along its own lane (where a fence is met depends on the lane).
class FollowHorseHeight : public eng::Component {
public:
    void update() override;
};

// Plays the object's sound when the player's horse touches it in its own lane (or in any lane
// when `anyLane`): the thud of a bumped obstacle, the splash of water. Silent while the horse
// jumps or is invincible.
class CourseContactSound : public eng::Component {
public:
    bool anyLane = false;
    float interval = 0.6f;  // at most one sound in this time
    void onTriggerEnter(eng::Collider2D* other) override;
    void update() override;

private:
    float sinceLast_ = 1e6f;
};

// A pick-up's shimmer: turns slowly and pulses in size.
class CourseShimmer : public eng::Component {
public:
    float turnDegreesPerSecond = 40;
    void update() override;

private:
    float t_ = 0;
};

// On a pick-up's sparks: they burst for `seconds` when shown, drawn just in front of the
// coin, then die down.
class CourseSparkBurst : public eng::Component {
public:
    float seconds = 0.35f;
    void onEnable() override;
    void update() override;

private:
    float t_ = 0;
};

}  // namespace course_objects
