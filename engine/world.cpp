#include "engine/world.hpp"

#include <algorithm>

namespace lv {

struct World::RoutineEntry {
    uint64_t id = 0;
    coro::coroutine_handle<Routine::promise_type> h;
    Component* owner = nullptr;
    double waitStart = 0;
    bool running = false;
    bool stopRequested = false;
    bool dead = false;
};

// ---- Construction -------------------------------------------------------------------------------

World::World() {
    // The two layers everything relies on, at their customary numbers; the scene names its own.
    layers_[0] = "Default";
    layers_[5] = "UI";
}

World::~World() {
    for (auto& r : routines_)
        if (!r->dead && r->h) r->h.destroy();
    routines_.clear();
    roots_.clear();
}

// ---- Objects and lookup -------------------------------------------------------------------------

GameObject* World::createRoot(std::string name) {
    roots_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    structureChanged();
    return roots_.back().get();
}

GameObject* World::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->removing_ || r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* o = r->find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

GameObject* World::require(std::string_view path) const {
    GameObject* o = find(path);
    if (!o) const_cast<Log&>(log).error(std::string(path) + " not found");
    return o;
}

const std::vector<void*>& World::objectsOf(const void* key, GameObject::CastAll cast,
                                           bool includeInactive) const {
    TypeQuery* q = nullptr;
    for (auto& e : typeQueries_)
        if (e.key == key && e.includeInactive == includeInactive) q = &e;
    if (!q) q = &typeQueries_.emplace_back(TypeQuery{key, includeInactive, 0, {}});
    if (q->generation != generation_) {
        q->generation = generation_;
        q->found.clear();
        auto walk = [&](auto& self, const GameObject& o) -> void {
            if (!includeInactive && !o.active_) return;
            // Straight from the component list: remembering these per object would only lengthen
            // the lists that the interface searches on every lookup.
            cast(o.components_, q->found);
            for (auto& ch : o.children_) self(self, *ch);
        };
        for (auto& r : roots_) walk(walk, *r);
    }
    return q->found;
}

bool World::contains(const GameObject* o) const {
    if (!o) return false;
    if (liveGeneration_ != generation_) {
        liveGeneration_ = generation_;
        liveObjects_.clear();
        forEachObject([&](GameObject& g) { liveObjects_.push_back(&g); });
        std::sort(liveObjects_.begin(), liveObjects_.end());
    }
    return std::binary_search(liveObjects_.begin(), liveObjects_.end(), o);
}

void World::forEachObject(FunctionRef<void(GameObject&)> fn) const {
    auto walk = [&](auto& self, GameObject& o) -> void {
        if (o.removing_) return;
        fn(o);
        for (auto& c : o.children_) self(self, *c);
    };
    for (auto& r : roots_) walk(walk, *r);
}

GameObject* World::findByName(std::string_view name) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.name == name) found = &o;
    });
    return found;
}

std::vector<GameObject*> World::findAllByName(std::string_view name) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (o.name == name) out.push_back(&o);
    });
    return out;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.tag == tag) found = &o;
    });
    return found;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (o.tag == tag) out.push_back(&o);
    });
    return out;
}

// ---- Layers -------------------------------------------------------------------------------------

int World::layerIndex(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!layers_[i].empty() && layers_[i] == name) return i;
    return -1;
}

int World::addLayer(std::string name) {
    if (int i = layerIndex(name); i >= 0) return i;
    for (int i = 8; i < 32; ++i)
        if (layers_[i].empty()) {
            layers_[i] = std::move(name);
            return i;
        }
    throw std::logic_error("no free layer for " + name);
}

const std::string& World::layerName(int index) const {
    static const std::string none;
    return index >= 0 && index < 32 ? layers_[index] : none;
}

uint32_t World::layerMask(std::initializer_list<std::string_view> names) const {
    uint32_t m = 0;
    for (auto n : names)
        if (int i = layerIndex(n); i >= 0) m |= 1u << i;
    return m;
}

// ---- Destruction and start-up -------------------------------------------------------------------

void World::destroy(GameObject* obj) {
    if (!obj || obj->removing_) return;
    obj->removing_ = true;
    structureChanged();
    toRemove_.push_back(obj);
}

void World::destroy(Component* c) {
    if (!c || c->removing_) return;
    c->removing_ = true;
    c->object_->forgetComponentTypes();
    structureChanged();
    componentsToRemove_.push_back(c);
}

void World::awakePending() {
    // Awake may add components or activate objects; loop until nothing is left to do.
    for (size_t i = 0; i < pendingAwake_.size();) {
        Component* c = pendingAwake_[i];
        if (c->removing_) {
            pendingAwake_.erase(pendingAwake_.begin() + long(i));
            continue;
        }
        if (!c->gameObject().activeInHierarchy()) {
            ++i;
            continue;
        }
        pendingAwake_.erase(pendingAwake_.begin() + long(i));
        c->awoken_ = true;
        c->awake();
        i = 0;
    }
}

// ---- The frame ----------------------------------------------------------------------------------

void World::addSystem(FrameSystem* s) {
    // The list is kept sorted (orders are fixed): after the systems of lower or equal order.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), s,
                               [](FrameSystem* a, FrameSystem* b) { return a->order() < b->order(); });
    systems_.insert(at, s);
}

void World::removeSystem(FrameSystem* s) {
    std::erase(systems_, s);
}

void World::collectActive(GameObject& o, std::vector<Component*>& out) {
    if (!o.active_ || o.removing_) return;
    for (auto& c : o.components_)
        if (!c->removing_) out.push_back(c.get());
    for (auto& ch : o.children_) collectActive(*ch, out);
}

