// The eye's frame step: muscle drag and snap-back in the muscle view, gaze following, then the
// presentation steps (pupil reflex, muscle highlighting, blink clock, lid pose).
#include "app/eye.hpp"
#include "engine/touch_drag.hpp"

#include "app/game_manager.hpp"
#include "app/motility_model.hpp"
#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

namespace {
constexpr float kGazeRayLength = 50.f;
}

void Eye::update() {
    if (!menuScript) return;
    applyMuscleDrags();
    const int fingers = fingerCount();
    if (fingers >= 2)
        pinching_ = true;
    else if (fingers == 0)
        pinching_ = false;
    if (contractionSliderHeld()) {
        // The held slider drives its muscle and the antagonist; the eye turns with them, and
        // gaze following takes over again when the finger lifts.
        if (menuScript->currentMode == GameManager::gameMode::Regular) RotateEye();
    } else {
        if (fingers > 0 || GameManager::spoofEyeLooking) FollowMouse();
        // A change of strength (a palsy switched, a reset, a strength slider) shows in this frame
        // even when nothing moves the gaze: the eye solves again for the gaze it holds.
        if (poseOutdated_) solveTowardsTracker();
    }
    if (menuScript->currentMode == GameManager::gameMode::Pupils && !menuScript->animating) UpdatePupils();
    if (menuScript->currentMode == GameManager::gameMode::MuscleView) {
        UpdateBlendShapes();
        FlashHighlighting();
        TurnMuscleViewGlobe();
    }
    BlinkClock();
    UpdateLidPose();
}

// The number of fingers on the screen: the pointers that are down, as lv::Gestures counts them.
int Eye::fingerCount() const {
    return int(world().input.downPointers().size());
}

bool Eye::contractionSliderHeld() const {
    for (auto& [muscle, obj] : contractionSliders) {
        const lv::Slider* slider = obj ? obj->getComponent<lv::Slider>() : nullptr;
        if (slider && slider->isPressed()) return true;
    }
    return false;
}

void Eye::applyMuscleDrags() {
    if (menuScript->currentMode != GameManager::gameMode::MuscleView || GameManager::spoofEyeLooking) return;
    for (eyeMuscles m : muscleList) {
        bool* dragging = muscleDraggingLerp.find(m);
        if (!dragging || !*dragging) continue;
        float& change = muscleDragChanges.at(m);
        if (change != 0 || heldMuscle == m) {
            SetMuscleContraction(m, GetMuscleContraction(m) + change);
            change = 0;
            continue;
        }
        float c = GetMuscleContraction(m);
        float p = previousMuscleValues.at(m);
        float f = lv::clamp(world().clock.deltaTime * muscleSnapbackSpeed, 0.f, 1.f);
        float next = c + (p - c) * f;
        SetMuscleContraction(m, next);
        if (std::abs(next - p) < 0.02f) {
            SetMuscleContraction(m, p);
            *dragging = false;
        }
    }
}

void Eye::FollowMouse() {
    lv::World& w = world();

    // Screen point and camera.
    lv::Vec2 point;
    const lv::Camera* camera = nullptr;
    if (GameManager::spoofEyeLooking) {
        point = GameManager::eyeSpoofPosition;
        camera = raycastCamera;
    } else {
        if (menuScript->currentMode == GameManager::gameMode::MuscleView || GameManager::overUISelectable)
            return;
        if (pinching_) return; // the eyes hold their gaze while the camera zooms
        if (menuScript->occluderDrag && menuScript->occluderDrag->held()) return;
        if (GameManager::overSlider) {
            point = {lastMousePos.x, lastMousePos.y};
        } else {
            // The finger that has been down longest: a second finger's events, and its lift,
            // never move the gaze.
            const auto& down = w.input.downPointers();
            point = down.empty() ? w.input.pointerPosition() : down.front().position;
            lastMousePos = {point.x, point.y, 0};
        }
        camera = lv::Camera::main(w);
    }
    if (!camera || !mouseTracker) return;

    // The gaze surface within reach.
    auto hit = lv::raycast(w, camera->screenPointToRay(point), kGazeRayLength, w.layerMask({"GazeFocus"}));
    if (!hit) return;

    // Target, and the direction between target and eye within the screen plane.
    lv::Vec3 target = hit->point;
    lv::GameObject& self = gameObject();
    if (!useSyncedRotation && self.parent()) target.x += self.parent()->position().x;
    const lv::Vec3 eye = self.position();
    float theta = std::atan2(eye.y - target.y, eye.x - target.x) * lv::kRad2Deg;
    if (theta < 0) theta += 360.f;
    theta = 360.f - theta;

    // Aim the tracker; a leading eye confines the gaze to its ellipse.
    mouseTracker->lookAt(target, lv::Vec3::up());
    if (!useSyncedRotation) {
        float hl = std::abs(std::cos(theta * lv::kDeg2Rad) * horizontalLimit);
        float vl = std::abs(std::sin(theta * lv::kDeg2Rad) * verticalLimit);
        lv::Vec3 e = mouseTracker->eulerAngles();
        float x = lv::signedAngle(e.x), y = lv::signedAngle(e.y);
        mouseTracker->setEulerAngles({lv::clamp(x, -vl, vl), lv::clamp(y, -hl, hl), e.z});
    }

    // Handshake: a following eye consumes a published gaze, otherwise publishes its own.
    if (useSyncedRotation && syncedRotation) {
        mouseTracker->setEulerAngles(*syncedRotation);
        syncedRotation.reset();
    } else {
        syncedRotation = mouseTracker->eulerAngles();
    }

    solveTowardsTracker();
}

