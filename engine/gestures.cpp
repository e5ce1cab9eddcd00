/*
 * Turns raw touches into press, release, tap and pan callbacks on scene objects.
 * TouchRouter::touchDown picks the front-most collider under the point and records the enabled
 * gestures on that object and its ancestors in a shared table; later moves and releases of that
 * touch id go to this list, wherever the finger is by then. Each gesture updates its own touch
 * lists through trackBegin, trackMove and trackEnd, then sets its state and calls fire. A handler
 * may disable gestures midway, so onDisable takes them out of the table and the router rechecks
 * before each call.
 */
#include "engine/gestures.h"

#include <algorithm>
#include <tuple>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"

namespace eng {

namespace {

// The touches in progress and the gestures each was offered to.
struct TouchRec {
    int id;
    std::vector<Gesture*> gestures;
};
std::vector<TouchRec>& touchTable() {
    static std::vector<TouchRec> t;
    return t;
}
// The pointer goes into the table's vector, so it is good only until a touch is added or removed,
// which a callback can cause; the router copies the gesture list before calling out.
TouchRec* findTouch(int id) {
    for (auto& t : touchTable())
        if (t.id == id) return &t;
    return nullptr;
}
// Compares the pointer without following it, so it can be asked about a gesture that an earlier
// callback has disabled.
bool stillOffered(int id, Gesture* g) {
    TouchRec* t = findTouch(id);
    return t && std::find(t->gestures.begin(), t->gestures.end(), g) != t->gestures.end();
}
void forgetGesture(Gesture* g) {
    for (auto& t : touchTable()) t.gestures.erase(std::remove(t.gestures.begin(), t.gestures.end(), g), t.gestures.end());
}

Vec2 centroid(const std::vector<Vec2>& v) {
    if (v.empty()) return {};
    Vec2 s;
    for (Vec2 p : v) s += p;
    return s * (1.f / static_cast<float>(v.size()));
}

Vec3 screenToWorldAt(Vec2 s, float z) {
    if (Camera* cam = Camera::main()) return cam->screenToWorld({s.x, s.y, z});
    return Vec3(App::get().screenToWorld(s), z);
}

// A screen movement as world units of the main camera and as the parent's local units.
std::pair<Vec3, Vec3> deltasFor(const Gesture& g, Vec2 from, Vec2 to) {
    // Both points use the object's own z, so their difference is the movement at that depth.
    // inverseTransformVector ignores translation, which makes the second result fit to be added to
    // localPosition.
    float z = g.gameObject() ? g.gameObject()->transform().position().z : 0.f;
    Vec3 w = screenToWorldAt(to, z) - screenToWorldAt(from, z);
    w.z = 0;
    GameObject* parent = g.gameObject() ? g.gameObject()->parent() : nullptr;
    Vec3 l = parent ? parent->transform().inverseTransformVector(w) : w;
    return {w, l};
}

bool hasGesture(const GameObject* o) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<const Gesture*>(c.get()); g && g->isActiveAndEnabled()) return true;
    return false;
}

// The sprite or text renderer that decides the object's draw order: its own, else the
// nearest ancestor's.
const Renderer* orderingRenderer(const GameObject* o) {
    for (; o; o = o->parent()) {
        if (auto* s = o->getComponent<SpriteRenderer>()) return s;
        if (auto* t = o->getComponent<TextRenderer>()) return t;
    }
    return nullptr;
}

}  // namespace

// ---- Gesture ----------------------------------------------------------------

int Gesture::onStarted(Callback cb) {
    subs_.push_back({nextSub_, 0, std::move(cb)});
    return nextSub_++;
}
int Gesture::onChanged(Callback cb) {
    subs_.push_back({nextSub_, 1, std::move(cb)});
    return nextSub_++;
}
int Gesture::onCompleted(Callback cb) {
    subs_.push_back({nextSub_, 2, std::move(cb)});
    return nextSub_++;
}
void Gesture::unsubscribe(int id) {
    subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [id](const Sub& s) { return s.id == id; }), subs_.end());
}

