// Sections: settings and their toggles | the clinical model's solve | the current deviation |
// the readout.
#include "app/motility_model.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace app {

// ---- Settings and their toggles -----------------------------------------------------------------

std::string_view MotilityModel::modelName(models m) {
    return m == models::Clinical ? "clinical" : "seed";
}

std::optional<MotilityModel::models> MotilityModel::parseModel(std::string_view name) {
    if (name == "seed") return models::Seed;
    if (name == "clinical") return models::Clinical;
    return std::nullopt;
}

void MotilityModel::start() {
    manager_ = world().findObjectOfType<GameManager>(true);
    lv::KeyValueStore& store = *world().services.store;
    if (std::optional<std::string> stored = store.get(kModelKey)) {
        if (std::optional<models> m = parseModel(*stored))
            model_ = *m;
        else
            world().log.info("MotilityModel: the stored \"" + std::string(kModelKey) + "\" value \"" + *stored +
                             "\" is neither \"seed\" nor \"clinical\"; the seed model applies");
    }
    if (std::optional<std::string> stored = store.get(kReadoutKey)) {
        if (*stored == "on" || *stored == "off")
            readoutShown_ = *stored == "on";
        else
            world().log.info("MotilityModel: the stored \"" + std::string(kReadoutKey) + "\" value \"" + *stored +
                             "\" is neither \"on\" nor \"off\"; the readout stays hidden");
    }
    for (lv::Toggle* t : clinicalToggles)
        if (t) t->onValueChanged.add([this](bool on) {
            if (!showing_) SetModel(on ? models::Clinical : models::Seed);
        });
    for (lv::Toggle* t : readoutToggles)
        if (t) t->onValueChanged.add([this](bool on) {
            if (!showing_) ShowReadout(on);
        });
    if (rightFixesToggle) rightFixesToggle->onValueChanged.add([this](bool on) {
        if (!showing_) SetFixing(on ? fixingChoices::Right : fixingChoices::Auto);
    });
    if (leftFixesToggle) leftFixesToggle->onValueChanged.add([this](bool on) {
        if (!showing_) SetFixing(on ? fixingChoices::Left : fixingChoices::Auto);
    });
    showSettings();
}

void MotilityModel::showSettings() {
    showing_ = true;
    // setIsOn raises the change event only for a toggle whose state changes, so that its colours
    // follow; the listeners above ignore what is written here.
    for (lv::Toggle* t : clinicalToggles)
        if (t) t->setIsOn(model_ == models::Clinical);
    for (lv::Toggle* t : readoutToggles)
        if (t) t->setIsOn(readoutShown_);
    if (rightFixesToggle) rightFixesToggle->setIsOn(fixingChoice_ == fixingChoices::Right);
    if (leftFixesToggle) leftFixesToggle->setIsOn(fixingChoice_ == fixingChoices::Left);
    showing_ = false;
    UpdateReadout();
}

void MotilityModel::SetModel(models m) {
    const bool changed = m != model_;
    model_ = m;
    if (changed && !world().services.store->set(kModelKey, std::string(modelName(m))))
        world().log.fault("MotilityModel", "the key-value store refused \"" + std::string(kModelKey) + "\"");
    posedInput_.reset(); // the clinical model poses the eyes at the end of the frame
    if (changed && m == models::Seed)
        for (Eye* e : {rightEye, leftEye})
            if (e) e->FollowTrackedGaze();
    showSettings();
}

void MotilityModel::SetFixing(fixingChoices choice) {
    fixingChoice_ = choice;
    showSettings();
}

FixingEye MotilityModel::fixingEye() const {
    const FixingEye preferred = preferredFixingEye();
    if (cover_ == covers::Right && preferred == FixingEye::Right) return FixingEye::Left;
    if (cover_ == covers::Left && preferred == FixingEye::Left) return FixingEye::Right;
    return preferred;
}

bool MotilityModel::isPrismStep(int dioptres) {
    for (int step : kPrismSteps)
        if (step == dioptres) return true;
    return false;
}

void MotilityModel::SetCover(covers c) {
    cover_ = c;
    UpdateReadout();
}

void MotilityModel::SetPrism(Prism p) {
    if (p.dioptres != 0 && !isPrismStep(p.dioptres))
        throw std::logic_error("MotilityModel: " + std::to_string(p.dioptres) + " PD is not a prism of the bar");
    if (p.dioptres == 0) p = Prism{.rightEye = p.rightEye};
    prism_ = p;
}

FixingEye MotilityModel::preferredFixingEye() const {
    switch (fixingChoice_) {
    case fixingChoices::Right:
        return FixingEye::Right;
    case fixingChoices::Left:
        return FixingEye::Left;
    case fixingChoices::Auto:
        break;
    }
    return defaultFixingEye(strengthsOf(rightEye), strengthsOf(leftEye));
}

void MotilityModel::SetHeadTilt(float degrees) {
    headRoll_ = lv::clamp(degrees, -kMaxHeadRoll, kMaxHeadRoll);
}

