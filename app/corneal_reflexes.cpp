// The corneal reflexes: the mirror optics of each cornea, the dots that show them, the estimate
// of the squint angle and its readout.
//
// Sections: optics (Read); estimate; readout; frame step.
#include "app/corneal_reflexes.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "engine/camera.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

#include <cmath>
#include <cstdio>

namespace app {

namespace {
constexpr float kNoDeviation = 0.5f; // degrees read as straight

float prismDioptres(float degrees) {
    return 100.f * std::tan(degrees * lv::kDeg2Rad);
}

float temporalSign(const Eye& e) {
    return e.isRightEye ? 1.f : -1.f; // the right eye sits at +x: its temporal side is +x
}
} // namespace

// ---- Optics -------------------------------------------------------------------------------------

CornealReflexes::Reading CornealReflexes::Read(const Eye& eye, lv::Vec3 lamp, lv::Vec3 viewer) const {
    Reading out;
    if (!eye.pupilPositionRef) return out;
    const lv::GameObject& joint = eye.gameObject();
    const lv::Quat turn = joint.rotation();
    const lv::Vec3 centre = joint.position();
    const lv::Vec3 pupil = eye.pupilPositionRef->position();
    const lv::Vec3 pupilLocal = turn.inverse() * (pupil - centre);

    // The cornea's centre of curvature lies on its axis, one radius behind the apex; the axis
    // runs through the pupil, angleKappa temporal of the line of sight.
    const float t = temporalSign(eye);
    const float apexToPupil = corneaApexZ - pupilLocal.z;
    const float pupilToCentre = corneaRadius - apexToPupil;
    const float k = angleKappa * lv::kDeg2Rad;
    const lv::Vec3 axis{t * std::sin(k), 0, std::cos(k)};
    const lv::Vec3 c = centre + turn * (pupilLocal - axis * pupilToCentre);

    // The convex mirror: focal length r / 2, the image virtual, behind the surface.
    const float r = corneaRadius;
    const lv::Vec3 toLamp = lamp - c;
    const float lampDistance = toLamp.length();
    if (lampDistance <= r) return out; // a light inside the cornea makes no image
    const lv::Vec3 u = toLamp * (1.f / lampDistance);
    const float f = r * 0.5f;
    const float s = lampDistance - r;
    const float behind = f * s / (s + f);
    out.image = c + u * (r - behind);

    // The viewer sees the image where the line towards it crosses the cornea.
    const lv::Vec3 w = (out.image - viewer).normalized();
    const lv::Vec3 oc = viewer - c;
    const float b = lv::dot(oc, w);
    const float disc = b * b - (lv::dot(oc, oc) - r * r);
    if (disc < 0) return out;
    const float hit = -b - std::sqrt(disc);
    out.reflex = viewer + w * (hit - dotLift);

    // Offset from the pupil's centre across the viewer's line of sight.
    const lv::Vec3 v = (pupil - viewer).normalized();
    const lv::Vec3 d = out.image - pupil;
    const lv::Vec3 across = d - v * lv::dot(d, v);
    const lv::Vec3 x = (lv::Vec3::right() - v * v.x).normalized();
    const lv::Vec3 y = (lv::Vec3::up() - v * v.y).normalized();
    out.decentration = {t * lv::dot(across, x) / unitsPerMm, lv::dot(across, y) / unitsPerMm};
    out.degreesPerMm = lv::kRad2Deg * unitsPerMm / pupilToCentre;
    out.valid = true;
    return out;
}

// ---- Estimate -----------------------------------------------------------------------------------

CornealReflexes::Estimate CornealReflexes::Estimated(const Reading& right, const Reading& left) const {
    Estimate e;
    if (!right.valid || !left.valid) return e;
    // The fixing eye's reflex lies nearest the pupil's centre.
    e.deviatingRight = right.decentration.length() >= left.decentration.length();
    const Reading& dev = e.deviatingRight ? right : left;
    const Reading& fix = e.deviatingRight ? left : right;
    e.degreesPerMm = dev.degreesPerMm;
    e.horizontal = e.degreesPerMm * (dev.decentration.x - fix.decentration.x);
    e.vertical = -e.degreesPerMm * (dev.decentration.y - fix.decentration.y);
    e.valid = true;
    return e;
}

// ---- Readout ------------------------------------------------------------------------------------

bool CornealReflexes::readoutShown() const {
    return readoutShown_;
}

void CornealReflexes::ShowReadout(bool on) {
    readoutShown_ = on;
    syncing_ = true;
    for (lv::Toggle* t : readoutToggles)
        if (t) t->setIsOn(on);
    syncing_ = false;
    if (readout && readout->activeSelf() != on) readout->setActive(on);
}

std::string CornealReflexes::ReadoutText() const {
    if (light == Light::None || !estimate.valid) return "Hirschberg: no light on the eyes";
    auto side = [](const Reading& r) {
        auto part = [](float mm, const char* plus, const char* minus) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.1f mm %s", std::abs(mm), mm > 0 ? plus : minus);
            return std::string(buf);
        };
        const std::string across = std::abs(r.decentration.x) < 0.05f ? "centred across"
                                                                        : part(r.decentration.x, "temporal", "nasal");
        if (std::abs(r.decentration.y) < 0.05f) return "reflex " + across;
        return "reflex " + across + ", " + part(r.decentration.y, "up", "down");
    };
    std::string s = std::string("Hirschberg \u00b7 light ") + (light == Light::Torch ? "of the torch" : "at the viewer");
    s += "\nRight eye: " + side(readings[0]) + "\nLeft eye: " + side(readings[1]) + "\n";
    const char* eyeName = estimate.deviatingRight ? "right eye" : "left eye";
    char buf[160];
    const float h = estimate.horizontal, v = estimate.vertical;
    std::string angle;
    if (std::abs(h) >= kNoDeviation) {
        std::snprintf(buf, sizeof buf, "%.0f\u00b0 (%.0f PD) %s", std::abs(h), prismDioptres(std::abs(h)),
                      h > 0 ? "esotropia" : "exotropia");
        angle += buf;
    }
    if (std::abs(v) >= kNoDeviation) {
        std::snprintf(buf, sizeof buf, "%s%.0f\u00b0 %s", angle.empty() ? "" : ", ", std::abs(v),
                      v > 0 ? "hypertropia" : "hypotropia");
        angle += buf;
    }
    if (angle.empty()) return s + "Reflexes alike: no manifest squint";
    std::snprintf(buf, sizeof buf, " (%.1f\u00b0 per mm)", estimate.degreesPerMm);
    return s + "About " + angle + ", " + eyeName + buf;
}

