#include "scene/anatomy/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace scene::anatomy {

uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec2 uv, Color c) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n.normalized());
    mesh_.uvs.push_back(uv);
    mesh_.colors.push_back(c);
    return uint32_t(mesh_.positions.size() - 1);
}

void MeshBuilder::triangle(size_t slot, uint32_t a, uint32_t b, uint32_t c) {
    if (mesh_.submeshes.size() <= slot) mesh_.submeshes.resize(slot + 1);
    auto& ix = mesh_.submeshes[slot].indices;
    ix.push_back(a);
    ix.push_back(b);
    ix.push_back(c);
}

void MeshBuilder::quad(size_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(slot, a, b, c);
    triangle(slot, a, c, d);
}

void MeshBuilder::triangleFacing(size_t slot, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    auto& P = mesh_.positions;
    if (lv::dot(lv::cross(P[b] - P[a], P[c] - P[a]), outward) < 0) std::swap(b, c);
    triangle(slot, a, b, c);
}

void MeshBuilder::quadFacing(size_t slot, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
    auto& P = mesh_.positions;
    Vec3 n = lv::cross(P[c] - P[a], P[d] - P[b]);
    if (lv::dot(n, outward) < 0) std::swap(b, d);
    quad(slot, a, b, c, d);
}

lv::Mesh::BlendShape& addBlendShape(lv::Mesh& mesh, std::string name) {
    lv::Mesh::BlendShape s;
    s.name = std::move(name);
    s.deltaPositions.assign(mesh.positions.size(), Vec3{});
    s.deltaNormals.assign(mesh.positions.size(), Vec3{});
    mesh.blendShapes.push_back(std::move(s));
    return mesh.blendShapes.back();
}

namespace {
std::vector<Vec3> normalsOf(const lv::Mesh& mesh, const std::vector<Vec3>& pos) {
    std::vector<Vec3> n(pos.size(), Vec3{});
    for (auto& sm : mesh.submeshes)
        for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
            uint32_t a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
            Vec3 f = lv::cross(pos[b] - pos[a], pos[c] - pos[a]);
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    for (auto& v : n) v = v.normalized();
    return n;
}
} // namespace

void computeNormals(lv::Mesh& mesh) {
    auto n = normalsOf(mesh, mesh.positions);
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i].sqrLength() > 0) mesh.normals[i] = n[i];
}

void computeBlendShapeNormals(lv::Mesh& mesh, size_t shape) {
    auto& s = mesh.blendShapes[shape];
    std::vector<Vec3> pos = mesh.positions;
    for (size_t i = 0; i < pos.size(); ++i) pos[i] += s.deltaPositions[i];
    auto n = normalsOf(mesh, pos);
    for (size_t i = 0; i < n.size(); ++i)
        s.deltaNormals[i] = n[i].sqrLength() > 0 ? n[i] - mesh.normals[i] : Vec3{};
}

void mirrorX(lv::Mesh& mesh) {
    auto flip = [](Vec3 v) { return Vec3{-v.x, v.y, v.z}; };
    for (auto& p : mesh.positions) p = flip(p);
    for (auto& n : mesh.normals) n = flip(n);
    for (auto& s : mesh.blendShapes) {
        for (auto& d : s.deltaPositions) d = flip(d);
        for (auto& d : s.deltaNormals) d = flip(d);
    }
    for (auto& sm : mesh.submeshes)
        for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) std::swap(sm.indices[i + 1], sm.indices[i + 2]);
    ++mesh.version;
}

void inflate(lv::Mesh& mesh, float distance) {
    for (size_t i = 0; i < mesh.positions.size(); ++i) mesh.positions[i] += mesh.normals[i] * distance;
    ++mesh.version;
}

namespace {
uint32_t hash(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= uint32_t(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE3Du;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(z) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
float lattice(int x, int y, int z, uint32_t seed) {
    return float(hash(x, y, z, seed) & 0xFFFFFFu) / 8388607.5f - 1.f;
}
float fade(float t) {
    return t * t * (3 - 2 * t);
}
} // namespace

float valueNoise(float x, float y, float z, uint32_t seed) {
    int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
    float fx = fade(x - ix), fy = fade(y - iy), fz = fade(z - iz);
    auto L = [&](int dx, int dy, int dz) { return lattice(ix + dx, iy + dy, iz + dz, seed); };
    float x00 = lv::lerp(L(0, 0, 0), L(1, 0, 0), fx), x10 = lv::lerp(L(0, 1, 0), L(1, 1, 0), fx);
    float x01 = lv::lerp(L(0, 0, 1), L(1, 0, 1), fx), x11 = lv::lerp(L(0, 1, 1), L(1, 1, 1), fx);
    return lv::lerp(lv::lerp(x00, x10, fy), lv::lerp(x01, x11, fy), fz);
}

float fbm(float x, float y, float z, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, z, seed + uint32_t(o) * 101u);
        norm += amp;
        x *= 2.03f, y *= 2.03f, z *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

float periodicNoise(float x, float y, int period, uint32_t seed) {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = fade(x - ix), fy = fade(y - iy);
    auto w = [&](int v) { return ((v % period) + period) % period; };
    auto L = [&](int dx, int dy) { return lattice(w(ix + dx), iy + dy, 0, seed); };
    return lv::lerp(lv::lerp(L(0, 0), L(1, 0), fx), lv::lerp(L(0, 1), L(1, 1), fx), fy);
}

NoiseTable::NoiseTable(int period, int rows, uint32_t seed)
    : period_(period), rows_(rows), lattice_(size_t(period) * (rows + 2)) {
    for (int y = 0; y < rows + 2; ++y)
        for (int x = 0; x < period; ++x) lattice_[size_t(y) * period + x] = lattice(x, y, 0, seed);
}

std::shared_ptr<lv::Texture> blankTexture(std::string name, int w, int h) {
    auto t = std::make_shared<lv::Texture>();
    t->name = std::move(name);
    t->width = w;
    t->height = h;
    t->rgba.assign(size_t(w) * h * 4, 255);
    return t;
}

std::shared_ptr<lv::Texture> makeTexture(std::string name, int w, int h,
                                         const std::function<Color(float u, float v)>& f) {
    auto t = std::make_shared<lv::Texture>();
    t->name = std::move(name);
    t->width = w;
    t->height = h;
    t->rgba.resize(size_t(w) * h * 4);
    auto byte = [](float c) { return uint8_t(std::lround(lv::clamp01(c) * 255.f)); };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            Color c = f((i + 0.5f) / w, (j + 0.5f) / h);
            uint8_t* px = &t->rgba[(size_t(j) * w + i) * 4];
            px[0] = byte(c.r), px[1] = byte(c.g), px[2] = byte(c.b), px[3] = byte(c.a);
        }
    return t;
}

} // namespace scene::anatomy
