/*
 * Plays a text script of player actions and checks against the running game, one step per line,
 * and ends the app when the script is over or a step fails. Loading turns the text into a list of
 * steps in one static state; each tick then runs steps until one has to wait for a later frame,
 * and logs a report line for each step that ends. A step spanning several frames keeps its
 * progress in that same state, whose started flag is cleared before the next step. Touches are
 * sent as screen points, while checks read the world's objects. A script must be loaded before
 * ticking does anything, and a registered command must be there by the time its step runs.
 */
#include "engine/script_driver.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr int kScriptTouch = 1;  // the mouse is touch 0
// The offset keeps these fingers apart from the tap finger: touch-down 0 is finger 100 and
// touch-down 2 is finger 102.
constexpr int kScriptFingerBase = 100;  // touch-down ID: finger 100 + ID

// Fingers put down by touch-down and not yet lifted, with their last screen point.
std::map<int, Vec2>& heldFingers() {
    // Kept apart from DriverState, so neither loading another script nor a repeat lifts a finger.
    // A block that is repeated must lift what it puts down, or its touch-down fails on the next
    // pass.
    static std::map<int, Vec2> f;
    return f;
}

struct Token {
    std::string text;
    size_t end;  // position just past the token in the line
};

// Whitespace-separated words; "double quotes" keep spaces together.
std::vector<Token> tokenize(const std::string& line) {
    // A quote opens a quoted word only at the word's start. For: text "a b" c, the words are text,
    // a b and c, ending at 4, 10 and 12, so the end lies past the closing quote. An unclosed quote
    // takes the rest of the line, and "" gives an empty word.
    std::vector<Token> out;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= n) break;
        std::string t;
        if (line[i] == '"') {
            ++i;
            while (i < n && line[i] != '"') t += line[i++];
            if (i < n) ++i;
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) t += line[i++];
        }
        out.push_back({t, i});
    }
    return out;
}

std::string trim(const std::string& s) {
    // Removing \r matters: scripts are read in binary mode, so a file with Windows line ends still
    // has one on each line.
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string unquote(std::string s) {
    // The size test keeps a lone quote character as it is, since it would be both front and back.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// A '#' at the start of a line or after a blank starts a comment, unless inside quotes.
std::string stripComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        // The blank before '#' is required so that a word such as a#b keeps its '#'. The line: tap
        // 1 2 # go, becomes "tap 1 2 ", and the caller trims the end.
        if (line[i] == '#' && !quoted && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    }
    return line;
}

bool toFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    // The whole word must be a number, so "1.5x" fails, and isfinite refuses "nan", "inf" and
    // values too large for a float. Note that out has been written even when this returns false.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // "3.5" and "2x" are refused here, and out keeps its old value. Callers rely on that for
    // defaults, such as object number 1 in tap-object.
    if (end != s.c_str() + s.size()) return false;
    out = static_cast<int>(v);
    return true;
}

struct Step {
    int line = 0;
    std::string text;               // the step as written, for the report line
    std::vector<std::string> args;  // args[0] is the command
    std::vector<std::string> rests; // rests[i]: the raw text after args[i]
    // The words from args[i] on as one text (quotes around the whole are dropped).
    std::string restFrom(size_t i) const {
        // i must be at least 1 when words follow args[i], because the text is taken from after the
        // word before it. In: expect-text title Hello  big world, restFrom(2) cuts after title and
        // keeps the double space, which joining the args would lose.
        if (i >= args.size()) return {};
        if (i + 1 == args.size()) return args[i];
        return unquote(trim(rests[i - 1]));
    }
};

// Pending means the same step is run again on the next tick; the other two end it.
enum class Outcome { Done, Pending, Failed };