void Gesture::fire(int which) {
    // Handlers may subscribe or unsubscribe while we call them.
    std::vector<std::pair<int, Callback>> calls;
    // Copies the matching callbacks, so a handler can remove itself while it runs. One added
    // during the loop waits for the next event, and one removed by an earlier handler fails the
    // check below and is skipped.
    for (auto& s : subs_)
        if (s.which == which) calls.emplace_back(s.id, s.cb);
    for (auto& [id, cb] : calls) {
        bool subscribed = std::any_of(subs_.begin(), subs_.end(), [id = id](const Sub& s) { return s.id == id; });
        if (subscribed) cb(*this);
    }
}

// The 1 % rule takes over above a height of 600: a 1080 pixel screen gives 10.8 pixels, while a
// 480 pixel one gives 4.8, raised to 6.
float Gesture::moveThreshold() { return std::max(6.f, 0.01f * static_cast<float>(Screen::height())); }

void Gesture::trackBegin(int id, Vec2 p) {
    // A repeated id is ignored. ids_, touches_ and startPositions_ run in parallel, one index per
    // touch, so they are pushed and erased together.
    if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return;
    if (ids_.empty()) {
        prevScreenPos_ = screenPos_ = p;
        deltaWorld_ = deltaLocal_ = {};
    }
    ids_.push_back(id);
    touches_.push_back(p);
    startPositions_.push_back(p);
}

void Gesture::trackMove(int id, Vec2 p) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end()) return;
    size_t i = static_cast<size_t>(it - ids_.begin());
    // The movement is that of the centre of all touches: with two fingers down and one moving 10
    // pixels, 5 pixels are reported. screenPos_ instead follows the oldest touch still down.
    Vec2 before = centroid(touches_);
    touches_[i] = p;
    std::tie(deltaWorld_, deltaLocal_) = deltasFor(*this, before, centroid(touches_));
    prevScreenPos_ = screenPos_;
    screenPos_ = touches_.front();
}

void Gesture::trackEnd(int id, Vec2 p) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end()) return;
    size_t i = static_cast<size_t>(it - ids_.begin());
    // A release away from the last position is a last movement; a release where the touch
    // last was keeps the previous movement (what a fling's speed is taken from).
    if (!(touches_[i] == p)) trackMove(id, p);
    ids_.erase(ids_.begin() + static_cast<long>(i));
    touches_.erase(touches_.begin() + static_cast<long>(i));
    startPositions_.erase(startPositions_.begin() + static_cast<long>(i));
    prevScreenPos_ = screenPos_;
    // After the last touch screenPos_ stays at the release point; otherwise it passes to the
    // oldest touch left. The deltas are left alone for the completed handlers to read.
    screenPos_ = touches_.empty() ? p : touches_.front();
}

// Drops the touch without calling any handler, so a pan cut short gets no completed event. When
// the last touch goes, a gesture under way becomes Failed, and one that had already ended or
// failed goes back to Idle.
void Gesture::touchCancelled(int id) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end()) return;
    size_t i = static_cast<size_t>(it - ids_.begin());
    ids_.erase(ids_.begin() + static_cast<long>(i));
    touches_.erase(touches_.begin() + static_cast<long>(i));
    startPositions_.erase(startPositions_.begin() + static_cast<long>(i));
    if (ids_.empty()) setState(state() == State::Began || state() == State::Changed ? State::Failed : State::Idle);
}

void Gesture::onDisable() {
    // touchCancelled erases from ids_, so the loop runs over a copy.
    auto ids = ids_;
    for (int id : ids) touchCancelled(id);
    ids_.clear();
    touches_.clear();
    startPositions_.clear();
    setState(State::Idle);
    forgetGesture(this);
}

