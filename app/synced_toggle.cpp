#include "app/synced_toggle.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

namespace app {

void SyncedToggle::start() {
    toggle = gameObject().getComponent<lv::Toggle>();
    if (!toggle) {
        world().destroy(this);
        return;
    }
    if (syncedText) listener_ = toggle->onValueChanged.add([this](bool) { UpdateColor(); });
    UpdateColor();
}

void SyncedToggle::onDestroy() {
    if (toggle && listener_) toggle->onValueChanged.remove(listener_);
    listener_ = 0;
}

void SyncedToggle::UpdateColor() {
    if (toggle->isOn()) {
        if (syncedText) syncedText->color = activatedColor;
        if (toggleBG) toggleBG->color = activatedColor;
    } else {
        if (toggleBG) toggleBG->color = deactivatedColor;
        if (syncedText) syncedText->color = deactivatedColor;
    }
}

} // namespace app
