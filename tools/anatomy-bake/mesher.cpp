// The offline half of the head bake: surface nets over a part of the sculpt, quadric
// simplification and shading normals. tools/anatomy-bake runs them and codes the result with
// the runtime's encodeMesh (scene/anatomy/head_bake.hpp); the app itself only decodes.
#include "tools/anatomy-bake/mesher.hpp"

#include "scene/anatomy/head.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>

namespace scene::anatomy {

using lv::Vec3;

// ---- Surface nets with a narrow band ------------------------------------------------------------
// Blocks of cells whose centre lies far from the surface take one sign; the others are evaluated
// node by node.

namespace {
constexpr int kBlock = 4;
} // namespace

RawMesh meshHeadSurface(float cell, size_t* evaluations) {
    return meshSurface(partSculpt(HeadPart::Skin), cell, evaluations);
}

RawMesh meshSurface(const PartSculpt& part, float cell, size_t* evaluations) {
    const DistanceFn& headDistance = part.distance;
    const Vec3 kBoundsMin = part.lo, kBoundsMax = part.hi;
    auto gradientAt = [&](Vec3 p, float h) { return distanceGradient(headDistance, p, h); };
    const int nx = int(std::ceil((kBoundsMax.x - kBoundsMin.x) / cell)) + 1;
    const int ny = int(std::ceil((kBoundsMax.y - kBoundsMin.y) / cell)) + 1;
    const int nz = int(std::ceil((kBoundsMax.z - kBoundsMin.z) / cell)) + 1;
    // Centre the grid on x = 0 so that the mesh is as symmetric as the sculpt.
    const float x0 = -cell * float(nx - 1) * 0.5f;
    auto node = [&](int i, int j, int k) {
        return Vec3{x0 + i * cell, kBoundsMin.y + j * cell, kBoundsMin.z + k * cell};
    };
    auto index = [&](int i, int j, int k) { return (size_t(k) * ny + j) * nx + i; };
    size_t evals = 0;
    std::vector<float> value(size_t(nx) * ny * nz, 0.f);
    std::vector<uint8_t> exact(value.size(), 0);

    const int bxN = (nx - 2) / kBlock + 1, byN = (ny - 2) / kBlock + 1, bzN = (nz - 2) / kBlock + 1;
    std::vector<uint8_t> nearBlock(size_t(bxN) * byN * bzN, 0);
    const float blockRadius = cell * kBlock * 0.8661f;
    for (int bk = 0; bk < bzN; ++bk)
        for (int bj = 0; bj < byN; ++bj)
            for (int bi = 0; bi < bxN; ++bi) {
                int i0 = bi * kBlock, j0 = bj * kBlock, k0 = bk * kBlock;
                int i1 = std::min(i0 + kBlock, nx - 1), j1 = std::min(j0 + kBlock, ny - 1),
                    k1 = std::min(k0 + kBlock, nz - 1);
                float d = headDistance((node(i0, j0, k0) + node(i1, j1, k1)) * 0.5f);
                ++evals;
                bool near = std::abs(d) < 1.5f * blockRadius + cell;
                nearBlock[(size_t(bk) * byN + bj) * bxN + bi] = near;
                for (int k = k0; k <= k1; ++k)
                    for (int j = j0; j <= j1; ++j)
                        for (int i = i0; i <= i1; ++i) {
                            size_t n = index(i, j, k);
                            if (exact[n]) continue;
                            if (near) {
                                value[n] = headDistance(node(i, j, k));
                                exact[n] = 1;
                                ++evals;
                            } else {
                                value[n] = d;
                            }
                        }
            }

    RawMesh out;
    std::vector<int32_t> cellVertex(value.size(), -1);
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int bk = 0; bk < bzN; ++bk)
        for (int bj = 0; bj < byN; ++bj)
            for (int bi = 0; bi < bxN; ++bi) {
                if (!nearBlock[(size_t(bk) * byN + bj) * bxN + bi]) continue;
                for (int k = bk * kBlock; k < std::min((bk + 1) * kBlock, nz - 1); ++k)
                    for (int j = bj * kBlock; j < std::min((bj + 1) * kBlock, ny - 1); ++j)
                        for (int i = bi * kBlock; i < std::min((bi + 1) * kBlock, nx - 1); ++i) {
                            float v[8];
                            int inside = 0;
                            for (int c = 0; c < 8; ++c) {
                                v[c] = value[index(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1))];
                                inside += v[c] < 0;
                            }
                            if (inside == 0 || inside == 8) continue;
                            Vec3 sum{};
                            int count = 0;
                            Vec3 base = node(i, j, k);
                            for (auto& e : edges) {
                                float a = v[e[0]], c = v[e[1]];
                                if ((a < 0) == (c < 0)) continue;
                                float t = a / (a - c);
                                Vec3 pa{float(e[0] & 1), float((e[0] >> 1) & 1), float((e[0] >> 2) & 1)};
                                Vec3 pc{float(e[1] & 1), float((e[1] >> 1) & 1), float((e[1] >> 2) & 1)};
                                sum += lv::lerp(pa, pc, t);
                                ++count;
                            }
                            Vec3 x = base + sum * (cell / float(count));
                            // One Newton step onto the surface, kept inside the cell's reach.
                            float d = headDistance(x);
                            Vec3 g = gradientAt(x, cell * 0.25f);
                            evals += 7;
                            float g2 = lv::dot(g, g);
                            if (g2 > 1e-8f) {
                                Vec3 step = g * (d / g2);
                                float len = step.length();
                                if (len > cell * 0.6f) step = step * (cell * 0.6f / len);
                                x -= step;
                            }
                            cellVertex[index(i, j, k)] = int32_t(out.positions.size());
                            out.positions.push_back(x);
                        }
            }

    auto cellAt = [&](int i, int j, int k) { return cellVertex[index(i, j, k)]; };
    size_t missing = 0;
    auto emitQuad = [&](int c0, int c1, int c2, int c3, bool flip) {
        auto& P = out.positions;
        // A cell without a vertex next to a crossing means the distance estimate was too
        // optimistic there; the quad is left out rather than guessed.
        if (c0 < 0 || c1 < 0 || c2 < 0 || c3 < 0) {
            ++missing;
            return;
        }
        std::array<int, 4> q{c0, c1, c2, c3};
        if (flip) std::swap(q[1], q[3]);
        // Split along the shorter diagonal.
        if ((P[q[0]] - P[q[2]]).sqrLength() <= (P[q[1]] - P[q[3]]).sqrLength()) {
            out.triangles.push_back({uint32_t(q[0]), uint32_t(q[1]), uint32_t(q[2])});
            out.triangles.push_back({uint32_t(q[0]), uint32_t(q[2]), uint32_t(q[3])});
        } else {
            out.triangles.push_back({uint32_t(q[1]), uint32_t(q[2]), uint32_t(q[3])});
            out.triangles.push_back({uint32_t(q[1]), uint32_t(q[3]), uint32_t(q[0])});
        }
    };
    for (int k = 1; k < nz - 1; ++k)
        for (int j = 1; j < ny - 1; ++j)
            for (int i = 1; i < nx - 1; ++i) {
                if (cellAt(i, j, k) < 0) continue;
                bool in0 = value[index(i, j, k)] < 0;
                // The four cells around each edge, in a cycle that faces down the edge's axis;
                // turned round when the inside is at the edge's start.
                if (in0 != (value[index(i + 1, j, k)] < 0))
                    emitQuad(cellAt(i, j, k), cellAt(i, j, k - 1), cellAt(i, j - 1, k - 1),
                             cellAt(i, j - 1, k), in0);
                if (in0 != (value[index(i, j + 1, k)] < 0))
                    emitQuad(cellAt(i, j, k), cellAt(i - 1, j, k), cellAt(i - 1, j, k - 1),
                             cellAt(i, j, k - 1), in0);
                if (in0 != (value[index(i, j, k + 1)] < 0))
                    emitQuad(cellAt(i, j, k), cellAt(i, j - 1, k), cellAt(i - 1, j - 1, k),
                             cellAt(i - 1, j, k), in0);
            }
    if (missing)
        std::fprintf(stderr, "%s: %zu quads left out next to cells without a vertex\n", part.name, missing);
    if (evaluations) *evaluations = evals;
    return out;
}

