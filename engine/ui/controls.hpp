// Controls of the interface toolkit: the selectable base with its interactable flag and colour
// tint, the button, the slider and the toggle with its optional group.
//
// Input: controls are PointerHandlers (engine/ui/pointer.hpp) fed by the event system. A control
// takes input only while isInteractable(): its own flag and every fading group above it allow it.
// A control that refuses input still catches its touches, so nothing behind it gets them.
//
// Change events: setting a value raises onValueChanged synchronously whenever the stored value
// changes, whether the user or code set it, and never when the new value equals the current one.
// Listeners may set other controls from inside the event (re-entrance); the listener list is
// copied before dispatch (lv::Event).
//
// Visuals: the renderer draws the controls' graphics; refreshVisuals() (run by collectDrawList)
// writes the tint of targetGraphic, the slider's fill and handle anchors and the toggle's mark.
// The slider also moves its fill and handle whenever its value is set.
#pragma once

#include "engine/event.hpp"
#include "engine/object.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/pointer.hpp"

#include <vector>

namespace lv {

class RectTransform;

class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    // The graphic that shows the control's state by its tint (usually the Image on this object).
    Graphic* targetGraphic = nullptr;
    struct ColorBlock {
        Color normal{1, 1, 1, 1};
        Color highlighted{0.96f, 0.96f, 0.96f, 1};
        Color pressed{0.78f, 0.78f, 0.78f, 1};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };
    ColorBlock colors;

    // The own flag and every fading group above.
    bool isInteractable() const;
    bool isPressed() const { return !pressedBy_.empty(); }
    bool isHovered() const { return !hoveredBy_.empty(); }
    // The tint for the given interactability (disabled, pressed, highlighted, normal).
    Color tint(bool interactableNow) const;

    // The selectable control on `o`, else on the nearest parent that has one; nullptr if none.
    static Selectable* findOnOrAbove(const GameObject* o);

    unsigned pointerEvents() const override {
        return kPointerDown | kPointerUp | kPointerEnter | kPointerExit;
    }
    void onPointerDown(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;
    void onPointerEnter(const PointerEventData& e) override;
    void onPointerExit(const PointerEventData& e) override;

    // `groupsInteractable`: what the fading groups above allow (the draw walk knows it already).
    virtual void refreshVisuals(bool groupsInteractable);
    // Keyboard focus, given and taken by the event system.
    virtual void onSelect() {}
    virtual void onDeselect() {}

  private:
    std::vector<int> pressedBy_, hoveredBy_;
};

class Button : public Selectable {
  public:
    LV_COMPONENT(Button)
    Event<> onClick;
    unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void onPointerClick(const PointerEventData& e) override;
};

class Slider : public Selectable {
  public:
    LV_COMPONENT(Slider)
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    // Optional parts: the fill stretches from the start to the value, the handle sits at the value
    // (both by their anchors along the slider's axis, in their parents' rectangles).
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    // The rectangle that a drag maps onto the range: this, else the handle's parent, else the
    // fill's parent, else the slider's own rectangle.
    RectTransform* dragArea = nullptr;

    float value() const { return value_; }
    // Clamps to [minValue, maxValue] (rounded for whole numbers) and raises onValueChanged when the
    // stored value changes. Not a number is ignored (no change, no event).
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // The value as a fraction of the range, 0 at minValue.
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

    Event<float> onValueChanged;

    // Pressing sets the value under the pointer (pressing the handle keeps the grip offset), then
    // dragging follows the pointer along the axis. Inside a scroll view the slider behaves as in a
    // phone's list: a press alone changes nothing; once the pointer has moved past the event
    // system's threshold, a movement mostly along the slider's axis takes the value to the pointer
    // (with the same grip) and drags it, and any other movement is the list's to scroll.
    unsigned pointerEvents() const override { return Selectable::pointerEvents() | kBeginDrag | kDrag; }
    bool dragsWithoutThreshold() const override { return !inScrollView(); }
    bool acceptsDrag(Vec2 movement) const override;
    void onPointerDown(const PointerEventData& e) override;
    void onBeginDrag(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;
    // A scroll view lies above the slider.
    bool inScrollView() const;
    void refreshVisuals(bool groupsInteractable) override;

  private:
    float constrain(float v) const;
    bool vertical() const {
        return direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    RectTransform* area() const;
    void followPointer(Vec2 screen);
    void updateParts();
    float value_ = 0;
    Vec2 grip_; // pointer minus handle centre at the press, screen pixels
};

class ToggleGroup;

class Toggle : public Selectable {
  public:
    LV_COMPONENT(Toggle)
    ~Toggle() override;
    // The check mark: drawn while the toggle is on (its controlAlpha follows isOn).
    Graphic* graphic = nullptr;

    bool isOn() const { return isOn_; }
    // In a group that does not allow all off, switching off the only toggle that is on does
    // nothing; switching one on switches the others off first (each with its event), then raises
    // this toggle's event.
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    Event<bool> onValueChanged;

    ToggleGroup* group() const { return group_; }
    // Joining a group while on switches the group's other toggles off (with their events).
    void setGroup(ToggleGroup* g);

    unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void onPointerClick(const PointerEventData& e) override;
    void refreshVisuals(bool groupsInteractable) override;

  private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
};

// Radio behaviour for the toggles that name it as their group.
class ToggleGroup : public Component {
  public:
    LV_COMPONENT(ToggleGroup)
    ~ToggleGroup() override;
    bool allowSwitchOff = false;
    const std::vector<Toggle*>& toggles() const { return toggles_; }
    bool anyTogglesOn() const;

  private:
    friend class Toggle;
    std::vector<Toggle*> toggles_;
};

} // namespace lv