// One set of progress fields serves every kind of step, since a single step is under way at a
// time. A step that waits must set started on its first call and initialise the fields it uses, as
// they still hold the previous step's values.
struct DriverState {
    std::vector<Step> steps;
    size_t pc = 0;
    bool loaded = false, finished = false, failed = false;
    // The step in progress over several frames.
    bool started = false;
    int frame = 0, frames = 0;
    double waited = 0;
    double lookingMs = 0;  // time in steps that only look, since the app last asked
    // Both are screen points, worked out when the touch goes down, so a tap or drag does not
    // follow an object that moves meanwhile.
    Vec2 from, to;
    Key key = Key::Space;
    std::string note;  // extra words for the report line
    // -1 means no count is under way. It has to outlive single steps, as it is carried through
    // each new pass of the script.
    int repeatsLeft = -1;  // of a repeat step under way
};

DriverState& st() {
    static DriverState s;
    return s;
}

// Lives outside DriverState, so registered commands survive the loading of a new script.
std::map<std::string, ScriptDriver::Command>& commands() {
    static std::map<std::string, ScriptDriver::Command> c;
    return c;
}

bool matchesName(const GameObject* o, const std::string& name) {
    // A path is compared only when the given name holds a slash; otherwise the object's own name
    // decides.
    if (o->name() == name) return true;
    if (name.find('/') != std::string::npos && o->path() == name) return true;
    return false;
}

bool carriesClass(const GameObject* o, const std::string& cls) {
    // Compares the exact type name, so the name of a base class does not find an object carrying a
    // derived component.
    for (auto& c : o->components())
        if (c->typeName() == cls) return true;
    return false;
}

// The n-th (1-based) active object named `name` or carrying a component of that class.
GameObject* nthActive(const std::string& name, int n) {
    GameObject* found = nullptr;
    int seen = 0;
    World::get().forEachObject([&](GameObject* o) {
        // The walk cannot be stopped early, so once the object is found the remaining ones are
        // passed over.
        if (found || !o->activeInHierarchy()) return;
        // One test for both ways of matching, so an object whose name and component class both fit
        // counts once. The order is that of forEachObject; with fewer than n matches the result is
        // nullptr.
        if (matchesName(o, name) || carriesClass(o, name))
            if (++seen == n) found = o;
    });
    return found;
}

Collider2D* colliderOf(GameObject* o) {
    Collider2D* any = nullptr;
    for (auto* c : o->getComponents<Collider2D>()) {
        if (c->isActiveAndEnabled()) return c;
        // Remembers the first collider in case none is enabled: a touch can still be aimed at its
        // centre, whether or not anything reacts.
        if (!any) any = c;
    }
    return any;
}

// A world point as a screen point of the camera that draws the object (the front-most
// one drawing its layer), so objects of an interface camera are tapped where they are seen.
Vec2 screenPointOf(GameObject* o, Vec3 world) {
    const Renderer* r = nullptr;
    // Climbs to the nearest ancestor with a sprite or text, because a collider often sits on an
    // object that draws nothing itself. On one object a sprite is preferred to a text.
    for (const GameObject* g = o; g && !r; g = g->parent()) {
        if (auto* s = g->getComponent<SpriteRenderer>()) r = s;
        else if (auto* t = g->getComponent<TextRenderer>()) r = t;
    }
    auto cams = Camera::all();
    // Goes from the last camera to the first, to meet the front-most one first. If no renderer was
    // found, that first camera is taken whatever it draws; if no camera draws the layer, the app's
    // own conversion is used.
    for (auto it = cams.rbegin(); it != cams.rend(); ++it)
        if (!r || (*it)->drawsLayer(r->sortingLayer())) return (*it)->worldToScreen(world).xy();
    return App::get().worldToScreen(world.xy());
}

// Gives the collider's centre twice: the screen point for the touch, the world point for the
// report line. On failure it sets error and leaves both points alone.
bool objectCentre(const std::string& name, int n, Vec2& screen, Vec2& world, std::string& error) {
    GameObject* o = nthActive(name, n);
    if (!o) {
        error = n > 1 ? "no active object number " + std::to_string(n) + " named or of class '" + name + "'"
                      : "no active object named or of class '" + name + "'";
        return false;
    }
    Collider2D* c = colliderOf(o);
    if (!c) {
        error = "'" + o->path() + "' has no collider to touch";
        return false;
    }
    Vec3 centre = c->worldCenter();
    world = centre.xy();
    screen = screenPointOf(o, centre);
    return true;
}

