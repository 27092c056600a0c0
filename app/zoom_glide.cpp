#include "app/zoom_glide.hpp"

#include <algorithm>
#include <cmath>

#include "app/game_manager.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/world.hpp"

namespace app {

void ZoomGlide::update() {
    auto* zoom = gameObject().getComponent<lv::PinchZoom>();
    auto* animator = gameObject().getComponent<lv::Animator>();
    if (!zoom || !animator) return;
    const auto* manager = world().findObjectOfType<GameManager>();
    const bool muscleView = manager && manager->currentMode == GameManager::gameMode::MuscleView;
    // Not in the regular view (whose pinch range is open too), nor while a transition holds the zoom.
    if (!muscleView || !(zoom->minZoom() < zoom->maxZoom())) {
        heldByUser_ = gliding_ = false;
        return;
    }
    float z = zoom->zoom();
    if (gliding_ && std::fabs(z - lastSet_) > 1e-4f) heldByUser_ = true;
    gliding_ = false;
    if (heldByUser_ || animator->getBool("Stopped")) return;
    float target = std::clamp(goal, zoom->minZoom(), zoom->maxZoom());
    if (z <= target) return;
    float dt = world().clock.deltaTime;
    float next = target + (z - target) * std::exp(-dt / std::max(timeConstant, 1e-3f));
    if (next - target < 1e-3f) next = target;
    zoom->setZoom(next);
    lastSet_ = zoom->zoom();
    gliding_ = true;
}

} // namespace app
