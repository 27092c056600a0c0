// Baking the head: the sculpt of head.cpp is meshed with surface nets on a fine grid, simplified
// with quadric edge collapses (keeping detail where the face needs it), and stored compactly in
// head_data.cpp, which tools/anatomy-bake writes. At start-up makeHeadMesh() only decodes it.
//
// The stored form: a header, the vertices as quantised positions (deltas, zig-zag varints),
// then the triangles, each index coded relative to the next new vertex (0 = a new vertex).
#pragma once

#include "engine/math.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scene::anatomy {

struct RawMesh {
    std::vector<lv::Vec3> positions;
    std::vector<std::array<uint32_t, 3>> triangles; // facing cross(b - a, c - a)
};

// Surface nets over the sculpt with cubic cells of the given size.
RawMesh meshHeadSurface(float cell, size_t* evaluations = nullptr);

// Quadric edge collapse down to about `targetTriangles`, weighting the error on the face.
void simplifyHead(RawMesh& mesh, size_t targetTriangles);

// Orders the triangles and vertices for coding and stores them; quantum is the position step.
std::vector<uint8_t> encodeMesh(const RawMesh& mesh, float quantum);
RawMesh decodeMesh(const uint8_t* data, size_t size);

// A number that changes whenever the sculpt changes: the baked data records the value it was
// made from, so a stale bake is noticed.
uint32_t sculptFingerprint();

// The baked head (head_data.cpp).
struct BakedHead {
    const uint8_t* data;
    size_t size;
    uint32_t fingerprint;
};
BakedHead bakedHead();

} // namespace scene::anatomy