// ---- Quadric edge collapse ----------------------------------------------------------------------
// Garland and Heckbert's, on a closed manifold mesh. Each face's plane quadric is weighted by how
// much its place matters: the eyes and lips most, the face next, the back of the head and the
// neck least. Collapses that would flip a face, make a sliver or break
// the manifold are refused.

namespace {

struct Quadric {
    double q[10] = {}; // a2 ab ac ad b2 bc bd c2 cd d2
    void addPlane(double a, double b, double c, double d, double w) {
        q[0] += w * a * a, q[1] += w * a * b, q[2] += w * a * c, q[3] += w * a * d;
        q[4] += w * b * b, q[5] += w * b * c, q[6] += w * b * d;
        q[7] += w * c * c, q[8] += w * c * d, q[9] += w * d * d;
    }
    Quadric& operator+=(const Quadric& o) {
        for (int i = 0; i < 10; ++i) q[i] += o.q[i];
        return *this;
    }
    double error(const Vec3& v) const {
        double x = v.x, y = v.y, z = v.z;
        return q[0] * x * x + 2 * q[1] * x * y + 2 * q[2] * x * z + 2 * q[3] * x + q[4] * y * y +
               2 * q[5] * y * z + 2 * q[6] * y + q[7] * z * z + 2 * q[8] * z + q[9];
    }
    bool optimum(Vec3& out) const {
        double a = q[0], b = q[1], c = q[2], e = q[4], f = q[5], h = q[7];
        double det = a * (e * h - f * f) - b * (b * h - f * c) + c * (b * f - e * c);
        if (std::abs(det) < 1e-12) return false;
        double r0 = -q[3], r1 = -q[6], r2 = -q[8];
        double x = (r0 * (e * h - f * f) - b * (r1 * h - f * r2) + c * (r1 * f - e * r2)) / det;
        double y = (a * (r1 * h - r2 * f) - r0 * (b * h - f * c) + c * (b * r2 - r1 * c)) / det;
        double z = (a * (e * r2 - f * r1) - b * (b * r2 - r1 * c) + r0 * (b * f - e * c)) / det;
        out = Vec3{float(x), float(y), float(z)};
        return true;
    }
};

float importance(HeadPart part, Vec3 p) {
    Vec3 q{std::abs(p.x), p.y, p.z};
    // The insides of the hair and the knit lie under the skin, out of sight: a few triangles do.
    const bool inside = bodyDistance(p) < -0.02f;
    if (part == HeadPart::Hair) { // the hairline shows most
        if (std::abs(p.y - hairlineHeight(p)) < 0.06f) return 12.f;
        if (inside) return 0.05f;
        return q.y < 0.85f && q.z > -0.9f ? 3.f : 1.f;
    }
    if (part == HeadPart::Top) return inside ? 0.05f : q.y > -2.3f && q.z > -0.6f ? 3.f : 0.6f; // the collar

    if (p.y - hairlineHeight(p) > 0.1f) return 0.05f; // the scalp, a centimetre into the hair
    float eye = (q - Vec3{kEyeCentreX, 0.f, 0.05f}).length();
    if (eye < 0.23f) return 40.f;
    if (q.z > 0.1f && q.y < -0.55f && q.y > -0.85f && q.x < 0.3f) return 25.f;               // lips
    if (q.z > 0.15f && q.y < 0.1f && q.y > -0.55f && q.x < 0.2f) return 20.f;                // nose
    if (q.x > 0.6f && q.y > -0.55f && q.y < 0.3f && q.z < -0.5f && q.z > -1.1f) return 10.f; // ears
    if (q.z > -0.25f && q.y > -1.15f && q.y < 0.6f) return 6.f;                              // the face
    if (q.y < -2.0f) return 0.3f; // shoulders, mostly out of view
    return 1.f;
}

float triangleQuality(Vec3 a, Vec3 b, Vec3 c) {
    float area2 = lv::cross(b - a, c - a).length();
    float l = (b - a).sqrLength() + (c - b).sqrLength() + (a - c).sqrLength();
    return l > 0 ? 1.7320508f * area2 / l * 2.f : 0.f; // 1 for an equilateral triangle
}

} // namespace

