// The lid pose, the blink clock with its blinks and the wink, the blink switches, and the breathing
// of the head.
//
// Sections: set-up; lid pose; blink clock and Blink; switches; routines (Blinking, OpenEye,
// Breathing).
#include "app/eye.hpp"

#include "app/eye/partner.hpp"
#include "app/feedback_rating.hpp"
#include "app/ocular_motility.hpp"
#include "app/game_manager.hpp"
#include "app/toast_manager.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

namespace {
constexpr float kLidDownAngle = 30.f; // degrees
// The lid rides with the eye only this far: beyond it the lid stays where it was (and a lowered
// gaze never reaches the closed angle by itself, so a drooping lid stays below a healthy one).
constexpr float kMaxLidGazeUp = 30.f, kMaxLidGazeDown = 27.f; // degrees
constexpr float kWinkFactor = 1.5f;   // a wink lasts this many plain blinks
constexpr float kWinkHold = 0.3f;     // seconds the winking lid stays down while the effect plays
constexpr int kGoodRating = 3;        // this many stars or more earn the good reaction

constexpr float kToastSeconds = 3.f;

constexpr float kBreathDistance = 0.005f;       // scene units
constexpr float kBreathTime = 8.f;              // seconds, a whole breath
constexpr float kBreathApproach = 0.25f;        // fraction of the remaining height per second
constexpr float kMinRest = 4.f, kMaxRest = 6.f; // seconds after each exhale
} // namespace

float Eye::frameTime() const {
    return float(world().clock.time);
}

void Eye::drawBlinkInterval() {
    chosenBlinkInterval = world().random.range(minBlinkInterval, maxBlinkInterval);
}

// ---- Set-up -------------------------------------------------------------------------------------

void Eye::setUpBlinking() {
    if (isRightEye) {
        lv::GameObject* good = gameObject().findChild("Good PS");
        lv::GameObject* bad = gameObject().findChild("Bad PS");
        goodReview = good ? good->getComponent<lv::ParticleSystem>() : nullptr;
        badReview = bad ? bad->getComponent<lv::ParticleSystem>() : nullptr;
        if (!goodReview || !badReview)
            world().log.fault("Eye on " + gameObject().path(), "the review effects Good PS and Bad PS not found");
    }
    startBlinkTime = blinkTime;
    drawBlinkInterval();
    if (isRightEye) startRoutine(Breathing());
}

// ---- Lid pose -----------------------------------------------------------------------------------

// The eye's vertical rotation, read from where the eyeball points now (whichever model turned it),
// in world space: degrees, up positive (the head does not turn).
float Eye::VerticalGazeAngle() const {
    const lv::Vec3 g = (gameObject().rotation() * eyeVector).normalized();
    return std::asin(lv::clamp(g.y, -1.f, 1.f)) * lv::kRad2Deg;
}

float Eye::LidClosureNow() const {
    if (forceEyelidOpen) return 0.f;
    const float c = GetMuscleContraction(eyeMuscles::Levator);
    const float s = GetMuscleStrength(eyeMuscles::Levator);
    return kLidDownAngle * lv::clamp01(1.f + lv::clamp(c, -s, 0.f));
}

// The gaze's share fades as the lid closes, so that a closed lid is closed in every gaze and a
// lid held lower by the levator (ptosis) stays lower than an open one in every gaze.
float Eye::LidAngleNow() const {
    return upperLidAngle(LidClosureNow(), VerticalGazeAngle());
}

float Eye::LowerLidAngleNow() const {
    return lowerLidAngle(LidClosureNow(), VerticalGazeAngle());
}

float Eye::upperLidAngle(float closure, float up) const {
    const float gain = up > 0 ? upperLidGazeGainUp : upperLidGazeGainDown;
    const float gaze = lv::clamp(-up * gain, -kMaxLidGazeUp, kMaxLidGazeDown);
    return closure + gaze * (1.f - closure / kLidDownAngle);
}

float Eye::lowerLidAngle(float closure, float up) const {
    const float gaze = lv::clamp(-up, -kMaxLidGazeUp, kMaxLidGazeDown) * lowerLidGazeGain;
    return -lowerLidBlinkFollow * closure + gaze * (1.f - closure / kLidDownAngle);
}

void Eye::PoseForPicture(const EyePose& pose) {
    gameObject().setRotation(poseRotation(pose, isRightEye));
    // The lids as they rest open: a blink under way is left out, a weak levator's droop kept.
    const float closure =
        forceEyelidOpen ? 0.f : kLidDownAngle * lv::clamp01(1.f - GetMuscleStrength(eyeMuscles::Levator));
    const float up = VerticalGazeAngle();
    if (eyelid) {
        const lv::Vec3 e = eyelid->eulerAngles();
        eyelid->setEulerAngles({upperLidAngle(closure, up), e.y, e.z});
    }
    if (lowerEyelid) {
        const lv::Vec3 l = lowerEyelid->eulerAngles();
        lowerEyelid->setEulerAngles({lowerLidAngle(closure, up), l.y, l.z});
    }
}

void Eye::RestoreAfterPicture(lv::Quat rotation) {
    gameObject().setRotation(rotation);
    if (eyelid) UpdateLidPose();
}

void Eye::UpdateLidPose() {
    if (!eyelid) return world().log.fault("Eye on " + gameObject().path(), "no eyelid set");
    const lv::Vec3 e = eyelid->eulerAngles();
    eyelid->setEulerAngles({LidAngleNow(), e.y, e.z});
    if (lowerEyelid) {
        const lv::Vec3 l = lowerEyelid->eulerAngles();
        lowerEyelid->setEulerAngles({LowerLidAngleNow(), l.y, l.z});
    }
}

// ---- Blink clock and Blink ----------------------------------------------------------------------

