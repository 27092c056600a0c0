// The World: the scene's root objects, the layer names, the frame loop and its clock, routines,
// delayed calls, the random source, the debug log, raw input and the services.
//
// There are no hidden globals: everything a component needs is reached through its World.
//
// One frame (beginFrame + endFrame, or step):
//   1. the clock advances by the frame duration; queued pointer events become this frame's events
//      and every registered FrameSystem's earlyUpdate runs (interface events, gestures);
//   2. components that have not started run start();
//   3. update() of every active component, then lateUpdate() of every active component;
//   4. the shell draws (between beginFrame and endFrame);
//   5. routines waiting for the end of the frame resume, those whose seconds have run out resume,
//      due delayed calls run, and objects and components marked for removal are removed.
#pragma once

#include "engine/function_ref.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/random.hpp"
#include "engine/render_data.hpp"
#include "engine/resources.hpp"
#include "engine/services.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lv {

struct Clock {
    double time = 0;     // frame time: seconds since the start, at the current frame
    float deltaTime = 0; // duration of the current frame
    long frameCount = 0; // frames begun so far
    int targetFrameRate = -1;
    int screenWidth = 1920; // pixels
    int screenHeight = 1080;
    // Screen pixels per CSS pixel (the page's device pixel ratio, the window's content scale):
    // what the shell gives, 1 where it gives nothing.
    float pixelRatio = 1;
};

// A piece of the engine that runs at the start of every frame, before any component starts
// (the interface event system, the gesture layer). Lower order runs first.
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual int order() const { return 0; }
    virtual void earlyUpdate(World& world) = 0;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Clock clock;
    Log log;
    Random random;
    Input input;
    Services services;
    Resources resources;
    SceneCaptures captures; // views of the scene for the renderer to draw into textures

    // Roots and lookup.
    GameObject* createRoot(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // "Root/child/..." from the roots; nullptr when absent.
    GameObject* find(std::string_view path) const;
    // As find(), logging "<path> not found" when absent.
    GameObject* require(std::string_view path) const;
    // The first object named exactly `name`, depth first over the roots in order.
    GameObject* findByName(std::string_view name) const;
    std::vector<GameObject*> findAllByName(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // The first component of type T, objects depth first over the roots in order (those below a
    // root marked for removal left out); remembered as objectsOfType is.
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        for (T* t : objectsOfType<T>(includeInactive)) {
            const GameObject* root = &t->gameObject();
            while (root->parent_) root = root->parent_;
            if (!root->removing_) return t;
        }
        return nullptr;
    }
    // Every component of type T, objects depth first in sibling order (those marked for removal
    // included), inactive objects' only when asked.
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        return objectsOfType<T>(includeInactive).toVector();
    }
    // As findObjectsOfType without a copy; the answer is remembered until the scene's structure
    // changes (see structureGeneration), so the range is valid until then.
    template <class T> TypedRange<T> objectsOfType(bool includeInactive = false) const {
        return TypedRange<T>(objectsOf(GameObject::typeKey<T>(), &GameObject::castAll<T>, includeInactive));
    }
    // Visits every object depth first in sibling order.
    void forEachObject(FunctionRef<void(GameObject&)> fn) const;
    // True when `o` is one of the objects forEachObject visits (in the scene and not marked for
    // removal). `o` may point to an object that was removed already.
    bool contains(const GameObject* o) const;
    // Changes whenever objects are created, removed or marked for removal, moved in the
    // hierarchy, activated or deactivated, and whenever components are added, removed or marked
    // for removal. Equal values mean the same objects and components in the same places.
    uint64_t structureGeneration() const { return generation_; }

    // What a part of the engine derives from the scene and keeps from frame to frame (the
    // interface's trees, for instance): one value of each type, made empty on first use and owned
    // by the World. Its user decides when it is out of date (structureGeneration).
    template <class T> T& derived() const {
        const void* key = GameObject::typeKey<T>();
        for (auto& d : derived_)
            if (d.key == key) return *static_cast<T*>(d.value.get());
        return *static_cast<T*>(derived_.emplace_back(Derived{key, std::make_shared<T>()}).value.get());
    }

    // Layers by name: 32 slots; 0 is "Default", 5 is "UI". -1 for an unknown name.
    int layerIndex(std::string_view name) const;
    int addLayer(std::string name);
    const std::string& layerName(int index) const;
    uint32_t layerMask(std::initializer_list<std::string_view> names) const;

    // Removal at the end of the frame: onDestroy, routines stopped, then deleted.
    void destroy(GameObject* obj);
    void destroy(Component* c);

    // Creation steps of components that were added and whose objects are active.
    void awakePending();

    // The frame.
    void beginFrame(float dt);
    void endFrame();
    void step(float dt) {
        beginFrame(dt);
        endFrame();
    }
    void addSystem(FrameSystem* s);
    void removeSystem(FrameSystem* s);

    // Routines.
    RoutineHandle startRoutine(Component* owner, Routine r);
    void stopRoutine(RoutineHandle h);
    void stopRoutinesOf(Component* owner);
    bool isRunning(RoutineHandle h) const;
    size_t routineCount() const;

    // Delayed calls by name.
    void invoke(Component* owner, std::string name, float delaySeconds, std::function<void()> fn);
    void cancelInvoke(Component* owner, const std::string& name);
    bool isInvoking(Component* owner, const std::string& name) const;

  private:
    friend class GameObject;
    void registerPending(Component* c) { pendingAwake_.push_back(c); }
    void structureChanged() { ++generation_; }
    const std::vector<void*>& objectsOf(const void* key, GameObject::CastAll cast,
                                        bool includeInactive) const;
    void collectActive(GameObject& o, std::vector<Component*>& out);
    // Whether `c`, from this frame's list, still takes part: while the structure is as it was
    // when the list of candidates was made, its object is active and nothing is marked for removal.
    bool takesPart(const Component* c) const {
        return generation_ == candidatesGeneration_ ? c->enabled : c->isActiveAndEnabled();
    }
    void resumeRoutines();
    void runInvokes();
    void removeMarked();

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::array<std::string, 32> layers_;
    std::vector<Component*> pendingAwake_;
    std::vector<FrameSystem*> systems_;
    std::vector<GameObject*> toRemove_;
    std::vector<Component*> componentsToRemove_;
    std::vector<Component*> frameComponents_;
    // The components of active objects, none marked for removal, in frame order: remade only when
    // the structure changes (see structureGeneration); each frame takes the enabled, awoken ones.
    std::vector<Component*> candidates_;
    uint64_t candidatesGeneration_ = 0;
    std::vector<FrameSystem*> frameSystems_;

    uint64_t generation_ = 1;
    struct TypeQuery {
        const void* key;
        bool includeInactive;
        uint64_t generation;
        std::vector<void*> found;
    };
    mutable std::vector<TypeQuery> typeQueries_;
    mutable std::vector<const GameObject*> liveObjects_; // sorted
    struct Derived {
        const void* key;
        std::shared_ptr<void> value;
    };
    mutable std::vector<Derived> derived_;
    mutable uint64_t liveGeneration_ = 0;

    struct RoutineEntry;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;

    struct Invoke {
        Component* owner;
        std::string name;
        double due;
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<Invoke> invokes_;
};

} // namespace lv
