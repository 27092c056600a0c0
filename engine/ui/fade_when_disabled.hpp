// Fades a whole control (its background, icon and caption) in and out with its selectable's own
// interactable flag, for controls that should only be seen while they can be used. Sits on the
// object that carries the Selectable; adds a FadingGroup there if none exists. The fade is linear
// over `fadeTime` seconds of frame time; a control that cannot be used also stops taking input.
#pragma once

#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/world.hpp"

namespace lv {

class FadeWhenDisabled : public Component {
  public:
    LV_COMPONENT(FadeWhenDisabled)
    float fadeTime = 0.2f;

    void awake() override {
        group_ = gameObject().getComponent<FadingGroup>();
        if (!group_) group_ = gameObject().addComponent<FadingGroup>();
        selectable_ = gameObject().getComponent<Selectable>();
        if (selectable_) group_->alpha = selectable_->interactable ? 1.f : 0.f;
    }
    void update() override {
        if (!selectable_) return;
        float target = selectable_->interactable ? 1.f : 0.f;
        float step = fadeTime > 0 ? world().clock.deltaTime / fadeTime : 1.f;
        float a = group_->alpha;
        a = a < target ? std::min(target, a + step) : std::max(target, a - step);
        group_->alpha = a;
        group_->blocksRaycasts = selectable_->interactable;
    }

  private:
    FadingGroup* group_ = nullptr;
    Selectable* selectable_ = nullptr;
};

} // namespace lv