// The end of gaze following, for the gaze the tracker holds now: solve the contractions, store
// them and turn the eye (or leave both eyes to the clinical model).
void Eye::solveTowardsTracker() {
    if (!mouseTracker) return;
    Axes axes;
    if (!readAxes(axes)) return;
    poseOutdated_ = false;

    // In the clinical model both eyes are posed together after the frame steps.
    if (motility && motility->model() == MotilityModel::models::Clinical) {
        motility->gazeFollowed();
        return;
    }
    SolveAndTurn(mouseTracker->eulerAngles());
}

void Eye::SolveAndTurn(lv::Vec3 desired) {
    // Solve and store, the positive value going to one muscle of each pair.
    std::array<float, 3> foundCS{0, 0, 0};
    CalculateContractness({desired.x, desired.y, desired.z}, foundCS);
    if (foundCS[0] < 0)
        SetMuscleContraction(eyeMuscles::LateralRectus, -foundCS[0]);
    else
        SetMuscleContraction(eyeMuscles::MedialRectus, foundCS[0]);
    if (foundCS[1] > 0)
        SetMuscleContraction(eyeMuscles::SuperiorRectus, foundCS[1]);
    else
        SetMuscleContraction(eyeMuscles::InferiorRectus, -foundCS[1]);
    if (foundCS[2] > 0)
        SetMuscleContraction(eyeMuscles::SuperiorOblique, foundCS[2]);
    else
        SetMuscleContraction(eyeMuscles::InferiorOblique, -foundCS[2]);

    // Only the regular view turns the eyeball here.
    if (menuScript->currentMode == GameManager::gameMode::Regular) RotateEye();
}

void Eye::FollowTrackedGaze() {
    if (!menuScript || !mouseTracker) return;
    Axes axes;
    if (!readAxes(axes)) return;
    SolveAndTurn(mouseTracker->eulerAngles());
}

void Eye::ApplyClinicalPose(const BinocularResult& r) {
    if (!menuScript) return;
    const Innervation& n = isRightEye ? r.rightInnervation : r.leftInnervation;
    const EyePose pose = isRightEye ? r.right : r.left;
    // Each pair's first muscle shows the antagonist's innervation minus its own: negative while
    // it pulls harder. SetMuscleContraction and the sliders keep it within both strengths.
    using M = eyeMuscles;
    auto show = [&](M first, M second) {
        SetMuscleContraction(first, lv::clamp(n[size_t(second)] - n[size_t(first)], -1.f, 1.f));
    };
    show(M::MedialRectus, M::LateralRectus);
    show(M::SuperiorRectus, M::InferiorRectus);
    show(M::SuperiorOblique, M::InferiorOblique);
    clinicalPose_ = poseRotation(pose, isRightEye);
    clinicalPoseSeed_ = seedRotationOfContractions();
    if (menuScript->currentMode == GameManager::gameMode::Regular) gameObject().setRotation(*clinicalPose_);
}

} // namespace app
