/*
 * Owns the game objects, calls their components' lifecycle methods, steps routines and switches
 * scenes. Components made while a Batch is open are queued, then awoken and enabled together when
 * the outermost Batch closes; outside one this happens at once. The per-frame run methods walk a
 * snapshot of the active components, and update calls go only to those runStarts has started.
 * Destroying an object or asking for a scene mostly just records the wish: endFrame frees the
 * objects first, then switches scenes, so running callbacks do not lose the tree under them.
 */
#include "engine/world.h"

#include "engine/resources.h"

#include <algorithm>

#include "engine/gestures.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/time.h"

namespace eng {

namespace {
std::map<std::string, SceneBuilder>& sceneTable() {
    static std::map<std::string, SceneBuilder> t;
    return t;
}
std::map<std::string, PrefabBuilder>& prefabTable() {
    static std::map<std::string, PrefabBuilder> t;
    return t;
}
std::unique_ptr<World>& worldSlot() {
    static std::unique_ptr<World> w;
    return w;
}
}  // namespace

World& World::get() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<World>();
    return *w;
}

void World::reset() {
    // The slot keeps the old world during the teardown, so callbacks that ask for World::get()
    // still reach the world they belong to.
    auto& w = worldSlot();
    if (w) {
        // Tear down everything, persistent objects included.
        auto roots = w->roots_;
        // Walks a copy, since killObject erases the root from roots_.
        for (auto* r : roots) w->killObject(r);
        w->collectDestroyed();
        w->routines_.clear();
    }
    w = std::make_unique<World>();
    Physics::get().reset();
}

World::World() = default;

World::~World() {
    // The records hold bare coroutine handles, so the frames must be destroyed by hand.
    for (auto& r : routines_) destroyRoutine(r);
    routines_.clear();
}

// ---- objects ------------------------------------------------------------

GameObject* World::create(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(this, nextId_++, std::move(name)));
    GameObject* raw = obj.get();
    // objects_ is the owner; the roots and children lists hold plain pointers, which killObject
    // must unlink before it erases the entry here.
    objects_.emplace(raw->id(), std::move(obj));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    return raw;
}

// Disables the subtree and ends its routines now, and marks it so that searches and walks pass
// over it. The memory and the onDestroy calls wait for collectDestroyed. A second call on the same
// object, or on a child of it, does nothing.
void World::destroy(GameObject* o) {
    if (!o || o->destroyed_) return;
    bool was = o->activeInHierarchy();
    if (was) bringDown(o);
    std::function<void(GameObject*)> mark = [&](GameObject* g) {
        g->destroyed_ = true;
        for (auto* c : g->children_) mark(c);
    };
    mark(o);
    // Only the top object is queued, because killObject takes its children along.
    pendingDestroy_.push_back(o);
}

// Frees the subtree before returning, so the caller must not use pointers into it afterwards.
void World::destroyImmediate(GameObject* o) {
    if (!o) return;
    killObject(o);
}

void World::dontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    while (o->parent_) o = o->parent_;
    // The flag goes on the root because switchScene tests roots only; a whole tree therefore
    // survives, not just the object passed in.
    o->persistent_ = true;
}

namespace {
// Depth first, a parent before its children and siblings in order. An inactive or destroyed object
// hides everything below it.
GameObject* findActiveByName(const std::vector<GameObject*>& list, std::string_view name) {
    for (auto* o : list) {
        if (o->destroyed() || !o->activeSelf()) continue;
        if (o->name() == name) return o;
        if (auto f = findActiveByName(o->children(), name)) return f;
    }
    return nullptr;
}
// Works in two ways: with `first` set it stops at the first match and `out` may be null; without
// it, matches are gathered in `out`, including those below another match.
void collectTag(const std::vector<GameObject*>& list, std::string_view tag, std::vector<GameObject*>* out,
                GameObject** first) {
    for (auto* o : list) {
        if (o->destroyed() || !o->activeSelf()) continue;
        if (o->tag() == tag) {
            if (first) {
                *first = o;
                return;
            }
            out->push_back(o);
        }
        collectTag(o->children(), tag, out, first);
        if (first && *first) return;
    }
}
}  // namespace