std::vector<std::string> textsOf(GameObject* o) {
    std::vector<std::string> out;
    // An object's own text hides those of its children, which are looked at only when it has none
    // itself.
    if (auto* t = o->getComponent<TextRenderer>()) out.push_back(t->text());
    else
        for (auto* t : o->getComponentsInChildren<TextRenderer>()) out.push_back(t->text());
    return out;
}

std::string fmt(float v) {
    std::ostringstream s;
    // Rounds to three decimals, so 1.23456 prints as 1.235 and 2 prints without trailing zeros.
    // The stream's default of six significant digits still applies: 1234.567 prints as 1234.57.
    s << std::round(v * 1000.f) / 1000.f;
    return s.str();
}

bool dumpObjects(const std::string& file, std::string& error) {
    std::error_code ec;
    // The error code keeps this from throwing. It is not looked at, since a folder that could not
    // be made shows up when the file fails to open.
    if (fs::path(file).has_parent_path()) fs::create_directories(fs::path(file).parent_path(), ec);
    std::ofstream out(file);
    if (!out) {
        error = "cannot write '" + file + "'";
        return false;
    }
    World::get().forEachObject([&](GameObject* o) {
        if (!o->activeInHierarchy()) return;
        Vec3 p = o->transform().position();
        out << o->path() << "\ttag=" << o->tag() << "\tcomponents=";
        bool first = true;
        for (auto& c : o->components()) {
            out << (first ? "" : ",") << c->typeName();
            first = false;
        }
        out << "\tposition=(" << fmt(p.x) << ", " << fmt(p.y) << ", " << fmt(p.z) << ")";
        if (auto* t = o->getComponent<TextRenderer>()) out << "\ttext=\"" << t->text() << "\"";
        out << "\n";
    });
    return static_cast<bool>(out);
}

bool needArgs(const Step& s, size_t n, const char* usage, std::string& error) {
    // args also counts the command itself, hence n + 1. Surplus words pass this test.
    if (s.args.size() >= n + 1) return true;
    error = std::string("usage: ") + usage;
    return false;
}

// Runs (a frame of) one step.
// Steps that change nothing in the game: they take pictures, compare or read files.
bool onlyLooks(const std::string& cmd) {
    // rfind with position 0 is a prefix test. The decision is by name alone, so a registered
    // command called expect-something counts as looking too.
    return cmd == "screenshot" || cmd == "log" || cmd == "audio-mark" || cmd.rfind("expect-", 0) == 0 ||
           cmd.rfind("dump-", 0) == 0;
}

