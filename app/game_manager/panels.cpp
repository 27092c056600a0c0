// The side panels: the requests bound to swipes and buttons, and the two slide routines.
//
// A slide moves the camera sideways by cameraPanAmount, the interface ("Lerp Targets") by
// lerpDistance of its parent's width, shrinks or restores the backdrop, and moves the top and
// bottom bars off or back on screen, all linearly over slideTime. Every anchor the slides set
// comes with zero offsets, so each rectangle is exactly its anchor box.
#include "app/game_manager.hpp"

#include "engine/camera.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

namespace app {

namespace {

void setInteractable(lv::Selectable* s, bool on) {
    if (s) s->interactable = on;
}

void setGroupInteractable(lv::RectTransform* r, bool on) {
    if (!r) return;
    if (auto* g = r->gameObject().getComponent<lv::FadingGroup>()) g->interactable = on;
}

void setActive(lv::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void place(lv::RectTransform* r, lv::Vec2 min, lv::Vec2 max) {
    if (!r) return;
    r->setAnchors(min, max);
    r->setOffsets({0, 0}, {0, 0});
}

void place(lv::RectTransform* r, const GameManager::Anchors& a) {
    place(r, a.min, a.max);
}

GameManager::Anchors lerp(const GameManager::Anchors& from, const GameManager::Anchors& to, float t) {
    return {lv::lerp(from.min, to.min, t), lv::lerp(from.max, to.max, t)};
}

lv::GameObject* cameraObject(lv::Camera* c) {
    return c ? &c->gameObject() : nullptr;
}

} // namespace

GameManager::Anchors GameManager::topBarHidden() const {
    return {{topBarStartingMin.x, 1}, {topBarStartingMax.x, topBarStartingMax.y + 1 - topBarStartingMin.y}};
}

GameManager::Anchors GameManager::bottomBarHidden() const {
    return {{bottomBarStartingMin.x, bottomBarStartingMin.y - bottomBarStartingMax.y},
            {bottomBarStartingMax.x, 0}};
}

// ---- Requests -----------------------------------------------------------------------------------

// The open credits hold the finger: a swipe over them is theirs, not the panels'.
bool GameManager::creditsOpen() const {
    return creditsScreen && creditsScreen->blocksRaycasts;
}

void GameManager::LeftSwipe() {
    // A finger lifted from a pinch is no swipe.
    if (slideCRT || usingSlider || multiTouch_ || currentMode != gameMode::Regular || creditsOpen()) return;
    if (notCentered) {
        lv::GameObject* cam = cameraObject(mainCamera());
        if (cam && cam->position().x > 0) RecenterCamera();
    } else {
        RevealLeftEyeSettings();
    }
}

void GameManager::RightSwipe() {
    // A finger lifted from a pinch is no swipe.
    if (slideCRT || usingSlider || multiTouch_ || currentMode != gameMode::Regular || creditsOpen()) return;
    if (notCentered) {
        lv::GameObject* cam = cameraObject(mainCamera());
        if (cam && cam->position().x < 0) RecenterCamera();
    } else {
        RevealRightEyeSettings();
    }
}

void GameManager::ToggleLeftEyeSettings() {
    if (notCentered)
        RecenterCamera();
    else
        RevealLeftEyeSettings();
}

void GameManager::ToggleRightEyeSettings() {
    if (notCentered)
        RecenterCamera();
    else
        RevealRightEyeSettings();
}

void GameManager::ReturnToCenter() {
    if (holdingFinger) return;
    RecenterCamera();
}

void GameManager::RevealLeftEyeSettings() {
    startSlide(SlideOut(true));
}
void GameManager::RevealRightEyeSettings() {
    startSlide(SlideOut(false));
}
void GameManager::RecenterCamera() {
    startSlide(SlideIn());
}

// A slide moves the camera in the world, so it never runs beside a view change or in a mode
// view: there it would displace the orbit and leave the camera off its place for good.
void GameManager::startSlide(lv::Routine r) {
    if (!regularViewSettled()) return;
    if (slideCRT) world().stopRoutine(slideCRT);
    slideCRT = {};
    lv::RoutineHandle h = startRoutine(std::move(r));
    // A routine that finished within its first step has already cleared slideCRT.
    slideCRT = world().isRunning(h) ? h : lv::RoutineHandle{};
}

float GameManager::slideFraction(double start) const {
    if (slideSeconds() <= 0) return 1;
    return lv::clamp01(float((world().clock.time - start) / double(slideSeconds())));
}

// ---- Routines -----------------------------------------------------------------------------------

lv::Routine GameManager::SlideOut(bool goingRight) {
    lv::World& w = world();
    setInteractable(leftEyeButton, false);
    setInteractable(rightEyeButton, false);
    setGroupInteractable(topBar, false);
    setGroupInteractable(bottomBar, false);
    const double start = w.clock.time;
    const double end = start + slideSeconds();
    lv::GameObject* cam = cameraObject(mainCamera());
    const lv::Vec3 C = cam ? cam->position() : lv::Vec3{};
    const lv::Vec2 M = lerpTargets ? lerpTargets->anchorMin : lv::Vec2{0, 0};
    const lv::Vec2 X = lerpTargets ? lerpTargets->anchorMax : lv::Vec2{1, 1};

    const float s = goingRight ? -1.f : 1.f;
    const lv::Vec3 camEnd = C + lv::Vec3{s * cameraPanAmount, 0, 0};
    const lv::Vec2 shift{s * lerpDistance, 0};
    const Anchors topShown = topBarShown(), topHidden = topBarHidden();
    const Anchors bottomShown = bottomBarShown(), bottomHidden = bottomBarHidden();

    while (w.clock.time <= end) {
        const float a = slideFraction(start);
        if (cam) cam->setPosition(lv::lerp(C, camEnd, a));
        place(lerpTargets, lv::lerp(M, M + shift, a), lv::lerp(X, X + shift, a));
        if (gradient) {
            if (goingRight)
                gradient->anchorMax = lv::lerp(lv::Vec2{1, 1}, lv::Vec2{1 - lerpDistance, 1}, a);
            else
                gradient->anchorMin = lv::lerp(lv::Vec2{0, 0}, lv::Vec2{lerpDistance, 0}, a);
            gradient->setOffsets({0, 0}, {0, 0});
        }
        place(topBar, lerp(topShown, topHidden, a));
        place(bottomBar, lerp(bottomShown, bottomHidden, a));
        co_await lv::EndOfFrame{};
    }

    notCentered = true;
    if (cam) cam->setPosition(camEnd);
    place(lerpTargets, M + shift, X + shift);
    if (gradient) {
        if (goingRight)
            gradient->anchorMax = {1 - lerpDistance, 1};
        else
            gradient->anchorMin = {lerpDistance, 0};
        gradient->setOffsets({0, 0}, {0, 0});
    }
    place(topBar, topHidden);
    place(bottomBar, bottomHidden);
    if (goingRight) {
        setInteractable(leftEyeButton, true);
        setActive(rightBackArrow, true);
    } else {
        setInteractable(rightEyeButton, true);
        setActive(leftBackArrow, true);
    }
    setInteractable(recenterButton, true);
    slideCRT = {};
}

lv::Routine GameManager::SlideIn() {
    lv::World& w = world();
    spoofEyeLooking = true;
    eyeSpoofPosition = screenCentre();
    setInteractable(leftEyeButton, false);
    setInteractable(rightEyeButton, false);
    setActive(rightBackArrow, false);
    setActive(leftBackArrow, false);
    const double start = w.clock.time;
    const double end = start + slideSeconds();
    lv::GameObject* cam = cameraObject(mainCamera());
    const lv::Vec3 C = cam ? cam->position() : lv::Vec3{};
    const lv::Vec2 M = lerpTargets ? lerpTargets->anchorMin : lv::Vec2{0, 0};
    const lv::Vec2 X = lerpTargets ? lerpTargets->anchorMax : lv::Vec2{1, 1};
    const lv::Vec2 G1 = gradient ? gradient->anchorMin : lv::Vec2{0, 0};
    const lv::Vec2 G2 = gradient ? gradient->anchorMax : lv::Vec2{1, 1};
    const Anchors topShown = topBarShown(), topHidden = topBarHidden();
    const Anchors bottomShown = bottomBarShown(), bottomHidden = bottomBarHidden();

    while (w.clock.time <= end) {
        const float a = slideFraction(start);
        if (cam) cam->setPosition({lv::lerp(C.x, 0.f, a), C.y, C.z});
        place(lerpTargets, lv::lerp(M, lv::Vec2{0, 0}, a), lv::lerp(X, lv::Vec2{1, 1}, a));
        place(gradient, lv::lerp(G1, lv::Vec2{0, 0}, a), lv::lerp(G2, lv::Vec2{1, 1}, a));
        place(topBar, lerp(topHidden, topShown, a));
        place(bottomBar, lerp(bottomHidden, bottomShown, a));
        co_await lv::EndOfFrame{};
    }

    notCentered = false;
    if (cam) cam->setPosition({0, C.y, C.z});
    place(lerpTargets, {0, 0}, {1, 1});
    place(gradient, {0, 0}, {1, 1});
    place(topBar, topShown);
    place(bottomBar, bottomShown);
    setInteractable(leftEyeButton, true);
    setInteractable(rightEyeButton, true);
    setInteractable(recenterButton, false);
    setGroupInteractable(topBar, true);
    setGroupInteractable(bottomBar, true);
    slideCRT = {};
}

} // namespace app
