#include "app/muscle_labels.hpp"

#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace app {

namespace {

using Disc = MuscleLabels::Disc;
constexpr int kSearchSteps = 18; // places tried around a label's own, in quarter label heights

struct Box {
    lv::Vec2 centre, half; // screen pixels
    bool overlaps(const Box& o, float gap) const {
        return std::abs(centre.x - o.centre.x) < half.x + o.half.x + gap &&
               std::abs(centre.y - o.centre.y) < half.y + o.half.y + gap;
    }
};


// The distance from a box to a disc's centre, less the radius: negative when they meet.
float clearance(const Box& b, const Disc& d) {
    const float dx = std::max(0.f, std::abs(d.centre.x - b.centre.x) - b.half.x);
    const float dy = std::max(0.f, std::abs(d.centre.y - b.centre.y) - b.half.y);
    return std::sqrt(dx * dx + dy * dy) - d.radius;
}

lv::Vec2 flat(lv::Vec3 v) { return {v.x, v.y}; }

} // namespace

// Where a muscle's marker goes: the first of five points along its touch target, from its
// insertion end, that lies off its globe's outline; else the first that the globe does not hide;
// else the target's centre.
lv::Vec2 MuscleLabels::markPoint(const Label& l, const lv::Camera& cam, const Disc& d) const {
    const lv::GameObject& o = *l.muscle;
    const lv::Vec2 centre = flat(cam.worldToScreenPoint(o.position()));
    const auto* cap = o.getComponent<lv::CapsuleCollider>();
    if (!cap || !l.globe) return centre;
    const float globeDepth = cam.worldToScreenPoint(l.globe->position()).z;
    const lv::Vec3 a = o.position() + o.rotation() * cap->pointB, b = o.position() + o.rotation() * cap->pointA;
    std::optional<lv::Vec2> inFront;
    for (int k = 0; k < 5; ++k) {
        const lv::Vec3 s = cam.worldToScreenPoint(lv::lerp(a, b, float(k) / 4));
        const bool onGlobe = (flat(s) - d.centre).length() < d.radius;
        if (!onGlobe) return flat(s);
        if (s.z <= globeDepth && !inFront) inFront = flat(s);
    }
    return inFront ? *inFront : centre;
}

void MuscleLabels::start() {
    if (toggle) toggle->onValueChanged.add([this](bool on) {
        if (labels) labels->setActive(on);
        if (on) place();
    });
    if (labels) labels->setActive(shown());
}

bool MuscleLabels::shown() const {
    return toggle && toggle->isOn();
}

void MuscleLabels::Hide() {
    if (toggle) toggle->setIsOn(false);
    if (labels) labels->setActive(false);
}

void MuscleLabels::lateUpdate() {
    if (shown()) place();
}