void World::beginFrame(float dt) {
    clock.deltaTime = dt;
    clock.time += dt;
    clock.frameCount++;
    awakePending();
    input.beginFrame();
    frameSystems_.assign(systems_.begin(), systems_.end());
    for (FrameSystem* s : frameSystems_) s->earlyUpdate(*this);

    if (candidatesGeneration_ != generation_) {
        candidates_.clear();
        for (auto& r : roots_) collectActive(*r, candidates_);
        candidatesGeneration_ = generation_;
    }
    frameComponents_.clear();
    size_t kept = 0;
    for (Component* c : candidates_) {
        // One that has started and does nothing per frame stays out until the list is made again.
        if (c->started_ && !c->updates_ && !c->lateUpdates_) continue;
        candidates_[kept++] = c;
        if (c->enabled && c->awoken_) frameComponents_.push_back(c);
    }
    candidates_.resize(kept);
    auto& list = frameComponents_;
    for (Component* c : list)
        if (!c->started_ && takesPart(c)) {
            c->started_ = true;
            c->start();
        }
    for (Component* c : list)
        if (c->started_ && c->updates_ && takesPart(c)) c->update();
    for (Component* c : list)
        if (c->started_ && c->lateUpdates_ && takesPart(c)) c->lateUpdate();
}

void World::endFrame() {
    resumeRoutines();
    runInvokes();
    removeMarked();
}

// ---- Routines -----------------------------------------------------------------------------------

RoutineHandle World::startRoutine(Component* owner, Routine r) {
    auto h = r.release();
    if (!h) return {};
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->h = h;
    e->owner = owner;
    RoutineEntry* raw = e.get();
    routines_.push_back(std::move(e));
    RoutineHandle handle{raw->id};
    // The first step runs now, inside the starting call.
    raw->running = true;
    raw->h.resume();
    raw->running = false;
    raw->waitStart = clock.time;
    if (raw->h.done() || raw->stopRequested) {
        raw->h.destroy();
        raw->dead = true;
    }
    return handle;
}

void World::stopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : routines_) {
        if (e->id != handle.id) continue;
        if (e->dead) return;
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->dead = true;
            auto h = e->h;
            e->h = {};
            h.destroy();
        }
        return;
    }
}

void World::stopRoutinesOf(Component* owner) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->owner == owner && !routines_[i]->dead) stopRoutine({routines_[i]->id});
}

bool World::isRunning(RoutineHandle h) const {
    for (auto& e : routines_)
        if (e->id == h.id) return !e->dead;
    return false;
}

size_t World::routineCount() const {
    size_t n = 0;
    for (auto& e : routines_) n += !e->dead;
    return n;
}

void World::resumeRoutines() {
    size_t n = routines_.size(); // routines started during this pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->dead) continue;
        auto& p = e->h.promise();
        bool due = p.wait == RoutineWait::EndOfFrame ||
                   (p.wait == RoutineWait::Seconds && clock.time - e->waitStart >= p.waitSeconds - 1e-9);
        if (!due) continue;
        e->running = true;
        e->h.resume();
        e->running = false;
        e->waitStart = clock.time;
        if (e->h.done() || e->stopRequested) {
            auto h = e->h;
            e->h = {};
            e->dead = true;
            h.destroy();
        }
    }
    std::erase_if(routines_, [](auto& e) { return e->dead; });
}

// ---- Delayed calls ------------------------------------------------------------------------------

void World::invoke(Component* owner, std::string name, float delaySeconds, std::function<void()> fn) {
    invokes_.push_back({owner, std::move(name), clock.time + delaySeconds, std::move(fn)});
}

void World::cancelInvoke(Component* owner, const std::string& name) {
    for (auto& i : invokes_)
        if (i.owner == owner && (name.empty() || i.name == name)) i.cancelled = true;
}

bool World::isInvoking(Component* owner, const std::string& name) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.owner == owner && i.name == name) return true;
    return false;
}

void World::runInvokes() {
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || invokes_[i].due > clock.time + 1e-9) continue;
        invokes_[i].cancelled = true;
        auto fn = std::move(invokes_[i].fn);
        fn();
    }
    std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });
}

// ---- Removing destroyed objects -----------------------------------------------------------------

void World::removeMarked() {
    auto forgetComponent = [&](Component* c) {
        stopRoutinesOf(c);
        cancelInvoke(c, "");
        std::erase(pendingAwake_, c);
    };
    auto destroyTree = [&](auto& self, GameObject& o) -> void {
        for (auto& ch : o.children_) self(self, *ch);
        for (auto& c : o.components_) {
            if (c->awoken_) c->onDestroy();
            forgetComponent(c.get());
        }
    };
    while (!componentsToRemove_.empty() || !toRemove_.empty()) {
        auto comps = std::move(componentsToRemove_);
        componentsToRemove_.clear();
        for (Component* c : comps) {
            if (c->awoken_) c->onDestroy();
            forgetComponent(c);
            auto& list = c->object_->components_;
            c->object_->forgetComponentTypes();
            structureChanged();
            std::erase_if(list, [&](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(toRemove_);
        toRemove_.clear();
        std::vector<GameObject*> tops;
        for (GameObject* o : objs) {
            bool ancestorGoes = false;
            for (GameObject* p = o->parent_; p; p = p->parent_) ancestorGoes |= p->removing_;
            if (!ancestorGoes) tops.push_back(o);
        }
        for (GameObject* o : tops) {
            destroyTree(destroyTree, *o);
            auto& from = o->parent_ ? o->parent_->children_ : roots_;
            structureChanged();
            std::erase_if(from, [&](auto& p) { return p.get() == o; });
        }
    }
    std::erase_if(routines_, [](auto& e) { return e->dead; });
    std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });
}

} // namespace lv
