// The eyelids and lashes of one eye, in the eye's frame (centre at the origin, looking along +z;
// for the right eye +x is lateral). makeLid(..., left) mirrors them for the left eye.
//
// Each lid is a skin shell on a surface of revolution about the eye centre's x axis, so turning
// the lid object about its x axis slides the shell over itself and over the globe without
// touching it. The upper lid's rest pose (0 degrees) leaves the eye open with the upper edge
// of the iris just covered; at kLidClosedAngle (30 degrees, the most the lid is turned) its
// margin comes down past the cornea's apex. The lower lid is made to rise by kLowerLidFollow
// times the upper lid's closure, so that the margins meet (the eye that owns the lids turns them).
//
// Sub-meshes: 0 skin (the skin materials), 1 lashes (makeLashMaterial, a "strand" material: the
// lash vertices' normals point across each ribbon, uv.y holds its width). Vertex colours come
// from skinColor() at the rest pose, so the lids match the head around them.
#pragma once

#include "engine/render_data.hpp"

#include <memory>

namespace scene::anatomy {

inline constexpr float kLidClosedAngle = 30.f;
inline constexpr float kLowerLidFollow = 0.6f;
inline constexpr float kUpperLidRadius = 0.1335f; // inner surface, on the vertical midline
inline constexpr float kLowerLidRadius = 0.1345f;
inline constexpr float kLidWidthRadius = 0.165f; // the shells' half-width along x

enum class Lid { Upper, Lower };
struct LidSlots {
    enum : size_t { Skin = 0, Lashes = 1, Count = 2 };
};

std::shared_ptr<lv::Mesh> makeLid(Lid which, bool leftEye);
std::shared_ptr<lv::Material> makeLashMaterial();

// The lid margin's height in front view (y) at lateral position x, at the rest pose.
float lidMarginHeight(Lid which, float lateral);

} // namespace scene::anatomy