GameObject* World::find(std::string_view nameOrPath) const {
    auto slash = nameOrPath.find('/');
    // A plain name is searched at any depth. With a slash the first part must name a root: "A/B/C"
    // looks for root "A" and hands "B/C" to its own find.
    if (slash == std::string_view::npos) return findActiveByName(roots_, nameOrPath);
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (auto* r : roots_) {
        if (r->destroyed_ || !r->active_ || r->name_ != rootName) continue;
        GameObject* g = r->find(nameOrPath.substr(slash + 1));
        // A miss or an inactive result moves on to the next root, as several may share a name.
        if (g && g->activeInHierarchy()) return g;
    }
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* first = nullptr;
    collectTag(roots_, tag, nullptr, &first);
    return first;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    collectTag(roots_, tag, &out, nullptr);
    return out;
}

// Inactive objects are visited too. The children are walked in place, so `fn` must not add, remove
// or free children while their list is being walked.
void World::forEachObject(const std::function<void(GameObject*)>& fn) const {
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (o->destroyed_) return;
        fn(o);
        for (auto* c : o->children_) walk(c);
    };
    auto roots = roots_;
    for (auto* r : roots) walk(r);
}

// ---- lifecycle ------------------------------------------------------------

World::Batch::Batch(World& w) : w_(w) { ++w_.batchDepth_; }
World::Batch::~Batch() {
    // Batches nest: a template made inside a scene builder leaves its components queued until the
    // scene's own batch closes.
    if (--w_.batchDepth_ == 0) w_.flushBatch();
}

void World::componentAdded(Component* c) {
    if (batchDepth_ > 0) {
        c->inBatch_ = true;
        batchPending_.push_back(c);
        return;
    }
    // On an inactive object nothing is called yet; bringUp awakes the component when the object
    // becomes active.
    if (!c->object_->activeInHierarchy()) return;
    c->awoken_ = true;
    c->awake();
    // Tested afresh because awake may have disabled or destroyed the component or switched off its
    // object. The flag is set before onEnable so that a change made inside it cannot enable the
    // component twice.
    if (c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy() && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->onEnable();
    }
}

void World::flushBatch() {
    // The depth is already 0 here, so components added by the callbacks below are handled at once,
    // or queued in a batch of their own, and do not disturb this list.
    auto pending = std::move(batchPending_);
    batchPending_.clear();
    // Cleared for the whole list before the first awake, so that a bringUp caused by a callback no
    // longer skips these components.
    for (auto* c : pending) c->inBatch_ = false;
    // All awake first, then all enabled: everything created together is ready together.
    for (auto* c : pending) {
        // An earlier awake in this loop may have activated an object and so awoken this component
        // through bringUp already.
        if (c->destroyed_ || c->awoken_ || !c->object_->activeInHierarchy()) continue;
        c->awoken_ = true;
        c->awake();
    }
    for (auto* c : pending) {
        if (c->destroyed_ || !c->awoken_ || !c->enabled_ || c->enabledCalled_) continue;
        if (!c->object_->activeInHierarchy()) continue;
        c->enabledCalled_ = true;
        c->onEnable();
    }
}

// Brings up a subtree in two passes, awake for all and then onEnable, parents first. Inactive
// branches wait for their own activation, and components still in a batch are left to flushBatch.
// On a later activation awoken_ is still set, so only onEnable is called again.
void World::bringUp(GameObject* o) {
    if (!o->activeInHierarchy()) return;
    std::vector<Component*> comps;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        if (!g->active_ || g->destroyed_) return;
        for (auto& c : g->components_)
            if (!c->destroyed_ && !c->inBatch_) comps.push_back(c.get());
        for (auto* ch : g->children_) collect(ch);
    };
    collect(o);
    for (auto* c : comps) {
        if (c->awoken_ || c->destroyed_ || !c->object_->activeInHierarchy()) continue;
        c->awoken_ = true;
        c->awake();
    }
    for (auto* c : comps) {
        if (c->destroyed_ || !c->awoken_ || !c->enabled_ || c->enabledCalled_) continue;
        if (!c->object_->activeInHierarchy()) continue;
        c->enabledCalled_ = true;
        c->onEnable();
    }
}

