// The interface event system and its standard pointer input module.
//
// The EventSystem is a component (one per scene, with a PointerInputModule, or a class derived
// from it, on the same object) and a FrameSystem: while it is active it runs at the start of every
// frame, before the gesture layer, and hands the World's raw pointer events of the frame
// (world.input.frameEvents()) to its current input module, which dispatches them to the interface
// in arrival order (engine/ui/pointer.hpp has the sequence). Handlers run synchronously inside
// that dispatch; a control's change event may fire from there.
//
// Hit test: the top-most graphic under a screen point, in drawing order (engine/ui/draw_list.hpp),
// that is enabled, has raycastTarget set, lies inside its masks' clip, and below no fading group
// that has blocksRaycasts off. Its object is "the element under the pointer".
//
// The input module keeps, per pointer id, the record of that pointer's last event (position, the
// element under it, press and drag targets). Records live until the module goes; a record whose
// objects were removed from the scene forgets them. Keyboard focus: the selected control (a text
// field) is deselected when a press lands on anything that is not it.
//
// Taps on behalf of the keyboard and assistive technology: tap() queues a press of pointer
// kAssistPointerId at a screen point (delivered with the next frame's events, like any finger's)
// and its release one frame later, so a control activated that way does exactly what a finger's
// tap does. focusVisible says that the keyboard moved the focus: the draw list then rings the
// selected control; a press of a real pointer clears it.
#pragma once

#include "engine/function_ref.hpp"
#include "engine/input.hpp"
#include "engine/object.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/world.hpp"

#include <map>
#include <vector>

namespace lv {

class EventSystem;
class Selectable;
class TextInput;

class PointerInputModule : public Component {
  public:
    LV_COMPONENT(PointerInputModule)
    // Dispatches one frame's pointer events.
    virtual void process(EventSystem& system, const std::vector<PointerEvent>& events);

    // The record of pointer `id`'s last event; nullptr before its first event.
    const PointerEventData* pointerData(int id) const;
    // The element that pointer `id` was over at its last event; nullptr when none or no record.
    GameObject* objectUnderPointer(int id) const;
    // The id of the pointer whose event came last; kMousePointerId before any event.
    int lastPointerId() const { return lastPointerId_; }

  protected:
    void processEvent(EventSystem& system, const PointerEvent& e);

  private:
    void press(EventSystem& system, PointerEventData& d);
    void move(EventSystem& system, PointerEventData& d);
    void release(EventSystem& system, PointerEventData& d);
    void beginDrag(PointerEventData& d);
    void hover(PointerEventData& d, GameObject* now);
    void forgetRemoved() const;
    mutable std::map<int, PointerEventData> records_;
    int lastPointerId_ = kMousePointerId;
};

class EventSystem : public Component, public FrameSystem {
  public:
    LV_COMPONENT(EventSystem)
    ~EventSystem() override;
    // A move of this many screen pixels from the press begins a drag.
    float dragThreshold = 10;

    int order() const override { return -100; }
    void awake() override;
    void onDestroy() override;
    void earlyUpdate(World& world) override;

    // The first enabled EventSystem on an active object; only that one dispatches.
    static EventSystem* current(const World& world);
    // The first enabled PointerInputModule (or derived) on this object, or nullptr.
    PointerInputModule* currentInputModule() const;

    // The element under a screen point, or nullptr.
    GameObject* raycast(Vec2 screen) const;

    Selectable* selected() const;
    // Moves the keyboard focus: the old control gets onDeselect, the new one onSelect.
    void setSelected(Selectable* s);
    // The focused text field, to which the shell sends typed characters; nullptr if none.
    TextInput* focusedTextInput() const;

    static constexpr int kAssistPointerId = 1000;
    void tap(Vec2 screen);
    // A hand resting on `target` at `screen` while `during` runs: the target's handlers get a
    // press of kAssistPointerId before and its release after, synchronously (a slider set from the
    // keyboard is held as a finger holds it, so what watches its presses sees one).
    void pressWhile(GameObject& target, Vec2 screen, FunctionRef<void()> during);
    bool focusVisible = false;
    // The ring around the control that has the keyboard focus: a dark outer line and a light
    // inner one, so that it shows on light and dark surfaces alike (layout units).
    Color focusRingOuter{0.05f, 0.09f, 0.16f, 1};
    Color focusRingInner{1, 1, 1, 1};
    float focusRingWidth = 3;
    // The plain shape the ring's lines are drawn with (not part of the scene).
    const Image& ringShape() const { return ringShape_; }

  private:
    void unregister();
    World* registeredWith_ = nullptr;
    GameObject* selectedObject_ = nullptr;
    Selectable* selected_ = nullptr;
    Image ringShape_;
};

// True when `o` is still part of the World's scene (not removed, not marked for removal).
bool isInScene(const World& world, const GameObject* o);

} // namespace lv
