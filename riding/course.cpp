/*
 * Turns the line-based text of a riding course into a Course, or refuses it with a message that
 * names file and line. loadCourse reads the file and hands its text to parseCourse, which checks
 * and stores one statement at a time and then checks what spans several lines, such as required
 * statements and the lanes that objects stand on. Parsing stops at the first error. Separately, a
 * registry maps object kinds to factories; the parser does not consult it, so a kind nobody
 * registered still parses and shows up only when it is looked up.
 */
#include "riding/course.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/log.h"
#include "engine/resources.h"
#include "riding/riding_actors.h"

namespace {

// Splits at any run of whitespace. That includes a carriage return, so a file with Windows line
// ends gives the same words.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole word must be a number: "1.5" passes, "1.5m" does not. from_chars ignores the locale
// and takes no leading plus, hence the skip below. It does accept "inf" and "nan", which the
// isfinite test turns away, so range checks on the result can rely on ordinary comparisons.
bool number(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Refuses "2.5", a leading plus and values beyond the range of int.
bool integer(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A function-local static is built on first use, so kinds can be registered from static
// initialisers in other files whatever order those run in.
std::map<std::string, CourseObjectFactory>& kinds() {
    static std::map<std::string, CourseObjectFactory> k;
    return k;
}

}  // namespace

// Only the text of fileName is used here; nothing is opened. out is reset first and filled as
// lines are read, so after a false return it holds a partial course and must not be used.
bool parseCourse(const std::string& text, const std::string& fileName, Course& out, std::string& error) {
    out = Course{};
    const std::string stem = std::filesystem::path(fileName).stem().string();
    const std::string base = std::filesystem::path(fileName).filename().string();
    int lineNo = 0;
    // Returns false so that callers can write "return fail(...)". A message reads like
    // "meadow.course:7: a second 'course' line".
    auto fail = [&](int line, const std::string& what) {
        error = base + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    bool haveCourse = false, haveDiscipline = false, haveStart = false, haveEnd = false, haveHorse = false;
    // Lines remembered for the checks after the loop, when the statement at fault is no longer at
    // hand.
    int courseLine = 1, endLine = 0, horseLine = 0;
    bool opponentSeen[4] = {};
    int opponentLine[4] = {};

    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Cuts at the first '#' anywhere in the line, so no name or value can contain that
        // character. Lines left empty are skipped but still counted.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::vector<std::string> w = words(raw);
        if (w.empty()) continue;
        // key=value words are options; the rest are positional.
        std::vector<std::string> pos;
        std::map<std::string, std::string> opts;
        // Options may stand between positional words. "object tree 12 -3 1 offset=2" gives five
        // positional words and one option. The first word is positional even with '=' in it, which
        // guarantees that pos[0] exists; a word that begins with '=' is positional too.
        for (size_t i = 0; i < w.size(); ++i) {
            const auto eq = w[i].find('=');
            if (i > 0 && eq != std::string::npos && eq > 0) {
                if (opts.count(w[i].substr(0, eq))) return fail(lineNo, "option '" + w[i].substr(0, eq) + "' given twice");
                opts[w[i].substr(0, eq)] = w[i].substr(eq + 1);
            } else {
                pos.push_back(w[i]);
            }
        }
        const std::string& cmd = pos[0];
        // n leaves out the statement word itself, hence n + 1. It must come before f in each ||
        // chain, because f indexes pos without checking its size.
        auto needs = [&](size_t n, const char* usage) {
            if (pos.size() != n + 1) {
                fail(lineNo, std::string("expected: ") + usage);
                return false;
            }
            return true;
        };
        auto f = [&](size_t i, float& v, const char* what) {
            if (!number(pos[i], v)) {
                fail(lineNo, std::string("not a number for ") + what + ": '" + pos[i] + "'");
                return false;
            }
            return true;
        };
        // Refuses any option key outside the allowed list; an empty list means the statement takes
        // no options.
        auto noOptions = [&](std::initializer_list<const char*> allowed) {
            for (auto& [k, v] : opts) {
                bool ok = false;
                for (const char* a : allowed) ok = ok || k == a;
                if (!ok) {
                    fail(lineNo, "unknown option '" + k + "' for " + cmd);
                    return false;
                }
            }
            return true;
        };
        // Holds for every later line as well, so the statements below can count on the name being
        // set.
        if (!haveCourse && cmd != "course") return fail(lineNo, "the first statement must be 'course NAME'");

        if (cmd == "course") {
            if (haveCourse) return fail(lineNo, "a second 'course' line");
            if (!needs(1, "course NAME") || !noOptions({})) return false;
            // Keeps file and content in step: "course meadow" is accepted only in a file whose
            // name without extension is "meadow".
            if (pos[1] != stem) return fail(lineNo, "course '" + pos[1] + "' does not match the file name '" + stem + "'");
            out.name = pos[1];
            haveCourse = true;
            courseLine = lineNo;
        } else if (cmd == "discipline") {
            if (!needs(1, "discipline race|cross|jumping") || !noOptions({})) return false;
            if (pos[1] != "race" && pos[1] != "cross" && pos[1] != "jumping")
                return fail(lineNo, "unknown discipline '" + pos[1] + "' (race, cross or jumping)");
            if (haveDiscipline) return fail(lineNo, "a second 'discipline' line");
            out.discipline = pos[1];
            haveDiscipline = true;
        } else if (cmd == "camera_y_shift") {
            if (!needs(1, "camera_y_shift F") || !noOptions({}) || !f(1, out.cameraYShift, "the shift")) return false;
        } else if (cmd == "loop_start" || cmd == "loop_end") {
            float x;
            if (!needs(1, "loop_start X / loop_end X") || !noOptions({}) || !f(1, x, "X")) return false;
            bool& have = cmd == "loop_start" ? haveStart : haveEnd;
            if (have) return fail(lineNo, "a second '" + cmd + "' line");
            have = true;
            (cmd == "loop_start" ? out.loopStartX : out.loopEndX) = x;
            // If the loop bounds turn out to be reversed, the error points at this line, whichever
            // of the two came first.
            if (cmd == "loop_end") endLine = lineNo;
        } else if (cmd == "horse_start") {
            if (!needs(2, "horse_start X Y") || !noOptions({}) || !f(1, out.horseX, "X") || !f(2, out.horseY, "Y"))
                return false;
            if (haveHorse) return fail(lineNo, "a second 'horse_start' line");
            haveHorse = true;
            horseLine = lineNo;
        } else if (cmd == "opponent_start") {
            int i;
            if (!needs(3, "opponent_start I X Y") || !noOptions({})) return false;
            // The range test has to precede any use of i as an index into the four-element arrays.
            if (!integer(pos[1], i) || i < 0 || i > 3) return fail(lineNo, "opponent index must be 0..3, not '" + pos[1] + "'");
            if (opponentSeen[i]) return fail(lineNo, "opponent " + pos[1] + " placed twice");
            if (!f(2, out.opponentX[i], "X") || !f(3, out.opponentY[i], "Y")) return false;
            opponentSeen[i] = true;
            opponentLine[i] = lineNo;
        } else if (cmd == "layer") {
            CourseLayer l;
            if (!needs(4, "layer NAME SPRITE Z Y [scale=S] [repeat=W]") || !noOptions({"scale", "repeat"})) return false;
            l.name = pos[1];
            l.sprite = pos[2];
            if (!f(3, l.z, "Z") || !f(4, l.y, "Y")) return false;
            if (l.z < 0) return fail(lineNo, "layer Z must be 0 or more");
            // count is asked first because operator[] would insert a missing key. Without the
            // option the layer keeps its default. A scale of 0 is refused, while a repeat of 0 is
            // allowed.
            if (opts.count("scale") && (!number(opts["scale"], l.scale) || l.scale <= 0))
                return fail(lineNo, "scale must be a number above 0");
            if (opts.count("repeat") && (!number(opts["repeat"], l.repeat) || l.repeat < 0))
                return fail(lineNo, "repeat must be a number of 0 or more");
            l.line = lineNo;
            out.layers.push_back(l);
        } else if (cmd == "lane" || cmd == "zone") {
            CourseZone z;
            const bool lane = cmd == "lane";
            // The trailing word is removed before the count is checked: "lane 0 -2 1 dominant"
            // shrinks from five words to the four that needs(3) expects.
            bool dominant = !pos.empty() && pos.back() == "dominant";
            if (dominant) pos.pop_back();
            if (!needs(lane ? 3 : 5, lane ? "lane INDEX Y_MIN Y_MAX [dominant]" : "zone INDEX X1 X2 Y1 Y2 [dominant]") ||
                !noOptions({}))
                return false;
            if (!integer(pos[1], z.levelZIndex) || z.levelZIndex < 0)
                return fail(lineNo, "lane index must be a whole number of 0 or more, not '" + pos[1] + "'");
            // Both statements end up in out.zones. A lane leaves its X fields at their defaults
            // and is marked by wholeLength, which the check for at least one lane relies on later.
            if (lane) {
                if (!f(2, z.y1, "Y_MIN") || !f(3, z.y2, "Y_MAX")) return false;
                z.wholeLength = true;
            } else {
                if (!f(2, z.x1, "X1") || !f(3, z.x2, "X2") || !f(4, z.y1, "Y1") || !f(5, z.y2, "Y2")) return false;
                if (z.x1 >= z.x2) return fail(lineNo, "X1 must be less than X2");
            }
            if (z.y1 >= z.y2) return fail(lineNo, lane ? "Y_MIN must be less than Y_MAX" : "Y1 must be less than Y2");
            z.dominant = dominant;
            z.line = lineNo;
            out.zones.push_back(z);
        } else if (cmd == "magnet") {
            // Uses the zone type for its rectangle but goes into its own list, so a magnet never
            // counts as a lane for objects.
            CourseZone z;
            if (!needs(4, "magnet X1 X2 Y1 Y2") || !noOptions({})) return false;
            if (!f(1, z.x1, "X1") || !f(2, z.x2, "X2") || !f(3, z.y1, "Y1") || !f(4, z.y2, "Y2")) return false;
            if (z.x1 >= z.x2 || z.y1 >= z.y2) return fail(lineNo, "a magnet needs X1 < X2 and Y1 < Y2");
            z.line = lineNo;
            out.magnets.push_back(z);
        } else if (cmd == "object") {
            CourseObjectLine o;
            // No noOptions call here: keys the parser does not know are kept for the object
            // instead of being refused.
            if (!needs(4, "object KIND X Y LANE [difficulty=D] [offset=N] [k=v ...]")) return false;
            o.kind = pos[1];
            if (!f(2, o.x, "X") || !f(3, o.y, "Y")) return false;
            if (!integer(pos[4], o.lane) || o.lane < 0) return fail(lineNo, "lane must be a whole number of 0 or more");
            // difficulty and offset are taken out of opts once read, so o.options receives only
            // the remaining keys, as plain text.
            if (auto it = opts.find("difficulty"); it != opts.end()) {
                TournamentDifficulty d;
                if (!tournamentDifficultyFromName(it->second, d))
                    return fail(lineNo, "unknown difficulty '" + it->second +
                                            "' (All OnlyEasy OnlyMedium OnlyHard AtLeastMedium AtMostMedium)");
                o.difficulty = static_cast<int>(d);
                opts.erase(it);
            }
            if (auto it = opts.find("offset"); it != opts.end()) {
                if (!integer(it->second, o.offset)) return fail(lineNo, "offset must be a whole number");
                opts.erase(it);
            }
            o.options = opts;
            o.line = lineNo;
            out.objects.push_back(o);
        } else {
            return fail(lineNo, "unknown statement '" + cmd + "'");
        }
    }
    // Reached only when the text has no statements at all, since any other first statement has
    // already failed in the loop.
    if (!haveCourse) return fail(1, "the first statement must be 'course NAME'");
    // A missing statement has no line of its own, so these errors point at the 'course' line.
    if (!haveDiscipline) return fail(courseLine, "no 'discipline' line");
    if (!haveStart) return fail(courseLine, "no 'loop_start' line");
    if (!haveEnd) return fail(courseLine, "no 'loop_end' line");
    if (out.loopStartX >= out.loopEndX) return fail(endLine, "loop_start must lie before loop_end");
    if (!haveHorse) return fail(courseLine, "no 'horse_start' line");
    // Only the far end is checked; a start before loop_start is accepted, for the horse and the
    // opponents alike.
    if (out.horseX >= out.loopEndX) return fail(horseLine, "the horse must start before loop_end");
    for (int i = 0; i < 4; ++i) {
        if (!opponentSeen[i]) return fail(courseLine, "no 'opponent_start " + std::to_string(i) + "' line");
        if (out.opponentX[i] >= out.loopEndX) return fail(opponentLine[i], "opponents must start before loop_end");
    }
    // Runs after the whole text is read, so an object may stand above the lane it names. Zone
    // indices count as well, but zones alone are not enough: at least one 'lane' line is needed.
    std::set<int> lanes;
    bool anyLane = false;
    for (auto& z : out.zones) {
        lanes.insert(z.levelZIndex);
        anyLane = anyLane || z.wholeLength;
    }
    if (!anyLane) return fail(courseLine, "no 'lane' line");
    for (auto& o : out.objects)
        if (!lanes.count(o.lane))
            return fail(o.line, "object '" + o.kind + "' on lane " + std::to_string(o.lane) + ", which no lane or zone defines");
    // Removes any message left in the caller's string from an earlier attempt.
    error.clear();
    return true;
}

// Problems are logged and reported as false. When the file cannot be opened, out stays as it was;
// when parsing fails, it holds a partial course.
bool loadCourse(const std::string& name, Course& out) {
    const std::string path = eng::Resources::get().contentDir() + "/Data/courses/" + name + ".course";
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        eng::log("Course " + name + ": no file " + path);
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::string error;
    if (!parseCourse(ss.str(), path, out, error)) {
        eng::log("Course " + name + ": " + error);
        return false;
    }
    return true;
}

// Registering a kind again replaces its earlier factory.
void registerCourseObjectKind(const std::string& kind, CourseObjectFactory factory) { kinds()[kind] = std::move(factory); }

// Returns null for an unknown kind. The pointer stays valid while other kinds are added, because
// map entries do not move, but registering the same kind again changes the factory it points to.
const CourseObjectFactory* findCourseObjectKind(const std::string& kind) {
    auto it = kinds().find(kind);
    return it == kinds().end() ? nullptr : &it->second;
}

// The names come out sorted, since they follow the order of the map and not that of registration.
std::vector<std::string> courseObjectKinds() {
    std::vector<std::string> out;
    for (auto& [k, v] : kinds()) out.push_back(k);
    return out;
}