void World::bringDown(GameObject* o) {
    std::vector<Component*> comps;
    std::vector<GameObject*> objs;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        objs.push_back(g);
        for (auto& c : g->components_)
            if (!c->destroyed_) comps.push_back(c.get());
        for (auto* ch : g->children_) collect(ch);
    };
    collect(o);
    // Routines end with their object.
    for (auto* g : objs) {
        for (auto& r : routines_)
            if (!r.dead && r.owner->object_ == g) {
                // A running routine has its frame on the call stack and cannot be destroyed here.
                // It is only flagged, and startRoutine or runRoutines destroys it once it has
                // suspended.
                if (r.running)
                    r.dead = true;
                else
                    destroyRoutine(r);
            }
    }
    for (auto* c : comps) {
        // onDisable goes only to components that had onEnable, so the two calls stay in pairs.
        if (!c->enabledCalled_) continue;
        c->enabledCalled_ = false;
        c->onDisable();
    }
}

// Switching on an object under an inactive parent lands in bringDown, which then finds no enabled
// component to disable.
void World::activationChanged(GameObject* o) {
    if (o->activeInHierarchy())
        bringUp(o);
    else
        bringDown(o);
}

void World::componentEnabledChanged(Component* c) {
    // Before awake only the flag counts: the enabling passes read it later.
    if (c->destroyed_ || !c->awoken_ || !c->object_->activeInHierarchy()) return;
    if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->onEnable();
    } else if (!c->enabled_ && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
    }
}

// Removes a subtree for good: callbacks first, while the tree is still linked, then the links and
// queued pointers, and the memory last.
void World::killObject(GameObject* o) {
    // Must come before destroyed_ is set below, so that the subtree is disabled as a whole before
    // the first onDestroy.
    if (o->activeInHierarchy()) bringDown(o);
    std::vector<GameObject*> objs;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        objs.push_back(g);
        for (auto* ch : g->children_) collect(ch);
    };
    collect(o);
    for (auto* g : objs) {
        g->destroyed_ = true;
        for (auto& c : g->components_) {
            stopRoutinesOf(c.get());
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
            }
            // A component that never had awake gets no onDestroy.
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->onDestroy();
            }
            c->destroyed_ = true;
        }
    }
    // Unlink from the tree.
    if (o->parent_) {
        auto& v = o->parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), o), v.end());
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
    }
    o->parent_ = nullptr;
    // Both queues hold plain pointers, so entries of this subtree must go before the objects are
    // freed, or collectDestroyed and flushBatch would follow them.
    pendingComponentDestroy_.erase(
        std::remove_if(pendingComponentDestroy_.begin(), pendingComponentDestroy_.end(),
                       [&](Component* c) { return std::find(objs.begin(), objs.end(), c->object_) != objs.end(); }),
        pendingComponentDestroy_.end());
    batchPending_.erase(std::remove_if(batchPending_.begin(), batchPending_.end(),
                                       [&](Component* c) {
                                           return std::find(objs.begin(), objs.end(), c->object_) != objs.end();
                                       }),
                        batchPending_.end());
    for (auto* g : objs) objects_.erase(g->id_);
}

void World::collectDestroyed() {
    // The lists are moved out first, so anything a callback destroys is queued for the next call.
    // Components go before objects, so that their object still exists during onDestroy.
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto* c : comps) {
        GameObject* o = c->object_;
        if (c->awoken_) c->onDestroy();
        auto& v = o->components_;
        v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; }), v.end());
    }
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto* o : objs) {
        if (objects_.count(o->id_)) killObject(o);
    }
}

// ---- per frame ------------------------------------------------------------

