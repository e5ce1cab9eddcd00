#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/game_object.h"
#include "engine/routine.h"

namespace eng {

using SceneBuilder = std::function<void(World&)>;
// A template builder creates its objects (the returned root first) under `parent`.
using PrefabBuilder = std::function<GameObject*(World&, GameObject* parent)>;

// A background scene load: it switches at the end of a later frame.
struct SceneLoad {
    std::string scene;
    bool isDone = false;
    float progress = 0;
};

// All objects, scenes, templates and routines of the running game. There is one world,
// reached with World::get() (the engine's service); tests may create their own through
// World::reset().
class World {
public:
    static World& get();
    // Destroys everything (also persistent objects) and clears registrations made at run
    // time; the statically registered scenes and templates stay.
    static void reset();

    World();
    ~World();

    // ---- objects ----
    // Creates an active object (a root when parent is null).
    GameObject* create(std::string name, GameObject* parent = nullptr);
    // Destroys at the end of the frame (the object and its subtree are inactive from now on
    // for find/tag searches).
    void destroy(GameObject* o);
    // Destroys now. Not from inside the object's own callbacks.
    void destroyImmediate(GameObject* o);
    // The root of `o` survives scene changes.
    void dontDestroyOnLoad(GameObject* o);

    // Active object by name; a name with '/' is a path from a root ("Canvas/Panel/OK").
    GameObject* find(std::string_view nameOrPath) const;
    // First active object with the tag, in creation order.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto* r : roots_)
            if (auto t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* r : roots_) {
            auto v = r->getComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Every live object, depth-first from each root, inactive ones included.
    void forEachObject(const std::function<void(GameObject*)>& fn) const;
    size_t objectCount() const { return objects_.size(); }

    // ---- scenes ----
    static void registerScene(const std::string& name, SceneBuilder b);
    static bool hasScene(const std::string& name);
    static std::vector<std::string> sceneNames();
    // Switches at the end of the current frame: every object that is not persistent is
    // destroyed, the new scene is built (all its objects awake and enabled before any starts).
    void loadScene(const std::string& name);
    // A background load: switches at the end of the next frame.
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    const std::string& activeSceneName() const { return activeScene_; }
    // Runs a pending scene switch now (the app calls this at the end of each frame; tests
    // may call it to build a scene at once).
    void applyPendingSceneLoad();
    // Builds the named scene right now (test harnesses, start-up).
    void loadSceneNow(const std::string& name);

    // ---- templates ("Prefabs/...") ----
    static void registerPrefab(const std::string& path, PrefabBuilder b);
    static bool hasPrefab(const std::string& path);
    // Builds the template under `parent`; returns its root (nullptr and a log line when unknown).
    GameObject* instantiate(const std::string& path, GameObject* parent = nullptr);

    // While a batch is open, new components wait with awake/onEnable until it closes, so
    // builders can set fields first and everything created together is ready together.
    class Batch {
    public:
        explicit Batch(World& w);
        ~Batch();
    private:
        World& w_;
    };

    // ---- per frame (called by the app) ----
    void runStarts();          // start() of every component that has not started yet
    void runUpdate();          // update()
    void runRoutines();        // resumes routines whose wait is over
    void runLateUpdate();      // lateUpdate()
    void runFixedUpdate();     // fixedUpdate()
    void endFrame();           // deferred destroys, then a pending scene switch
    uint64_t frameCount() const { return frame_; }
    // The current frame is the first of a scene switched to at the end of the last one: it
    // runs the scene's starts and updates but is not drawn (the app keeps the last picture).
    bool firstFrameHidden() const { return firstFrameHidden_; }

    // ---- routines (used by Component) ----
    RoutineHandle startRoutine(Component* owner, Routine r);
    void stopRoutine(RoutineHandle h);
    void stopRoutinesOf(Component* owner);
    void stopRoutinesOfObject(GameObject* o);  // the object and its subtree
    size_t routineCount() const;

    // Called by GameObject/Component (lifecycle bookkeeping).
    void componentAdded(Component* c);
    void activationChanged(GameObject* o);
    void componentEnabledChanged(Component* c);

private:
    friend class GameObject;
    struct RoutineRec {
        uint64_t id;
        Component* owner;
        Routine::Handle handle;
        bool running = false;
        bool dead = false;
    };
    bool stepRoutine(RoutineRec& r);
    void destroyRoutine(RoutineRec& r);
    void flushBatch();
    void bringUp(GameObject* o);       // awake + onEnable of the subtree as needed
    void bringDown(GameObject* o);     // onDisable of the subtree as needed
    void killObject(GameObject* o);    // onDisable, onDestroy, free (subtree)
    void collectDestroyed();
    void switchScene(const std::string& name);
    void forEachActiveComponent(const std::function<void(Component*)>& fn);

    std::unordered_map<uint64_t, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<Component*> batchPending_;
    int batchDepth_ = 0;
    uint64_t nextId_ = 1;
    uint64_t frame_ = 0;
    std::string activeScene_;
    std::string pendingScene_;
    std::shared_ptr<SceneLoad> pendingAsync_;
    int asyncFrames_ = 0;
    bool firstFrameHidden_ = false;
    int framesUntilLoaded_ = 0;  // end of frames until Resources::sceneLoaded()
    std::list<RoutineRec> routines_;
    uint64_t nextRoutineId_ = 1;
};

// Registers scenes and templates from any game source file:
//   LUMO_SCENE("Map", buildMapScene);
//   LUMO_PREFAB("Prefabs/UI/ExplainBadge", buildExplainBadge);
struct SceneRegistrar {
    SceneRegistrar(const char* name, SceneBuilder b) { World::registerScene(name, std::move(b)); }
};
struct PrefabRegistrar {
    PrefabRegistrar(const char* path, PrefabBuilder b) { World::registerPrefab(path, std::move(b)); }
};
#define LUMO_CAT2(a, b) a##b
#define LUMO_CAT(a, b) LUMO_CAT2(a, b)
#define LUMO_SCENE(name, fn) static ::eng::SceneRegistrar LUMO_CAT(lumoScene_, __LINE__)(name, fn)
#define LUMO_PREFAB(path, fn) static ::eng::PrefabRegistrar LUMO_CAT(lumoPrefab_, __LINE__)(path, fn)

}  // namespace eng
