// Touch handlers: what a touch began on, the swipe accumulation, holds and slider use.
#include "app/game_manager.hpp"
#include "app/pointer_query_module.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

namespace app {

namespace {
constexpr float kTapRayLength = 100.f;
constexpr float kSliderReleaseDelay = 0.1f; // seconds
} // namespace

void GameManager::OnTapStart(const lv::Finger& finger) {
    if (lv::Gestures* g = lv::Gestures::find(world())) multiTouch_ = g->fingerCount() > 1;
    overUISelectable = false;
    overSlider = false;
    lastFingerPos = finger.lastScreenPosition;
    if (currentMode == gameMode::MuscleView && zoomAnimator) zoomAnimator->setBool("Stopped", true);

    // A muscle under the finger takes precedence over any interface element.
    lv::World& w = world();
    hit.reset();
    if (lv::Camera* cam = mainCamera()) {
        uint32_t mask = lv::kAllLayers;
        if (int gaze = w.layerIndex("GazeFocus"); gaze >= 0) mask &= ~(1u << unsigned(gaze));
        hit = lv::raycast(w, cam->screenPointToRay(lastFingerPos), kTapRayLength, mask);
    }
    if (hit && hit->collider && hit->collider->gameObject().tag == "Eye Muscle Collider") {
        overDraggableMuscle = true;
        return;
    }

    PointerQueryModule* input = PointerQueryModule::CurrentInput(w);
    if (!input) return;
    lv::GameObject* under = input->ObjectUnderPointer();
    if (!under) return;
    if (under->tag == "Eye Tracking Ignore") {
        overSlider = false;
        lv::Selectable* control = lv::Selectable::findOnOrAbove(under);
        if (!control) return;
        overUISelectable = control->interactable;
    } else if (under->tag == "Eye Tracking Slider") {
        overUISelectable = false;
        overSlider = true;
    }
}

void GameManager::OnTapStop(const lv::Finger&) {
    if (overDraggableMuscle) {
        xVelocity = 0;
        yVelocity = 0;
    }
    overDraggableMuscle = false;
}

void GameManager::OnFingerSwipe(const lv::Finger& finger) {
    if (currentMode != gameMode::MuscleView || animating) return;
    xVelocity += finger.screenDelta.x;
    yVelocity += finger.screenDelta.y;
}

void GameManager::FingerHoldStart(const lv::Finger&) {
    holdingFinger = true;
}
void GameManager::FingerHoldStop(const lv::Finger&) {
    holdingFinger = false;
}

void GameManager::OnTap(const lv::Finger& finger) {
    lv::World& w = world();
    if (currentMode != gameMode::Regular || animating || multiTouch_ || finger.startedOverInterface ||
        overUISelectable || overSlider) {
        lastTapTime_ = -1;
        return;
    }
    const float ratio = w.clock.pixelRatio > 0 ? w.clock.pixelRatio : 1.f;
    const bool second = lastTapTime_ >= 0 && w.clock.time - lastTapTime_ <= doubleTapTime &&
                        (finger.screenPosition - lastTapAt_).length() / ratio <= doubleTapDistance;
    if (second) {
        lastTapTime_ = -1;
        ResetZoom();
        return;
    }
    lastTapTime_ = w.clock.time;
    lastTapAt_ = finger.screenPosition;
}

void GameManager::ResetZoom() {
    if (zoomResetCRT) world().stopRoutine(zoomResetCRT);
    zoomResetCRT = startRoutine(ZoomBack());
}

lv::Routine GameManager::ZoomBack() {
    lv::World& w = world();
    lv::PinchZoom* zoom = pinchZoom();
    if (!zoom) co_return;
    const float from = zoom->zoom();
    const double start = w.clock.time;
    while (w.clock.time <= start + zoomResetTime && currentMode == gameMode::Regular) {
        const float a = zoomResetTime > 0 ? lv::clamp01(float((w.clock.time - start) / zoomResetTime)) : 1.f;
        zoom->setZoom(lv::lerp(from, regularZoomStart_, a));
        co_await lv::EndOfFrame{};
    }
    if (currentMode == gameMode::Regular) zoom->setZoom(regularZoomStart_);
    zoomResetCRT = {};
}

void GameManager::StartUsingSlider() {
    usingSlider = true;
}

void GameManager::StopUsingSlider() {
    invoke("DelayedSliderStop", kSliderReleaseDelay, [this] { DelayedSliderStop(); });
}

void GameManager::DelayedSliderStop() {
    usingSlider = false;
}

} // namespace app
