#include "app/offscreen_culling.hpp"

#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

namespace app {

void OffscreenCulling::lateUpdate() {
    const lv::Clock& c = world().clock;
    const float w = float(c.screenWidth), h = float(c.screenHeight);
    for (lv::GameObject* t : targets) {
        if (!t) continue;
        const lv::Rect r = lv::RectTransform::placementOf(*t).screenRect();
        // Half a pixel of slack: a panel whose edge meets the screen's edge is off it.
        const bool onScreen = r.max.x > 0.5f && r.min.x < w - 0.5f && r.max.y > 0.5f && r.min.y < h - 0.5f;
        if (t->activeSelf() != onScreen) t->setActive(onScreen);
    }
}

} // namespace app
