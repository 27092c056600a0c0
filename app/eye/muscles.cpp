// Muscle and nerve vocabulary, construction defaults and the muscle accessors.
#include "app/eye.hpp"

#include "engine/ui/controls.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr std::string_view kMuscleNames[] = {
    "MedialRectus",    "LateralRectus",   "SuperiorRectus", "InferiorRectus",
    "SuperiorOblique", "InferiorOblique", "Levator",        "Null"};
constexpr std::string_view kNerveNames[] = {
    "CNII", "CNIIIFullNoPup", "CNIIIFullPup", "CNIIIPartialNoPup", "CNIIIPartialPup", "CNIV", "CNVI"};

constexpr eyeMuscles kSixMuscles[] = {eyeMuscles::MedialRectus,    eyeMuscles::LateralRectus,
                                      eyeMuscles::SuperiorRectus,  eyeMuscles::InferiorRectus,
                                      eyeMuscles::SuperiorOblique, eyeMuscles::InferiorOblique};
} // namespace

std::string_view toString(eyeMuscles m) {
    auto i = static_cast<std::size_t>(m);
    return i < std::size(kMuscleNames) ? kMuscleNames[i] : std::string_view{};
}

std::string_view toString(cranialNerves n) {
    auto i = static_cast<std::size_t>(n);
    return i < std::size(kNerveNames) ? kNerveNames[i] : std::string_view{};
}

std::optional<eyeMuscles> parseEyeMuscle(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kMuscleNames); ++i)
        if (kMuscleNames[i] == name) return static_cast<eyeMuscles>(i);
    return std::nullopt;
}

std::optional<cranialNerves> parseCranialNerve(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kNerveNames); ++i)
        if (kNerveNames[i] == name) return static_cast<cranialNerves>(i);
    return std::nullopt;
}

Eye::Eye() {
    using M = eyeMuscles;
    for (M m : kSixMuscles) {
        contractions.add(m, 0.f);
        muscleStrengths.add(m, 1.f);
        contractionSliders.add(m, nullptr);
        strengthSliders.add(m, nullptr);
        musclesObjs.add(m, nullptr);
        muscleDragChanges.add(m, 0.f);
        previousMuscleValues.add(m, 0.f);
        muscleDraggingLerp.add(m, false);
    }
    contractions.add(M::Levator, 0.f);
    muscleStrengths.add(M::Levator, 1.f);
    maxOverreaction = {{M::MedialRectus, 0.45f},   {M::LateralRectus, 0.5f},     {M::SuperiorRectus, 0.3f},
                       {M::InferiorRectus, 0.25f}, {M::SuperiorOblique, 0.375f}, {M::InferiorOblique, 0.35f}};

    const lv::KeyedMap<M, float> fullCNIII{{M::MedialRectus, 0.f},
                                           {M::SuperiorRectus, 0.f},
                                           {M::InferiorRectus, 0.f},
                                           {M::InferiorOblique, 0.f},
                                           {M::Levator, 0.f}};
    const lv::KeyedMap<M, float> partialCNIII{{M::MedialRectus, 0.3f},
                                              {M::SuperiorRectus, 0.3f},
                                              {M::InferiorRectus, 0.3f},
                                              {M::InferiorOblique, 0.3f},
                                              {M::Levator, 0.7f}};
    nerveConditions.add(cranialNerves::CNIIIFullNoPup, fullCNIII);
    nerveConditions.add(cranialNerves::CNIIIFullPup, fullCNIII);
    nerveConditions.add(cranialNerves::CNIIIPartialNoPup, partialCNIII);
    nerveConditions.add(cranialNerves::CNIIIPartialPup, partialCNIII);
    nerveConditions.add(cranialNerves::CNIV, {{M::SuperiorOblique, 0.f}});
    nerveConditions.add(cranialNerves::CNVI, {{M::LateralRectus, 0.f}});

    for (auto& row : precalcedRotations) row.fill(lv::Quat{0, 0, 0, 0});
}

void Eye::resetSharedState() {
    syncedRotation.reset();
    performWink = false;
}

float Eye::GetMuscleContraction(eyeMuscles muscle, bool convert) const {
    float c = contractions.at(muscle);
    return convert ? c * 0.5f + 0.5f : c;
}

float Eye::GetMuscleStrength(eyeMuscles muscle) const {
    return muscleStrengths.at(muscle);
}

eyeMuscles Eye::GetAntagonist(eyeMuscles muscle) {
    switch (muscle) {
    case eyeMuscles::MedialRectus:
        return eyeMuscles::LateralRectus;
    case eyeMuscles::LateralRectus:
        return eyeMuscles::MedialRectus;
    case eyeMuscles::SuperiorRectus:
        return eyeMuscles::InferiorRectus;
    case eyeMuscles::InferiorRectus:
        return eyeMuscles::SuperiorRectus;
    case eyeMuscles::SuperiorOblique:
        return eyeMuscles::InferiorOblique;
    case eyeMuscles::InferiorOblique:
        return eyeMuscles::SuperiorOblique;
    default:
        return eyeMuscles::Levator;
    }
}

void Eye::SetMuscleContraction(eyeMuscles muscle, float value) {
    if (std::isnan(value)) return; // no value: the contraction stays as it is
    float s = GetMuscleStrength(muscle);
    float& c = contractions.at(muscle);
    c = value < -s ? -s : std::min(value, 1.f);
    if (muscle == eyeMuscles::Levator) return;
    eyeMuscles antagonist = GetAntagonist(muscle);
    contractions.at(antagonist) = -c;
    const eyeMuscles pair[] = {muscle, antagonist};
    UpdateSliders(pair);
}

void Eye::UpdateSliders(std::span<const eyeMuscles> muscles) {
    for (eyeMuscles m : muscles) {
        lv::GameObject* const* obj = contractionSliders.find(m);
        if (!obj || !*obj) continue;
        if (auto* slider = (*obj)->getComponent<lv::Slider>())
            // Read at the moment of writing: an earlier slider's listener may have changed it.
            slider->setValue(contractions.at(m));
    }
}

void Eye::SetMuscleStrength(eyeMuscles muscle, float value) {
    using M = eyeMuscles;
    if (std::isnan(value)) return; // no value: the strength stays as it is
    muscleStrengths.at(muscle) = value < 0 ? 0.f : std::min(value, 1.f);
    poseOutdated_ = true;

    // The factor comes from the stronger muscle, the one that overacts.
    auto offset = [&](M first, M second) {
        float d = GetMuscleStrength(first) - GetMuscleStrength(second);
        if (d > 0) return d * maxOverreaction.at(first);
        if (d < 0) return d * maxOverreaction.at(second);
        return 0.f;
    };
    switch (muscle) {
    case M::MedialRectus:
    case M::LateralRectus:
        horizontalOverreaction = offset(M::LateralRectus, M::MedialRectus);
        break;
    case M::SuperiorRectus:
    case M::InferiorRectus:
        verticalOverreaction = offset(M::SuperiorRectus, M::InferiorRectus);
        break;
    case M::SuperiorOblique:
    case M::InferiorOblique:
        obliqueOverreaction = offset(M::SuperiorOblique, M::InferiorOblique);
        break;
    default:
        break;
    }
    SetMuscleContraction(muscle, GetMuscleContraction(muscle));
}

} // namespace app
