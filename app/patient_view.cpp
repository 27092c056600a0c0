// Sections: opening and closing | the diplopia and the caption | the gaze | the frame.
#include "app/patient_view.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/gaze_field.hpp"
#include "app/motility_model.hpp"
#include "engine/camera.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {
constexpr lv::Color kRedImage{0.96f, 0.27f, 0.22f, 1};
constexpr lv::Color kWhiteImage{1, 1, 1, 1};
constexpr lv::Color kFusedImage{1, 0.62f, 0.66f, 1}; // red and white seen as one: pink
} // namespace

// ---- Opening and closing ------------------------------------------------------------------------

bool PatientView::isShown() const {
    return open_ && (!manager || manager->currentMode == GameManager::gameMode::Regular);
}

void PatientView::Open() {
    open_ = true;
    showPanel();
}

void PatientView::Close() {
    open_ = false;
    showPanel();
}

void PatientView::showPanel() {
    if (panel && panel->activeSelf() != isShown()) panel->setActive(isShown());
}

// ---- The diplopia and the caption ---------------------------------------------------------------

Diplopia PatientView::current() const {
    if (!motility || !motility->rightEye || !motility->leftEye) return {};
    float yaw, up;
    motility->currentGaze(yaw, up);
    Deviation right = motility->currentDeviation(*motility->rightEye);
    Deviation left = motility->currentDeviation(*motility->leftEye);
    if (motility->model() == MotilityModel::models::Seed) right.torsion = left.torsion = 0;
    // The prism bar's prism, when one is held before an eye.
    std::optional<PrismBefore> prism;
    if (const MotilityModel::Prism& p = motility->prism(); p.dioptres > 0) {
        const PrismBefore::Base base = p.base == PrismBase::In    ? PrismBefore::Base::In
                                       : p.base == PrismBase::Out ? PrismBefore::Base::Out
                                       : p.base == PrismBase::Up  ? PrismBefore::Base::Up
                                                                  : PrismBefore::Base::Down;
        prism = PrismBefore{p.rightEye, float(p.dioptres), base};
    }
    return diplopiaOf(right, left, motility->fixingEye(), yaw, up, prism);
}

std::string PatientView::describe(const Diplopia& d) const {
    const lv::Services& services = world().services;
    auto words = [&](const char* english, float value = 0) {
        std::string t(lv::localize(services, english));
        if (size_t at = t.find("%1"); at != std::string::npos) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.0f", std::round(std::abs(value)));
            t.replace(at, 2, buf);
        }
        return t;
    };
    std::string text = words("Red: right eye. White: left eye.") + "\n";
    if (d.single) return text + words("One image");
    const bool rightFalse = d.fixing == FixingEye::Left;
    std::string parts;
    auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
    if (d.horizontal != Diplopia::Horizontal::None)
        add(words(d.horizontal == Diplopia::Horizontal::Uncrossed ? "uncrossed, %1 PD apart" : "crossed, %1 PD apart",
                  d.horizontalPD));
    if (std::abs(d.verticalPD) >= kFusionPD) {
        // The false image is lower when it lies below the true one.
        const bool rightLower = d.verticalPD < 0 ? rightFalse : !rightFalse;
        add(words(rightLower ? "right image lower by %1 PD" : "left image lower by %1 PD", d.verticalPD));
    }
    if (std::abs(d.tiltDifference) >= kFusionTilt) {
        add(words(rightFalse ? "right image tilted %1\xC2\xB0" : "left image tilted %1\xC2\xB0", d.tiltDifference));
    }
    if (!parts.empty()) parts[0] = char(std::toupper(static_cast<unsigned char>(parts[0])));
    return text + parts;
}

// ---- The gaze -----------------------------------------------------------------------------------

float PatientView::fieldHalfHeight() const {
    if (!field) return kFieldHalfWidth;
    const lv::Rect r = lv::RectTransform::placementOf(field->gameObject()).screenRect();
    if (r.width() <= 0) return kFieldHalfWidth;
    return kFieldHalfWidth * r.height() / r.width();
}

