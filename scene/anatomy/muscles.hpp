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
// belly is shortened and thickened (pulling); the insertion and the origin stay. Where a tendon
// lies on the globe its section follows the sphere across its width.
//
// The globe turns: poseMuscleModel rewrites the mesh for a turned globe (the globe, the cornea
// and the optic nerve's end turn with it; each muscle runs from its fixed origin to its insertion
// on the turned globe, wrapping it as far as it must), blend shapes included, so that a muscle
// pulls in the same way from any pose. MusclePaths does so in the scene whenever the object it
// follows has turned.
#pragma once

#include "engine/object.hpp"
#include "engine/render_data.hpp"

#include <optional>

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

// How the model is put together, for posing it again (defined in muscles.cpp).
struct MuscleLayout;

struct MuscleModel {
    std::shared_ptr<lv::Mesh> mesh;
    std::vector<MuscleCollider> colliders; // in the order of parts
    std::vector<MusclePart> parts;
    std::shared_ptr<const MuscleLayout> layout;
};

MuscleModel makeMuscleModel(bool leftEye);
// The left eye's model from the right one's (the same as makeMuscleModel(true), cheaper).
MuscleModel mirroredMuscleModel(const MuscleModel& right);

// Rewrites the positions, normals and blend shapes of a model's mesh (made with `layout`)
// for the globe turned by `globe` (in the model's frame; identity gives the model as made), and
// gives the colliders where the muscles then lie. Bumps the mesh's vertexVersion.
void poseMuscleModel(const MuscleLayout& layout, lv::Quat globe, lv::Mesh& mesh,
                     std::vector<MuscleCollider>* colliders = nullptr);

// Places a collider object (a capsule along its forward axis) for a collider of the model.
void placeMuscleCollider(lv::GameObject& o, const MuscleCollider& c);

// Keeps one eye's muscle model on its globe: in its late step, when `globe` (a child of the
// model's object, turned by the eye) has a new local rotation, the mesh is posed for it and the
// collider objects moved along. Nothing else changes.
class MusclePaths : public lv::Component {
  public:
    LV_COMPONENT(MusclePaths)
    lv::GameObject* globe = nullptr;
    std::shared_ptr<lv::Mesh> mesh;
    std::shared_ptr<const MuscleLayout> layout;
    std::vector<lv::GameObject*> colliders; // in the order of the model's colliders
    void lateUpdate() override;

  private:
    std::optional<lv::Quat> posed_;
};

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
