#include "app/slider_caption.hpp"

#include "engine/ui/controls.hpp"
#include "engine/services.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

namespace {
std::string percent(float v) {
    return std::to_string(int(std::lround(std::fabs(v) * 100))) + " %";
}
} // namespace

const char* muscleLabel(eyeMuscles m) {
    switch (m) {
    case eyeMuscles::MedialRectus:
        return "Medial rectus";
    case eyeMuscles::LateralRectus:
        return "Lateral rectus";
    case eyeMuscles::SuperiorRectus:
        return "Superior rectus";
    case eyeMuscles::InferiorRectus:
        return "Inferior rectus";
    case eyeMuscles::SuperiorOblique:
        return "Superior oblique";
    case eyeMuscles::InferiorOblique:
        return "Inferior oblique";
    default:
        return "Levator";
    }
}

const char* palsyLabel(cranialNerves n) {
    switch (n) {
    case cranialNerves::CNIIIFullNoPup:
        return "CN III: complete, pupil spared";
    case cranialNerves::CNIIIFullPup:
        return "CN III: complete, pupil involved";
    case cranialNerves::CNIIIPartialNoPup:
        return "CN III: partial, pupil spared";
    case cranialNerves::CNIIIPartialPup:
        return "CN III: partial, pupil involved";
    case cranialNerves::CNIV:
        return "CN IV: trochlear palsy";
    case cranialNerves::CNVI:
        return "CN VI: abducens palsy";
    default:
        return "CN II";
    }
}

std::string palsyShortName(cranialNerves n) {
    switch (n) {
    case cranialNerves::CNIIIFullNoPup:
    case cranialNerves::CNIIIFullPup:
        return "CN III, complete";
    case cranialNerves::CNIIIPartialNoPup:
    case cranialNerves::CNIIIPartialPup:
        return "CN III, partial";
    case cranialNerves::CNIV:
        return "CN IV";
    case cranialNerves::CNVI:
        return "CN VI";
    default:
        return "a palsy";
    }
}

std::string SliderCaption::holdingPalsy() const {
    if (!eye || !eye->cranialNerveParent) return {};
    for (auto& child : eye->cranialNerveParent->children()) {
        auto* toggle = child->getComponent<lv::Toggle>();
        if (!toggle || !toggle->isOn()) continue;
        auto nerve = parseCranialNerve(child->name);
        if (!nerve) continue;
        const auto* table = eye->nerveConditions.find(*nerve);
        if (table && table->find(muscle)) return palsyShortName(*nerve);
    }
    return {};
}

// The caption is put together here in the interface's language (the templates are catalogue
// keys, "%1" the value and "%2" the palsy), so the text is shown as it is, not looked up again.
std::string SliderCaption::caption() const {
    if (!slider) return {};
    const lv::Services& services = world().services;
    auto words = [&](const char* english, const std::string& a = {}, const std::string& b = {}) {
        std::string t(lv::localize(services, english));
        for (auto [mark, with] : {std::pair<const char*, const std::string*>{"%1", &a}, {"%2", &b}})
            if (size_t at = t.find(mark); at != std::string::npos) t.replace(at, 2, *with);
        return t;
    };
    const float v = slider->value();
    if (kind == Kind::Contraction) {
        if (std::lround(std::fabs(v) * 100) == 0) return words("Contraction: at rest");
        return words(v < 0 ? "Contraction: pull %1" : "Contraction: relax %1", percent(v));
    }
    if (!slider->interactable) {
        const std::string palsy = holdingPalsy();
        if (!palsy.empty()) return words("Held at %1 by %2", percent(v), std::string(lv::localize(services, palsy)));
    }
    if (std::lround(v * 100) >= 100) return words("Strength: full");
    return words("Strength: weak, %1", percent(v));
}

void SliderCaption::refresh() {
    if (!text) return;
    text->localized = false;
    std::string words = caption();
    if (words != text->text) text->text = std::move(words);
}

} // namespace app