// ---- Frame step ---------------------------------------------------------------------------------

void CornealReflexes::start() {
    for (lv::Toggle* t : readoutToggles)
        if (t) t->onValueChanged.add([this](bool on) {
            if (!syncing_) ShowReadout(on);
        });
    ShowReadout(false);
}

void CornealReflexes::show(lv::GameObject* dot, bool on, lv::Vec3 at) {
    if (!dot) return;
    if (on) dot->setPosition(at);
    if (dot->activeSelf() != on) dot->setActive(on);
}

void CornealReflexes::lateUpdate() {
    const lv::Camera* camera = lv::Camera::main(world());
    light = Light::None;
    lv::Vec3 lamp;
    if (camera && manager) {
        if (manager->currentMode == GameManager::gameMode::Regular) {
            light = Light::Viewer;
            lamp = camera->gameObject().position();
        } else if (manager->currentMode == GameManager::gameMode::Pupils && manager->tool) {
            light = Light::Torch;
            lamp = manager->tool->position();
        }
    }
    const Eye* eyes[2] = {rightEye, leftEye};
    for (int i = 0; i < 2; ++i) {
        readings[i] = (light != Light::None && eyes[i]) ? Read(*eyes[i], lamp, camera->gameObject().position())
                                                        : Reading{};
        show(viewerDots[i], light == Light::Viewer && readings[i].valid, readings[i].reflex);
        show(torchDots[i], light == Light::Torch && readings[i].valid, readings[i].reflex);
    }
    estimate = Estimated(readings[0], readings[1]);
    const bool on = readoutShown();
    if (readout && readout->activeSelf() != on) readout->setActive(on);
    if (on && readoutText) readoutText->text = ReadoutText();
}

} // namespace app
