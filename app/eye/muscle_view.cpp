// The muscle view's models: the muscle model and its two overlays take their shapes from the
// contractions, stretched muscles darken, pulling muscles flash.
//
// The contraction c of a muscle is the stored, unconverted value: negative pulls, positive is
// stretched. All three meshes share blend shapes 0-5 (one muscle each); the overlays colour one
// muscle per material slot 3-8 through "_Color", whose alpha is the overlay's opacity.
#include "app/eye.hpp"

#include "app/motility_model.hpp"

#include "engine/render_data.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

namespace {

using M = eyeMuscles;

constexpr size_t kBlendShapes = 6;
constexpr size_t kOverlaySlots = 9;
constexpr size_t kColourSlot = 3; // the slot whose colour tints every overlay material

struct MuscleRow {
    M muscle;
    size_t shape;
    size_t slot;
    bool exaggerated; // vertical recti and obliques: deformation scaled by verticalMuscleExaggeration
};

// In blend-shape order.
constexpr MuscleRow kRows[] = {
    {M::LateralRectus, 0, 5, false},  {M::MedialRectus, 1, 8, false},  {M::SuperiorOblique, 2, 3, true},
    {M::InferiorOblique, 3, 7, true}, {M::SuperiorRectus, 4, 4, true}, {M::InferiorRectus, 5, 6, true},
};

// The order in which the goals and the darkening are written (the overlays' slot order).
constexpr M kSlotOrder[] = {M::SuperiorOblique, M::SuperiorRectus,  M::LateralRectus,
                            M::InferiorRectus,  M::InferiorOblique, M::MedialRectus};

const MuscleRow& rowOf(M m) {
    for (const MuscleRow& r : kRows)
        if (r.muscle == m) return r;
    throw std::logic_error("no muscle-view row for this muscle");
}

bool hasShapes(const lv::SkinnedMeshRenderer* r) {
    return r && r->mesh && r->mesh->blendShapes.size() >= kBlendShapes;
}

bool hasSlots(const lv::SkinnedMeshRenderer* r) {
    return hasShapes(r) && r->sharedMaterials.size() >= kOverlaySlots;
}

void setAlpha(lv::SkinnedMeshRenderer& r, size_t slot, lv::Color tint, float alpha) {
    if (lv::Material* m = r.material(slot)) m->setColor("_Color", {tint.r, tint.g, tint.b, alpha});
}

} // namespace

void Eye::setUpMuscleView() {
    if (hasSlots(detailedModelLightening))
        if (lv::Material* m = detailedModelLightening->material(kColourSlot))
            defaultLightening = m->getColor("_Color");
    if (hasSlots(detailedModelDarkening))
        if (lv::Material* m = detailedModelDarkening->material(kColourSlot))
            defaultDarkening = m->getColor("_Color");
}

// The models need six blend shapes each and the overlays nine material slots; a scene without
// them gets one log line per eye and no muscle-view drawing.
bool Eye::muscleModelsReady() {
    if (hasShapes(detailedModel) && hasSlots(detailedModelLightening) && hasSlots(detailedModelDarkening))
        return true;
    world().log.fault("Eye on " + gameObject().path(),
                      "the muscle models need 6 blend shapes and the overlays 9 material slots; the muscle view "
                      "shows them unchanged");
    return false;
}

void Eye::UpdateBlendShapes() {
    if (!muscleModelsReady()) return;
    const float k = verticalMuscleExaggeration;

    for (const MuscleRow& r : kRows) {
        const float c = GetMuscleContraction(r.muscle);
        float w = 0;
        if (c < 0) w = r.exaggerated ? 100 * lv::clamp01(-k * c) : 100 * std::min(-c, 1.f);
        detailedModel->setBlendShapeWeight(r.shape, w);
    }
    for (size_t i = 0; i < kBlendShapes; ++i) {
        const float w = detailedModel->getBlendShapeWeight(i);
        detailedModelLightening->setBlendShapeWeight(i, w);
        detailedModelDarkening->setBlendShapeWeight(i, w);
    }

    for (M m : kSlotOrder) {
        float g = GetMuscleContraction(m);
        if (m == M::SuperiorOblique || m == M::InferiorOblique)
            g *= obliqueHighlightingMultiplier;
        else if (m == M::SuperiorRectus || m == M::InferiorRectus)
            g *= verticalHighlightingMultiplier;
        muscleHighlightingGoals.set(m, g);
    }

    // No multiplier on the darkening: full opacity at a stretch of 1.
    for (M m : kSlotOrder)
        setAlpha(*detailedModelDarkening, rowOf(m).slot, defaultDarkening,
                 lv::clamp01(GetMuscleContraction(m)));
}

// RotateEye's composition for the stored contractions (overreaction offsets and mechanical range
// included), turning nothing.
lv::Quat Eye::seedRotationOfContractions() {
    Axes axes;
    if (!readAxes(axes)) return lv::Quat::identity();
    using M = eyeMuscles;
    float c[6];
    for (M m : {M::MedialRectus, M::LateralRectus, M::SuperiorRectus, M::InferiorRectus, M::SuperiorOblique,
                M::InferiorOblique})
        c[int(m)] = GetMuscleContraction(m);
    DummyTurns turns; // no scratch object is moved for the picture
    return composeSeedRotation(c, axes, turns);
}

// The muscle model's globe takes the turn the regular eyeball would take: in the seed model
// RotateEye's for the stored contractions; in the clinical model the pose it last gave this eye,
// turned on by the seed model's turn for what drags changed since.
void Eye::TurnMuscleViewGlobe() {
    if (!muscleViewGlobe) return;
    lv::Quat q = seedRotationOfContractions();
    if (motility && motility->model() == MotilityModel::models::Clinical && clinicalPose_)
        q = (q * clinicalPoseSeed_.conjugate() * *clinicalPose_).normalized();
    muscleViewGlobe->setRotation(q);
}

void Eye::FlashHighlighting() {
    if (!muscleModelsReady()) return;
    const double now = world().clock.time;
    const float f = float((now - double(startFlashTime)) / double(muscleFlashTime));
    const float a = lv::clamp01(f);

    for (auto& [muscle, g] : muscleHighlightingGoals) {
        if (!(g < 0) || muscle == M::Levator) continue;
        const float peak = std::abs(g);
        // Not clamped: a strong vertical or oblique pull flashes above 1.
        // With less motion asked for, the highlight holds steady at its peak.
        const float alpha = world().services.reducedMotion ? peak : brighten ? a * peak : peak + a * (0 - peak);
        setAlpha(*detailedModelLightening, rowOf(muscle).slot, defaultLightening, alpha);
    }

    if (f >= 1) {
        brighten = !brighten;
        startFlashTime = float(now);
    }
}

} // namespace app
