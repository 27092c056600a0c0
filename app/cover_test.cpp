// Sections: showing and hiding | the occluder | the prism bar | the head tilt | the frame step.
#include "app/cover_test.hpp"

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/physics.hpp"
#include "engine/render_data.hpp"
#include "engine/touch_drag.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <cstdio>

namespace app {

namespace {
using covers = MotilityModel::covers;
} // namespace

// ---- Showing and hiding -------------------------------------------------------------------------

void CoverTest::start() {
    lv::World& w = world();
    manager_ = w.findObjectOfType<GameManager>(true);
    if (!model) w.log.fault("CoverTest on " + gameObject().path(), "no motility model");
    lv::Camera* cam = lv::Camera::main(w);
    if (!cam || !w.resources.hasTemplate("Paddle")) {
        w.log.fault("CoverTest on " + gameObject().path(), "no main camera or no \"Paddle\" to occlude with");
    } else {
        occluder_ = w.resources.instantiate(w, "Paddle", &cam->gameObject());
        if (occluder_) {
            occluder_->name = "Occluder";
            occluder_->localPosition = restPosition;
            if (!occluder_->getComponent<lv::TouchDrag>()) occluder_->addComponent<lv::TouchDrag>();
            occluder_->setActive(false);
        }
    }
    if (seeBehindIcon) iconColor_ = seeBehindIcon->color;
    if (seeBehindToggle) seeBehindToggle->onValueChanged.add([this](bool on) { SetSeeBehind(on); });
    if (prismEyeButton) prismEyeButton->onClick.add([this] {
        if (!model) return;
        MotilityModel::Prism p = model->prism();
        p.rightEye = !p.rightEye;
        model->SetPrism(p);
        ShowPrism();
    });
    if (prismBaseButton) prismBaseButton->onClick.add([this] {
        if (!model) return;
        MotilityModel::Prism p = model->prism();
        constexpr PrismBase order[] = {PrismBase::Out, PrismBase::In, PrismBase::Up, PrismBase::Down};
        int i = 0;
        while (order[i] != p.base) ++i;
        p.base = order[(i + 1) % 4];
        model->SetPrism(p);
        ShowPrism();
    });
    if (prismLess) prismLess->onClick.add([this] { StepPrism(-1); });
    if (prismMore) prismMore->onClick.add([this] { StepPrism(1); });
    if (tiltSlider) {
        tiltSlider->minValue = -MotilityModel::kMaxTiltControl;
        tiltSlider->maxValue = MotilityModel::kMaxTiltControl;
        tiltSlider->wholeNumbers = true;
        tiltSlider->onValueChanged.add([this](float v) {
            if (writing_ || !model) return;
            model->SetHeadTilt(v);
            ShowTilt();
        });
    }
    ShowPrism();
    ShowTilt();
}

void CoverTest::Show(bool on) {
    const bool regular = manager_ && manager_->currentMode == GameManager::gameMode::Regular;
    if (on && !regular) on = false;
    if (on) held_ = covers::None; // the test's own occluder takes over from a hold
    shown_ = on;
    const bool holding = held_ != covers::None;
    if (occluder_) {
        if (!on && !holding) occluder_->localPosition = restPosition;
        occluder_->setActive(on || holding);
        if (auto* drag = occluder_->getComponent<lv::TouchDrag>()) drag->enabled = !holding;
    }
    if (manager_) manager_->occluderDrag = on && occluder_ ? occluder_->getComponent<lv::TouchDrag>() : nullptr;
    if (!on && !holding && model) model->SetCover(covers::None);
    ShowPrism();
    ShowTilt();
}

// ---- The occluder -------------------------------------------------------------------------------

MotilityModel::covers CoverTest::coveredByOccluder() const {
    if (!shown_ || !occluder_ || !model || !model->rightEye || !model->leftEye) return covers::None;
    const lv::Camera* cam = lv::Camera::main(world());
    if (!cam) return covers::None;
    const lv::Vec3 blade = occluder_->position();
    const lv::Vec3 c = cam->worldToScreenPoint(blade);
    const lv::Vec3 edge = cam->worldToScreenPoint(blade + cam->gameObject().right() * kBladeRadius);
    const float radius = std::hypot(edge.x - c.x, edge.y - c.y);
    float best = radius;
    covers found = covers::None;
    for (const Eye* e : {model->rightEye, model->leftEye}) {
        const lv::Vec3 s = cam->worldToScreenPoint(e->gameObject().position());
        const float d = std::hypot(s.x - c.x, s.y - c.y);
        if (s.z > 0 && d < best) {
            best = d;
            found = e->isRightEye ? covers::Right : covers::Left;
        }
    }
    return found;
}

void CoverTest::CoverEye(covers c) {
    if (!shown_ || !occluder_) return;
    const Eye* eye = c == covers::Right ? model->rightEye : c == covers::Left ? model->leftEye : nullptr;
    if (!eye) {
        occluder_->localPosition = restPosition;
    } else {
        // Onto the line from the camera to the eye, at the occluder's depth.
        const lv::Vec3 p = occluder_->parent()->worldToLocal().transformPoint(eye->gameObject().position());
        const float z = restPosition.z;
        occluder_->localPosition = p.z > 0 ? p * (z / p.z) : restPosition;
    }
    if (model) model->SetCover(coveredByOccluder());
}

void CoverTest::Hold(covers c) {
    if (shown_ || !occluder_ || !model) return;
    held_ = c;
    const bool holding = c != covers::None;
    if (auto* drag = occluder_->getComponent<lv::TouchDrag>()) drag->enabled = !holding;
    occluder_->setActive(holding);
    if (holding)
        PlaceHeldOccluder();
    else
        occluder_->localPosition = restPosition;
    model->SetCover(c);
}

void CoverTest::PlaceHeldOccluder() {
    const Eye* eye = held_ == covers::Right ? model->rightEye : held_ == covers::Left ? model->leftEye : nullptr;
    if (!eye || !occluder_->parent()) return;
    const lv::Vec3 p = occluder_->parent()->worldToLocal().transformPoint(eye->gameObject().position());
    occluder_->localPosition = p.z > 0 ? p * heldDepth : restPosition;
}

void CoverTest::SetSeeBehind(bool on) {
    if (seeBehindIcon) seeBehindIcon->color = on ? kShownIcon : iconColor_;
    if (!occluder_) return;
    auto* r = occluder_->getComponent<lv::MeshRenderer>();
    if (!r || r->sharedMaterials.empty() || !r->sharedMaterials[0]) return;
    // The blade's own material instance: the template's material may be shared with the pupil
    // view's paddle.
    auto blade = std::make_shared<lv::Material>(*r->sharedMaterials[0]);
    blade->color.a = on ? kSeeBehindAlpha : 1.f;
    blade->renderQueue = on ? 3000 : 2000;
    r->sharedMaterials[0] = blade;
}

// ---- The prism bar ------------------------------------------------------------------------------

void CoverTest::StepPrism(int direction) {
    if (!model) return;
    MotilityModel::Prism p = model->prism();
    constexpr int steps = int(std::size(MotilityModel::kPrismSteps));
    int index = -1; // -1: no prism
    for (int i = 0; i < steps; ++i)
        if (MotilityModel::kPrismSteps[i] == p.dioptres) index = i;
    index = std::clamp(index + direction, -1, steps - 1);
    p.dioptres = index < 0 ? 0 : MotilityModel::kPrismSteps[index];
    model->SetPrism(p);
    ShowPrism();
}

namespace {
const char* baseAbbreviation(PrismBase b) {
    switch (b) {
    case PrismBase::In:
        return "BI";
    case PrismBase::Out:
        return "BO";
    case PrismBase::Up:
        return "BU";
    case PrismBase::Down:
        break;
    }
    return "BD";
}
} // namespace

void CoverTest::ShowPrism() {
    if (!model) return;
    const MotilityModel::Prism& p = model->prism();
    if (prismEyeLabel) prismEyeLabel->text = p.rightEye ? "R" : "L";
    if (prismBaseLabel) prismBaseLabel->text = baseAbbreviation(p.base);
    if (prismLabel) prismLabel->text = p.dioptres > 0 ? std::to_string(p.dioptres) + " PD" : "0 PD";
    if (prismLess) prismLess->interactable = p.dioptres > 0;
    if (prismMore) prismMore->interactable = p.dioptres < MotilityModel::kPrismSteps[std::size(MotilityModel::kPrismSteps) - 1];
}

// The mark sits on the eye's place on the screen; its icon names the base's side there: the
// right eye is on the viewer's left, so its nasal side (base in) is the viewer's right.
void CoverTest::PlacePrismMark() {
    if (!prismMark || !model) return;
    const bool regular = manager_ && manager_->currentMode == GameManager::gameMode::Regular && !manager_->changingView();
    const MotilityModel::Prism& p = model->prism();
    const Eye* eye = p.rightEye ? model->rightEye : model->leftEye;
    const lv::Camera* cam = lv::Camera::main(world());
    const bool visible = regular && p.dioptres > 0 && eye && cam;
    if (prismMark->activeSelf() != visible) prismMark->setActive(visible);
    if (!visible) return;
    const lv::Clock& c = world().clock;
    const lv::Vec3 s = cam->worldToScreenPoint(eye->gameObject().position());
    const lv::Vec2 at{s.x / float(std::max(1, c.screenWidth)), s.y / float(std::max(1, c.screenHeight))};
    if (auto* rect = prismMark->getComponent<lv::RectTransform>()) rect->setAnchors(at, at);
    const char* icon = "prism-base-down";
    switch (p.base) {
    case PrismBase::Up:
        icon = "prism-base-up";
        break;
    case PrismBase::Down:
        break;
    case PrismBase::In:
        icon = p.rightEye ? "prism-base-right" : "prism-base-left";
        break;
    case PrismBase::Out:
        icon = p.rightEye ? "prism-base-left" : "prism-base-right";
        break;
    }
    if (auto* image = prismMark->getComponentInChildren<lv::Image>(true))
        if (image->icon != icon) image->icon = icon;
}

// ---- The head tilt ------------------------------------------------------------------------------

void CoverTest::ShowTilt() {
    if (!model) return;
    const float t = model->headRoll();
    writing_ = true;
    if (tiltSlider) tiltSlider->setValueWithoutNotify(lv::clamp(t, -MotilityModel::kMaxTiltControl, MotilityModel::kMaxTiltControl));
    writing_ = false;
    if (tiltLabel) {
        char buf[24];
        const float a = std::round(std::abs(t));
        if (a < 1)
            std::snprintf(buf, sizeof buf, "0\xC2\xB0");
        else
            std::snprintf(buf, sizeof buf, "%s %.0f\xC2\xB0", t > 0 ? "R" : "L", a);
        if (tiltLabel->text != buf) tiltLabel->text = buf;
    }
}

// ---- The frame step -----------------------------------------------------------------------------

void CoverTest::update() {
    const bool regular = manager_ && manager_->currentMode == GameManager::gameMode::Regular;
    if (shown_ && (!regular || manager_->changingView())) Show(false);
    PlacePrismMark();
    if (held_ != covers::None) {
        PlaceHeldOccluder();
        return;
    }
    if (!shown_ || !model) return;
    // The two-finger twist, for fingers that went down on the picture.
    if (lv::Gestures* g = lv::Gestures::find(world())) {
        const float twist = g->twistAngle(true);
        if (twist != 0) {
            model->SetHeadTilt(lv::clamp(model->headRoll() + twist, -MotilityModel::kMaxTiltControl,
                                         MotilityModel::kMaxTiltControl));
            ShowTilt();
        }
    }
    KeepOccluderOnScreen();
    const covers c = coveredByOccluder();
    if (c != model->cover()) model->SetCover(c);
    ShowTilt(); // the tilt may come from the driver too
}

// A finger may carry the occluder past the screen's edge; its blade's centre stays on the screen,
// at its depth, so that it can always be taken again.
void CoverTest::KeepOccluderOnScreen() {
    if (!occluder_ || !occluder_->parent()) return;
    const lv::Camera* cam = lv::Camera::main(world());
    if (!cam) return;
    const lv::Clock& clock = world().clock;
    const lv::Vec3 s = cam->worldToScreenPoint(occluder_->position());
    const lv::Vec2 in{lv::clamp(s.x, 0.f, float(clock.screenWidth)), lv::clamp(s.y, 0.f, float(clock.screenHeight))};
    if (s.z > 0 && in.x == s.x && in.y == s.y) return;
    const lv::Ray ray = cam->screenPointToRay(in);
    const lv::Mat4 toLocal = occluder_->parent()->worldToLocal();
    const lv::Vec3 o = toLocal.transformPoint(ray.origin), d = toLocal.transformVector(ray.direction);
    if (std::abs(d.z) < 1e-6f) return;
    occluder_->localPosition = o + d * ((restPosition.z - o.z) / d.z);
}

} // namespace app