void Eye::BlinkClock() {
    if (!isRightEye || (disableBlinking && !performWink)) return;
    if (performWink) {
        blinkTime = startBlinkTime * kWinkFactor;
        stopRoutine(previousRoutine);
        previousRoutine = startRoutine(Blinking());
        drawBlinkInterval();
        lastBlink = frameTime();
        performWink = false;
    }
    if (frameTime() >= lastBlink + chosenBlinkInterval) {
        Blink();
        drawBlinkInterval();
        lastBlink = frameTime();
    }
}

void Eye::Blink() {
    if (isRightEye) {
        if (Eye* left = leftEyeBeside(*this)) left->Blink();
    }
    performWink = false;
    blinkTime = startBlinkTime;
    if (!forceEyelidOpen) {
        stopRoutine(previousRoutine);
        previousRoutine = startRoutine(Blinking());
    }
}

// ---- Switches -----------------------------------------------------------------------------------

void Eye::ToggleBlinking() {
    lv::World& w = world();
    disableBlinking = !disableBlinking;
    lastBlink = frameTime();
    drawBlinkInterval();
    if (previousRoutine) {
        stopRoutine(previousRoutine);
        previousRoutine = startRoutine(OpenEye());
    }
    if (!isRightEye) return;

    lv::GameObject* button = w.findByName("Blink");
    if (auto* icon = button ? button->getComponent<lv::Image>() : nullptr)
        icon->color = disableBlinking ? blinkIconDisabled : blinkIconEnabled;
    else
        w.log.fault("Eye on " + gameObject().path(), "the blink button image \"Blink\" not found");

    if (ToastManager* toasts = ToastManager::singleton) {
        lv::GameObject* parent = w.findByName("Lerp Targets");
        if (!parent) return w.log.fault("Eye on " + gameObject().path(), "Lerp Targets not found; no blinking toast");
        toasts->NewToast(disableBlinking ? "Blinking disabled" : "Blinking enabled", parent,
                         ToastManager::toastVerticalPositions::Preserve,
                         ToastManager::toastHorizontalSize::Preserve, kToastSeconds);
    }
}

void Eye::ShouldEyesBlink(bool newValue) {
    disableBlinking = !newValue;
}

void Eye::ToggleRaisedEyelid() {
    forceEyelidOpen = !forceEyelidOpen;
}

// ---- Routines -----------------------------------------------------------------------------------

// blinkTime is read at each use, as a later Blink() may change it while this runs.
lv::Routine Eye::Blinking() {
    float startTime = frameTime();
    float endTime = startTime + blinkTime * 0.5f;
    while (frameTime() <= endTime) {
        SetMuscleContraction(eyeMuscles::Levator, (frameTime() - startTime) / (blinkTime * 0.5f) - 1.f);
        co_await lv::EndOfFrame{};
    }
    SetMuscleContraction(eyeMuscles::Levator, 0.f);

    if (blinkTime != startBlinkTime) { // a wink
        lv::ParticleSystem* effect = FeedbackRating::previousRating >= kGoodRating ? goodReview : badReview;
        if (effect) {
            effect->clear();
            effect->play();
        } else {
            world().log.fault("Eye on " + gameObject().path(), "no review effect to play");
        }
        co_await lv::WaitSeconds{kWinkHold};
    }

    startTime = frameTime();
    endTime = startTime + blinkTime * 0.5f;
    while (frameTime() <= endTime) {
        SetMuscleContraction(eyeMuscles::Levator, (frameTime() - startTime) / (blinkTime * -0.5f));
        co_await lv::EndOfFrame{};
    }
    SetMuscleContraction(eyeMuscles::Levator, -1.f);
    previousRoutine = {};
}

// Always starts from a lowered lid, whatever the lid showed before.
lv::Routine Eye::OpenEye() {
    const float startTime = frameTime();
    const float endTime = startTime + blinkTime * 0.5f;
    while (frameTime() <= endTime) {
        SetMuscleContraction(eyeMuscles::Levator, (frameTime() - startTime) / (blinkTime * -0.5f));
        co_await lv::EndOfFrame{};
    }
    SetMuscleContraction(eyeMuscles::Levator, -1.f);
    previousRoutine = {};
    world().log.info("Done opening eye");
}

// The targets are fixed at the start; the head approaches each exponentially. The mode gate is
// tested only between halves, so a half under way finishes in the muscle view too.
lv::Routine Eye::Breathing() {
    lv::World& w = world();
    lv::GameObject* headParent =
        menuScript && menuScript->head ? menuScript->head->gameObject().parent() : nullptr;
    if (!headParent) {
        w.log.fault("Eye on " + gameObject().path(), "no head with a parent object to breathe with");
        co_return;
    }
    bool breathingIn = true;
    const float breathDistance = kBreathDistance;
    const float breathTime = kBreathTime;
    const float goalY = headParent->position().y + breathDistance;

    for (;;) {
        while (menuScript->currentMode == GameManager::gameMode::MuscleView) co_await lv::EndOfFrame{};
        const float startTime = frameTime();
        const float endTime = startTime + breathTime * 0.5f;
        while (frameTime() <= endTime) {
            // With less motion asked for, the head rests where it is.
            if (w.services.reducedMotion) {
                co_await lv::EndOfFrame{};
                continue;
            }
            const float target = breathingIn ? goalY : goalY - breathDistance;
            lv::Vec3 p = headParent->position();
            p.y += (target - p.y) * lv::clamp01(w.clock.deltaTime * kBreathApproach);
            headParent->setPosition(p);
            co_await lv::EndOfFrame{};
        }
        breathingIn = !breathingIn;
        if (breathingIn) co_await lv::WaitSeconds{w.random.range(kMinRest, kMaxRest)};
    }
}

} // namespace app
