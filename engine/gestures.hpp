// Fingers and gestures.
//
// Gestures is a component (one per scene) and a FrameSystem: at the start of every frame, after
// the interface event system, it turns the World's raw pointer events of the frame into fingers
// and raises its events. Every pointer that is down is a finger (touches, and the mouse while its
// button is held); hovering moves are ignored. Times come from the World's clock and distances
// from the events, so the same events with the same frame durations give the same gestures.
//
// Order of the events in one frame: touch-down of the new fingers, then one report per finger
// that touched during the frame (new, held and lifted ones), then hold start / stop, then for each
// lifted finger touch-up followed by its tap or swipe. Handlers run synchronously and may add or
// remove handlers (lv::Event). Within a handler, fingerCount() counts the fingers still down
// after this frame's events; a finger lifted in this frame is no longer counted.
//
// Thresholds are named settings. Distances are in reference pixels for a screen whose shorter
// side is referenceShortSide pixels and scale with the real screen (pixelScale()), so that a
// swipe is about as long on a phone at dpr 3 as on a tablet.
//   - hold: a finger kept within holdMaxDistance of where it went down for holdTime seconds
//     starts a hold; moving farther, or lifting, stops it. A finger that moved too far before
//     holdTime never holds.
//   - tap: lifted within tapMaxTime seconds and within tapMaxDistance of where it went down.
//   - swipe: lifted within swipeMaxTime seconds after moving at least swipeMinDistance from where
//     it went down, mostly sideways (|dx| > |dy|): left or right by the sign of dx.
//   - pinch: the first two fingers (in the order they went down) that were both down in the
//     previous frame; pinchScale() is their distance now over their distance then.
#pragma once

#include "engine/event.hpp"
#include "engine/object.hpp"
#include "engine/world.hpp"

#include <vector>

namespace lv {

struct Finger {
    int id = 0;
    Vec2 screenPosition;      // now, screen pixels, origin lower left
    Vec2 lastScreenPosition;  // in the previous frame (where it went down, in its first frame)
    Vec2 screenDelta;         // screenPosition - lastScreenPosition
    Vec2 startScreenPosition; // where it went down
    double downTime = 0;      // frame time of the touch-down
    float age = 0;            // seconds since the touch-down
    bool down = false;        // went down in this frame
    bool up = false;          // lifted in this frame
    bool holding = false;
    bool strayed = false;              // moved beyond the hold distance since the touch-down
    bool startedOverInterface = false; // an interface element was under it at the touch-down
    bool startedOnControl = false;     // ... and it belongs to a control that takes input
};

class Gestures : public Component, public FrameSystem {
  public:
    LV_COMPONENT(Gestures)
    ~Gestures() override;

    float referenceShortSide = 1080;
    float holdTime = 0.5f;        // seconds
    float holdMaxDistance = 20;   // reference pixels
    float tapMaxTime = 0.25f;     // seconds
    float tapMaxDistance = 20;    // reference pixels
    float swipeMaxTime = 0.5f;    // seconds
    float swipeMinDistance = 100; // reference pixels

    Event<const Finger&> onFingerDown;
    Event<const Finger&> onFingerUpdate; // every frame while a finger touches
    Event<const Finger&> onFingerUp;
    Event<const Finger&> onHoldStart;
    Event<const Finger&> onHoldStop;
    Event<const Finger&> onTap;
    Event<const Finger&> onSwipeLeft;
    Event<const Finger&> onSwipeRight;

    // Fingers down after this frame's events.
    int fingerCount() const;
    // This frame's fingers in the order they went down, including those lifted in this frame.
    const std::vector<Finger>& fingers() const { return fingers_; }
    // Screen pixels per reference pixel.
    float pixelScale() const;
    // 1 when there is no pinch in this frame. Fingers that went down over the interface are left
    // out when asked.
    float pinchScale(bool ignoreStartedOverInterface = false) const;
    // 0 when there is no twist in this frame; the same fingers as the pinch.
    float twistAngle(bool ignoreStartedOverInterface = false) const;
    // The position of the last pointer event (mouse or touch) and this frame's scroll-wheel delta.
    Vec2 pointerPosition() const;
    float scrollWheel() const;

    // The first enabled Gestures on an active object, or nullptr.
    static Gestures* find(const World& world);

    int order() const override { return -50; }
    void awake() override;
    void onDestroy() override;
    void earlyUpdate(World& world) override;

  private:
    void unregister();
    World* registeredWith_ = nullptr;
    std::vector<Finger> fingers_;
};

// Zooms the camera on this object by pinching: the zoom is the object's distance from its parent
// (the orbit pivot) along the parent's z axis, that is |localPosition.z|, in scene units. Spreading
// two fingers to twice their distance halves the zoom (the camera comes closer); the zoom always
// stays within [minZoom, maxZoom]. setMin and setMax clamp the current zoom at once (with
// min > max the minimum wins), so setting both to one value holds the zoom there. With
// wheelSensitivity > 0 the scroll wheel zooms too: one wheel unit changes the zoom by that
// fraction. Runs in its update().
class PinchZoom : public Component {
  public:
    LV_COMPONENT(PinchZoom)
    bool ignoreStartedOverInterface = true;
    float wheelSensitivity = 0;

    float zoom() const;
    void setZoom(float z);
    float minZoom() const { return min_; }
    float maxZoom() const { return max_; }
    void setMin(float v);
    void setMax(float v);

    void update() override;

  private:
    float clampZoom(float z) const;
    float min_ = 0.1f;
    float max_ = 100;
};

} // namespace lv
