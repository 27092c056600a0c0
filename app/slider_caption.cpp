#include "app/slider_caption.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"

#include <cmath>

namespace app {

namespace {
std::string percent(float v) {
    return std::to_string(int(std::lround(std::fabs(v) * 100))) + " %";
}
} // namespace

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

std::string SliderCaption::caption() const {
    if (!slider) return {};
    const float v = slider->value();
    if (kind == Kind::Contraction) {
        if (std::lround(std::fabs(v) * 100) == 0) return "Contraction: at rest";
        return std::string("Contraction: ") + (v < 0 ? "pull " : "relax ") + percent(v);
    }
    if (!slider->interactable) {
        const std::string palsy = holdingPalsy();
        if (!palsy.empty()) return "Held at " + percent(v) + " by " + palsy;
    }
    if (std::lround(v * 100) >= 100) return "Strength: full";
    return "Strength: weak, " + percent(v);
}

void SliderCaption::refresh() {
    if (!text) return;
    std::string words = caption();
    if (words != text->text) text->text = std::move(words);
}

} // namespace app