void World::forEachActiveComponent(const std::function<void(Component*)>& fn) {
    // Snapshot first: callbacks may create or destroy objects.
    std::vector<Component*> comps;
    comps.reserve(objects_.size() * 2);
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        if (!g->active_ || g->destroyed_) return;
        for (auto& c : g->components_)
            if (!c->destroyed_ && c->enabled_ && c->awoken_) comps.push_back(c.get());
        for (auto* ch : g->children_) collect(ch);
    };
    auto roots = roots_;
    for (auto* r : roots) collect(r);
    for (auto* c : comps) {
        // An earlier callback may have destroyed or disabled this component or switched off its
        // object since the snapshot.
        if (c->destroyed_ || !c->enabled_ || !c->object_->activeInHierarchy()) continue;
        fn(c);
    }
}

void World::runStarts() {
    // A start may create components that need a start too. If A creates B, B creates C and C
    // creates D, all four start in this call; one that D creates waits for the next. The limit
    // stops endless chains.
    for (int pass = 0; pass < 4; ++pass) {
        bool any = false;
        forEachActiveComponent([&](Component* c) {
            if (c->started_) return;
            c->started_ = true;
            any = true;
            c->start();
        });
        if (!any) break;
    }
}

void World::runUpdate() {
    // Routine waits are counted against this number, so it must rise once per frame.
    ++frame_;
    forEachActiveComponent([](Component* c) {
        // Components created since the last runStarts get no update before their start.
        if (c->started_) c->update();
    });
}

void World::runLateUpdate() {
    forEachActiveComponent([](Component* c) {
        if (c->started_) c->lateUpdate();
    });
}

void World::runFixedUpdate() {
    forEachActiveComponent([](Component* c) {
        if (c->started_) c->fixedUpdate();
    });
}

void World::endFrame() {
    collectDestroyed();
    // Cleared before any switch below, which sets it again, so a new scene's flag lasts through
    // the whole next frame.
    firstFrameHidden_ = false;
    if (framesUntilLoaded_ > 0 && --framesUntilLoaded_ == 0) {
        // The new scene has had its starts and its first drawing: what it did not take up
        // may go now.
        Resources::get().sceneLoaded();
    }
    if (pendingAsync_) {
        // With asyncFrames_ at 1, the first endFrame after the request reports 0.9 and the second
        // builds the scene.
        if (asyncFrames_ > 0) {
            --asyncFrames_;
            pendingAsync_->progress = 0.9f;
        } else {
            auto load = pendingAsync_;
            // Let go before the switch, so that a load asked for by the scene's builder is kept.
            pendingAsync_.reset();
            switchScene(load->scene);
            load->progress = 1.f;
            load->isDone = true;
        }
    }
    // Runs last: when both kinds of load are due, the plain one is built after the other and
    // stays. A loadScene made by the builder above is also applied here.
    applyPendingSceneLoad();
}

// ---- scenes ---------------------------------------------------------------

void World::registerScene(const std::string& name, SceneBuilder b) { sceneTable()[name] = std::move(b); }
bool World::hasScene(const std::string& name) { return sceneTable().count(name) > 0; }
std::vector<std::string> World::sceneNames() {
    std::vector<std::string> n;
    for (auto& [k, v] : sceneTable()) n.push_back(k);
    return n;
}

// Only the last name given before the end of the frame counts; an empty one means no load.
void World::loadScene(const std::string& name) { pendingScene_ = name; }

std::shared_ptr<SceneLoad> World::loadSceneAsync(const std::string& name) {
    auto l = std::make_shared<SceneLoad>();
    l->scene = name;
    pendingAsync_ = l;
    asyncFrames_ = 1;
    return l;
}

void World::applyPendingSceneLoad() {
    if (pendingScene_.empty()) return;
    std::string name = std::move(pendingScene_);
    // Cleared before the switch, so a builder may ask for another scene, which then waits for the
    // next endFrame.
    pendingScene_.clear();
    switchScene(name);
}

