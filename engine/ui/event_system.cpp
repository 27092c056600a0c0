#include "engine/ui/event_system.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/text_input.hpp"

#include <algorithm>

namespace lv {

bool isInScene(const World& world, const GameObject* o) {
    return world.contains(o);
}

namespace {

// Handlers for `kind` on `o`. Closing events (up, exit, end of drag) also reach handlers that
// became inactive since the pointer went down, so that no control stays pressed or dragged.
std::vector<PointerHandler*> handlersOn(const GameObject* o, unsigned kind, bool closing) {
    std::vector<PointerHandler*> out;
    if (!o) return out;
    for (Component* c : o->getComponents<Component>()) {
        auto* h = dynamic_cast<PointerHandler*>(c);
        if (!h || !(h->pointerEvents() & kind)) continue;
        if (!closing && !c->isActiveAndEnabled()) continue;
        out.push_back(h);
    }
    return out;
}

// The element itself or its nearest parent with an active handler for `kind`.
GameObject* targetFor(GameObject* from, unsigned kind) {
    for (GameObject* o = from; o; o = o->parent())
        if (!handlersOn(o, kind, false).empty()) return o;
    return nullptr;
}

// From `from` up, the first object with a drag handler that accepts `movement`; nullptr if none.
GameObject* acceptingTarget(GameObject* from, Vec2 movement) {
    constexpr unsigned kDragKinds = kBeginDrag | kDrag | kEndDrag;
    for (GameObject* o = targetFor(from, kDragKinds); o; o = targetFor(o->parent(), kDragKinds)) {
        for (PointerHandler* h : handlersOn(o, kDragKinds, false))
            if (h->acceptsDrag(movement)) return o;
    }
    return nullptr;
}

void send(GameObject* target, unsigned kind, const PointerEventData& d) {
    bool closing = kind == kPointerUp || kind == kPointerExit || kind == kEndDrag;
    for (PointerHandler* h : handlersOn(target, kind, closing)) {
        switch (kind) {
        case kPointerDown:
            h->onPointerDown(d);
            break;
        case kPointerUp:
            h->onPointerUp(d);
            break;
        case kPointerClick:
            h->onPointerClick(d);
            break;
        case kPointerEnter:
            h->onPointerEnter(d);
            break;
        case kPointerExit:
            h->onPointerExit(d);
            break;
        case kBeginDrag:
            h->onBeginDrag(d);
            break;
        case kDrag:
            h->onDrag(d);
            break;
        case kEndDrag:
            h->onEndDrag(d);
            break;
        default:
            break;
        }
    }
}

} // namespace

// ---- PointerInputModule -------------------------------------------------------------------------

void PointerInputModule::forgetRemoved() const {
    if (records_.empty()) return;
    const World& w = world();
    auto alive = [&](GameObject*& p) {
        if (p && !w.contains(p)) p = nullptr;
    };
    for (auto& [id, d] : records_) {
        alive(d.objectUnder);
        alive(d.pressTarget);
        alive(d.dragTarget);
        alive(d.hovered);
    }
}

const PointerEventData* PointerInputModule::pointerData(int id) const {
    auto it = records_.find(id);
    if (it == records_.end()) return nullptr;
    forgetRemoved();
    return &it->second;
}

GameObject* PointerInputModule::objectUnderPointer(int id) const {
    const PointerEventData* d = pointerData(id);
    return d ? d->objectUnder : nullptr;
}

void PointerInputModule::process(EventSystem& system, const std::vector<PointerEvent>& events) {
    forgetRemoved();
    for (const PointerEvent& e : events) processEvent(system, e);
}

void PointerInputModule::processEvent(EventSystem& system, const PointerEvent& e) {
    auto [it, fresh] = records_.try_emplace(e.id);
    PointerEventData& d = it->second;
    d.pointerId = e.id;
    d.delta = fresh ? Vec2{} : e.position - d.position;
    d.position = e.position;
    d.objectUnder = system.raycast(e.position);
    lastPointerId_ = e.id;
    switch (e.phase) {
    case PointerEvent::Phase::Down:
        if (d.isDown) release(system, d); // the shell lost an up: end the old press first
        d.delta = {};
        press(system, d);
        break;
    case PointerEvent::Phase::Move:
        move(system, d);
        break;
    case PointerEvent::Phase::Up:
        if (d.isDown) release(system, d);
        break;
    }
}

void PointerInputModule::hover(PointerEventData& d, GameObject* now) {
    if (now == d.hovered) return;
    auto chain = [](GameObject* o) {
        std::vector<GameObject*> c;
        for (; o; o = o->parent()) c.push_back(o);
        return c;
    };
    std::vector<GameObject*> before = chain(d.hovered), after = chain(now);
    auto contains = [](const std::vector<GameObject*>& c, GameObject* o) {
        return std::find(c.begin(), c.end(), o) != c.end();
    };
    d.hovered = now;
    for (GameObject* o : before) {
        if (contains(after, o)) break;
        send(o, kPointerExit, d);
    }
    for (GameObject* o : after) {
        if (contains(before, o)) break;
        send(o, kPointerEnter, d);
    }
}

void PointerInputModule::press(EventSystem& system, PointerEventData& d) {
    d.isDown = true;
    d.dragging = false;
    d.eligibleForClick = true;
    d.pressPosition = d.position;
    d.pressTime = world().clock.time;
    GameObject* hit = d.objectUnder;
    hover(d, hit);
    if (Selectable* sel = system.selected(); sel && sel != Selectable::findOnOrAbove(hit))
        system.setSelected(nullptr);
    d.pressTarget = targetFor(hit, kPointerDown);
    d.dragTarget = targetFor(hit, kBeginDrag | kDrag | kEndDrag);
    if (d.pressTarget) {
        send(d.pressTarget, kPointerDown, d);
    } else {
        d.pressTarget = targetFor(hit, kPointerClick);
    }
}

void PointerInputModule::beginDrag(PointerEventData& d) {
    d.dragging = true;
    if (d.pressTarget && d.pressTarget != d.dragTarget) {
        send(d.pressTarget, kPointerUp, d);
        d.eligibleForClick = false;
        d.pressTarget = nullptr;
    }
    send(d.dragTarget, kBeginDrag, d);
}

void PointerInputModule::move(EventSystem& system, PointerEventData& d) {
    if (!d.isDown) {
        // Touches have no hover; the mouse enters and leaves as it moves.
        if (d.pointerId == kMousePointerId) hover(d, d.objectUnder);
        return;
    }
    hover(d, d.objectUnder);
    if (!d.dragTarget) return;
    if (!d.dragging) {
        bool immediate = false;
        for (PointerHandler* h : handlersOn(d.dragTarget, kBeginDrag | kDrag, false))
            immediate = immediate || h->dragsWithoutThreshold();
        const Vec2 movement = d.position - d.pressPosition;
        if (!immediate && movement.length() < system.dragThreshold) return;
        d.dragTarget = acceptingTarget(d.dragTarget, movement);
        if (!d.dragTarget) return;
        beginDrag(d);
    }
    send(d.dragTarget, kDrag, d);
}

void PointerInputModule::release(EventSystem&, PointerEventData& d) {
    if (d.pressTarget) send(d.pressTarget, kPointerUp, d);
    if (d.pressTarget && d.eligibleForClick && d.pressTarget == targetFor(d.objectUnder, kPointerClick))
        send(d.pressTarget, kPointerClick, d);
    if (d.dragging && d.dragTarget) send(d.dragTarget, kEndDrag, d);
    d.isDown = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pressTarget = nullptr;
    d.dragTarget = nullptr;
    if (d.pointerId != kMousePointerId) hover(d, nullptr);
}

// ---- EventSystem --------------------------------------------------------------------------------

EventSystem::~EventSystem() {
    unregister();
}

void EventSystem::awake() {
    if (registeredWith_) return;
    registeredWith_ = &world();
    registeredWith_->addSystem(this);
}

void EventSystem::onDestroy() {
    unregister();
}

void EventSystem::unregister() {
    if (registeredWith_) registeredWith_->removeSystem(this);
    registeredWith_ = nullptr;
}

EventSystem* EventSystem::current(const World& world) {
    for (EventSystem* s : world.objectsOfType<EventSystem>())
        if (s->enabled) return s;
    return nullptr;
}

PointerInputModule* EventSystem::currentInputModule() const {
    for (PointerInputModule* m : gameObject().getComponents<PointerInputModule>())
        if (m->enabled) return m;
    return nullptr;
}

void EventSystem::earlyUpdate(World& w) {
    if (!isActiveAndEnabled() || current(w) != this) return;
    // Drop a focus whose control was removed from the scene.
    if (selectedObject_) {
        bool live = isInScene(w, selectedObject_);
        if (live) {
            auto all = selectedObject_->getComponents<Selectable>();
            live = std::find(all.begin(), all.end(), selected_) != all.end();
        }
        if (!live) {
            selected_ = nullptr;
            selectedObject_ = nullptr;
        }
    }
    for (const PointerEvent& e : w.input.frameEvents())
        if (e.phase == PointerEvent::Phase::Down && e.id != kAssistPointerId) focusVisible = false;
    if (PointerInputModule* m = currentInputModule()) m->process(*this, w.input.frameEvents());
    // A tap's release follows its press by one frame, as a quick finger's does.
    for (const PointerEvent& e : w.input.frameEvents())
        if (e.id == kAssistPointerId && e.phase == PointerEvent::Phase::Down)
            w.input.queue({PointerEvent::Phase::Up, kAssistPointerId, e.position});
}

void EventSystem::pressWhile(GameObject& target, Vec2 screen, FunctionRef<void()> during) {
    PointerEventData d;
    d.pointerId = kAssistPointerId;
    d.position = d.pressPosition = screen;
    d.isDown = true;
    d.pressTime = world().clock.time;
    d.objectUnder = d.pressTarget = &target;
    send(&target, kPointerDown, d);
    during();
    d.isDown = false;
    send(&target, kPointerUp, d);
}

void EventSystem::tap(Vec2 screen) {
    world().input.queue({PointerEvent::Phase::Down, kAssistPointerId, screen});
}

GameObject* EventSystem::raycast(Vec2 screen) const {
    return hitTestInterface(world(), screen);
}

Selectable* EventSystem::selected() const {
    return selected_;
}

TextInput* EventSystem::focusedTextInput() const {
    return dynamic_cast<TextInput*>(selected_);
}

void EventSystem::setSelected(Selectable* s) {
    if (s == selected_) return;
    Selectable* old = selected_;
    selected_ = s;
    selectedObject_ = s ? &s->gameObject() : nullptr;
    if (old) old->onDeselect();
    // onDeselect may have moved the focus again; only a focus that stands gets onSelect.
    if (s && selected_ == s) s->onSelect();
}

} // namespace lv
