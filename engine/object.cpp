/*
 * Builds and edits the scene tree and works out world poses from it. Ownership sits in the
 * parent's child list or, for roots, in the World's list, so reparenting moves a unique_ptr
 * between lists and updates parent_ with it. World poses are not stored: getters walk up parent_
 * on each call, and setters convert back to local values. Edits to the structure report to the
 * World through structureChanged(), and attaching a component also queues it there as pending.
 */
#include "engine/object.hpp"

#include "engine/world.hpp"

#include <algorithm>
#include <stdexcept>

namespace lv {

World& Component::world() const {
    return object_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled && !removing_ && object_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine r) {
    return world().startRoutine(this, std::move(r));
}

void Component::stopRoutine(RoutineHandle& h) {
    world().stopRoutine(h);
    // Clears the caller's handle, so it no longer refers to the stopped routine.
    h = {};
}

void Component::invoke(std::string name, float delaySeconds, std::function<void()> fn) {
    world().invoke(this, std::move(name), delaySeconds, std::move(fn));
}

void Component::cancelInvoke(const std::string& name) {
    world().cancelInvoke(this, name);
}

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    world_->structureChanged();
    // The flag must already be set here, since activeInHierarchy() reads it.
    if (on) world_->awakePending();
}

GameObject* GameObject::createChild(std::string childName) {
    auto c = std::make_unique<GameObject>(*world_, std::move(childName));
    c->parent_ = this;
    // The layer is copied from the parent once, at creation; the tag keeps its default.
    c->layer = layer;
    GameObject* raw = c.get();
    children_.push_back(std::move(c));
    world_->structureChanged();
    return raw;
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself also throws. It runs
    // before anything moves, leaving the tree unchanged on failure.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) throw std::logic_error("setParent: '" + name + "' cannot become its own descendant");
    // Read the world pose before parent_ changes, because these getters compute through the
    // current parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    // Take this object out of its current owner.
    auto& from = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    // Ownership must leave the slot before erase(), which would otherwise destroy this object.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    auto& to = newParent ? newParent->children_ : world_->roots_;
    parent_ = newParent;
    to.push_back(std::move(self));
    world_->structureChanged();
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // Divides out the new parent's scale per axis: world scale 6 under a parent scale of 2
        // gives local 3. A zero parent axis keeps the world value, avoiding a division by zero.
        localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                      ps.z != 0 ? ws.z / ps.z : ws.z};
    }
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

void GameObject::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    int cur = siblingIndex();
    // The index is the final position, as the insertion follows the removal: moving a to 2 in a,
    // b, c, d gives b, c, a, d. Out-of-range values clamp, so 9 among four siblings means 3.
    index = std::clamp(index, 0, int(list.size()) - 1);
    auto self = std::move(list[cur]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(self));
    world_->structureChanged();
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

bool GameObject::isBelow(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

bool GameObject::isMarkedForRemoval() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->removing_) return true;
    return false;
}

GameObject* GameObject::findChild(std::string_view childName) const {
    // Skipping marked children lets a replacement with the same name be found while the old one
    // awaits removal. Among duplicates the first sibling wins.
    for (auto& c : children_)
        if (!c->removing_ && c->name == childName) return c.get();
    return nullptr;
}

// Consumes one name per pass: "a/b" finds a, then looks for b below it. An empty path returns this
// object, and a trailing slash is ignored.
GameObject* GameObject::find(std::string_view relPath) const {
    const GameObject* cur = this;
    while (!relPath.empty()) {
        size_t slash = relPath.find('/');
        std::string_view part = relPath.substr(0, slash);
        cur = cur->findChild(part);
        if (!cur) return nullptr;
        if (slash == std::string_view::npos) break;
        relPath.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::require(std::string_view relPath) const {
    GameObject* o = find(relPath);
    if (!o) world_->log.error(std::string(relPath) + " not found below " + path());
    return o;
}

Mat4 GameObject::localToWorld() const {
    Mat4 m = Mat4::trs(localPosition, localRotation, localScale);
    return parent_ ? parent_->localToWorld() * m : m;
}

Vec3 GameObject::position() const {
    return parent_ ? parent_->localToWorld().transformPoint(localPosition) : localPosition;
}

void GameObject::setPosition(Vec3 p) {
    localPosition = parent_ ? parent_->worldToLocal().transformPoint(p) : p;
}

Quat GameObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void GameObject::setRotation(Quat q) {
    // Solves parent * local = q for local; the conjugate equals the inverse only for unit
    // quaternions.
    localRotation = parent_ ? parent_->rotation().conjugate() * q : q;
}

// Multiplies scales per axis and ignores rotations, so it is only approximate below a rotated
// parent with uneven scale.
Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale;
    for (const GameObject* o = parent_; o; o = o->parent_) s = scale(s, o->localScale);
    return s;
}

void GameObject::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // A target within about 1e-7 units gives no usable direction, so the rotation stays.
    if (d.sqrLength() < 1e-14f) return;
    setRotation(lookRotation(d, worldUp));
}

void GameObject::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    // Normalizing keeps rounding errors from building up over repeated turns.
    setRotation((q * rotation()).normalized());
}

// Runs the cast once per type and remembers the result, even an empty one. Adding an entry can
// relocate the others, so the returned vector reference holds only until another type is first
// looked up; TypedRange points into the element buffer, which survives that move.
const std::vector<void*>& GameObject::componentsOf(const void* key, CastAll cast) const {
    for (auto& e : typeCache_)
        if (e.key == key) return e.found;
    TypeCacheEntry e{key, {}};
    cast(components_, e.found);
    typeCache_.push_back(std::move(e));
    return typeCache_.back().found;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // Cached lookups predate the new component and would miss it.
    forgetComponentTypes();
    world_->structureChanged();
    world_->registerPending(raw);
}

void GameObject::removeComponent(Component* c) {
    world_->destroy(c);
}

} // namespace lv
