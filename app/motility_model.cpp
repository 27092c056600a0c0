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

namespace app {

// ---------------------------------------------------------------------------------------------
// Settings and their toggles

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
        world().log.error("MotilityModel: the key-value store refused \"" + std::string(kModelKey) + "\"");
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
        world().log.error("MotilityModel: the key-value store refused \"" + std::string(kReadoutKey) + "\"");
    showSettings();
}

MuscleStrengths MotilityModel::strengthsOf(const Eye* eye) const {
    MuscleStrengths s{1, 1, 1, 1, 1, 1};
    if (!eye) return s;
    for (int i = 0; i < 6; ++i)
        if (const float* v = eye->muscleStrengths.find(eyeMuscles(i))) s[size_t(i)] = *v;
    return s;
}

// ---------------------------------------------------------------------------------------------
// The clinical model's solve

BinocularInput MotilityModel::inputFor(float gazeYaw, float gazeUp) const {
    BinocularInput in;
    in.right = strengthsOf(rightEye);
    in.left = strengthsOf(leftEye);
    in.fixing = fixingEye();
    in.gazeYaw = gazeYaw;
    in.gazeUp = gazeUp;
    in.headRoll = headRoll_;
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

// ---------------------------------------------------------------------------------------------
// The current deviation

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

// ---------------------------------------------------------------------------------------------
// The readout

void MotilityModel::lateUpdate() {
    if (model_ == models::Clinical) PoseEyes();
    followed_ = false;
    UpdateReadout();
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
    // An examination view covers the regular view: the readout waits for it to close.
    const bool regular = !manager_ || (manager_->currentMode == GameManager::gameMode::Regular && !manager_->examining);
    const bool visible = readoutShown_ && regular;
    if (readout && readout->activeSelf() != visible) readout->setActive(visible);
    if (!visible || !readoutText || !rightEye || !leftEye) return;
    if (auto* rect = readout->getComponent<lv::RectTransform>()) {
        if (readoutFollows) {
            const float x = 0.5f + 0.5f * readoutFollows->anchorMin.x;
            rect->anchorMin.x = x;
            rect->anchorMax.x = x;
        }
    }
    const bool rightFixes = fixingEye() == FixingEye::Right;
    const Eye& other = rightFixes ? *leftEye : *rightEye;
    const Deviation d = currentDeviation(other);
    std::string parts;
    for (const std::string& part : {partOf(d.horizontalPD, " PD", "eso", "exo"),
                                    partOf(d.verticalPD, " PD", "hyper", "hypo"),
                                    partOf(d.torsion, "\xC2\xB0", "excyclo", "incyclo")})
        if (!part.empty()) parts += (parts.empty() ? "" : ", ") + part;
    std::string text = std::string(rightFixes ? "Right eye fixing" : "Left eye fixing") + "\n" +
                       (other.isRightEye ? "right eye " : "left eye ") + (parts.empty() ? "aligned" : parts);
    if (readoutText->text != text) readoutText->text = text;
}

} // namespace app
