#include "engine/ui/draw_list.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace lv {

std::vector<Canvas*> canvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    // By sort order, canvases of equal order in the world's order (an insertion sort: there are
    // few, and std::stable_sort's merging would be compiled in for them).
    for (Canvas* c : world.objectsOfType<Canvas>())
        if (c->enabled)
            out.insert(std::upper_bound(out.begin(), out.end(), c,
                                        [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; }),
                       c);
    return out;
}

namespace {
// The walk itself, with the visitor inlined; a visitor returning false skips the subtree below
// the node it was given.
template <class Visit> void walkNode(GameObject& o, const InterfaceNode& parent, bool isRoot, Visit& visit) {
    if (!o.activeSelf()) return;
    // A nested canvas is a tree of its own, walked in its turn.
    if (!isRoot && o.getComponent<Canvas>()) return;
    InterfaceNode n;
    n.object = &o;
    n.canvas = parent.canvas;
    n.placement = RectTransform::place(o, parent.placement);
    n.group = parent.group.with(o);
    n.clip = parent.clip;
    if (!visit(static_cast<const InterfaceNode&>(n))) return;
    if (o.getComponent<RectMask>()) {
        Rect r = n.placement.screenRect();
        n.clip = n.clip ? n.clip->intersect(r).value_or(Rect{r.min, r.min}) : r;
    }
    for (auto& ch : o.children()) walkNode(*ch, n, false, visit);
}

template <class Visit> void walkCanvases(const World& world, Visit&& visit) {
    for (Canvas* c : canvasesInDrawOrder(world)) {
        GameObject& o = c->gameObject();
        InterfaceNode top;
        top.canvas = c;
        if (o.parent()) top.group = groupStateOf(*o.parent());
        walkNode(o, top, true, visit);
    }
}
} // namespace

void walkInterface(const World& world, FunctionRef<void(const InterfaceNode&)> visit) {
    walkCanvases(world, [&](const InterfaceNode& n) {
        visit(n);
        return true;
    });
}

GameObject* hitTestInterface(const World& world, Vec2 screen) {
    GameObject* top = nullptr;
    walkCanvases(world, [&](const InterfaceNode& n) {
        // A group that lets rays through does so for everything below it.
        if (!n.group.blocksRaycasts) return false;
        if (n.clip && !n.clip->contains(screen)) return true;
        bool target = false;
        for (Graphic* g : n.object->componentRange<Graphic>())
            target = target || (g->enabled && g->raycastTarget);
        if (target && n.placement.screenRect().contains(screen)) top = n.object;
        return true;
    });
    return top;
}

namespace {
// Four lines of `width` pixels just outside `r`.
void pushFrame(std::vector<DrawItem>& items, const Graphic& shape, Rect r, float width, Color color,
               const std::optional<Rect>& clip) {
    const Rect edges[] = {
        {{r.min.x - width, r.min.y - width}, {r.max.x + width, r.min.y}},
        {{r.min.x - width, r.max.y}, {r.max.x + width, r.max.y + width}},
        {{r.min.x - width, r.min.y}, {r.min.x, r.max.y}},
        {{r.max.x, r.min.y}, {r.max.x + width, r.max.y}},
    };
    for (const Rect& e : edges) {
        DrawItem d;
        d.graphic = &shape;
        d.screenRect = e;
        d.color = color;
        d.clip = clip;
        items.push_back(d);
    }
}
} // namespace

std::vector<DrawItem> collectDrawList(World& world) {
    std::vector<DrawItem> items;
    const EventSystem* events = EventSystem::current(world);
    const GameObject* focused =
        events && events->focusVisible && events->selected() ? &events->selected()->gameObject() : nullptr;
    std::optional<DrawItem> ring; // the focused control's place, drawn over everything
    const Canvas* scaleOf = nullptr;
    float canvasScale = 1.f;
    walkCanvases(world, [&](const InterfaceNode& n) {
        // Refreshing a control's visuals may reach any code; it gets a copy of the list.
        if (!n.object->componentRange<Selectable>().empty())
            for (Selectable* s : n.object->getComponents<Selectable>())
                if (s->enabled) s->refreshVisuals(n.group.interactable);
        if (n.canvas != scaleOf) {
            scaleOf = n.canvas;
            canvasScale = n.canvas ? n.canvas->scaleFactor() : 1.f;
        }
        const float scale = canvasScale;
        if (n.object == focused && n.group.alpha > 0.05f) {
            ring.emplace();
            ring->screenRect = n.placement.screenRect();
            ring->scaleFactor = scale;
            ring->clip = n.clip;
        }
        for (Graphic* g : n.object->componentRange<Graphic>()) {
            if (!g->enabled) continue;
            DrawItem d;
            d.graphic = g;
            d.screenRect = n.placement.screenRect();
            d.color = {g->color.r * g->stateTint.r, g->color.g * g->stateTint.g, g->color.b * g->stateTint.b,
                       g->color.a * g->stateTint.a * g->controlAlpha * n.group.alpha};
            d.groupAlpha = n.group.alpha;
            d.scaleFactor = scale;
            d.clip = n.clip;
            items.push_back(d);
        }
        return true;
    });
    if (ring) {
        const float w = events->focusRingWidth * ring->scaleFactor;
        const float gap = std::max(1.f, w / 2);
        Rect r = ring->screenRect;
        // Widen the clip by the ring so that a control at a mask's edge keeps its whole ring.
        std::optional<Rect> clip = ring->clip;
        if (clip) clip = Rect{clip->min - Vec2{w + gap, w + gap}, clip->max + Vec2{w + gap, w + gap}};
        pushFrame(items, events->ringShape(), r, gap, events->focusRingInner, clip);
        pushFrame(items, events->ringShape(), Rect{r.min - Vec2{gap, gap}, r.max + Vec2{gap, gap}}, w,
                  events->focusRingOuter, clip);
    }
    return items;
}

} // namespace lv
