#include "engine/ui/canvas.hpp"

#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace lv {

Vec2 Canvas::screenSize() const {
    const Clock& c = world().clock;
    return {float(c.screenWidth), float(c.screenHeight)};
}

float Canvas::scaleFactor() const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.f;
    Vec2 s = screenSize();
    if (scaleMode == ScaleMode::ConstantPhysicalSize) {
        const float ratio = world().clock.pixelRatio > 0 ? world().clock.pixelRatio : 1.f;
        float fit = 1;
        if (minimumSize.x > 0 && s.x > 0) fit = std::min(fit, s.x / ratio / minimumSize.x);
        if (minimumSize.y > 0 && s.y > 0) fit = std::min(fit, s.y / ratio / minimumSize.y);
        return ratio * fit;
    }
    if (s.x <= 0 || s.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    float w = std::log2(s.x / referenceResolution.x);
    float h = std::log2(s.y / referenceResolution.y);
    return std::exp2(lerp(w, h, clamp01(matchWidthOrHeight)));
}

} // namespace lv
