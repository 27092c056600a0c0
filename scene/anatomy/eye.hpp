// The regular-view eyeball: sclera with faint vessels, an iris with radial fibres and a darker
// limbal ring, a round pupil whose size is blend shape 0, and a glossy cornea shell.
//
// The mesh is in the eye joint's local space: centre at the origin, looking along +z, radius
// kEyeRadius; it is the same for both eyes. Sub-meshes (material slots): 0 sclera, 1 iris,
// 2 pupil, 3 cornea. Blend shape 0 ("Pupil") widens the pupil linearly with its weight: the
// pupil radius is pupilRadius(weight); the iris fibres between the pupil and the fixed limbus
// stretch and compress with it, and the pupil stays round and centred on the z axis.
#pragma once

#include "engine/render_data.hpp"

#include <memory>
#include <vector>

namespace scene::anatomy {

inline constexpr float kEyeRadius = 0.12f;                 // 12 mm
inline constexpr float kIrisRadius = 0.06f;                // at the limbus
inline constexpr float kCorneaApexZ = 0.127f;              // the cornea bulges 0.7 mm beyond the globe
inline constexpr float kCorneaRimRho = 0.0612f;            // the cornea's cap meets the globe here
inline constexpr float kCorneaRimZ = 0.1035f;
// Radius of curvature of the cornea's front surface (a sphere through the apex and the rim).
inline constexpr float kCorneaRadius = (kCorneaRimRho * kCorneaRimRho + (kCorneaApexZ - kCorneaRimZ) *
                                                                             (kCorneaApexZ - kCorneaRimZ)) /
                                       (2 * (kCorneaApexZ - kCorneaRimZ));
inline constexpr float kPupilRadiusMin = 0.011f;           // weight 0
inline constexpr float kPupilRadiusPerWeight = 0.0002875f; // 40: 0.0225, 80: 0.034
// The centre of the pupil in the eye's local space (the place for pupilPositionRef).
inline constexpr lv::Vec3 kPupilCentre{0.f, 0.f, 0.1015f};

inline float pupilRadius(float weight) {
    return kPupilRadiusMin + kPupilRadiusPerWeight * weight;
}

struct EyeballSlots {
    enum : size_t { Sclera = 0, Iris = 1, Pupil = 2, Cornea = 3, Count = 4 };
};

// Where the pupil is in the mesh, for checks.
struct EyeballLayout {
    std::vector<uint32_t> pupilRim; // the innermost iris ring: the pupil's edge
    std::vector<uint32_t> limbus;   // the outermost iris ring
    uint32_t pupilCentre = 0;
};
std::shared_ptr<lv::Mesh> makeEyeballMesh(EyeballLayout* layout = nullptr);

// Procedural textures: the sclera (longitude u, polar angle from the front v = theta / pi), the
// iris in polar form (u around, v from the pupil edge 0 to the limbus 1), and a whole-globe
// texture with iris and pupil painted in (used by the muscle-view model).
std::shared_ptr<lv::Texture> makeScleraTexture();
std::shared_ptr<lv::Texture> makeIrisTexture();
// The sclera with the iris (read from the iris texture) and a regular-size pupil painted over
// its front (the sclera's layout).
std::shared_ptr<lv::Texture> makeGlobeTexture(const lv::Texture& sclera, const lv::Texture& iris);

// The four materials of makeEyeballMesh(), by slot.
std::vector<std::shared_ptr<lv::Material>> makeEyeballMaterials();
std::shared_ptr<lv::Material> makeCorneaMaterial();

} // namespace scene::anatomy