void MotilityModel::ShowReadout(bool on) {
    const bool changed = on != readoutShown_;
    readoutShown_ = on;
    if (changed && !world().services.store->set(kReadoutKey, on ? "on" : "off"))
        world().log.fault("MotilityModel", "the key-value store refused \"" + std::string(kReadoutKey) + "\"");
    showSettings();
}

MuscleStrengths MotilityModel::strengthsOf(const Eye* eye) const {
    MuscleStrengths s{1, 1, 1, 1, 1, 1};
    if (!eye) return s;
    for (int i = 0; i < 6; ++i)
        if (const float* v = eye->muscleStrengths.find(eyeMuscles(i))) s[size_t(i)] = *v;
    return s;
}

// ---- The clinical model's solve -----------------------------------------------------------------

BinocularInput MotilityModel::inputFor(float gazeYaw, float gazeUp) const {
    BinocularInput in;
    in.right = strengthsOf(rightEye);
    in.left = strengthsOf(leftEye);
    in.fixing = fixingEye();
    in.gazeYaw = gazeYaw;
    in.gazeUp = gazeUp;
    in.headRoll = headRoll_;
    if (prism_.dioptres > 0)
        (prism_.rightEye ? in.rightPrism : in.leftPrism) = prismShift(float(prism_.dioptres), prism_.base);
    return in;
}

const BinocularResult& MotilityModel::Solve(float gazeYaw, float gazeUp) {
    const BinocularInput in = inputFor(gazeYaw, gazeUp);
    if (!lastInput_ || !(*lastInput_ == in)) {
        lastResult_ = solveBinocular(in, parameters);
        lastInput_ = in;
    }
    return lastResult_;
}

// ---- The current deviation ----------------------------------------------------------------------

void MotilityModel::currentGaze(float& yaw, float& up) const {
    yaw = 0;
    up = 0;
    const Eye* lead = rightEye && !rightEye->useSyncedRotation ? rightEye : leftEye;
    if (!lead || !lead->mouseTracker) return;
    const lv::Vec3 d = lead->mouseTracker->forward();
    yaw = std::atan2(d.x, d.z) * lv::kRad2Deg;
    up = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * lv::kRad2Deg;
}

Deviation MotilityModel::currentDeviation(const Eye& eye) const {
    float yaw, up;
    currentGaze(yaw, up);
    const EyePose target = targetPose(yaw, up, headRoll_, eye.isRightEye, parameters);
    return deviationOf(poseOf(eye.gameObject().rotation(), eye.isRightEye), target);
}

// ---- The readout --------------------------------------------------------------------------------

void MotilityModel::lateUpdate() {
    if (model_ == models::Clinical) PoseEyes();
    followed_ = false;
    ShowPoses();
    UpdateReadout();
}

// ---- The cover test's poses: the seed model's version offset and the refixation sweep -----------

bool MotilityModel::seedOffsetNeeded() const {
    const FixingEye now = fixingEye();
    const bool prismBeforeFixing = prism_.dioptres > 0 && prism_.rightEye == (now == FixingEye::Right);
    return now != preferredFixingEye() || prismBeforeFixing;
}

void MotilityModel::SeedPoses(lv::Quat& right, lv::Quat& left) const {
    auto seedPose = [](Eye& e) {
        const lv::Vec3 g = e.mouseTracker ? e.mouseTracker->eulerAngles() : lv::Vec3{};
        return poseOf(e.SeedRotationFor(g), e.isRightEye);
    };
    EyePose r = seedPose(*rightEye), l = seedPose(*leftEye);
    // In version terms (yaw towards the patient's right, as eyePose abduction of the right eye).
    auto yawOf = [](const EyePose& p, bool rightSide) { return rightSide ? p.abduction : -p.abduction; };
    const bool nowRight = fixingEye() == FixingEye::Right, preferredRight = preferredFixingEye() == FixingEye::Right;
    const EyePose& now = nowRight ? r : l;
    const EyePose& preferred = preferredRight ? r : l;
    EyePose shift;
    if (prism_.dioptres > 0 && prism_.rightEye == nowRight) shift = prismShift(float(prism_.dioptres), prism_.base);
    const float yaw = yawOf(shift, nowRight) - (yawOf(now, nowRight) - yawOf(preferred, preferredRight));
    const float up = shift.elevation - (now.elevation - preferred.elevation);
    r.abduction += yaw;
    l.abduction -= yaw;
    r.elevation += up;
    l.elevation += up;
    right = poseRotation(clampToMechanicalRange(r), true);
    left = poseRotation(clampToMechanicalRange(l), false);
}

