#include "app/muscle_card.hpp"

#include "engine/ui/graphics.hpp"
#include "engine/world.hpp"

namespace app {

const MuscleFacts* muscleFacts(eyeMuscles m) {
    static constexpr const char* kIII = "CN III, oculomotor nerve";
    static constexpr MuscleFacts kMedial{"Medial rectus", kIII, "adduction", "none", "none"};
    static constexpr MuscleFacts kLateral{"Lateral rectus", "CN VI, abducens nerve", "abduction", "none", "none"};
    static constexpr MuscleFacts kSuperior{"Superior rectus", kIII, "elevation", "intorsion", "adduction"};
    static constexpr MuscleFacts kInferior{"Inferior rectus", kIII, "depression", "extorsion", "adduction"};
    static constexpr MuscleFacts kSuperiorOblique{"Superior oblique", "CN IV, trochlear nerve", "intorsion",
                                                  "depression", "abduction"};
    static constexpr MuscleFacts kInferiorOblique{"Inferior oblique", kIII, "extorsion", "elevation", "abduction"};
    switch (m) {
    case eyeMuscles::MedialRectus:
        return &kMedial;
    case eyeMuscles::LateralRectus:
        return &kLateral;
    case eyeMuscles::SuperiorRectus:
        return &kSuperior;
    case eyeMuscles::InferiorRectus:
        return &kInferior;
    case eyeMuscles::SuperiorOblique:
        return &kSuperiorOblique;
    case eyeMuscles::InferiorOblique:
        return &kInferiorOblique;
    default:
        return nullptr;
    }
}

void MuscleCard::Show(eyeMuscles m) {
    const MuscleFacts* f = muscleFacts(m);
    if (!f || !card) return;
    const lv::Services& s = world().services;
    auto word = [&](const char* english) { return std::string(lv::localize(s, english)); };
    if (title) {
        title->text = word(f->name);
        title->localized = false;
    }
    if (body) {
        body->text = word("Nerve") + ": " + word(f->nerve) + "\n" + word("Primary action") + ": " +
                     word(f->primary) + "\n" + word("Secondary action") + ": " + word(f->secondary) + "\n" +
                     word("Tertiary action") + ": " + word(f->tertiary);
        body->localized = false;
    }
    card->setActive(true);
    shown_ = m;
}

void MuscleCard::Hide() {
    if (card) card->setActive(false);
    shown_.reset();
}

} // namespace app
