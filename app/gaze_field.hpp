// GazeField: a control that reports where in its rectangle a finger presses and drags, as
// fractions of the rectangle ((0, 0) lower left, (1, 1) upper right, clamped to it).
//
// It is a Selectable, so a touch that begins on it belongs to a control: the eyes do not follow
// that finger by themselves and it never swipes a panel. Each pointer's down and every move of its
// drag (which begins at once, without a threshold) raise onPoint; several fingers each report.
#pragma once

#include "engine/event.hpp"
#include "engine/ui/controls.hpp"

namespace app {

class GazeField : public lv::Selectable {
  public:
    LV_COMPONENT(GazeField)
    lv::Event<lv::Vec2> onPoint;

    unsigned pointerEvents() const override {
        return lv::Selectable::pointerEvents() | lv::kBeginDrag | lv::kDrag;
    }
    bool dragsWithoutThreshold() const override { return true; }
    void onPointerDown(const lv::PointerEventData& e) override;
    void onBeginDrag(const lv::PointerEventData& e) override { report(e.position); }
    void onDrag(const lv::PointerEventData& e) override { report(e.position); }

  private:
    void report(lv::Vec2 screen);
};

} // namespace app
