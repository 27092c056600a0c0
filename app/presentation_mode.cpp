#include "app/presentation_mode.hpp"

#include "app/cover_test.hpp"
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/motility_model.hpp"
#include "app/slider_caption.hpp"

#include "engine/services.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace app {

namespace {

constexpr cranialNerves kPalsies[] = {cranialNerves::CNIIIFullNoPup, cranialNerves::CNIIIFullPup,
                                      cranialNerves::CNIIIPartialNoPup, cranialNerves::CNIIIPartialPup,
                                      cranialNerves::CNIV, cranialNerves::CNVI};
constexpr eyeMuscles kSix[] = {eyeMuscles::MedialRectus,    eyeMuscles::LateralRectus,
                               eyeMuscles::SuperiorRectus,  eyeMuscles::InferiorRectus,
                               eyeMuscles::SuperiorOblique, eyeMuscles::InferiorOblique};

// The number pad as the viewer sees the patient: the viewer's left is the patient's right.
struct PadPosition {
    lv::Key key;
    float yaw, up; // signs of the patient's right and of up
};
constexpr PadPosition kPad[] = {
    {lv::Key::Digit7, 1, 1},  {lv::Key::Digit8, 0, 1},  {lv::Key::Digit9, -1, 1},
    {lv::Key::Digit4, 1, 0},  {lv::Key::Digit5, 0, 0},  {lv::Key::Digit6, -1, 0},
    {lv::Key::Digit1, 1, -1}, {lv::Key::Digit2, 0, -1}, {lv::Key::Digit3, -1, -1},
};

void setActive(lv::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

} // namespace

void PresentationMode::start() {
    const lv::PlatformKind p = world().services.platform;
    setActive(helpButton, p != lv::PlatformKind::Android && p != lv::PlatformKind::IOS);
    setActive(helpCard, false);
    setActive(caption, false);
}

void PresentationMode::ToggleCaption() {
    captionShown_ = !captionShown_;
}

void PresentationMode::ToggleHelp() {
    if (helpCard) setActive(helpCard, !helpCard->activeSelf());
}

void PresentationMode::CloseHelp() {
    setActive(helpCard, false);
}

void PresentationMode::Leave() {
    CloseHelp();
    if (manager) manager->LeavePresentation();
}

bool PresentationMode::StepCover() {
    if (!coverTest || !motility) return false;
    using covers = MotilityModel::covers;
    const covers held = coverTest->held();
    if (coverStep_ == 0 || held == covers::None) {
        coverTest->Hold(motility->fixingEye() == FixingEye::Right ? covers::Right : covers::Left);
        coverStep_ = 1;
    } else if (coverStep_ == 1) {
        coverTest->Hold(held == covers::Right ? covers::Left : covers::Right);
        coverStep_ = 2;
    } else {
        Uncover();
    }
    return true;
}

void PresentationMode::Uncover() {
    coverStep_ = 0;
    if (coverTest && coverTest->held() != MotilityModel::covers::None) coverTest->Hold(MotilityModel::covers::None);
}

bool PresentationMode::OnKey(lv::Key key) {
    if (!manager || !manager->presenting || manager->changingView()) return false;
    const lv::Clock& c = world().clock;
    const float step = gazeStep * float(std::min(c.screenWidth, c.screenHeight));
    const lv::Vec2 at = GameManager::eyeSpoofPosition;
    switch (key) {
    case lv::Key::Left: manager->LookAtScreenPoint({at.x - step, at.y}); return true;
    case lv::Key::Right: manager->LookAtScreenPoint({at.x + step, at.y}); return true;
    case lv::Key::Up: manager->LookAtScreenPoint({at.x, at.y + step}); return true;
    case lv::Key::Down: manager->LookAtScreenPoint({at.x, at.y - step}); return true;
    case lv::Key::R: manager->LookAtScreenPoint(manager->ScreenPointForGaze(0, 0)); return true;
    case lv::Key::C: return StepCover();
    default: break;
    }
    for (const PadPosition& p : kPad)
        if (p.key == key) {
            manager->LookAtScreenPoint(manager->ScreenPointForGaze(p.yaw * nineYaw, p.up * nineUp));
            return true;
        }
    return false;
}

std::string PresentationMode::CaptionText() const {
    const lv::Services& services = world().services;
    auto words = [&](const char* english) { return std::string(lv::localize(services, english)); };
    std::string lines;
    auto add = [&](const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
    for (const Eye* e : {rightEye, leftEye}) {
        if (!e) continue;
        const std::string side = words(e->isRightEye ? "Right eye" : "Left eye") + ": ";
        std::string palsies;
        for (cranialNerves n : kPalsies)
            if (e->palsyOn(n)) palsies += (palsies.empty() ? "" : "; ") + words(palsyLabel(n));
        if (!palsies.empty()) {
            add(side + palsies);
            continue;
        }
        std::string weak;
        for (eyeMuscles m : kSix)
            if (e->GetMuscleStrength(m) < 0.995f) weak += (weak.empty() ? "" : ", ") + words(muscleLabel(m));
        if (!weak.empty()) {
            std::string t = words("weakened %1");
            if (size_t at = t.find("%1"); at != std::string::npos) t.replace(at, 2, weak);
            add(side + t);
        }
    }
    if (lines.empty()) lines = words("No palsy");
    if (motility && motility->cover() != MotilityModel::covers::None)
        lines += "\n" + words(motility->cover() == MotilityModel::covers::Right ? "Right eye covered" : "Left eye covered");
    if (motility) {
        const std::string deviation = motility->DeviationSummary();
        if (!deviation.empty()) lines += "\n" + deviation;
    }
    return lines;
}

void PresentationMode::lateUpdate() {
    if (entry && entry->parent()) {
        if (auto* bar = entry->parent()->getComponent<lv::RectTransform>())
            setActive(entry, bar->rect().width() >= entryMinWidth);
    }
    // However the presentation ended, the eyes are uncovered once it has.
    if (!manager || !manager->presenting) Uncover();
    const bool shown = captionShown_ && manager && manager->presenting;
    setActive(caption, shown);
    if (!shown || !captionText) return;
    const std::string text = CaptionText();
    if (captionText->text == text) return;
    captionText->text = text;
    // The box holds its lines, a long one wrapped at the box's width (an estimate from the type's
    // average advance: the text is drawn from the bottom, so a short guess only grows it upwards).
    if (auto* r = caption->getComponent<lv::RectTransform>()) {
        const float width = std::max(1.f, r->rect().width() - 32);
        const float perLine = std::max(8.f, width / (captionText->fontSize * 0.55f));
        int lines = 0;
        for (size_t at = 0; at <= text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            lines += 1 + int(float(end - at) / perLine);
            at = end + 1;
        }
        r->offsetMax.y = r->offsetMin.y + 24 + float(lines) * captionText->fontSize * 1.2f;
    }
}

} // namespace app
