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
#include <vector>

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

// periodicNoise() on a lattice computed once: the same values for 0 <= y <= rows, without the
// hashing, for textures that sample it at every pixel.
class NoiseTable {
  public:
    NoiseTable(int period, int rows, uint32_t seed);
    float operator()(float x, float y) const {
        int ix = floorInt(x), iy = floorInt(y);
        float fx = x - float(ix), fy = y - float(iy);
        if (iy < 0) iy = 0, fy = 0;
        if (iy > rows_) iy = rows_, fy = 1;
        fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
        if (ix < 0 || ix >= period_) ix = ((ix % period_) + period_) % period_;
        int jx = ix + 1 == period_ ? 0 : ix + 1;
        const float* r0 = &lattice_[size_t(iy) * period_];
        const float* r1 = r0 + period_;
        float a = r0[ix] + (r0[jx] - r0[ix]) * fx, b = r1[ix] + (r1[jx] - r1[ix]) * fx;
        return a + (b - a) * fy;
    }

  private:
    static int floorInt(float v) {
        int i = int(v);
        return i - (v < float(i));
    }
    int period_, rows_;
    std::vector<float> lattice_; // (rows + 2) rows of `period` values
};

std::shared_ptr<lv::Texture> blankTexture(std::string name, int w, int h);

// A small texture filled by f(u, v) for each pixel centre.
std::shared_ptr<lv::Texture> makeTexture(std::string name, int w, int h,
                                         const std::function<Color(float u, float v)>& f);

// Inline here because the textures call them per pixel.
inline float saturate(float v) {
    return v < 0.f ? 0.f : v > 1.f ? 1.f : v;
}
inline Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color scaled(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a};
}
inline float smoothstep(float e0, float e1, float x) {
    float t = saturate((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline uint8_t toByte(float c) {
    return uint8_t(saturate(c) * 255.f + 0.5f);
}

} // namespace scene::anatomy