// Called by tick once per frame for the same step until the result is not Pending. The words are
// parsed again on each call; what has to last between calls is in the driver state.
Outcome run(const Step& s, std::string& error) {
    DriverState& d = st();
    const std::string& cmd = s.args[0];
    std::vector<std::string> rest(s.args.begin() + 1, s.args.end());

    // Registered commands are looked up first, so one with a built-in name replaces the built-in
    // step. They get the words after the command and must finish within one call, as they have no
    // way to answer Pending.
    if (auto it = commands().find(cmd); it != commands().end())
        return it->second(rest, error) ? Outcome::Done : Outcome::Failed;

    if (cmd == "wait") {
        float secs = 0;
        if (!needArgs(s, 1, "wait SECONDS", error)) return Outcome::Failed;
        // The comma operator sets the message and then returns Failed; the steps below use the
        // same form.
        if (!toFloat(s.args[1], secs) || secs < 0) return error = "not a duration: " + s.args[1], Outcome::Failed;
        if (!d.started) {
            d.started = true;
            d.waited = 0;
        } else {
            // Counting starts with the frame after the first call, so time spent before the step
            // began is not included. Unscaled time lets the wait end even while the game is paused
            // by its time scale.
            d.waited += Time::get().unscaledDeltaTime();
        }
        // The small margin stops rounding in the summed frame times from costing an extra frame. A
        // wait of 0 is done at once.
        return d.waited + 1e-6 >= secs ? Outcome::Done : Outcome::Pending;
    }
    if (cmd == "frames") {
        int n = 0;
        if (!needArgs(s, 1, "frames N", error)) return Outcome::Failed;
        if (!toInt(s.args[1], n) || n < 0) return error = "not a frame count: " + s.args[1], Outcome::Failed;
        if (!d.started) {
            d.started = true;
            d.frame = 0;
        } else {
            ++d.frame;
        }
        // frames 0 goes on within the same tick; frames 2 is done on the second tick after the one
        // that started it.
        return d.frame >= n ? Outcome::Done : Outcome::Pending;
    }
    if (cmd == "tap" || cmd == "tap-object") {
        if (!d.started) {
            if (cmd == "tap") {
                float x, y;
                if (!needArgs(s, 2, "tap X Y", error)) return Outcome::Failed;
                if (!toFloat(s.args[1], x) || !toFloat(s.args[2], y)) return error = "not a point", Outcome::Failed;
                // The typed point is in world units and goes through the app's conversion, whereas
                // tap-object uses the camera that draws the object.
                d.from = App::get().worldToScreen({x, y});
            } else {
                int n = 1;
                Vec2 world;
                if (!needArgs(s, 1, "tap-object NAME [N]", error)) return Outcome::Failed;
                if (s.args.size() > 2 && (!toInt(s.args[2], n) || n < 1))
                    return error = "not an object number: " + s.args[2], Outcome::Failed;
                if (!objectCentre(s.args[1], n, d.from, world, error)) return Outcome::Failed;
                d.note = "at (" + fmt(world.x) + ", " + fmt(world.y) + ")";
            }
            d.started = true;
            d.frame = 0;
            TouchRouter::get().touchDown(kScriptTouch, d.from);
            return Outcome::Pending;
        }
        // Held for two frames, released, and one frame to let the release take effect.
        ++d.frame;
        // Frame by frame: down on the first call, nothing on the second, up on the third, done on
        // the fourth. The release reuses the starting point, so the finger has not moved.
        if (d.frame == 2) TouchRouter::get().touchUp(kScriptTouch, d.from);
        return d.frame >= 3 ? Outcome::Done : Outcome::Pending;
    }
    if (cmd == "drag" || cmd == "drag-object") {
        if (!d.started) {
            float secs = 0;
            if (cmd == "drag") {
                float x1, y1, x2, y2;
                if (!needArgs(s, 5, "drag X1 Y1 X2 Y2 SECONDS", error)) return Outcome::Failed;
                if (!toFloat(s.args[1], x1) || !toFloat(s.args[2], y1) || !toFloat(s.args[3], x2) ||
                    !toFloat(s.args[4], y2) || !toFloat(s.args[5], secs) || secs < 0)
                    return error = "not numbers", Outcome::Failed;
                d.from = App::get().worldToScreen({x1, y1});
                d.to = App::get().worldToScreen({x2, y2});
            } else {
                float dx, dy;
                Vec2 world;
                if (!needArgs(s, 4, "drag-object NAME DX DY SECONDS", error)) return Outcome::Failed;
                if (!toFloat(s.args[2], dx) || !toFloat(s.args[3], dy) || !toFloat(s.args[4], secs) || secs < 0)
                    return error = "not numbers", Outcome::Failed;
                if (!objectCentre(s.args[1], 1, d.from, world, error)) return Outcome::Failed;
                // The movement in world units of the camera the object is seen through.
                GameObject* o = nthActive(s.args[1], 1);
                d.to = screenPointOf(o, Vec3(world + Vec2{dx, dy}, o->transform().position().z));
                d.note = "from (" + fmt(world.x) + ", " + fmt(world.y) + ")";
            }
            d.started = true;
            d.frame = 0;
            // The length is a number of frames at 60 per second, whatever the real rate: 0.5 s
            // gives 30 moves. The minimum of 1 avoids dividing by zero below and makes a 0 s drag
            // still move to its end.
            d.frames = std::max(1, static_cast<int>(std::lround(secs * 60.f)));
            TouchRouter::get().touchDown(kScriptTouch, d.from);
            return Outcome::Pending;
        }
        ++d.frame;
        if (d.frame <= d.frames) {
            float t = static_cast<float>(d.frame) / static_cast<float>(d.frames);
            TouchRouter::get().touchMove(kScriptTouch, d.from + (d.to - d.from) * t);
            return Outcome::Pending;
        }
        // The release has a frame of its own after the last move, and one more call follows before
        // the step is done. A drag of 30 moves thus ends on its 33rd call, counting the one that
        // put the finger down.
        if (d.frame == d.frames + 1) {
            TouchRouter::get().touchUp(kScriptTouch, d.to);
            return Outcome::Pending;
        }
        return Outcome::Done;
    }
    if (cmd == "key") {
        if (!d.started) {
            if (!needArgs(s, 1, "key NAME", error)) return Outcome::Failed;
            if (!keyFromName(s.args[1], d.key)) return error = "unknown key '" + s.args[1] + "'", Outcome::Failed;
            d.started = true;
            Input::get().setKey(d.key, true);
            return Outcome::Pending;
        }
        // The key stays down from one tick to the next, so the game gets a frame in which to see
        // it.
        Input::get().setKey(d.key, false);
        return Outcome::Done;
    }
    if (cmd == "key-down" || cmd == "key-up") {
        // A key held over many steps: down until the matching key-up.
        Key k;
        if (!needArgs(s, 1, (cmd + " NAME").c_str(), error)) return Outcome::Failed;
        if (!keyFromName(s.args[1], k)) return error = "unknown key '" + s.args[1] + "'", Outcome::Failed;
        Input::get().setKey(k, cmd == "key-down");
        return Outcome::Done;
    }
    if (cmd == "touch-down" || cmd == "touch-move" || cmd == "touch-up") {
        // Fingers of their own (ids above the mouse and the tap finger), so several can
        // rest on the screen at once.
        int id = 0;
        const bool up = cmd == "touch-up";
        if (!needArgs(s, up ? 1 : 3, (up ? cmd + " ID" : cmd + " ID X Y").c_str(), error)) return Outcome::Failed;
        if (!toInt(s.args[1], id) || id < 0) return error = "not a finger number: " + s.args[1], Outcome::Failed;
        const int finger = kScriptFingerBase + id;
        if (up) {
            auto it = heldFingers().find(finger);
            if (it == heldFingers().end()) return error = "finger " + s.args[1] + " is not down", Outcome::Failed;
            // touch-up takes no point: the finger is lifted where it was last put or moved.
            TouchRouter::get().touchUp(finger, it->second);
            heldFingers().erase(it);
            return Outcome::Done;
        }
        float x, y;
        if (!toFloat(s.args[2], x) || !toFloat(s.args[3], y)) return error = "not a point", Outcome::Failed;
        const Vec2 at = App::get().worldToScreen({x, y});
        if (cmd == "touch-down") {
            if (heldFingers().count(finger)) return error = "finger " + s.args[1] + " is already down", Outcome::Failed;
            TouchRouter::get().touchDown(finger, at);
        } else {
            if (!heldFingers().count(finger)) return error = "finger " + s.args[1] + " is not down", Outcome::Failed;
            TouchRouter::get().touchMove(finger, at);
        }
        // Stored for a move as well as a touch-down, so that a later touch-up uses the newest
        // point. The step is done at once, which lets several fingers go down in one tick.
        heldFingers()[finger] = at;
        return Outcome::Done;
    }
    if (cmd == "text") {
        if (!needArgs(s, 1, "text UTF8", error)) return Outcome::Failed;
        Input::get().addText(s.restFrom(1));
        return Outcome::Done;
    }
    if (cmd == "clipboard") {
        // Without a text the clipboard is set to an empty string.
        PlatformServices::setClipboardText(s.args.size() > 1 ? s.restFrom(1) : std::string());
        return Outcome::Done;
    }
    if (cmd == "screenshot") {
        if (!needArgs(s, 1, "screenshot FILE.png", error)) return Outcome::Failed;
        fs::path p(s.args[1]);
        std::error_code ec;
        if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
        if (!App::get().screenshot(s.args[1])) return error = "could not write '" + s.args[1] + "'", Outcome::Failed;
        return Outcome::Done;
    }
    if (cmd == "expect-scene") {
        if (!needArgs(s, 1, "expect-scene NAME", error)) return Outcome::Failed;
        const std::string& now = World::get().activeSceneName();
        if (now != s.args[1]) return error = "the scene is '" + now + "'", Outcome::Failed;
        return Outcome::Done;
    }
    if (cmd == "expect-object") {
        if (!needArgs(s, 2, "expect-object NAME active|inactive", error)) return Outcome::Failed;
        const std::string& want = s.args[2];
        if (want != "active" && want != "inactive") return error = "say active or inactive", Outcome::Failed;
        bool exists = false, active = false;
        World::get().forEachObject([&](GameObject* o) {
            if (!matchesName(o, s.args[1])) return;
            exists = true;
            // Several objects may share the name, so one active object is enough for "active", and
            // "inactive" demands that none of them is.
            active = active || o->activeInHierarchy();
        });
        if (want == "active" && !active)
            return error = exists ? "'" + s.args[1] + "' is inactive" : "there is no object '" + s.args[1] + "'",
                   Outcome::Failed;
        if (want == "inactive" && active) return error = "'" + s.args[1] + "' is active", Outcome::Failed;
        // Reached only for "inactive", which an absent object also satisfies; the note tells the
        // two cases apart in the log.
        if (!exists) d.note = "(no such object)";
        return Outcome::Done;
    }
    if (cmd == "expect-text") {
        if (!needArgs(s, 2, "expect-text NAME TEXT", error)) return Outcome::Failed;
        std::string want = s.restFrom(2);
        std::vector<std::string> seen;
        bool any = false;
        World::get().forEachObject([&](GameObject* o) {
            if (!o->activeInHierarchy() || !matchesName(o, s.args[1])) return;
            any = true;
            for (auto& t : textsOf(o)) seen.push_back(t);
        });
        if (!any) return error = "no active object '" + s.args[1] + "'", Outcome::Failed;
        for (auto& t : seen)
            if (t.find(want) != std::string::npos) return Outcome::Done;
        if (seen.empty()) return error = "'" + s.args[1] + "' shows no text", Outcome::Failed;
        error = "'" + s.args[1] + "' shows \"" + seen.front() + "\", not \"" + want + "\"";
        return Outcome::Failed;
    }
    if (cmd == "dump-objects") {
        if (!needArgs(s, 1, "dump-objects FILE", error)) return Outcome::Failed;
        return dumpObjects(s.args[1], error) ? Outcome::Done : Outcome::Failed;
    }
    if (cmd == "log") return Outcome::Done;  // the report line carries the text
    // Stopping is done by tick, which looks for this command after the report.
    if (cmd == "quit") return Outcome::Done;
    if (cmd == "repeat") {
        int n = 0;
        // This only checks the count; tick moves the script back, and parses N again. Negative
        // numbers must be refused here because tick reads a negative counter as no count under
        // way.
        if (s.args.size() != 2 || !toInt(s.args[1], n) || n < 0) return error = "usage: repeat N", Outcome::Failed;
        return Outcome::Done;
    }
    error = "unknown step '" + cmd + "'";
    return Outcome::Failed;
}

