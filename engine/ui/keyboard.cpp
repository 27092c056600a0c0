#include "engine/ui/keyboard.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace lv {

namespace {

bool reachable(const SemanticNode& n) {
    return n.isControl() && (n.enabled || !n.lockedReason.empty());
}

const SemanticNode* nodeOf(const std::vector<SemanticNode>& nodes, const GameObject* o) {
    for (const SemanticNode& n : nodes)
        if (n.object == o && n.isControl()) return &n;
    return nullptr;
}

Selectable* controlOn(GameObject& o) {
    for (Selectable* s : o.componentRange<Selectable>())
        if (s->enabled) return s;
    return nullptr;
}

bool offerShortcut(World& world, Key key) {
    for (KeyShortcuts* k : world.findObjectsOfType<KeyShortcuts>())
        if (k->enabled && k->handler && k->handler(key)) return true;
    return false;
}

} // namespace

std::optional<Key> keyOfCharacter(char c) {
    if (c >= '0' && c <= '9') return Key(int(Key::Digit0) + (c - '0'));
    if (c >= 'a' && c <= 'z') return Key(int(Key::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return Key(int(Key::A) + (c - 'A'));
    return std::nullopt;
}

bool focusControl(World& world, GameObject& o, bool visible) {
    EventSystem* events = EventSystem::current(world);
    Selectable* control = controlOn(o);
    if (!events || !control) return false;
    revealInScrollViews(o);
    events->setSelected(control);
    events->focusVisible = visible;
    return true;
}

bool activateControl(World& world, GameObject& o) {
    EventSystem* events = EventSystem::current(world);
    if (!events) return false;
    revealInScrollViews(o);
    std::vector<SemanticNode> nodes = collectSemantics(world);
    const SemanticNode* n = nodeOf(nodes, &o);
    if (!n || !n->enabled || n->scrolledAway) return false;
    events->tap(n->rect.center());
    return true;
}

bool adjustSlider(Slider& slider, float value) {
    if (!slider.isInteractable() || !slider.isActiveAndEnabled()) return false;
    EventSystem* events = EventSystem::current(slider.world());
    if (!events) return false;
    // Pressed on its handle (which keeps the value), set, released.
    Vec2 at = slider.handleRect ? slider.handleRect->screenRect().center()
                                : RectTransform::placementOf(slider.gameObject()).screenRect().center();
    events->pressWhile(slider.gameObject(), at, [&] { slider.setValue(value); });
    return true;
}

bool cancelTopmost(World& world) {
    std::vector<SemanticNode> nodes = collectSemantics(world);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->cancels && it->enabled && !it->scrolledAway) {
            if (EventSystem* events = EventSystem::current(world)) {
                events->tap(it->rect.center());
                return true;
            }
        }
    return false;
}

bool handleKey(World& world, Key key, bool shift) {
    EventSystem* events = EventSystem::current(world);
    if (!events) return false;
    if (key == Key::Escape) return cancelTopmost(world);

    std::vector<SemanticNode> nodes = collectSemantics(world);
    Selectable* selected = events->selected();
    const SemanticNode* current = selected ? nodeOf(nodes, &selected->gameObject()) : nullptr;

    if (key == Key::Tab) {
        std::vector<const SemanticNode*> order;
        for (const SemanticNode& n : nodes)
            if (reachable(n)) order.push_back(&n);
        if (order.empty()) return false;
        auto at = std::find(order.begin(), order.end(), current);
        size_t next;
        if (at == order.end())
            next = shift ? order.size() - 1 : 0;
        else {
            size_t i = size_t(at - order.begin());
            next = shift ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
        }
        return focusControl(world, *order[next]->object, true);
    }

    if (!current) return offerShortcut(world, key);
    events->focusVisible = true;
    if (key == Key::Enter || key == Key::Space) {
        // A slider has nothing to activate.
        if (current->role == SemanticNode::Role::Slider) return false;
        return activateControl(world, *current->object);
    }
    auto* slider = dynamic_cast<Slider*>(selected);
    if (!slider) return offerShortcut(world, key);
    const float step = current->step, range = slider->maxValue - slider->minValue;
    float v = slider->value();
    switch (key) {
    case Key::Left:
    case Key::Down: v -= step; break;
    case Key::Right:
    case Key::Up: v += step; break;
    case Key::PageDown: v -= range / 4; break;
    case Key::PageUp: v += range / 4; break;
    case Key::Home: v = slider->minValue; break;
    case Key::End: v = slider->maxValue; break;
    default: return offerShortcut(world, key);
    }
    return adjustSlider(*slider, v);
}

} // namespace lv