namespace {
bool movedPastThreshold(const std::vector<Vec2>& now, const std::vector<Vec2>& start) {
    float t = Gesture::moveThreshold();
    for (size_t i = 0; i < now.size() && i < start.size(); ++i)
        if ((now[i] - start[i]).length() > t) return true;
    return false;
}
bool tracks(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
}  // namespace

// ---- PressGesture -----------------------------------------------------------------

void PressGesture::touchBegan(int id, Vec2 screen) {
    // Read before trackBegin adds the id: only the first finger completes the press, and further
    // ones are just tracked until all are up.
    bool first = ids_.empty();
    trackBegin(id, screen);
    if (!first) return;
    setState(State::Ended);
    fire(2);
}
void PressGesture::touchMoved(int id, Vec2 screen) { trackMove(id, screen); }
void PressGesture::touchEnded(int id, Vec2 screen) {
    if (!tracks(ids_, id)) return;
    trackEnd(id, screen);
    if (ids_.empty()) setState(State::Idle);
}

// ---- ReleaseGesture ---------------------------------------------------------------

void ReleaseGesture::touchBegan(int id, Vec2 screen) {
    bool first = ids_.empty();
    trackBegin(id, screen);
    if (!first) return;
    setState(State::Began);
    fire(0);
}
void ReleaseGesture::touchMoved(int id, Vec2 screen) { trackMove(id, screen); }
void ReleaseGesture::touchEnded(int id, Vec2 screen) {
    if (!tracks(ids_, id)) return;
    trackEnd(id, screen);
    if (!ids_.empty()) return;
    setState(State::Ended);
    fire(2);
}

// ---- TapGesture -------------------------------------------------------------------

void TapGesture::touchBegan(int id, Vec2 screen) {
    if (ids_.empty()) {
        // A failure lasts until all fingers are up, so adding a finger after a drag can't revive
        // the tap.
        failed_ = false;
        setState(State::Began);
    }
    trackBegin(id, screen);
}
void TapGesture::touchMoved(int id, Vec2 screen) {
    if (!tracks(ids_, id)) return;
    trackMove(id, screen);
    if (!failed_ && movedPastThreshold(touches_, startPositions_)) {
        failed_ = true;
        setState(State::Failed);
    }
}
void TapGesture::touchEnded(int id, Vec2 screen) {
    if (!tracks(ids_, id)) return;
    trackEnd(id, screen);
    if (!ids_.empty()) return;
    if (failed_) {
        setState(State::Failed);
        return;
    }
    setState(State::Ended);
    fire(2);
}

// ---- PanGesture -------------------------------------------------------------------

void PanGesture::touchBegan(int id, Vec2 screen) {
    if (ids_.empty()) panning_ = false;
    trackBegin(id, screen);
}
void PanGesture::touchMoved(int id, Vec2 screen) {
    if (!tracks(ids_, id)) return;
    trackMove(id, screen);
    if (panning_) {
        setState(State::Changed);
        fire(1);
        return;
    }
    // With a threshold of 6 pixels, a first move of 4 is only tracked; a second move of 4 in the
    // same direction starts the pan with a movement of 8.
    if (!movedPastThreshold(touches_, startPositions_)) return;
    panning_ = true;
    // The first movement reported is everything since the touch began, so a handler
    // adding up the movements follows the finger exactly.
    std::tie(deltaWorld_, deltaLocal_) = deltasFor(*this, centroid(startPositions_), centroid(touches_));
    setState(State::Began);
    fire(0);
}
void PanGesture::touchEnded(int id, Vec2 screen) {
    if (!tracks(ids_, id)) return;
    // Compared before trackEnd, which erases the stored position. A release at a new point gives a
    // changed event before any completed one, so no movement is missing from a handler's sum; a
    // release in place gives no changed event.
    bool moved = false;
    if (panning_) {
        auto it = std::find(ids_.begin(), ids_.end(), id);
        moved = !(touches_[static_cast<size_t>(it - ids_.begin())] == screen);
    }
    trackEnd(id, screen);
    if (moved) {
        setState(State::Changed);
        fire(1);
    }
    if (!ids_.empty()) return;
    if (!panning_) {
        setState(State::Idle);
        return;
    }
    panning_ = false;
    setState(State::Ended);
    fire(2);
}

// ---- TouchRouter ------------------------------------------------------------------

TouchRouter& TouchRouter::get() {
    static TouchRouter r;
    return r;
}

GameObject* TouchRouter::hitTest(Vec2 screen) const {
    // Front-most: camera depth, then sorting layer, then order in layer, then the object
    // made later.
    using Key = std::tuple<int, int, int, uint64_t, size_t>;
    Key best{};
    GameObject* hit = nullptr;
    std::vector<Camera*> cams = Camera::all();
    std::reverse(cams.begin(), cams.end());  // highest depth first
    for (Collider2D* c : Physics::get().colliders()) {
        if (!c->isActiveAndEnabled()) continue;
        GameObject* o = c->gameObject();
        if (!hasGesture(o)) continue;
        const Renderer* r = orderingRenderer(o);
        int layer = r ? r->sortingLayerIndex() : SortingLayers::index("Default");
        int order = r ? r->sortingOrder() : 0;
        float z = o->transform().position().z;
        size_t compIndex = 0;
        for (auto& p : o->components()) {
            if (p.get() == c) break;
            ++compIndex;
        }
        // True means the point is inside the collider, even if it is not the new best, which lets
        // the camera loop stop at the first camera that hits it.
        auto consider = [&](int depth, Vec2 world) {
            if (!c->overlapPoint(world)) return false;
            // Tuples compare left to right, so layer 2 with order 0 beats layer 1 with order 99 at
            // the same depth. compIndex only tells apart colliders of one object and cannot change
            // the object returned.
            Key k{depth, layer, order, o->id(), compIndex};
            if (!hit || k > best) {
                best = k;
                hit = o;
            }
            return true;
        };
        if (cams.empty()) {
            consider(0, App::get().screenToWorld(screen));
            continue;
        }
        for (Camera* cam : cams) {
            if (r && !cam->drawsLayer(r->sortingLayer())) continue;
            if (consider(cam->depth, cam->screenToWorld({screen.x, screen.y, z}).xy())) break;
        }
    }
    return hit;
}

void TouchRouter::touchDown(int id, Vec2 screen) {
    if (findTouch(id)) touchUp(id, screen);  // a lost release: end the old touch first
    TouchRec rec{id, {}};
    for (GameObject* o = hitTest(screen); o; o = o->parent())
        for (auto* g : o->getComponents<Gesture>())
            if (g->isActiveAndEnabled()) rec.gestures.push_back(g);
    auto offered = rec.gestures;
    // The record must be in the table before touchBegan runs, as stillOffered looks it up there. A
    // touch that hit nothing is recorded too, with no gestures, and counts in activeTouchCount.
    touchTable().push_back(std::move(rec));
    for (Gesture* g : offered)
        if (stillOffered(id, g)) g->touchBegan(id, screen);
}

void TouchRouter::touchMove(int id, Vec2 screen) {
    TouchRec* t = findTouch(id);
    if (!t) return;
    auto offered = t->gestures;
    for (Gesture* g : offered)
        if (stillOffered(id, g)) g->touchMoved(id, screen);
}

void TouchRouter::touchUp(int id, Vec2 screen) {
    TouchRec* t = findTouch(id);
    if (!t) return;
    auto offered = t->gestures;
    for (Gesture* g : offered)
        if (stillOffered(id, g)) g->touchEnded(id, screen);
    auto& table = touchTable();
    // Removed by id and only now: stillOffered needs the record during the callbacks, and those
    // may have changed the table, leaving t stale.
    table.erase(std::remove_if(table.begin(), table.end(), [id](const TouchRec& r) { return r.id == id; }), table.end());
}

void TouchRouter::cancelAll() {
    // The table is emptied before any gesture is told, so activeTouchCount already returns 0
    // during the cancels.
    auto table = std::move(touchTable());
    touchTable().clear();
    for (auto& t : table)
        for (Gesture* g : t.gestures) g->touchCancelled(t.id);
}

size_t TouchRouter::activeTouchCount() const { return touchTable().size(); }

}  // namespace eng
