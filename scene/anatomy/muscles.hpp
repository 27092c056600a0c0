// The muscle-view model of one eye: the globe with its cornea, the six extraocular muscles from
// their origins to their insertions, the optic nerve, the annulus of Zinn and the trochlea.
//
// Frame: the eye's centre at the origin, looking along +z; for the right eye +x is lateral (the
// left eye's model is the mirror image). The globe has radius kEyeRadius. The recti run from the
// annulus at the orbital apex, behind and medial to the globe, wrap around the globe and insert
// in front of the equator (medial 5.5 mm, inferior 6.5, lateral 6.9, superior 7.7 mm behind the
// limbus). The superior oblique runs forward along the upper inner orbit to the trochlea, turns
// and inserts behind the equator on the upper outer globe; the inferior oblique runs from the
// front of the orbital floor, medially, under the globe to its lower outer back.
//
// Sub-meshes (material slots): 0 globe, 1 cornea, 2 connective parts (optic nerve, annulus,
// trochlea), then 3 SuperiorOblique, 4 SuperiorRectus, 5 LateralRectus, 6 InferiorRectus,
// 7 InferiorOblique, 8 MedialRectus. Blend shapes 0 to 5 (LateralRectus, MedialRectus,
// SuperiorOblique, InferiorOblique, SuperiorRectus, InferiorRectus): at weight 100 that muscle's
// belly is shortened and thickened (pulling); the insertion and the origin stay.
#pragma once

#include "engine/render_data.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace scene::anatomy {

inline constexpr size_t kMuscleSlotCount = 9;
// Muscle names in blend-shape order, and their material slots.
inline constexpr std::array<const char*, 6> kMuscleBlendShapeOrder{"LateralRectus",   "MedialRectus",
                                                                   "SuperiorOblique", "InferiorOblique",
                                                                   "SuperiorRectus",  "InferiorRectus"};
inline constexpr std::array<const char*, 6> kMuscleSlotOrder{"SuperiorOblique", "SuperiorRectus",
                                                             "LateralRectus",   "InferiorRectus",
                                                             "InferiorOblique", "MedialRectus"};
size_t muscleSlot(const std::string& muscle);       // 3..8
size_t muscleBlendShape(const std::string& muscle); // 0..5

// A capsule along a muscle's belly, in the model's frame: the touch target for that muscle.
struct MuscleCollider {
    std::string name; // exactly the muscle's name
    lv::Vec3 pointA;  // towards the insertion
    lv::Vec3 pointB;  // towards the origin
    float radius = 0;
};

// Where each muscle lies in the mesh, for checks.
struct MusclePart {
    std::string name;
    std::vector<std::vector<uint32_t>> rings; // cross-section rings from the insertion to the origin
    std::vector<bool> belly;                  // per ring: part of the fleshy belly
};

struct MuscleModel {
    std::shared_ptr<lv::Mesh> mesh;
    std::vector<MuscleCollider> colliders;
    std::vector<MusclePart> parts;
};

MuscleModel makeMuscleModel(bool leftEye);
// The left eye's model from the right one's (the same as makeMuscleModel(true), cheaper).
MuscleModel mirroredMuscleModel(const MuscleModel& right);

struct MuscleMaterials {
    std::vector<std::shared_ptr<lv::Material>> model;     // the muscle model's nine slots
    std::vector<std::shared_ptr<lv::Material>> highlight; // additive overlay; slot 3 holds the flash colour
    std::vector<std::shared_ptr<lv::Material>> darkening; // dark transparent overlay
    std::shared_ptr<lv::Material> eyeMaterial;            // the globe's cornea: reference render queue
};
// One eye's materials (each eye gets its own, so they colour independently); the globe's
// texture (makeGlobeTexture) may be shared.
MuscleMaterials makeMuscleMaterials(std::shared_ptr<lv::Texture> globe);

} // namespace scene::anatomy