void MuscleLabels::place() {
    lv::World& w = world();
    const lv::Camera* cam = lv::Camera::main(w);
    if (!cam || !labels) return;
    const lv::Canvas* canvas = nullptr;
    for (lv::GameObject* o = &gameObject(); o && !canvas; o = o->parent()) canvas = o->getComponent<lv::Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.f;
    const float sw = float(w.clock.screenWidth), sh = float(w.clock.screenHeight);
    if (sw <= 0 || sh <= 0) return;
    const float gapPx = gap * scale, margin = screenMargin * scale;
    const lv::Vec2 half = labelSize * (0.5f * scale);

    // The globes' outlines on the screen.
    std::vector<Disc> discs;
    std::vector<const lv::GameObject*> globes;
    auto discOf = [&](const lv::GameObject* g) -> const Disc* {
        for (size_t i = 0; i < globes.size(); ++i)
            if (globes[i] == g) return &discs[i];
        const lv::Vec3 c = g->position();
        const lv::Vec2 sc = flat(cam->worldToScreenPoint(c));
        const lv::Vec2 edge = flat(cam->worldToScreenPoint(c + cam->gameObject().right() * globeRadius));
        globes.push_back(g);
        discs.push_back({sc, (edge - sc).length()});
        return &discs.back();
    };
    for (const Label& l : entries)
        if (l.globe) discOf(l.globe);

    // Each label just outside its globe, on the line from the centre through its muscle.
    std::vector<Box> boxes;
    std::vector<lv::Vec2> outward, marks;
    for (const Label& l : entries) {
        Box b{{sw * 0.5f, sh * 0.5f}, half};
        lv::Vec2 dir{0, 1};
        if (l.muscle && l.globe) {
            const Disc d = *discOf(l.globe);
            const lv::Vec2 m = markPoint(l, *cam, d);
            marks.push_back(m);
            const lv::Vec2 v = m - d.centre;
            if (v.length() > 1e-3f) dir = v * (1.f / v.length());
            const float reach = std::abs(dir.x) * half.x + std::abs(dir.y) * half.y;
            b.centre = d.centre + dir * (d.radius + gapPx + reach);
        }
        if (marks.size() < boxes.size() + 1) marks.push_back(b.centre);
        boxes.push_back(b);
        outward.push_back(dir);
    }
    // What the labels leave free: the panel's own controls and texts.
    std::vector<Box> keepOut;
    for (const lv::RectTransform* r : keepClear) {
        if (!r || !r->gameObject().activeInHierarchy()) continue;
        const lv::Rect sr = r->screenRect();
        keepOut.push_back({(sr.min + sr.max) * 0.5f, (sr.max - sr.min) * 0.5f});
    }
    // Each label in turn takes the nearest free place to its own: on the screen, clear of both
    // globes, of the panel's controls and of the labels placed before it; with none free, the
    // least crowded one.
    static const std::vector<lv::Vec2> offsets = [] {
        std::vector<lv::Vec2> o;
        for (int y = -kSearchSteps; y <= kSearchSteps; ++y)
            for (int x = -kSearchSteps; x <= kSearchSteps; ++x) o.push_back({float(x), float(y)});
        std::stable_sort(o.begin(), o.end(), [](lv::Vec2 a, lv::Vec2 b) { return a.length() < b.length(); });
        return o;
    }();
    const float step = half.y * 0.5f;
    std::vector<Box> placed;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box start = boxes[i];
        Box best = start;
        float bestCrowd = 1e30f;
        for (lv::Vec2 o : offsets) {
            Box b = start;
            b.centre = b.centre + o * step;
            if (b.centre.x - b.half.x < margin || b.centre.x + b.half.x > sw - margin ||
                b.centre.y - b.half.y < margin || b.centre.y + b.half.y > sh - margin)
                continue;
            float crowd = 0;
            for (const Disc& d : discs) crowd += std::max(0.f, gapPx - clearance(b, d));
            for (const Box& k : keepOut)
                if (b.overlaps(k, gapPx)) crowd += b.half.y;
            for (const Box& p : placed)
                if (b.overlaps(p, gapPx)) crowd += b.half.y;
            if (crowd < bestCrowd) {
                best = b;
                bestCrowd = crowd;
                if (crowd <= 0) break;
            }
        }
        boxes[i] = best;
        placed.push_back(best);
    }
    auto put = [&](lv::RectTransform* r, lv::Vec2 px, float size) {
        if (!r) return;
        const lv::Vec2 at{px.x / sw, px.y / sh};
        r->setAnchors(at, at);
        r->setOffsets(lv::Vec2{size, size} * -0.5f, lv::Vec2{size, size} * 0.5f);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const Label& l = entries[i];
        if (l.box) {
            const lv::Vec2 at{boxes[i].centre.x / sw, boxes[i].centre.y / sh};
            l.box->setAnchors(at, at);
            l.box->setOffsets(labelSize * -0.5f, labelSize * 0.5f);
        }
        // The trail starts at the label's edge nearest the marker.
        const Box& b = boxes[i];
        const lv::Vec2 m = marks[i];
        const lv::Vec2 edge{std::clamp(m.x, b.centre.x - b.half.x, b.centre.x + b.half.x),
                            std::clamp(m.y, b.centre.y - b.half.y, b.centre.y + b.half.y)};
        put(l.marker, m, markerSize);
        for (size_t k = 0; k < l.trail.size(); ++k)
            put(l.trail[k], lv::lerp(edge, m, float(k + 1) / float(l.trail.size() + 1)), trailDotSize);
    }
}

} // namespace app