void World::loadSceneNow(const std::string& name) {
    pendingScene_.clear();
    switchScene(name);
    // Built outside a frame (start-up, tests): its first frame is drawn as usual.
    firstFrameHidden_ = false;
    // The release of unused resources falls due at the very next endFrame instead of the third.
    framesUntilLoaded_ = 1;
}

void World::switchScene(const std::string& name) {
    // The name is checked before anything is torn down, so an unknown one leaves the current scene
    // as it is.
    auto it = sceneTable().find(name);
    if (it == sceneTable().end()) {
        log("Scene '" + name + "' is not registered");
        return;
    }
    TouchRouter::get().cancelAll();
    // Frees what is already marked, persistent objects included, since the loop below passes those
    // over.
    collectDestroyed();
    auto roots = roots_;
    for (auto* r : roots)
        if (!r->persistent_) killObject(r);
    activeScene_ = name;
    // Left before its release was due: the scene before counts as loaded now.
    if (framesUntilLoaded_ > 0) Resources::get().sceneLoaded();
    Resources::get().sceneBuilding(name);
    // A scene built at the end of a frame starts in the next one and is drawn from the one
    // after: its starts and its first drawing then fall in different frames, and the screen
    // keeps the picture before it meanwhile. Its release of unused resources waits one
    // frame more, so it does not add to the first drawing.
    firstFrameHidden_ = true;
    framesUntilLoaded_ = 3;
    // Closes when the function returns, so the components awake only after the builder has
    // finished the whole scene.
    Batch b(*this);
    it->second(*this);
}

// ---- templates --------------------------------------------------------------

void World::registerPrefab(const std::string& path, PrefabBuilder b) { prefabTable()[path] = std::move(b); }
bool World::hasPrefab(const std::string& path) { return prefabTable().count(path) > 0; }

GameObject* World::instantiate(const std::string& path, GameObject* parent) {
    auto it = prefabTable().find(path);
    if (it == prefabTable().end()) {
        log("Template '" + path + "' is not registered");
        return nullptr;
    }
    // Closes after the builder returns, so the caller gets an object whose active components are
    // awake, unless an outer batch is still open.
    Batch b(*this);
    return it->second(*this, parent);
}

// ---- routines ---------------------------------------------------------------

RoutineHandle World::startRoutine(Component* owner, Routine r) {
    if (!owner || !owner->object_ || !owner->object_->activeInHierarchy() || owner->destroyed_) return {};
    // From here the record is responsible for destroying the coroutine frame.
    Routine::Handle h = r.release();
    if (!h) return {};
    routines_.push_back(RoutineRec{nextRoutineId_++, owner, h});
    // The reference is used after the step, which may itself start routines, so routines_ must be
    // a container whose references survive push_back.
    RoutineRec& rec = routines_.back();
    RoutineHandle handle{rec.id};
    // The routine runs at once up to its first wait. If it ends there, its record stays behind as
    // dead until runRoutines erases it.
    bool done = stepRoutine(rec);
    if (done || rec.dead) {
        destroyRoutine(rec);
    }
    return handle;
}