// The screen point whose gaze ray meets the gaze plane where the leading eye's tracker looks along
// (yaw, up): the inverse of the eye's gaze following (Eye::FollowMouse).
void PatientView::LookAt(float yaw, float up) {
    if (!motility || !motility->rightEye || !motility->leftEye || !gazePlane) return;
    Eye* lead = !motility->rightEye->useSyncedRotation ? motility->rightEye : motility->leftEye;
    if (!lead->mouseTracker || !lead->raycastCamera || !lead->gameObject().parent()) return;
    const float y = yaw * lv::kDeg2Rad, u = up * lv::kDeg2Rad;
    const lv::Vec3 d{std::sin(y) * std::cos(u), std::sin(u), std::cos(y) * std::cos(u)};
    const lv::Vec3 from = lead->mouseTracker->position();
    const float planeZ = gazePlane->position().z;
    if (d.z <= 1e-3f || planeZ <= from.z) return;
    const float t = (planeZ - from.z) / d.z;
    lv::Vec3 hit = from + d * t;
    hit.x -= lead->gameObject().parent()->position().x;
    const lv::Vec3 screen = lead->raycastCamera->worldToScreenPoint(hit);
    GameManager::spoofEyeLooking = true;
    GameManager::eyeSpoofPosition = {screen.x, screen.y};
}

// ---- The frame ----------------------------------------------------------------------------------

void PatientView::start() {
    if (field)
        field->onPoint.add([this](lv::Vec2 at) {
            LookAt((at.x * 2 - 1) * kFieldHalfWidth, (at.y * 2 - 1) * fieldHalfHeight());
        });
    showPanel();
}

void PatientView::place(ImageParts& parts, const DiplopiaImage& image, bool shown, lv::Color c) {
    if (!parts.rect) return;
    lv::GameObject& o = parts.rect->gameObject();
    if (o.activeSelf() != shown) o.setActive(shown);
    if (!shown) return;
    const float halfHeight = fieldHalfHeight();
    const lv::Vec2 at{0.5f + 0.5f * image.x / kFieldHalfWidth, 0.5f + 0.5f * image.y / halfHeight};
    parts.rect->setAnchors(at, at);
    if (parts.bar) {
        parts.bar->rotation = image.tilt;
        parts.bar->color = c;
    }
    if (parts.spot) parts.spot->color = c;
    if (parts.label) parts.label->color = c;
}

void PatientView::layOut() {
    auto* rect = panel ? panel->getComponent<lv::RectTransform>() : nullptr;
    lv::GameObject* parent = panel ? panel->parent() : nullptr;
    if (!rect || !parent || !camera || !motility || !motility->rightEye || !motility->leftEye) return;
    const lv::Placement p = lv::RectTransform::placementOf(*parent);
    const lv::Rect units = p.local, pixels = p.screenRect();
    if (units.height() <= 0 || units.width() <= 0) return;
    const float perUnit = pixels.height() / units.height();
    // The eyes and the face's edge beside the right eye, in the parent's units from its lower left.
    auto toUnits = [&](lv::Vec3 world) {
        const lv::Vec3 s = camera->worldToScreenPoint(world);
        return lv::Vec2{(s.x - pixels.min.x) / perUnit, (s.y - pixels.min.y) / perUnit};
    };
    const lv::Vec2 right = toUnits(motility->rightEye->gameObject().position());
    const lv::Vec2 left = toUnits(motility->leftEye->gameObject().position());
    const float eyesTop = std::max(right.y, left.y) + kBrows;
    const float room = units.height() - kTop - eyesTop;
    float width = std::min(kPanelWidth, units.width() - 2 * kMargin), height = std::min(kPanelHeight, room);
    if (room < kLowPanelHeight) {
        // Beside the face: the right eye (on the screen's left) is as far from the face's edge as
        // the eyes are apart.
        const float faceLeft = std::min(right.x, left.x) - std::abs(right.x - left.x);
        width = std::clamp(faceLeft - 2 * kMargin, 200.f, width);
        height = std::clamp(units.height() - kTop - kMargin, kLowPanelHeight, kPanelHeight);
    }
    rect->setAnchors({0, 1}, {0, 1});
    rect->setOffsets({kMargin, -kTop - height}, {kMargin + width, -kTop});
}

void PatientView::lateUpdate() {
    showPanel();
    if (!isShown()) return;
    layOut();
    const Diplopia d = current();
    place(rightImage, d.right, true, d.single ? kFusedImage : kRedImage);
    place(leftImage, d.left, !d.single, kWhiteImage);
    if (rightImage.label) rightImage.label->gameObject().setActive(!d.single);
    const float halfHeight = fieldHalfHeight();
    for (auto& [line, degrees] : latitudes) {
        if (!line) continue;
        const bool inside = std::abs(degrees) < halfHeight;
        if (line->gameObject().activeSelf() != inside) line->gameObject().setActive(inside);
        const float v = 0.5f + 0.5f * degrees / halfHeight;
        line->setAnchors({0, v}, {1, v});
    }
    if (caption) {
        caption->localized = false;
        std::string text = describe(d);
        if (caption->text != text) caption->text = std::move(text);
    }
}

} // namespace app
