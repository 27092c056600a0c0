#include "engine/ui/semantics.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace lv {

const char* roleName(SemanticNode::Role role) {
    switch (role) {
    case SemanticNode::Role::Button: return "button";
    case SemanticNode::Role::CheckBox: return "checkbox";
    case SemanticNode::Role::Radio: return "radio";
    case SemanticNode::Role::Slider: return "slider";
    case SemanticNode::Role::TextField: return "textbox";
    case SemanticNode::Role::Panel: return "panel";
    case SemanticNode::Role::Form: return "form";
    case SemanticNode::Role::Status: return "status";
    }
    return "button";
}

namespace {

// A graphic that catches the pointer, as the hit test sees it.
struct Target {
    GameObject* object;
    Rect rect;
    std::optional<Rect> clip;
};

struct Candidate {
    InterfaceNode node;
    Selectable* control = nullptr; // null for panels and status lines
    Semantics* semantics = nullptr;
};

bool belowHidden(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* s = p->getComponent<Semantics>(); s && s->enabled && s->role == Semantics::Role::Hidden)
            return true;
    return false;
}

bool isWithin(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The texts on and below `o`, in tree order; `skip` (a text field's own text) is left out.
void gatherTexts(const Services& services, const GameObject& o, const Graphic* skip, std::string& out) {
    if (!o.activeSelf()) return;
    for (Text* t : o.componentRange<Text>()) {
        if (!t->enabled || t == skip || t->text.empty()) continue;
        if (!out.empty()) out += ", ";
        out += t->localized ? localize(services, t->text) : t->text;
    }
    for (auto& ch : o.children()) gatherTexts(services, *ch, skip, out);
}

std::string flatten(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\t') c = ' ';
    return s;
}

// Drops the panels and forms that hold no control, and orders the nodes of each container as a
// page is read: rows from the top (rows `band` pixels high), each from the left; a container's
// nodes follow it.
std::vector<SemanticNode> inReadingOrder(std::vector<SemanticNode> nodes, float band) {
    const int count = int(nodes.size());
    std::vector<bool> keep(size_t(count), true);
    std::vector<int> controls(size_t(count), 0);
    for (int i = count - 1; i >= 0; --i) {
        const SemanticNode& n = nodes[size_t(i)];
        if (n.isControl()) controls[size_t(i)] += 1;
        if (n.container >= 0) controls[size_t(n.container)] += controls[size_t(i)];
    }
    std::vector<std::vector<int>> children(size_t(count) + 1);
    for (int i = 0; i < count; ++i) {
        const SemanticNode& n = nodes[size_t(i)];
        if (!n.isControl() && n.role != SemanticNode::Role::Status && controls[size_t(i)] == 0) keep[size_t(i)] = false;
        children[size_t(n.container + 1)].push_back(i);
    }
    if (!(band > 0)) band = 1;
    auto row = [&](int i) { return -std::floor(nodes[size_t(i)].rect.max.y / band); };
    for (auto& list : children)
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            if (row(a) != row(b)) return row(a) < row(b);
            return nodes[size_t(a)].rect.min.x < nodes[size_t(b)].rect.min.x;
        });
    std::vector<SemanticNode> out;
    out.reserve(nodes.size());
    // Depth first from the top; `into` is the new index of the enclosing kept container.
    auto emit = [&](auto& self, int parent, int into) -> void {
        for (int i : children[size_t(parent + 1)]) {
            int here = into;
            if (keep[size_t(i)]) {
                SemanticNode n = std::move(nodes[size_t(i)]);
                n.container = into;
                here = int(out.size());
                out.push_back(std::move(n));
                if (out.back().isControl()) here = into;
            }
            self(self, i, here);
        }
    };
    emit(emit, -1, -1);
    return out;
}

} // namespace

