// Scene objects and components.
//
// A GameObject has a name, a tag, a layer (an index into the World's layer names), an active flag,
// a parent and children in sibling order, a local transform (position, rotation, scale) and
// components. The World owns the root objects; an object owns its children and components, so a
// raw pointer to either stays valid until the World removes it at the end of a frame.
//
// Lookup: `find("a/b")` follows exact, case-sensitive names below this object; `findOrNull` style
// calls return nullptr, the checked `require` logs one line naming what was not found below what.
//
// Components: subclasses of Component carry their class name (LV_COMPONENT). The World calls
// awake() when the component is created (or first activated), start() once before its first
// frame, update() every frame, lateUpdate() after all updates, and onDestroy() at removal; only
// components whose object is active in the hierarchy and which are enabled take part.
#pragma once

#include "engine/math.hpp"
#include "engine/routine.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lv {

class World;
class GameObject;

class Component {
  public:
    virtual ~Component() = default;
    virtual const char* typeName() const = 0;

    GameObject& gameObject() const { return *object_; }
    World& world() const;
    bool enabled = true;
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void start() {}
    // A component whose class leaves these as they are is not called for them again: most of a
    // scene's components (the interface's rectangles, pictures and texts) do nothing per frame.
    virtual void update() { updates_ = false; }
    virtual void lateUpdate() { lateUpdates_ = false; }
    virtual void onDestroy() {}

    // Routines and delayed calls owned by this component; they end when it is removed.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle& h);
    void invoke(std::string name, float delaySeconds, std::function<void()> fn);
    void cancelInvoke(const std::string& name);

  private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool removing_ = false;
    bool updates_ = true, lateUpdates_ = true;
};

#define LV_COMPONENT(Name)                                                                                   \
    const char* typeName() const override {                                                                  \
        return #Name;                                                                                        \
    }

// A view of remembered lookup results of type T (GameObject::componentRange,
// World::objectsOfType), valid until the answer is forgotten.
template <class T> class TypedRange {
  public:
    class iterator {
      public:
        explicit iterator(void* const* p) : p_(p) {}
        T* operator*() const { return static_cast<T*>(*p_); }
        iterator& operator++() {
            ++p_;
            return *this;
        }
        bool operator!=(const iterator& o) const { return p_ != o.p_; }
        bool operator==(const iterator& o) const { return p_ == o.p_; }

      private:
        void* const* p_;
    };
    explicit TypedRange(const std::vector<void*>& v) : begin_(v.data()), end_(v.data() + v.size()) {}
    iterator begin() const { return iterator(begin_); }
    iterator end() const { return iterator(end_); }
    size_t size() const { return size_t(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    std::vector<T*> toVector() const {
        std::vector<T*> out;
        out.reserve(size());
        for (T* t : *this) out.push_back(t);
        return out;
    }

  private:
    void* const* begin_;
    void* const* end_;
};

class GameObject {
  public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    World& world() const { return *world_; }

    // Active flags.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return children_[i].get(); }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* createChild(std::string childName);
    // Moves this object under `newParent` (nullptr: to the roots), keeping its world pose.
    void setParent(GameObject* newParent, bool keepWorldPose = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // "root/child/grandchild", from a root object.
    std::string path() const;
    bool isBelow(const GameObject* ancestor) const;
    // This object or one above it was destroyed and goes at the end of the frame.
    bool isMarkedForRemoval() const;

    // Lookup below this object by "/"-separated exact names; nullptr when absent.
    GameObject* find(std::string_view relPath) const;
    // Direct child by exact name.
    GameObject* findChild(std::string_view childName) const;
    // As find(), but logs "<path> not found below <this path>" when absent.
    GameObject* require(std::string_view relPath) const;

    // Transform.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::one();
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 e) { setRotation(fromEuler(e)); }
    Vec3 localEulerAngles() const { return toEuler(localRotation); }
    void setLocalEulerAngles(Vec3 e) { localRotation = fromEuler(e); }
    Vec3 lossyScale() const;
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    // Turns the forward axis towards `target`, keeping up as close to `worldUp` as possible.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    // Turns by `degrees` about the world `axis` through `point` (position and rotation).
    void rotateAround(Vec3 point, Vec3 axis, float degrees);

    // Components.
    template <class T, class... Args> T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T> T* getComponent() const {
        const auto& found = componentsOf(typeKey<T>(), &castAll<T>);
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    template <class T> std::vector<T*> getComponents() const { return componentRange<T>().toVector(); }
    // The components of type T in component order without a copy. The range is valid until a
    // component is added to or removed from this object; loops that may do so use getComponents.
    template <class T> TypedRange<T> componentRange() const {
        return TypedRange<T>(componentsOf(typeKey<T>(), &castAll<T>));
    }
    // This object first, then its subtree depth first in sibling order.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : componentRange<T>()) out.push_back(t);
        for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    // This object, then its parents.
    template <class T> T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void removeComponent(Component* c);

  private:
    friend class World;
    void attach(std::unique_ptr<Component> c);

    // Type lookups are remembered per object: for each type asked for, the matching components
    // (as T*, in component order, without those marked for removal). Any change to the component
    // list or to a component's removal mark forgets them.
    using CastAll = void (*)(const std::vector<std::unique_ptr<Component>>&, std::vector<void*>&);
    template <class T> static const void* typeKey() {
        static char key; // only its address is used: one per type in the program
        return &key;
    }
    template <class T>
    static void castAll(const std::vector<std::unique_ptr<Component>>& list, std::vector<void*>& out) {
        for (auto& c : list)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removing_)
                out.push_back(const_cast<std::remove_cv_t<T>*>(t));
    }
    const std::vector<void*>& componentsOf(const void* key, CastAll cast) const;
    void forgetComponentTypes() { typeCache_.clear(); }
    struct TypeCacheEntry {
        const void* key;
        std::vector<void*> found;
    };
    mutable std::vector<TypeCacheEntry> typeCache_;
    World* world_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool removing_ = false;
};

} // namespace lv