void MotilityModel::ShowPoses() {
    // Rolling the camera one way shows the head rolled the other: a roll towards the patient's
    // right shoulder turns the top of the head to the viewer's left.
    if (rollingCamera) {
        if (!cameraRest_) cameraRest_ = rollingCamera->localRotation;
        rollingCamera->localRotation = *cameraRest_ * lv::angleAxis(-headRoll_, lv::Vec3::forward());
    }
    if (!rightEye || !leftEye) return;
    const bool regular = !manager_ || manager_->currentMode == GameManager::gameMode::Regular;
    if (!regular) {
        shownFor_.reset();
        refixFrom_.reset();
        return;
    }
    const Shown now{cover_, prism_};
    if (shownFor_ && !(*shownFor_ == now)) {
        refixFrom_ = std::pair{shownRight_, shownLeft_};
        refixElapsed_ = 0;
    }
    shownFor_ = now;
    lv::Quat right = rightEye->gameObject().rotation(), left = leftEye->gameObject().rotation();
    const bool seedOffset = model_ == models::Seed && seedOffsetNeeded();
    if (seedOffset || refixFrom_) {
        if (model_ == models::Clinical) {
            float yaw, up;
            currentGaze(yaw, up);
            const BinocularResult& r = Solve(yaw, up);
            right = poseRotation(r.right, true);
            left = poseRotation(r.left, false);
        } else if (seedOffset) {
            SeedPoses(right, left);
        } else {
            right = rightEye->SeedRotationFor(rightEye->mouseTracker ? rightEye->mouseTracker->eulerAngles() : lv::Vec3{});
            left = leftEye->SeedRotationFor(leftEye->mouseTracker ? leftEye->mouseTracker->eulerAngles() : lv::Vec3{});
        }
        if (refixFrom_) {
            refixElapsed_ += world().clock.deltaTime;
            const float t = lv::clamp(refixElapsed_ / kRefixationTime, 0.f, 1.f);
            const float eased = t * t * (3 - 2 * t);
            right = lv::slerp(refixFrom_->first, right, eased);
            left = lv::slerp(refixFrom_->second, left, eased);
            if (t >= 1) refixFrom_.reset();
        }
        rightEye->gameObject().setRotation(right);
        leftEye->gameObject().setRotation(left);
    }
    shownRight_ = right;
    shownLeft_ = left;
}

void MotilityModel::PoseEyes() {
    if (!rightEye || !leftEye) return;
    float yaw, up;
    currentGaze(yaw, up);
    const BinocularInput in = inputFor(yaw, up);
    if (!followed_ && posedInput_ && *posedInput_ == in) return;
    const BinocularResult& r = Solve(yaw, up);
    rightEye->ApplyClinicalPose(r);
    leftEye->ApplyClinicalPose(r);
    posedInput_ = in;
}

namespace {
// "39 PD eso", or empty below half a prism dioptre.
std::string partOf(float value, const char* unit, const char* positive, const char* negative) {
    const float a = std::round(std::abs(value));
    if (a < 1.f) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f%s %s", a, unit, value > 0 ? positive : negative);
    return buf;
}
} // namespace

void MotilityModel::UpdateReadout() {
    // An examination view covers the regular view, and a presentation shows its own, larger
    // caption: the readout waits for either to close.
    const bool regular = !manager_ || (manager_->currentMode == GameManager::gameMode::Regular &&
                                       !manager_->examining && !manager_->presenting);
    const bool visible = readoutShown_ && regular;
    if (readout && readout->activeSelf() != visible) readout->setActive(visible);
    if (!visible || !readoutText || !rightEye || !leftEye) return;
    if (auto* rect = readout->getComponent<lv::RectTransform>()) {
        if (readoutFollows) {
            const float x = 0.5f + 0.5f * readoutFollows->anchorMin.x;
            rect->anchorMin.x = x;
            rect->anchorMax.x = x;
        }
        // Centred on its anchor, then clear of the card beside it.
        const float half = 0.5f * (rect->offsetMax.x - rect->offsetMin.x);
        rect->offsetMin.x = -half;
        rect->offsetMax.x = half;
        if (readoutAvoids && readoutAvoids->gameObject().activeInHierarchy()) {
            const lv::Rect mine = rect->screenRect(), card = readoutAvoids->screenRect();
            const bool overlaps = mine.min.x < card.max.x && card.min.x < mine.max.x && mine.min.y < card.max.y &&
                                  card.min.y < mine.max.y;
            if (overlaps && mine.width() > 0) {
                const float unitsPerPixel = 2 * half / mine.width();
                const float shift = (card.max.x - mine.min.x) * unitsPerPixel + 8;
                rect->offsetMin.x += shift;
                rect->offsetMax.x += shift;
            }
        }
    }
    const std::string text = DeviationSummary();
    if (readoutText->text != text) readoutText->text = text;
}

std::string MotilityModel::DeviationSummary() const {
    if (!rightEye || !leftEye) return {};
    const bool rightFixes = fixingEye() == FixingEye::Right;
    const Eye& other = rightFixes ? *leftEye : *rightEye;
    const Deviation d = currentDeviation(other);
    std::string parts;
    for (const std::string& part : {partOf(d.horizontalPD, " PD", "eso", "exo"),
                                    partOf(d.verticalPD, " PD", "hyper", "hypo"),
                                    partOf(d.torsion, "\xC2\xB0", "excyclo", "incyclo")})
        if (!part.empty()) parts += (parts.empty() ? "" : ", ") + part;
    return std::string(rightFixes ? "Right eye fixing" : "Left eye fixing") + "\n" +
           (other.isRightEye ? "right eye " : "left eye ") + (parts.empty() ? "aligned" : parts);
}

} // namespace app
