#include "engine/ui/controls.hpp"

#include <cmath>

namespace lv {

float Slider::constrain(float v) const {
    float lo = minValue < maxValue ? minValue : maxValue;
    float hi = minValue < maxValue ? maxValue : minValue;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    float nv = constrain(v);
    if (nv == value_) return;
    value_ = nv;
    onValueChanged.invoke(nv);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return (value_ - minValue) / (maxValue - minValue);
}

} // namespace lv