std::vector<SemanticNode> collectSemantics(const World& world) {
    std::vector<Target> targets;
    std::vector<Candidate> candidates;
    walkInterface(world, [&](const InterfaceNode& n) {
        // Faded out to 0 and letting touches through: nothing below is listed or covers anything
        // (the groups' alphas multiply, and what lets rays through does so for all below it).
        if (n.group.alpha <= 0.f && !n.group.blocksRaycasts) return false;
        if (n.group.blocksRaycasts)
            for (Graphic* g : n.object->componentRange<Graphic>())
                if (g->enabled && g->raycastTarget) {
                    targets.push_back({n.object, n.placement.screenRect(), n.clip});
                    break;
                }
        Semantics* sem = n.object->getComponent<Semantics>();
        if (sem && !sem->enabled) sem = nullptr;
        Selectable* control = nullptr;
        const bool container = sem && sem->role != Semantics::Role::Auto;
        if (!container)
            for (Selectable* s : n.object->componentRange<Selectable>())
            if (s->enabled) {
                control = s;
                break;
            }
        bool listed = control || (sem && sem->role != Semantics::Role::Auto && sem->role != Semantics::Role::Hidden);
        if (listed && !belowHidden(*n.object)) candidates.push_back({n, control, sem});
        return true;
    });

    auto topAt = [&](Vec2 p) -> GameObject* {
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if (it->rect.contains(p) && (!it->clip || it->clip->contains(p))) return it->object;
        return nullptr;
    };

    const Rect screen{{0, 0}, {float(world.clock.screenWidth), float(world.clock.screenHeight)}};
    const EventSystem* events = EventSystem::current(world);
    const Selectable* selected = events ? events->selected() : nullptr;

    std::vector<SemanticNode> out;
    std::map<const GameObject*, int> containers;
    for (const Candidate& c : candidates) {
        const InterfaceNode& n = c.node;
        if (n.group.alpha <= 0.05f) continue;
        const Rect full = n.placement.screenRect();
        auto onScreen = full.intersect(screen);
        const bool shown = onScreen && onScreen->width() > 0 && onScreen->height() > 0;
        if (!shown && !c.control) continue;
        SemanticNode s;
        s.object = n.object;
        s.rect = shown ? *onScreen : full;
        if (c.semantics) {
            s.name = localize(world.services, c.semantics->label);
            s.cancels = c.semantics->cancels;
        }
        if (c.control) {
            if (!n.group.blocksRaycasts) continue;
            std::optional<Rect> visible = !shown ? std::nullopt : n.clip ? onScreen->intersect(*n.clip) : onScreen;
            if (visible && visible->width() > 0 && visible->height() > 0) {
                if (Selectable::findOnOrAbove(topAt(visible->center())) != c.control) continue;
                s.rect = *visible;
            } else {
                // Scrolled out of its viewport: listed while the viewport is in reach.
                auto port = n.clip ? n.clip->intersect(screen) : std::nullopt;
                if (!port || port->width() <= 0 || port->height() <= 0) continue;
                auto* view = n.object->getComponentInParent<ScrollView>();
                if (!view || !isWithin(topAt(port->center()), &view->gameObject())) continue;
                s.scrolledAway = true;
            }
            s.enabled = c.control->isInteractable();
            s.focused = c.control == selected;
            const Graphic* skip = nullptr;
            if (auto* b = dynamic_cast<Toggle*>(c.control)) {
                s.role = b->group() ? SemanticNode::Role::Radio : SemanticNode::Role::CheckBox;
                s.checked = b->isOn();
            } else if (auto* sl = dynamic_cast<Slider*>(c.control)) {
                s.role = SemanticNode::Role::Slider;
                s.value = sl->value();
                s.min = sl->minValue;
                s.max = sl->maxValue;
                s.step = sl->wholeNumbers ? 1.f : (sl->maxValue - sl->minValue) / 20.f;
            } else if (auto* f = dynamic_cast<TextInput*>(c.control)) {
                s.role = SemanticNode::Role::TextField;
                s.text = f->text();
                s.multiline = f->lineType == TextInput::LineType::MultiLine;
                skip = f->textComponent;
                if (s.name.empty() && f->placeholder)
                    if (auto* t = dynamic_cast<const Text*>(f->placeholder)) s.name = localize(world.services, t->text);
            }
            if (s.name.empty()) gatherTexts(world.services, *n.object, skip, s.name);
            if (!s.enabled && c.semantics) s.lockedReason = localize(world.services, c.semantics->lockedReason);
        } else {
            switch (c.semantics->role) {
            case Semantics::Role::Panel: s.role = SemanticNode::Role::Panel; break;
            case Semantics::Role::Form: s.role = SemanticNode::Role::Form; break;
            default: s.role = SemanticNode::Role::Status; break;
            }
            if (s.role == SemanticNode::Role::Status) {
                gatherTexts(world.services, *n.object, nullptr, s.text);
                s.text = flatten(s.text);
            }
        }
        s.name = flatten(std::move(s.name));
        for (const GameObject* p = n.object->parent(); p; p = p->parent())
            if (auto it = containers.find(p); it != containers.end()) {
                s.container = it->second;
                break;
            }
        if (s.role == SemanticNode::Role::Panel || s.role == SemanticNode::Role::Form)
            containers[n.object] = int(out.size());
        out.push_back(std::move(s));
    }
    return inReadingOrder(std::move(out), float(world.clock.screenHeight) / 32.f);
}

bool revealInScrollViews(GameObject& o) {
    auto* rt = o.getComponent<RectTransform>();
    if (!rt) return false;
    bool moved = false;
    for (GameObject* p = o.parent(); p; p = p->parent()) {
        auto* view = p->getComponent<ScrollView>();
        if (!view || !view->enabled || !view->content) continue;
        RectTransform* vp = view->viewport ? view->viewport : p->getComponent<RectTransform>();
        if (!vp) continue;
        const Rect v = vp->screenRect(), c = view->content->screenRect(), r = rt->screenRect();
        Vec2 pos = view->normalizedPosition();
        const float hiddenY = c.height() - v.height(), hiddenX = c.width() - v.width();
        // Vertical 1 shows the top: raising the position lowers the content.
        if (view->vertical && hiddenY > 0) {
            if (r.max.y > v.max.y) pos.y += (r.max.y - v.max.y) / hiddenY;
            else if (r.min.y < v.min.y) pos.y -= (v.min.y - r.min.y) / hiddenY;
        }
        if (view->horizontal && hiddenX > 0) {
            if (r.min.x < v.min.x) pos.x -= (v.min.x - r.min.x) / hiddenX;
            else if (r.max.x > v.max.x) pos.x += (r.max.x - v.max.x) / hiddenX;
        }
        if (pos != view->normalizedPosition()) {
            view->setNormalizedPosition(pos);
            moved = true;
        }
    }
    return moved;
}

} // namespace lv