void report(const Step& s, bool ok, const std::string& why) {
    std::string line = "[script] line " + std::to_string(s.line) + ": " + s.text;
    if (!st().note.empty()) line += " " + st().note;
    line += ok ? " ok" : " FAILED: " + why;
    log(line);
}

}  // namespace

ScriptDriver& ScriptDriver::get() {
    static ScriptDriver d;
    return d;
}

// Registering a name a second time replaces the earlier command.
void ScriptDriver::registerCommand(const std::string& name, Command c) { commands()[name] = std::move(c); }

bool ScriptDriver::load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read script '" + file + "'";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str(), error);
}

// Builds a complete new state and then swaps it in, which drops any script in progress along with
// its progress and looking time. Command names and arguments are not checked here; a mistyped step
// fails when it is reached.
bool ScriptDriver::loadText(const std::string& text, std::string& error) {
    error.clear();
    DriverState fresh;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the report's numbers match the script file.
        ++lineNo;
        std::string line = trim(stripComment(raw));
        if (line.empty()) continue;
        Step s;
        s.line = lineNo;
        s.text = line;
        for (auto& t : tokenize(line)) {
            s.args.push_back(t.text);
            s.rests.push_back(line.substr(std::min(t.end, line.size())));
        }
        // run and tick read args[0] without asking, so a step without words must not get in. A
        // line holding just a form feed survives trim but yields no word.
        if (!s.args.empty()) fresh.steps.push_back(std::move(s));
    }
    fresh.loaded = true;
    st() = std::move(fresh);
    return true;
}

