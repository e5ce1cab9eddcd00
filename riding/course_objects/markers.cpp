// What else a course places: the invisible notifiers that warn of an obstacle ahead, the low
// separators between lanes, and decoration (trees, bushes, flowers, flags, a grassy bank,
// the start line).
//     object notifier X Y LANE
//     object separator X Y LANE [style=rail|hedge|rope] [length=UNITS]
//     object tree X Y LANE [style=round|apple|pine] [scale=S]
//     object bush|flowers|flag|slope|startline X Y LANE [style=...] [scale=S]
#include <string>

#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "riding/course_objects/course_objects.h"
#include "riding/riding_actors.h"

using namespace eng;
using namespace course_objects;

namespace {

constexpr float kSeparatorLength = 4.f;  // the separator drawing's length in units

GameObject* buildNotifier(World& world, const CourseObjectLine& line, const CourseBuildContext& ctx) {
    // Present at the same difficulties as the obstacle it announces (its own line says so).
    return makeCourseObject(world, line, ctx, riding_tags::kObstacleNotifier);
}

GameObject* buildSeparator(World& world, const CourseObjectLine& line, const CourseBuildContext& ctx) {
    GameObject* o = makeCourseObject(world, line, ctx, riding_tags::kSeparator);
    const std::string style = option(line, "style", "rail");
    addSprite(o, "sep_" + (style == "hedge" || style == "rope" ? style : std::string("rail")));
    const float length = optionNumber(line, "length", kSeparatorLength);
    if (length > 0) o->transform().setLocalScale({length / kSeparatorLength, 1, 1});
    return o;
}

// Decoration is sorted with the lanes like a separator, so a tree in a near lane stands in
// front of the horse and one in a far lane behind it.
GameObject* buildDecoration(World& world, const CourseObjectLine& line, const CourseBuildContext& ctx,
                            const std::string& sprite) {
    GameObject* o = makeCourseObject(world, line, ctx, riding_tags::kSeparator);
    addSprite(o, sprite);
    const float s = optionNumber(line, "scale", 1.f);
    if (s > 0) o->transform().setLocalScale({s, s, 1});
    if (option(line, "flip", "no") == "yes")
        if (auto* r = o->getComponent<SpriteRenderer>()) r->flipX = true;
    return o;
}

std::string styled(const CourseObjectLine& line, const std::string& prefix, const std::string& fallback,
                   std::initializer_list<const char*> styles) {
    const std::string s = option(line, "style", fallback);
    for (const char* known : styles)
        if (s == known) return prefix + s;
    return prefix + fallback;
}

struct Registrar {
    Registrar() {
        registerCourseObjectKind("notifier", buildNotifier);
        registerCourseObjectKind("separator", buildSeparator);
        registerCourseObjectKind("tree", [](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
            return buildDecoration(w, l, c, styled(l, "deco_tree_", "round", {"round", "apple", "pine"}));
        });
        registerCourseObjectKind("bush", [](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
            return buildDecoration(w, l, c, option(l, "style", "") == "flowers" ? "deco_bush_flowers" : "deco_bush");
        });
        registerCourseObjectKind("flowers", [](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
            return buildDecoration(w, l, c, "deco_flowers");
        });
        registerCourseObjectKind("flag", [](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
            return buildDecoration(w, l, c, styled(l, "jump_flag_", "red", {"red", "white"}));
        });
        registerCourseObjectKind("slope", [](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
            return buildDecoration(w, l, c, "cross_slope");
        });
        registerCourseObjectKind("startline", [](World& w, const CourseObjectLine& l, const CourseBuildContext& c) {
            return buildDecoration(w, l, c, "start_line");
        });
    }
} registrar;

}  // namespace
