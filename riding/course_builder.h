#pragma once
// Turns a course into a track scene: cameras, background layers, the loop markers, lanes,
// magnets, the course objects, the horse, the head-up display, the results and standings
// panels, the host badge and the tutorial steps, all wired into RidingGameManager.
#include <string>

#include "riding/course.h"

namespace eng {
class World;
}

// Builds the track of `course` into the current (empty) scene.
void buildCourseScene(eng::World& w, const Course& course);
// The scene builder of the nine track scenes: reads Data/courses/<name>.course; a missing
// or bad file gives one log line and a scene that goes straight to the map.
void buildTrackScene(eng::World& w, const std::string& sceneName);

// The nine track scenes, race first.
const char* const* trackSceneNames();
// The discipline index (0 race, 1 cross-country, 2 show jumping) of a course's discipline word.
int disciplineIndex(const std::string& discipline);

// Drawing scale of the riders on the track.
inline constexpr float kRiderScale = 0.7f;
