// Small helpers for building the anatomy's meshes by hand.
//
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to; in the
// engine's left-handed axes that is the side from which a, b, c appear clockwise. Every
// generator in scene/anatomy follows this, and its vertex normals point to the same side.
// Texture rows: row 0 of an lv::Texture is v = 0.
#pragma once

#include "engine/render_data.hpp"

#include <cstdint>
#include <functional>

namespace scene::anatomy {

using lv::Color;
using lv::Vec2;
using lv::Vec3;

// Appends vertices and triangles to a mesh; blend shapes are added afterwards with
// addBlendShape(), which sizes them to the final vertex count.
class MeshBuilder {
public:
    explicit MeshBuilder(lv::Mesh& mesh, size_t slots = 1) : mesh_(mesh) {
        if (mesh_.submeshes.size() < slots) mesh_.submeshes.resize(slots);
    }
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv = {}, Color c = {1, 1, 1, 1});
    void triangle(size_t slot, uint32_t a, uint32_t b, uint32_t c);
    // Quad a-b-c-d in the winding order of triangle().
    void quad(size_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // Triangle or quad turned so that it faces `outward` (for surfaces whose parameter
    // directions do not fix the winding by themselves).
    void triangleFacing(size_t slot, uint32_t a, uint32_t b, uint32_t c, Vec3 outward);
    void quadFacing(size_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward);
    uint32_t vertexCount() const { return uint32_t(mesh_.positions.size()); }
    lv::Mesh& mesh() { return mesh_; }

private:
    lv::Mesh& mesh_;
};

// A blend shape with zero deltas for every vertex of the mesh.
lv::Mesh::BlendShape& addBlendShape(lv::Mesh& mesh, std::string name);

// Area-weighted vertex normals from the triangles of every sub-mesh.
void computeNormals(lv::Mesh& mesh);

// Normals of a blend shape from its deformed positions (the deltas of the recomputed normals).
void computeBlendShapeNormals(lv::Mesh& mesh, size_t shape);

// Mirrors a mesh across the plane x = 0 (positions, normals, blend shapes) and flips its
// triangles so that they keep facing outwards.
void mirrorX(lv::Mesh& mesh);

// Moves every vertex along its normal (blend-shape deltas are kept).
void inflate(lv::Mesh& mesh, float distance);

// Smooth value noise in 1 to 3 dimensions, in [-1, 1], repeatable for a seed.
float valueNoise(float x, float y, float z, uint32_t seed);
float fbm(float x, float y, float z, uint32_t seed, int octaves);
// Noise periodic in x with the given period (an integer number of lattice cells).
float periodicNoise(float x, float y, int period, uint32_t seed);

// A small texture filled by f(u, v) for each pixel centre.
std::shared_ptr<lv::Texture> makeTexture(std::string name, int w, int h,
                                         const std::function<Color(float u, float v)>& f);

inline Color mix(Color a, Color b, float t) { return lv::lerp(a, b, t); }
inline Color scaled(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
float smoothstep(float e0, float e1, float x);

} // namespace scene::anatomy
