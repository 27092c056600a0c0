// The view requests, the interface animation that runs beside the view transitions, the credits
// screen, and the four view transitions.
//
// Sections: requests and credits; ExpandGUI / ContractGUI; the transitions' helpers;
// TransitionToMuscleView / TransitionFromMuscleView; TransitionToPupilView /
// TransitionFromPupilView.
//
// Every routine takes its start time from the frame time when its timed part begins and writes
// linear values of a = clamp01((now - start) / duration) while now <= start + duration; the first
// resumption after that writes the exact end values. A scale that animates has z = 0; the end
// values set it to 1. Resumption order within a frame is the order of starting, so in a request
// the transition (started first) writes before the interface animation.
#include "app/auto_scroll_view.hpp"
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/muscle_labels.hpp"
#include "app/light_lerper.hpp"
#include "app/muscle_card.hpp"
#include "app/view_constants.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace app {

namespace {

constexpr float kGradientStretch = 1.4f; // added to its y scale in the muscle and pupil views
constexpr float kPupilViewPupil = kWidePupil;
const lv::Vec3 kMuscleViewOrbit{-5, 25, 0}; // pivot Euler angles reached in the muscle view

lv::Vec3 flatScale(float s) {
    return {s, s, 0};
}

void setScale(lv::GameObject* o, lv::Vec3 s) {
    if (o) o->localScale = s;
}

void setActive(lv::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void setGroupInteractable(lv::RectTransform* r, bool on) {
    if (!r) return;
    if (auto* g = r->gameObject().getComponent<lv::FadingGroup>()) g->interactable = on;
}

lv::GameObject* objectOf(lv::RectTransform* r) {
    return r ? &r->gameObject() : nullptr;
}

} // namespace

// ---- Requests and credits -----------------------------------------------------------------------

bool GameManager::changingView() const {
    const lv::World& w = world();
    return w.isRunning(viewTransitionCRT) || w.isRunning(viewInterfaceCRT);
}

bool GameManager::regularViewSettled() const {
    return currentMode == gameMode::Regular && !guiExpanded && !changingView() && !examining;
}

// Each request below is taken only from the state it leaves and never while a view change runs;
// a mode view is entered only from the centred regular view, with no side panel open or sliding
// (a slide moves the camera that the transitions orbit). A request refused is ignored, and the
// view that is up or on its way stays the one view that the app shows.

void GameManager::HideGUI() {
    if (!regularViewSettled() || slideCRT || notCentered) return;
    guiExpanded = true;
    viewInterfaceCRT = startRoutine(ExpandGUI(gameMode::Regular));
}

void GameManager::ShowGUI() {
    if (changingView()) return;
    guiExpanded = false;
    presenting = false;
    viewInterfaceCRT = startRoutine(ContractGUI());
}

void GameManager::EnterPresentation() {
    if (!regularViewSettled() || slideCRT || notCentered) return;
    guiExpanded = true;
    presenting = true;
    if (lv::PinchZoom* zoom = pinchZoom()) zoomBeforePresentation_ = zoom->zoom();
    viewInterfaceCRT = startRoutine(ExpandGUI(gameMode::Regular));
}

void GameManager::LeavePresentation() {
    if (!presenting || changingView()) return;
    ShowGUI();
}

void GameManager::LookAtScreenPoint(lv::Vec2 point) {
    const lv::Clock& c = world().clock;
    spoofEyeLooking = true;
    eyeSpoofPosition = {lv::clamp(point.x, 0.f, float(c.screenWidth)), lv::clamp(point.y, 0.f, float(c.screenHeight))};
}

void GameManager::ChangeToMuscleView() {
    if (!regularViewSettled() || slideCRT || notCentered) return;
    guiExpanded = true;
    if (muscleCard) muscleCard->Hide();
    if (muscleLabels) muscleLabels->Hide();
    viewTransitionCRT = startRoutine(TransitionToMuscleView());
    viewInterfaceCRT = startRoutine(ExpandGUI(gameMode::MuscleView));
}

void GameManager::ChangeToFlashlightMode() {
    if (!regularViewSettled() || slideCRT || notCentered) return;
    guiExpanded = true;
    currentMode = gameMode::Pupils;
    viewTransitionCRT = startRoutine(TransitionToPupilView());
    viewInterfaceCRT = startRoutine(ExpandGUI(gameMode::Pupils));
}

void GameManager::OpenCreditsScreen() {
    if (!creditsScreen) return;
    creditsScreen->alpha = 1;
    creditsScreen->interactable = true;
    creditsScreen->blocksRaycasts = true;
    lv::GameObject* scroll = creditsScreen->gameObject().require("Scroll View");
    if (!scroll) return;
    if (auto* roll = scroll->getComponent<AutoScrollView>())
        roll->ResetScollView();
    else
        world().log.fault("GameManager", scroll->path() + " has no AutoScrollView");
}

void GameManager::CloseCreditsScreen() {
    if (creditsScreen) {
        creditsScreen->alpha = 0;
        creditsScreen->interactable = false;
        creditsScreen->blocksRaycasts = false;
    }
    spoofEyeLooking = true;
    eyeSpoofPosition = screenCentre();
}

void GameManager::lerpLights(const std::string& from, const std::string& to) {
    if (LightLerper::singleton)
        LightLerper::singleton->LerpBetweenGroups(from, to, false);
    else
        world().log.fault("GameManager", "no LightLerper; the lights stay as they are");
}

// ---- Interface animation ------------------------------------------------------------------------

lv::Routine GameManager::ExpandGUI(gameMode mode) {
    lv::World& w = world();
    setGroupInteractable(bottomBar, false);
    if (mode == gameMode::Pupils)
        lerpLights("Default", "Pupils");
    else if (mode == gameMode::MuscleView)
        lerpLights("Default", "Muscle View");
    double start = w.clock.time;
    double end = start + slideSeconds();
    lv::GameObject* targets = objectOf(lerpTargets);

    // Phase 1: the regular interface grows out of view. Its panel fades as it grows: at 1.7 the
    // corners of its larger controls would still reach into a tall screen.
    // A presentation moves the camera in meanwhile.
    lv::PinchZoom* zoom = presenting ? pinchZoom() : nullptr;
    const float zoomFrom = zoom ? zoom->zoom() : 0;
    const float zoomTo = regularZoom / std::max(1.f, presentationMagnification);
    while (w.clock.time <= end) {
        const float a = slideFraction(start);
        setScale(targets, flatScale(lv::lerp(1.f, kExpandedScale, a)));
        if (regularPanel) regularPanel->alpha = 1 - a;
        if (zoom) zoom->setZoom(lv::lerp(zoomFrom, zoomTo, a));
        co_await lv::EndOfFrame{};
    }
    setScale(targets, {kExpandedScale, kExpandedScale, 1});
    if (regularPanel) regularPanel->alpha = 0;
    if (zoom) zoom->setZoom(zoomTo);

    if (mode == gameMode::Regular) {
        setActive(presenting ? presentationBar : backButton, true);
        co_return;
    }

    // Phase 2: the mode panel shrinks into view.
    lv::GameObject* panel = mode == gameMode::MuscleView ? musclePanel : pupilPanel;
    const float from = mode == gameMode::MuscleView ? kMusclePanelOut : kPupilPanelOut;
    start = w.clock.time;
    end = start + slideSeconds();
    if (mode == gameMode::MuscleView) setActive(musclePanel, true);
    while (w.clock.time <= end) {
        setScale(panel, flatScale(lv::lerp(from, 1.f, slideFraction(start))));
        co_await lv::EndOfFrame{};
    }
    setScale(panel, {1, 1, 1});
    setActive(backButton, true);
}

lv::Routine GameManager::ContractGUI() {
    lv::World& w = world();
    setActive(backButton, false);
    setActive(presentationBar, false);
    const gameMode mode = currentMode;
    if (mode == gameMode::Pupils) {
        lerpLights("Pupils", "Default");
        viewTransitionCRT = startRoutine(TransitionFromPupilView());
    } else if (mode == gameMode::MuscleView) {
        lerpLights("Muscle View", "Default");
        viewTransitionCRT = startRoutine(TransitionFromMuscleView());
    }
    double start = w.clock.time;
    double end = start + slideSeconds();

    // Phase A: the mode panel grows out of view.
    if (mode != gameMode::Regular) {
        lv::GameObject* panel = mode == gameMode::MuscleView ? musclePanel : pupilPanel;
        const float to = mode == gameMode::MuscleView ? kMusclePanelOut : kPupilPanelOut;
        while (w.clock.time <= end) {
            setScale(panel, flatScale(lv::lerp(1.f, to, slideFraction(start))));
            co_await lv::EndOfFrame{};
        }
        // The muscle panel keeps the scale of the last step; the pupil panel gets its exact one.
        if (mode == gameMode::MuscleView)
            setActive(musclePanel, false);
        else
            setScale(pupilPanel, {kPupilPanelOut, kPupilPanelOut, 1});
        start = w.clock.time;
        end = start + slideSeconds();
    }

    // Phase B: the regular interface shrinks back (and the camera, after a presentation, to the
    // zoom chosen before it).
    lv::GameObject* targets = objectOf(lerpTargets);
    lv::PinchZoom* zoom = zoomBeforePresentation_ ? pinchZoom() : nullptr;
    const float zoomFrom = zoom ? zoom->zoom() : 0;
    const float zoomTo = zoomBeforePresentation_.value_or(0);
    zoomBeforePresentation_.reset();
    while (w.clock.time <= end) {
        const float a = slideFraction(start);
        setScale(targets, flatScale(lv::lerp(kExpandedScale, 1.f, a)));
        if (regularPanel) regularPanel->alpha = a;
        if (zoom) zoom->setZoom(lv::lerp(zoomFrom, zoomTo, a));
        co_await lv::EndOfFrame{};
    }
    setScale(targets, {1, 1, 1});
    if (zoom) zoom->setZoom(zoomTo);
    if (regularPanel) regularPanel->alpha = 1;
    setGroupInteractable(bottomBar, true);
    spoofEyeLooking = true;
}

// ---- Transition helpers -------------------------------------------------------------------------

float GameManager::slideSeconds() const {
    return world().services.reducedMotion ? slideTime * lv::kReducedMotionShare : slideTime;
}

float GameManager::transitionSeconds() const {
    return world().services.reducedMotion ? transitionTime * lv::kReducedMotionShare : transitionTime;
}

float GameManager::transitionFraction(double start) const {
    if (transitionSeconds() <= 0) return 1;
    return float((world().clock.time - start) / double(transitionSeconds()));
}

void GameManager::centreSpoofTarget() {
    const lv::Clock& c = world().clock;
    eyeSpoofPosition = {float(c.screenWidth / 2), float(c.screenHeight / 2)};
}

void GameManager::setGradientScale(lv::Vec3 s) {
    if (gradient) gradient->gameObject().localScale = s;
}

// The head draws with its own copy of the resource, so that fading it never touches the resource.
void GameManager::setHeadMaterial(const char* resourceName) {
    if (!head) {
        return world().log.fault("GameManager", "no head is set; its material stays");
    }
    std::shared_ptr<lv::Material> m = world().resources.material(resourceName);
    if (!m) {
        return world().log.fault("GameManager", std::string("no material resource \"") + resourceName + "\"");
    }
    head->setSharedMaterial(0, std::make_shared<lv::Material>(*m));
}

void GameManager::setHeadAlpha(float alpha) {
    if (!head) return;
    if (lv::Material* m = head->material(0)) m->setColor("_Color", {1, 1, 1, alpha});
}

float GameManager::pupilOf(const Eye* e) {
    return e && e->eyeRenderer ? e->eyeRenderer->getBlendShapeWeight(0) : kRegularPupil;
}

void GameManager::setPupil(Eye* e, float weight) {
    if (e && e->eyeRenderer) e->eyeRenderer->setBlendShapeWeight(0, weight);
}

void GameManager::setEyesBlink(bool on) {
    if (rightEye) rightEye->ShouldEyesBlink(on);
    if (leftEye) leftEye->ShouldEyesBlink(on);
}

void GameManager::setOrbit(lv::Vec3 pivotEuler) {
    lv::Camera* cam = mainCamera();
    if (!cam || !cam->gameObject().parent()) return;
    lv::GameObject& pivot = *cam->gameObject().parent();
    pivot.setEulerAngles(pivotEuler);
    cam->gameObject().lookAt(pivot.position());
}

lv::PinchZoom* GameManager::pinchZoom() const {
    lv::Camera* cam = mainCamera();
    return cam ? cam->gameObject().getComponent<lv::PinchZoom>() : nullptr;
}

// ---- The muscle view ----------------------------------------------------------------------------

lv::Routine GameManager::TransitionToMuscleView() {
    lv::World& w = world();
    spoofEyeLooking = true;
    centreSpoofTarget();
    co_await lv::EndOfFrame{};

    // The end of the request's frame: the mode changes and the timed part begins.
    const double now = w.clock.time;
    spoofEyeLooking = false;
    currentMode = gameMode::MuscleView;
    animating = true;
    for (Eye* e : {rightEye, leftEye})
        if (e) {
            e->startFlashTime = float(now);
            e->brighten = true;
        }
    if (joystick) {
        joystick->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        joystick->setAnchoredPosition({0, 0});
    }
    setEyesBlink(false);
    setActive(reflectionDots, false);
    if (regularPanel) {
        regularPanel->interactable = false;
        regularPanel->blocksRaycasts = false;
    }
    const double start = now;
    const double end = start + transitionSeconds();
    float previousTime = 0;
    lv::PinchZoom* zoom = pinchZoom();
    const float heldZoomEnd = defaultZoom - (defaultZoom - minimumMuscleZoom) * 0.5f;
    // The transition starts from the zoom the user chose in the regular view.
    if (zoom) chosenZoom_ = zoom->zoom();
    if (zoomResetCRT) w.stopRoutine(zoomResetCRT);
    const float heldZoomStart = zoom ? chosenZoom_ : defaultZoom;

    while (w.clock.time <= end) {
        const float t = transitionFraction(start);
        if (t < 0.5f) setGradientScale({kGradientWidth, 1 + kGradientStretch * lv::clamp01(2 * t), 1});
        if (t > 0.5f && previousTime <= 0.5f) {
            setActive(regularEyeParent, false);
            setActive(muscleViewParent, true);
            setScale(musclePanel, {1, 1, 1});
            setActive(musclePanel, true);
            setGradientScale({kGradientWidth, 1 + kGradientStretch, 1});
            setHeadMaterial("Materials/Transparent Skin");
        }
        if (t > 0.5f) setHeadAlpha(1 - lv::clamp01((t - 0.5f) * 2));
        setOrbit(lv::lerp(lv::Vec3{0, 0, 0}, kMuscleViewOrbit, lv::clamp01(t)));
        if (zoom) {
            const float z = lv::lerp(heldZoomStart, heldZoomEnd, lv::clamp01(t));
            zoom->setMin(z);
            zoom->setMax(z);
        }
        previousTime = t;
        co_await lv::EndOfFrame{};
    }

    if (zoom) {
        zoom->setMin(minimumMuscleZoom);
        zoom->setMax(defaultZoom);
    }
    setHeadAlpha(0);
    if (zoomAnimator) zoomAnimator->setBool("Stopped", false);
    animating = false;
}

lv::Routine GameManager::TransitionFromMuscleView() {
    lv::World& w = world();
    setActive(musclePanel, false);
    spoofEyeLooking = true;
    centreSpoofTarget();
    co_await lv::EndOfFrame{};

    spoofEyeLooking = false;
    animating = true;
    const double start = w.clock.time;
    const double end = start + transitionSeconds();
    float previousTime = 0;
    lv::Vec3 from;
    if (lv::Camera* cam = mainCamera(); cam && cam->gameObject().parent()) {
        // Read back in [0, 360): above 180 is the negative side, so the camera swings back the
        // short way.
        from = cam->gameObject().parent()->eulerAngles();
        from.x = lv::signedAngle(from.x);
        from.y = lv::signedAngle(from.y);
    }
    lv::PinchZoom* zoom = pinchZoom();
    if (zoom) zoom->setMax(std::max(defaultZoom, regularZoom));

    while (w.clock.time <= end) {
        const float t = transitionFraction(start);
        if (t < 0.5f) setHeadAlpha(lv::clamp01(2 * t));
        if (t > 0.5f && previousTime <= 0.5f) {
            setActive(regularEyeParent, true);
            setActive(muscleViewParent, false);
            setHeadMaterial("Materials/Opaque Skin");
        }
        if (t > 0.5f)
            setGradientScale(
                {kGradientWidth, 1 + kGradientStretch - kGradientStretch * lv::clamp01((t - 0.5f) * 2), 1});
        setOrbit(lv::lerp(from, lv::Vec3{0, 0, 0}, lv::clamp01(t)));
        // The zoom comes back to the one the user left the regular view with.
        if (zoom) {
            zoom->setMax(lv::lerp(std::max(defaultZoom, chosenZoom_), chosenZoom_, lv::clamp01(t)));
            zoom->setMin(lv::lerp(minimumMuscleZoom, chosenZoom_, lv::clamp01(t)));
        }
        previousTime = t;
        co_await lv::EndOfFrame{};
    }

    if (lv::Camera* cam = mainCamera()) {
        if (lv::GameObject* pivot = cam->gameObject().parent()) pivot->setEulerAngles({0, 0, 0});
        cam->gameObject().setEulerAngles({0, -180, 0});
    }
    if (zoom) {
        zoom->setMin(chosenZoom_);
        zoom->setMax(chosenZoom_);
        openRegularZoomRange();
    }
    setHeadAlpha(1);
    setGradientScale({kGradientWidth, 1, 1});
    if (regularPanel) {
        regularPanel->interactable = true;
        regularPanel->blocksRaycasts = true;
    }
    currentMode = gameMode::Regular;
    animating = false;
    setActive(reflectionDots, true);
    setEyesBlink(true);
}

// ---- The pupil view -----------------------------------------------------------------------------

void GameManager::framePupilView(float amount) {
    lv::Camera* cam = mainCamera();
    if (!cam) return;
    if (!regularFovKept_) {
        regularFov_ = cam->fieldOfView;
        regularMinHorizontalFov_ = cam->minHorizontalFov;
        regularFovKept_ = true;
    }
    const float distance = std::max(0.01f, std::abs(cam->gameObject().localPosition.z));
    auto angle = [distance](float extent) { return 2.f * std::atan(0.5f * extent / distance) * lv::kRad2Deg; };
    cam->fieldOfView = lv::lerp(regularFov_, angle(pupilViewFrame.y), amount);
    cam->minHorizontalFov = lv::lerp(regularMinHorizontalFov_, angle(pupilViewFrame.x), amount);
}

lv::Routine GameManager::TransitionToPupilView() {
    lv::World& w = world();
    animating = true;
    if (regularPanel) regularPanel->interactable = false;
    spoofEyeLooking = true;
    centreSpoofTarget();
    setEyesBlink(false);
    setActive(reflectionDots, false);
    SpawnFlashlight();
    if (regularPanel) regularPanel->gameObject().setActive(false);
    const double start = w.clock.time;
    const double end = start + transitionSeconds();
    // Each pupil widens from its own size: a palsy's wide pupil stays wide.
    const float rightFrom = pupilOf(rightEye), leftFrom = pupilOf(leftEye);

    while (w.clock.time <= end) {
        const float a = lv::clamp01(transitionFraction(start));
        setGradientScale({kGradientWidth, 1 + kGradientStretch * a, 1});
        setPupil(rightEye, lv::lerp(rightFrom, kPupilViewPupil, a));
        setPupil(leftEye, lv::lerp(leftFrom, kPupilViewPupil, a));
        framePupilView(a);
        co_await lv::EndOfFrame{};
    }

    setGradientScale({kGradientWidth, 1 + kGradientStretch, 1});
    setPupil(rightEye, kPupilViewPupil);
    setPupil(leftEye, kPupilViewPupil);
    framePupilView(1);
    animating = false;
}

lv::Routine GameManager::TransitionFromPupilView() {
    lv::World& w = world();
    animating = true;
    spoofEyeLooking = false;
    if (tool) w.destroy(tool);
    tool = nullptr;
    if (regularPanel) regularPanel->gameObject().setActive(true);
    setEyesBlink(true);
    const double start = w.clock.time;
    const double end = start + transitionSeconds();
    // Each eye goes from its own size to the size its palsies give it: no pupil jumps to the
    // other's size, and a pupil-involving oculomotor palsy keeps its wide pupil.
    const float rightFrom = pupilOf(rightEye), leftFrom = pupilOf(leftEye);
    const float rightTo = rightEye ? rightEye->palsyPupil() : kRegularPupil;
    const float leftTo = leftEye ? leftEye->palsyPupil() : kRegularPupil;

    while (w.clock.time <= end) {
        const float a = lv::clamp01(transitionFraction(start));
        setGradientScale({kGradientWidth, 1 + kGradientStretch - kGradientStretch * a, 1});
        setPupil(rightEye, lv::lerp(rightFrom, rightTo, a));
        setPupil(leftEye, lv::lerp(leftFrom, leftTo, a));
        framePupilView(1 - a);
        co_await lv::EndOfFrame{};
    }

    setGradientScale({kGradientWidth, 1, 1});
    setPupil(rightEye, rightTo);
    setPupil(leftEye, leftTo);
    // A tool exists only in the pupil view.
    if (tool) w.destroy(tool);
    tool = nullptr;
    framePupilView(0);
    setActive(reflectionDots, true);
    if (regularPanel) regularPanel->interactable = true;
    currentMode = gameMode::Regular;
    animating = false;
}

} // namespace app
