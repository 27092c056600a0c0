#include "engine/ui/draw_list.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace lv {

std::vector<Canvas*> canvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.objectsOfType<Canvas>())
        if (c->enabled) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

namespace {
void walkNode(GameObject& o, const InterfaceNode& parent, bool isRoot,
              const std::function<void(const InterfaceNode&)>& visit) {
    if (!o.activeSelf()) return;
    // A nested canvas is a tree of its own, walked in its turn.
    if (!isRoot && o.getComponent<Canvas>()) return;
    InterfaceNode n;
    n.object = &o;
    n.canvas = parent.canvas;
    n.placement = RectTransform::place(o, parent.placement);
    n.group = parent.group.with(o);
    n.clip = parent.clip;
    visit(n);
    if (o.getComponent<RectMask>()) {
        Rect r = n.placement.screenRect();
        n.clip = n.clip ? n.clip->intersect(r).value_or(Rect{r.min, r.min}) : r;
    }
    for (auto& ch : o.children()) walkNode(*ch, n, false, visit);
}
} // namespace

void walkInterface(const World& world, const std::function<void(const InterfaceNode&)>& visit) {
    for (Canvas* c : canvasesInDrawOrder(world)) {
        GameObject& o = c->gameObject();
        InterfaceNode top;
        top.canvas = c;
        if (o.parent()) top.group = groupStateOf(*o.parent());
        walkNode(o, top, true, visit);
    }
}

std::vector<DrawItem> collectDrawList(World& world) {
    std::vector<DrawItem> items;
    walkInterface(world, [&](const InterfaceNode& n) {
        for (Selectable* s : n.object->getComponents<Selectable>())
            if (s->enabled) s->refreshVisuals(n.group.interactable);
        float scale = n.canvas ? n.canvas->scaleFactor() : 1.f;
        for (Graphic* g : n.object->getComponents<Graphic>()) {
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
    });
    return items;
}

} // namespace lv
