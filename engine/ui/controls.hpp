// Value controls of the interface toolkit: the selectable base with its interactable flag, the
// slider and the toggle.
//
// Change events: setting a value raises onValueChanged synchronously whenever the stored value
// changes, whether the user or code set it, and never when the new value equals the current one.
// Listeners may set other controls from inside the event (re-entrance); the listener list is
// copied before dispatch (lv::Event).
#pragma once

#include "engine/event.hpp"
#include "engine/object.hpp"

namespace lv {

class Selectable : public Component {
public:
    bool interactable = true;
};

class Slider : public Selectable {
public:
    LV_COMPONENT(Slider)
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;

    float value() const { return value_; }
    // Clamps to [minValue, maxValue] (rounded for whole numbers) and raises onValueChanged when the
    // stored value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = constrain(v); }
    // The value as a fraction of the range, 0 at minValue.
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

    Event<float> onValueChanged;

private:
    float constrain(float v) const;
    float value_ = 0;
};

class Toggle : public Selectable {
public:
    LV_COMPONENT(Toggle)
    bool isOn() const { return isOn_; }
    void setIsOn(bool on) {
        if (on == isOn_) return;
        isOn_ = on;
        onValueChanged.invoke(on);
    }
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }
    Event<bool> onValueChanged;

private:
    bool isOn_ = false;
};

} // namespace lv
