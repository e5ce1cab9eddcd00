#pragma once
// A riding course read from its text file (see assets/courses/README.md): the loop, the start
// positions, the background layers, the depth lanes and the course objects. The course
// builder turns it into the objects of a track scene.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class World;
}  // namespace eng

struct CourseLayer {
    std::string name, sprite;
    float z = 0, y = 0, scale = 1, repeat = 0;  // repeat 0: drawn once
    int line = 0;
};

struct CourseZone {
    int levelZIndex = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // a `lane` line spans the whole course in x
    bool dominant = false;
    bool wholeLength = false;  // written as a `lane` line
    int line = 0;
};

struct CourseObjectLine {
    std::string kind;
    float x = 0, y = 0;
    int lane = 0;
    int difficulty = 0;  // TournamentDifficulty value
    int offset = 0;
    std::map<std::string, std::string> options;  // the other key=value words
    int line = 0;
};

struct Course {
    std::string name;
    std::string discipline;  // "race", "cross" or "jumping"
    float cameraYShift = 0;
    float loopStartX = 0, loopEndX = 0;
    float horseX = 0, horseY = 0;
    float opponentX[4] = {}, opponentY[4] = {};
    std::vector<CourseLayer> layers;
    std::vector<CourseZone> zones;    // lanes and zones, LevelZSorter
    std::vector<CourseZone> magnets;  // FloaterMagnet zones (levelZIndex unused)
    std::vector<CourseObjectLine> objects;
};

// Reads a course text. On failure returns false and sets `error` to "FILE:LINE: what".
bool parseCourse(const std::string& text, const std::string& fileName, Course& out, std::string& error);

// Reads "<content>/Data/courses/<name>.course". Logs and returns false when missing or bad.
bool loadCourse(const std::string& name, Course& out);

// What a course object's builder gets besides its line: the course and the scene's parent
// object for track objects.
struct CourseBuildContext {
    const Course* course = nullptr;
    eng::GameObject* trackRoot = nullptr;
};

// Builds the objects of one kind of course object ("log", "fence", "pickup", ...). The
// builder creates its objects under ctx.trackRoot and returns the main one.
using CourseObjectFactory =
    std::function<eng::GameObject*(eng::World& world, const CourseObjectLine& line, const CourseBuildContext& ctx)>;

// Kinds register themselves at program start (a static registrar in their own file).
void registerCourseObjectKind(const std::string& kind, CourseObjectFactory factory);
const CourseObjectFactory* findCourseObjectKind(const std::string& kind);
std::vector<std::string> courseObjectKinds();