void simplifyHead(RawMesh& mesh, size_t targetTriangles, HeadPart part) {
    const size_t nv = mesh.positions.size();
    std::vector<Vec3> P = mesh.positions;
    std::vector<std::array<uint32_t, 3>> F = mesh.triangles;
    std::vector<uint8_t> faceAlive(F.size(), 1), vertAlive(nv, 1);
    std::vector<uint32_t> version(nv, 0);
    std::vector<std::vector<uint32_t>> vf(nv);
    std::vector<Quadric> Q(nv);
    for (uint32_t f = 0; f < F.size(); ++f) {
        Vec3 a = P[F[f][0]], b = P[F[f][1]], c = P[F[f][2]];
        Vec3 n = lv::cross(b - a, c - a);
        float len = n.length();
        for (uint32_t v : F[f]) vf[v].push_back(f);
        if (len <= 0) continue;
        n = n / len;
        double d = -lv::dot(n, a);
        double w = importance(part, (a + b + c) / 3.f) * len * 0.5;
        Quadric fq;
        fq.addPlane(n.x, n.y, n.z, d, w);
        for (uint32_t v : F[f]) Q[v] += fq;
    }

    struct Candidate {
        double cost;
        uint32_t a, b, va, vb;
        Vec3 target;
        bool operator<(const Candidate& o) const { return cost > o.cost; }
    };
    std::priority_queue<Candidate> heap;
    auto consider = [&](uint32_t a, uint32_t b) {
        Quadric q = Q[a];
        q += Q[b];
        Vec3 best = (P[a] + P[b]) * 0.5f;
        Vec3 opt;
        if (q.optimum(opt) && (opt - best).length() < (P[a] - P[b]).length() * 1.5f) best = opt;
        double cost = q.error(best);
        for (Vec3 c : {P[a], P[b]})
            if (q.error(c) < cost) cost = q.error(c), best = c;
        // A little pressure towards even edge lengths keeps the triangles well shaped.
        cost += 1e-4 * (P[a] - P[b]).sqrLength() * importance(part, best);
        heap.push({cost, a, b, version[a], version[b], best});
    };
    for (auto& f : F)
        for (int e = 0; e < 3; ++e)
            if (f[e] < f[(e + 1) % 3])
                consider(f[e], f[(e + 1) % 3]);
            else
                consider(f[(e + 1) % 3], f[e]);

    size_t faces = F.size();
    std::vector<uint32_t> mark(nv, 0);
    uint32_t stamp = 0;
    auto neighbours = [&](uint32_t v, std::vector<uint32_t>& out) {
        out.clear();
        for (uint32_t f : vf[v])
            if (faceAlive[f])
                for (uint32_t w : F[f])
                    if (w != v) out.push_back(w);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    };
    std::vector<uint32_t> na, nb;
    while (faces > targetTriangles && !heap.empty()) {
        Candidate c = heap.top();
        heap.pop();
        if (!vertAlive[c.a] || !vertAlive[c.b] || version[c.a] != c.va || version[c.b] != c.vb) continue;
        // Link condition: exactly two shared neighbours on a closed manifold.
        neighbours(c.a, na);
        neighbours(c.b, nb);
        ++stamp;
        for (uint32_t w : na) mark[w] = stamp;
        int shared = 0;
        bool adjacent = false;
        for (uint32_t w : nb) {
            shared += mark[w] == stamp;
            adjacent |= w == c.a;
        }
        if (!adjacent || shared != 2) continue;
        // Refuse flips and slivers among the faces that stay.
        bool ok = true;
        for (uint32_t v : {c.a, c.b})
            for (uint32_t f : vf[v]) {
                if (!faceAlive[f]) continue;
                auto t = F[f];
                bool hasA = t[0] == c.a || t[1] == c.a || t[2] == c.a;
                bool hasB = t[0] == c.b || t[1] == c.b || t[2] == c.b;
                if (hasA && hasB) continue;
                Vec3 before[3] = {P[t[0]], P[t[1]], P[t[2]]}, after[3];
                for (int k = 0; k < 3; ++k) after[k] = (t[k] == c.a || t[k] == c.b) ? c.target : before[k];
                Vec3 n0 = lv::cross(before[1] - before[0], before[2] - before[0]);
                Vec3 n1 = lv::cross(after[1] - after[0], after[2] - after[0]);
                if (lv::dot(n0.normalized(), n1.normalized()) < 0.3f) ok = false;
                float q1 = triangleQuality(after[0], after[1], after[2]);
                if (q1 < 0.12f && q1 < triangleQuality(before[0], before[1], before[2])) ok = false;
                if (!ok) break;
            }
        if (!ok) continue;
        // Collapse b into a.
        for (uint32_t f : vf[c.b]) {
            if (!faceAlive[f]) continue;
            auto& t = F[f];
            bool hasA = t[0] == c.a || t[1] == c.a || t[2] == c.a;
            if (hasA) {
                faceAlive[f] = 0;
                --faces;
                continue;
            }
            for (auto& v : t)
                if (v == c.b) v = c.a;
            vf[c.a].push_back(f);
        }
        vertAlive[c.b] = 0;
        vf[c.b].clear();
        P[c.a] = c.target;
        Q[c.a] += Q[c.b];
        ++version[c.a];
        // Keep a's face list short.
        auto& list = vf[c.a];
        list.erase(std::remove_if(list.begin(), list.end(), [&](uint32_t f) { return !faceAlive[f]; }),
                   list.end());
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        neighbours(c.a, na);
        for (uint32_t w : na) consider(std::min(c.a, w), std::max(c.a, w));
    }

    // Compact.
    std::vector<uint32_t> remap(nv, UINT32_MAX);
    RawMesh out;
    for (uint32_t f = 0; f < F.size(); ++f) {
        if (!faceAlive[f]) continue;
        std::array<uint32_t, 3> t;
        for (int k = 0; k < 3; ++k) {
            uint32_t v = F[f][k];
            if (remap[v] == UINT32_MAX) {
                remap[v] = uint32_t(out.positions.size());
                out.positions.push_back(P[v]);
            }
            t[k] = remap[v];
        }
        out.triangles.push_back(t);
    }
    mesh = std::move(out);
}

// ---- Shading normals ----------------------------------------------------------------------------

void sculptNormals(RawMesh& mesh, const PartSculpt& part) {
    mesh.normals.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.normals[i] = distanceGradient(part.distance, mesh.positions[i], 0.003f).normalized();
}

} // namespace scene::anatomy
