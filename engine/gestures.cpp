#include "engine/gestures.hpp"
#include "engine/ui/controls.hpp"

#include "engine/ui/event_system.hpp"

#include <algorithm>
#include <cmath>

namespace lv {

// ---- Gestures -----------------------------------------------------------------------------------

Gestures::~Gestures() {
    unregister();
}

void Gestures::awake() {
    if (registeredWith_) return;
    registeredWith_ = &world();
    registeredWith_->addSystem(this);
}

void Gestures::onDestroy() {
    unregister();
}

void Gestures::unregister() {
    if (registeredWith_) registeredWith_->removeSystem(this);
    registeredWith_ = nullptr;
}

Gestures* Gestures::find(const World& world) {
    for (Gestures* g : world.objectsOfType<Gestures>())
        if (g->enabled) return g;
    return nullptr;
}

int Gestures::fingerCount() const {
    return int(std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.up; }));
}

float Gestures::pixelScale() const {
    const Clock& c = world().clock;
    float shortSide = float(std::min(c.screenWidth, c.screenHeight));
    if (shortSide <= 0 || referenceShortSide <= 0) return 1;
    return shortSide / referenceShortSide;
}

namespace {
// The first two fingers that are on the screen (and, when asked, did not start over the
// interface), in the order they touched; false unless both have been down for a frame at least,
// so that each has a previous position.
bool heldPair(const std::vector<Finger>& fingers, bool ignoreStartedOverInterface, const Finger* (&pair)[2]) {
    int n = 0;
    for (const Finger& f : fingers) {
        if (f.up || (ignoreStartedOverInterface && f.startedOverInterface)) continue;
        pair[n++] = &f;
        if (n == 2) break;
    }
    return n == 2 && !pair[0]->down && !pair[1]->down;
}
} // namespace

float Gestures::pinchScale(bool ignoreStartedOverInterface) const {
    const Finger* pair[2] = {nullptr, nullptr};
    if (!heldPair(fingers_, ignoreStartedOverInterface, pair)) return 1;
    float before = (pair[0]->lastScreenPosition - pair[1]->lastScreenPosition).length();
    float now = (pair[0]->screenPosition - pair[1]->screenPosition).length();
    if (before < 1e-3f || now < 1e-3f) return 1;
    return now / before;
}

float Gestures::twistAngle(bool ignoreStartedOverInterface) const {
    const Finger* pair[2] = {nullptr, nullptr};
    if (!heldPair(fingers_, ignoreStartedOverInterface, pair)) return 0;
    const Vec2 before = pair[1]->lastScreenPosition - pair[0]->lastScreenPosition;
    const Vec2 now = pair[1]->screenPosition - pair[0]->screenPosition;
    if (before.length() < 1e-3f || now.length() < 1e-3f) return 0;
    const float cross = before.x * now.y - before.y * now.x;
    return std::atan2(cross, dot(before, now)) * kRad2Deg;
}

Vec2 Gestures::pointerPosition() const {
    return world().input.pointerPosition();
}

float Gestures::scrollWheel() const {
    return world().input.axis("Mouse ScrollWheel");
}

void Gestures::earlyUpdate(World& w) {
    if (!isActiveAndEnabled() || find(w) != this) return;
    std::erase_if(fingers_, [](const Finger& f) { return f.up; });
    for (Finger& f : fingers_) {
        f.lastScreenPosition = f.screenPosition;
        f.down = false;
    }
    auto active = [&](int id) -> Finger* {
        for (Finger& f : fingers_)
            if (f.id == id && !f.up) return &f;
        return nullptr;
    };
    EventSystem* ui = EventSystem::current(w);
    for (const PointerEvent& e : w.input.frameEvents()) {
        Finger* f = active(e.id);
        switch (e.phase) {
        case PointerEvent::Phase::Down:
            if (f) {
                f->screenPosition = e.position;
                break;
            }
            {
                Finger nf;
                nf.id = e.id;
                nf.screenPosition = nf.lastScreenPosition = nf.startScreenPosition = e.position;
                nf.downTime = w.clock.time;
                nf.down = true;
                GameObject* under = ui ? ui->raycast(e.position) : nullptr;
                nf.startedOverInterface = under != nullptr;
                const Selectable* control = Selectable::findOnOrAbove(under);
                nf.startedOnControl = control && control->isInteractable();
                fingers_.push_back(nf);
            }
            break;
        case PointerEvent::Phase::Move:
            if (f) f->screenPosition = e.position;
            break;
        case PointerEvent::Phase::Up:
            if (f) {
                f->screenPosition = e.position;
                f->up = true;
            }
            break;
        }
    }
    for (Finger& f : fingers_) {
        f.screenDelta = f.screenPosition - f.lastScreenPosition;
        f.age = float(w.clock.time - f.downTime);
    }

    // Handlers get copies of the fingers, taken before each group of events.
    const float scale = pixelScale();
    auto moved = [](const Finger& f) { return (f.screenPosition - f.startScreenPosition).length(); };
    std::vector<Finger> snapshot = fingers_;
    for (const Finger& f : snapshot)
        if (f.down) onFingerDown.invoke(f);
    for (const Finger& f : snapshot) onFingerUpdate.invoke(f);

    for (Finger& f : fingers_) {
        // Once a finger has strayed it never holds, even back within the distance.
        if (moved(f) > holdMaxDistance * scale) f.strayed = true;
        if (f.holding && (f.up || f.strayed)) {
            f.holding = false;
            Finger copy = f;
            onHoldStop.invoke(copy);
        } else if (!f.holding && !f.up && !f.strayed && f.age >= holdTime - 1e-6f) {
            f.holding = true;
            Finger copy = f;
            onHoldStart.invoke(copy);
        }
    }

    snapshot = fingers_;
    for (const Finger& f : snapshot) {
        if (!f.up) continue;
        onFingerUp.invoke(f);
        Vec2 d = f.screenPosition - f.startScreenPosition;
        if (f.age <= tapMaxTime + 1e-6f && d.length() <= tapMaxDistance * scale) {
            onTap.invoke(f);
        } else if (f.age <= swipeMaxTime + 1e-6f && d.length() >= swipeMinDistance * scale &&
                   std::fabs(d.x) > std::fabs(d.y)) {
            if (d.x < 0)
                onSwipeLeft.invoke(f);
            else
                onSwipeRight.invoke(f);
        }
    }
}

// ---- PinchZoom ----------------------------------------------------------------------------------

float PinchZoom::zoom() const {
    return std::fabs(gameObject().localPosition.z);
}

float PinchZoom::clampZoom(float z) const {
    return std::max(min_, std::min(max_, z));
}

void PinchZoom::setZoom(float z) {
    z = clampZoom(z);
    float& lz = gameObject().localPosition.z;
    lz = lz < 0 ? -z : z;
}

void PinchZoom::setMin(float v) {
    min_ = v;
    setZoom(zoom());
}

void PinchZoom::setMax(float v) {
    max_ = v;
    setZoom(zoom());
}

void PinchZoom::update() {
    Gestures* g = Gestures::find(world());
    if (!g) return;
    float s = g->pinchScale(ignoreStartedOverInterface);
    if (s != 1) setZoom(zoom() / s);
    if (wheelSensitivity > 0) {
        float wheel = g->scrollWheel();
        if (wheel != 0) setZoom(zoom() * std::max(0.01f, 1 - wheel * wheelSensitivity));
    }
}

} // namespace lv
