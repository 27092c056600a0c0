// Shared checks for the generated meshes.
#pragma once

#include "engine/render_data.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace anatomy_test {

// Indices in range, whole triangles, unit normals, attribute arrays and blend shapes sized to
// the vertex count, no degenerate triangles.
inline void expectWellFormed(const lv::Mesh& m) {
    const size_t n = m.positions.size();
    ASSERT_GT(n, 0u) << m.name;
    EXPECT_EQ(m.normals.size(), n) << m.name;
    EXPECT_EQ(m.uvs.size(), n) << m.name;
    if (!m.colors.empty()) {
        EXPECT_EQ(m.colors.size(), n) << m.name;
    }
    for (size_t i = 0; i < m.normals.size(); ++i) {
        ASSERT_NEAR(m.normals[i].length(), 1.f, 1e-3f) << m.name << " normal " << i;
        ASSERT_TRUE(std::isfinite(m.positions[i].x + m.positions[i].y + m.positions[i].z)) << m.name;
    }
    for (auto& s : m.submeshes) {
        ASSERT_EQ(s.indices.size() % 3, 0u) << m.name;
        for (size_t i = 0; i < s.indices.size(); i += 3) {
            uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            ASSERT_LT(a, n) << m.name;
            ASSERT_LT(b, n) << m.name;
            ASSERT_LT(c, n) << m.name;
            ASSERT_TRUE(a != b && b != c && a != c) << m.name << " triangle " << i / 3;
            lv::Vec3 f = lv::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            ASSERT_GT(f.length(), 1e-12f) << m.name << " degenerate triangle " << i / 3;
        }
    }
    for (auto& b : m.blendShapes) {
        EXPECT_EQ(b.deltaPositions.size(), n) << m.name << " " << b.name;
        EXPECT_EQ(b.deltaNormals.size(), n) << m.name << " " << b.name;
    }
}

// The share of triangles whose winding faces the same way as their vertex normals.
inline double windingAgreement(const lv::Mesh& m, size_t slot) {
    size_t agree = 0, total = 0;
    auto& ix = m.submeshes[slot].indices;
    for (size_t i = 0; i < ix.size(); i += 3) {
        const auto &a = m.positions[ix[i]], &b = m.positions[ix[i + 1]], &c = m.positions[ix[i + 2]];
        lv::Vec3 f = lv::cross(b - a, c - a);
        lv::Vec3 n = m.normals[ix[i]] + m.normals[ix[i + 1]] + m.normals[ix[i + 2]];
        agree += lv::dot(f, n) > 0;
        ++total;
    }
    return total ? double(agree) / double(total) : 1.0;
}

inline lv::Vec3 blended(const lv::Mesh& m, size_t vertex, size_t shape, float weight) {
    return m.positions[vertex] + m.blendShapes[shape].deltaPositions[vertex] * (weight / 100.f);
}

} // namespace anatomy_test
