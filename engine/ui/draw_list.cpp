#include "engine/ui/draw_list.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <memory>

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

// The interface trees as the walks meet them, in drawing order inside each tree: remade when the
// scene's structure changes (objects activated or deactivated, moved, components added or
// removed), which is rare; what the walk reads of each node beyond that (flags, rectangles,
// colours, alphas) is read afresh on every walk.
struct InterfaceTrees {
    struct Node {
        GameObject* object;
        const Canvas* canvas;     // a tree's top: its (first) Canvas, which places it
        const RectTransform* rect; // its first one
        uint32_t end;             // one past the last node of its subtree
        uint32_t depth;           // 0 for a tree's top
        uint32_t groups, groupsEnd, graphics, graphicsEnd, selectables, selectablesEnd;
        bool mask;
    };
    struct Tree {
        const Canvas* canvas;
        uint32_t begin, end;
    };
    std::vector<Node> nodes;
    std::vector<const FadingGroup*> groups;
    std::vector<Graphic*> graphics;
    std::vector<Selectable*> selectables;
    std::vector<Tree> trees; // one per canvas on an active object, in the world's order
    uint32_t maxDepth = 0;

    void add(GameObject& o, bool isTop, uint32_t depth) {
        // As it stands: nested canvases are trees of their own, inactive subtrees are left out.
        if (!o.activeSelf()) return;
        if (!isTop && o.getComponent<Canvas>()) return;
        Node n{};
        n.object = &o;
        n.canvas = isTop ? o.getComponent<Canvas>() : nullptr;
        n.rect = o.getComponent<RectTransform>();
        n.depth = depth;
        n.mask = o.getComponent<RectMask>() != nullptr;
        n.groups = uint32_t(groups.size());
        for (const FadingGroup* g : o.componentRange<FadingGroup>()) groups.push_back(g);
        n.groupsEnd = uint32_t(groups.size());
        n.graphics = uint32_t(graphics.size());
        for (Graphic* g : o.componentRange<Graphic>()) graphics.push_back(g);
        n.graphicsEnd = uint32_t(graphics.size());
        n.selectables = uint32_t(selectables.size());
        for (Selectable* c : o.componentRange<Selectable>()) selectables.push_back(c);
        n.selectablesEnd = uint32_t(selectables.size());
        maxDepth = std::max(maxDepth, depth);
        const size_t at = nodes.size();
        nodes.push_back(n);
        for (auto& ch : o.children()) add(*ch, false, depth + 1);
        nodes[at].end = uint32_t(nodes.size());
    }
};

struct InterfaceIndex {
    uint64_t generation = 0;
    // Shared with the walks under way: one that remakes the trees leaves theirs intact.
    std::shared_ptr<const InterfaceTrees> trees;
};

std::shared_ptr<const InterfaceTrees> interfaceTrees(const World& world) {
    InterfaceIndex& index = world.derived<InterfaceIndex>();
    if (!index.trees || index.generation != world.structureGeneration()) {
        auto t = std::make_shared<InterfaceTrees>();
        for (Canvas* c : world.objectsOfType<Canvas>()) {
            const uint32_t begin = uint32_t(t->nodes.size());
            t->add(c->gameObject(), true, 0);
            t->trees.push_back({c, begin, uint32_t(t->nodes.size())});
        }
        index.trees = std::move(t);
        index.generation = world.structureGeneration();
    }
    return index.trees;
}

using Visitor = FunctionRef<bool(const InterfaceNode&, const InterfaceTrees::Node&, const InterfaceTrees&)>;

// The walk itself: visit(node, its entry in the trees, the trees) returning false skips the
// subtree below the node. An object deactivated by a visitor during the walk is skipped with its
// subtree; other changes to the structure show from the next walk on.
void walkCanvases(const World& world, Visitor visit) {
    const std::shared_ptr<const InterfaceTrees> trees = interfaceTrees(world);
    std::vector<InterfaceNode> above(trees->maxDepth + 1); // by depth: the nodes above this one
    for (Canvas* c : canvasesInDrawOrder(world)) {
        const InterfaceTrees::Tree* tree = nullptr;
        for (const auto& t : trees->trees)
            if (t.canvas == c) tree = &t;
        if (!tree) continue;
        InterfaceNode top;
        top.canvas = c;
        if (const GameObject* p = c->gameObject().parent()) top.group = groupStateOf(*p);
        for (uint32_t i = tree->begin; i < tree->end;) {
            const InterfaceTrees::Node& e = trees->nodes[i];
            if (!e.object->activeSelf()) {
                i = e.end;
                continue;
            }
            const InterfaceNode& parent = e.depth == 0 ? top : above[e.depth - 1];
            InterfaceNode& n = above[e.depth];
            n.object = e.object;
            n.canvas = parent.canvas;
            n.placement = RectTransform::place(*e.object, e.canvas, e.rect, parent.placement);
            n.group = parent.group.with(trees->groups.data() + e.groups, trees->groups.data() + e.groupsEnd);
            n.clip = parent.clip;
            if (!visit(static_cast<const InterfaceNode&>(n), e, *trees)) {
                i = e.end;
                continue;
            }
            if (e.mask) {
                Rect r = n.placement.screenRect();
                n.clip = n.clip ? n.clip->intersect(r).value_or(Rect{r.min, r.min}) : r;
            }
            ++i;
        }
    }
}

using Node = InterfaceTrees::Node;
} // namespace

void walkInterface(const World& world, FunctionRef<bool(const InterfaceNode&)> visit) {
    walkCanvases(world, [&](const InterfaceNode& n, const Node&, const InterfaceTrees&) { return visit(n); });
}

GameObject* hitTestInterface(const World& world, Vec2 screen) {
    GameObject* top = nullptr;
    walkCanvases(world, [&](const InterfaceNode& n, const Node& e, const InterfaceTrees& t) {
        // A group that lets rays through does so for everything below it.
        if (!n.group.blocksRaycasts) return false;
        if (n.clip && !n.clip->contains(screen)) return true;
        bool target = false;
        for (uint32_t g = e.graphics; g < e.graphicsEnd; ++g)
            target = target || (t.graphics[g]->enabled && t.graphics[g]->raycastTarget);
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
    walkCanvases(world, [&](const InterfaceNode& n, const Node& e, const InterfaceTrees& t) {
        // Below a fading group at 0 nothing shows (the groups' alphas multiply): the subtree is
        // left out, and its controls' visuals are brought up to date when it shows again, in the
        // walk that first draws it. Most of a scene's interface waits faded out like this.
        if (n.group.alpha <= 0.f) return false;
        for (uint32_t i = e.selectables; i < e.selectablesEnd; ++i)
            if (Selectable* s = t.selectables[i]; s->enabled) s->refreshVisuals(n.group.interactable);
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
        for (uint32_t i = e.graphics; i < e.graphicsEnd; ++i) {
            const Graphic* g = t.graphics[i];
            if (!g->enabled) continue;
            DrawItem d;
            d.graphic = g;
            d.screenRect = n.placement.screenRect();
            d.color = {g->color.r * g->stateTint.r, g->color.g * g->stateTint.g, g->color.b * g->stateTint.b,
                       g->color.a * g->stateTint.a * g->controlAlpha * n.group.alpha};
            d.groupAlpha = n.group.alpha;
            d.scaleFactor = scale;
            d.clip = n.clip;
            if (auto* t = dynamic_cast<const Text*>(g)) d.text = t->localized ? localize(world.services, t->text) : t->text;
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
