// The offline half of the head bake: meshing a part of the sculpt, simplifying the mesh and
// giving it shading normals. Only the bake and its tests use these; the app decodes the result
// (scene/anatomy/head_bake.hpp).
#pragma once

#include "scene/anatomy/head_bake.hpp"

#include <cstddef>

namespace scene::anatomy {

// Surface nets over a part with cubic cells of the given size.
RawMesh meshSurface(const PartSculpt& part, float cell, size_t* evaluations = nullptr);
RawMesh meshHeadSurface(float cell, size_t* evaluations = nullptr); // the skin

// Quadric edge collapse down to about `targetTriangles`, weighting the error where the part
// is looked at most (for the skin: the eyes, lips, nose and face).
void simplifyHead(RawMesh& mesh, size_t targetTriangles, HeadPart part = HeadPart::Skin);

// Shading normals from the part's sculpt at every vertex.
void sculptNormals(RawMesh& mesh, const PartSculpt& part);

} // namespace scene::anatomy