// A script in progress; once it has ended the app takes its events again.
bool ScriptDriver::active() const { return st().loaded && !st().finished; }
bool ScriptDriver::finished() const { return st().finished; }
bool ScriptDriver::failed() const { return st().failed; }
// Reads and resets in one go, so each stretch of time is handed out once.
double ScriptDriver::takeLookingMs() { return std::exchange(st().lookingMs, 0.0); }

void ScriptDriver::tick() {
    DriverState& d = st();
    if (!d.loaded || d.finished) return;
    // Steps that finish at once follow one another within the same tick; the loop leaves the tick
    // as soon as one is Pending.
    while (d.pc < d.steps.size()) {
        // Refers into the step list and is used until the end of this pass, so a registered
        // command must not load another script while it runs.
        const Step& s = d.steps[d.pc];
        std::string error;
        const auto t0 = std::chrono::steady_clock::now();
        Outcome o = run(s, error);
        if (onlyLooks(s.args[0]))
            d.lookingMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (o == Outcome::Pending) return;
        // Must come before the note is cleared, since the report includes it.
        report(s, o == Outcome::Done, error);
        d.started = false;
        d.note.clear();
        ++d.pc;
        if (o == Outcome::Failed) {
            d.failed = true;
            d.finished = true;
            // The first failure ends the run: later steps are not tried, and the exit status tells
            // whoever started the app.
            App::get().setExitStatus(1);
            PlatformServices::quit();
            return;
        }
        if (s.args[0] == "quit") break;
        if (s.args[0] == "repeat") {
            // The script from its start again, N more times (a long run plays one block for hours).
            if (d.repeatsLeft < 0) toInt(s.args[1], d.repeatsLeft);
            // With repeat 2 the counter goes 2, 1, 0 and the script is played three times in all.
            // The new pass begins in this same tick, so a block without any waiting step runs all
            // its passes in one frame.
            if (d.repeatsLeft > 0) {
                --d.repeatsLeft;
                d.pc = 0;
                continue;
            }
            // Back to -1, so that the next repeat step reached reads its own number.
            d.repeatsLeft = -1;
        }
    }
    // Reached after the last step, after quit, or on the first tick of a script without steps. The
    // exit status is left as it was.
    d.finished = true;
    PlatformServices::quit();
}

}  // namespace eng