namespace {
bool waitReady(RoutineWait& w, uint64_t frame) {
    // An unstamped wait, such as that of a routine not yet begun, holds nothing back.
    if (!w.stamped) return true;
    if (frame <= w.startFrame) return false;  // never resumes in the frame the wait began
    switch (w.kind) {
        case RoutineWait::Kind::None: return true;
        // A wait for 3 frames begun in frame 10 resumes in frame 13; 0 or less counts as 1.
        case RoutineWait::Kind::Frames: return frame - w.startFrame >= static_cast<uint64_t>(std::max(1, w.frames));
        // The small allowance keeps rounding in the summed frame times from costing an extra
        // frame.
        case RoutineWait::Kind::Seconds: return Time::get().time() - w.startTime + 1e-6 >= w.seconds;
        case RoutineWait::Kind::RealSeconds: return Time::get().unscaledTime() - w.startTime + 1e-6 >= w.seconds;
        case RoutineWait::Kind::Until: return !w.until || w.until();
        case RoutineWait::Kind::Child: return false;
    }
    return true;
}
void stamp(RoutineWait& w, uint64_t frame) {
    if (w.stamped || w.kind == RoutineWait::Kind::None || w.kind == RoutineWait::Kind::Child) return;
    w.stamped = true;
    w.startFrame = frame;
    w.startTime = w.kind == RoutineWait::Kind::RealSeconds ? Time::get().unscaledTime() : Time::get().time();
}
// Advances one routine (and the routines it awaits). Returns true when it has finished.
bool advance(Routine::Handle h, uint64_t frame, const bool& dead) {
    // Works from the outer routine inwards. If a child began a 2-frame wait in frame 10, calls in
    // frames 10 and 11 return false; in frame 12 the child resumes, and if it finishes, the parent
    // goes on in the same call.
    while (true) {
        auto& p = h.promise();
        if (p.finished) return true;
        if (p.wait.kind == RoutineWait::Kind::Child) {
            auto child = Routine::Handle::from_address(p.wait.child.address());
            if (!advance(child, frame, dead)) return false;
            child.destroy();
            // Forgets the child just destroyed; destroyRoutine would otherwise follow the old
            // address and destroy it twice.
            p.wait = RoutineWait{};
            if (dead) return false;
        } else if (!waitReady(p.wait, frame)) {
            return false;
        }
        p.wait = RoutineWait{};
        h.resume();
        // `dead` refers to the record's own flag, which the resumed code can set by stopping
        // itself or destroying its object.
        if (dead) return h.promise().finished;
        if (h.promise().finished) return true;
        if (h.promise().wait.kind != RoutineWait::Kind::Child) {
            stamp(h.promise().wait, frame);
            return false;
        }
        // A nested routine starts at once: loop to run it.
    }
}
}  // namespace

bool World::stepRoutine(RoutineRec& r) {
    if (r.dead) return true;
    // While this is set, the stop methods only flag the record and leave its frame alone.
    r.running = true;
    bool done = advance(r.handle, frame_, r.dead);
    r.running = false;
    return done;
}

void World::destroyRoutine(RoutineRec& r) {
    // An empty handle means the frames are already gone, so a repeated call is harmless.
    if (!r.handle) {
        r.dead = true;
        return;
    }
    // Destroy the chain of nested routines first.
    std::vector<Routine::Handle> chain;
    for (Routine::Handle h = r.handle; h;) {
        chain.push_back(h);
        auto& w = h.promise().wait;
        if (w.kind == RoutineWait::Kind::Child && w.child && !h.promise().finished)
            h = Routine::Handle::from_address(w.child.address());
        else
            break;
    }
    // If A awaits B and B awaits C, the order is C, B, A: the addresses were collected beforehand,
    // so no freed frame is read.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
    r.handle = nullptr;
    r.dead = true;
}

void World::runRoutines() {
    // Routines started during the pass are appended and visited too, but a stamped wait keeps them
    // from resuming in the frame it began.
    for (auto it = routines_.begin(); it != routines_.end();) {
        RoutineRec& r = *it;
        if (!r.dead) {
            bool done = stepRoutine(r);
            if (done || r.dead) destroyRoutine(r);
        }
        // Records are erased here and not in the stop methods, so stopping a routine from inside a
        // step does not upset this loop.
        if (r.dead && !r.running) {
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

void World::stopRoutine(RoutineHandle h) {
    for (auto& r : routines_)
        if (r.id == h.id && !r.dead) {
            if (r.running)
                r.dead = true;
            else
                destroyRoutine(r);
        }
}

void World::stopRoutinesOf(Component* owner) {
    for (auto& r : routines_)
        if (r.owner == owner && !r.dead) {
            if (r.running)
                r.dead = true;
            else
                destroyRoutine(r);
        }
}

// Covers the object and everything below it, inactive children included.
void World::stopRoutinesOfObject(GameObject* o) {
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        for (auto& c : g->components_) stopRoutinesOf(c.get());
        for (auto* ch : g->children_) walk(ch);
    };
    walk(o);
}

size_t World::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r.dead) ++n;
    return n;
}

}  // namespace eng
