// Baking the head: each part of the sculpt in head.cpp (the skin, the hair, the top) is meshed
// with surface nets on a fine grid, simplified with quadric edge collapses (keeping detail where
// the face needs it), and stored compactly in head_data.cpp, which tools/anatomy-bake writes
// (the mesher and the simplifier live there, tools/anatomy-bake/mesher.hpp). At start-up the
// mesh makers only decode it; this header holds what the app and the bake share.
//
// The stored form of one part: a header, then streams of one kind of number each: the
// triangles as a walk across the surface (each mostly an edge of a recent triangle and either a
// new vertex or one on the rim of what is decoded so far), the vertices' quantised positions as
// the difference from a prediction off the neighbouring triangle, and their shading normals
// (the sculpt's gradient, octahedral) as the difference from the normals of the decoded
// triangles; the streams are arithmetic coded, each with adaptive models of its own.
#pragma once

#include "engine/math.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scene::anatomy {

struct RawMesh {
    std::vector<lv::Vec3> positions;
    std::vector<lv::Vec3> normals;                  // per position, or empty
    std::vector<std::array<uint32_t, 3>> triangles; // facing cross(b - a, c - a)
};

enum class HeadPart { Skin, Hair, Top };
inline constexpr size_t kHeadPartCount = 3;

using DistanceFn = float (*)(lv::Vec3);
struct PartSculpt {
    const char* name;
    DistanceFn distance;
    lv::Vec3 lo, hi; // the box the part lies in
};
const PartSculpt& partSculpt(HeadPart part);

// Central-difference gradient of a distance function with step h.
lv::Vec3 distanceGradient(const DistanceFn& f, lv::Vec3 p, float h);

// Orders the triangles and vertices for coding and stores them; quantum is the position step.
// Normals, when the mesh has them, are stored with normalBits bits per octahedral coordinate.
std::vector<uint8_t> encodeMesh(const RawMesh& mesh, float quantum, int normalBits = 10);
RawMesh decodeMesh(const uint8_t* data, size_t size);

// A number that changes whenever the sculpt changes: the baked data records the value it was
// made from, so a stale bake is noticed.
uint32_t sculptFingerprint();

// The baked parts (head_data.cpp).
struct BakedMesh {
    const uint8_t* data;
    size_t size;
};
struct BakedHead {
    BakedMesh parts[kHeadPartCount];
    uint32_t fingerprint;
    const BakedMesh& part(HeadPart p) const { return parts[size_t(p)]; }
};
BakedHead bakedHead();

} // namespace scene::anatomy
