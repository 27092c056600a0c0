#include "app/slider_caption.hpp"

#include "engine/ui/controls.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

namespace {
std::string percent(float v) {
    return std::to_string(int(std::lround(std::fabs(v) * 100))) + " %";
}
} // namespace

std::string palsyShortName(cranialNerves n, const lv::Services* words) {
    auto word = [&](const char* english) {
        return std::string(words ? lv::localize(*words, english) : std::string_view(english));
    };
    switch (n) {
    case cranialNerves::CNIIIFullNoPup:
    case cranialNerves::CNIIIFullPup:
        return "CN III, " + word("complete");
    case cranialNerves::CNIIIPartialNoPup:
    case cranialNerves::CNIIIPartialPup:
        return "CN III, " + word("partial");
    case cranialNerves::CNIV:
        return "CN IV";
    case cranialNerves::CNVI:
        return "CN VI";
    default:
        return "CN";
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
        if (table && table->find(muscle)) return palsyShortName(*nerve, &world().services);
    }
    return {};
}

std::string SliderCaption::caption() const {
    if (!slider) return {};
    // Composed from words the catalogues translate, so the caption follows the chosen language.
    const lv::Services& s = world().services;
    auto word = [&](const char* english) { return std::string(lv::localize(s, english)); };
    const float v = slider->value();
    if (kind == Kind::Contraction) {
        const std::string head = word("Contraction") + ": ";
        if (std::lround(std::fabs(v) * 100) == 0) return head + word("at rest");
        return head + word(v < 0 ? "pull" : "relax") + " " + percent(v);
    }
    if (!slider->interactable) {
        const std::string palsy = holdingPalsy();
        if (!palsy.empty()) return word("Held at") + " " + percent(v) + " " + word("by") + " " + palsy;
    }
    const std::string head = word("Strength") + ": ";
    if (std::lround(v * 100) >= 100) return head + word("full");
    return head + word("weak") + ", " + percent(v);
}

void SliderCaption::refresh() {
    if (!text) return;
    text->localized = false; // the words are translated as they are put together
    std::string words = caption();
    if (words != text->text) text->text = std::move(words);
}

} // namespace app
