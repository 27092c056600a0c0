// Sections: 1. surface nets  2. quadric simplification  3. coding  4. fingerprint
#include "scene/anatomy/head_bake.hpp"

#include "scene/anatomy/head.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <queue>
#include <stdexcept>

namespace scene::anatomy {

using lv::Vec3;

// ---------------------------------------------------------------------------------------------
// 1. Surface nets with a narrow band: blocks of cells whose centre lies far from the surface
// take one sign; the others are evaluated node by node.

namespace {
constexpr int kBlock = 4;
} // namespace

Vec3 distanceGradient(const DistanceFn& f, Vec3 p, float h) {
    float dx = f({p.x + h, p.y, p.z}) - f({p.x - h, p.y, p.z});
    float dy = f({p.x, p.y + h, p.z}) - f({p.x, p.y - h, p.z});
    float dz = f({p.x, p.y, p.z + h}) - f({p.x, p.y, p.z - h});
    return Vec3{dx, dy, dz} / (2 * h);
}

const PartSculpt& partSculpt(HeadPart part) {
    static const PartSculpt parts[] = {
        {"skin", headDistance, {-2.0f, -2.3f, -1.75f}, {2.0f, 1.26f, 0.64f}},
        {"hair", hairDistance, {-0.95f, -0.95f, -1.75f}, {0.95f, 1.3f, 0.45f}},
        {"top", topDistance, {-2.15f, -4.7f, -1.4f}, {2.15f, -1.45f, 0.32f}},
    };
    return parts[size_t(part)];
}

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

// ---------------------------------------------------------------------------------------------
// 2. Quadric edge collapse (Garland and Heckbert), on a closed manifold mesh. Each face's plane
// quadric is weighted by how much its place matters: the eyes and lips most, the face next, the
// back of the head and the neck least. Collapses that would flip a face, make a sliver or break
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

// ---------------------------------------------------------------------------------------------
// 3. Coding. The triangles are walked across the surface, each one next to a recent one where it
// can be, and coded as that shared edge (a slot in a small list of recent edges) plus its third
// vertex, which is mostly a new one. Vertices are numbered in the order the walk meets them.
// A new vertex's position is predicted from the triangle on the other side of the shared edge
// (the parallelogram rule) and only the difference is stored; the shading normals are stored as
// the difference from the normal the decoded triangles give. Each kind of number goes in its own
// stream, so that the compression of the download finds their patterns.
//
// Triangle codes, one byte each: the high nibble is the edge slot (kNoEdge: a triangle coded by
// its three vertices), the low nibble the third vertex: 0 new, 1..kNearSlots a vertex already
// joined to the shared edge's ends along the rim of the decoded surface (mostly the first or the
// second: the walk closing onto its previous lap), kFarVertex a vertex given in the index stream
// as (next number - its number).

namespace {
constexpr int kEdgeSlots = 15, kNoEdge = 15;
constexpr int kFarVertex = 15;
constexpr ptrdiff_t kNearSlots = 12; // six rim edges in and six out
constexpr uint32_t kNoVertex = UINT32_MAX;

void putVarint(std::vector<uint8_t>& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8_t(v));
}
uint32_t zigzag(int32_t v) {
    return (uint32_t(v) << 1) ^ uint32_t(v >> 31);
}
int32_t unzigzag(uint32_t v) {
    return int32_t(v >> 1) ^ -int32_t(v & 1);
}

struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    uint32_t varint() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (p >= end) throw std::runtime_error("head data ends early");
            uint8_t b = *p++;
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw std::runtime_error("head data: bad varint");
    }
    uint8_t byte() {
        if (p >= end) throw std::runtime_error("head data ends early");
        return *p++;
    }
    uint32_t u32() {
        if (end - p < 4) throw std::runtime_error("head data ends early");
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        return v;
    }
    Reader take(uint32_t n) {
        if (uint32_t(end - p) < n) throw std::runtime_error("head data ends early");
        Reader r{p, p + n};
        p += n;
        return r;
    }
};

uint64_t morton(Vec3 p) {
    auto spread = [](uint64_t x) {
        x &= 0x1FFFFF;
        x = (x | x << 32) & 0x1F00000000FFFFull;
        x = (x | x << 16) & 0x1F0000FF0000FFull;
        x = (x | x << 8) & 0x100F00F00F00F00Full;
        x = (x | x << 4) & 0x10C30C30C30C30C3ull;
        x = (x | x << 2) & 0x1249249249249249ull;
        return x;
    };
    auto q = [](float v, float lo) { return uint64_t(std::max(0.f, (v - lo) * 4096.f)); };
    return spread(q(p.x, -2.f)) | spread(q(p.y, -5.f)) << 1 | spread(q(p.z, -2.f)) << 2;
}

// Octahedral mapping of unit vectors to [-1, 1]^2 and back.
lv::Vec2 octEncode(Vec3 n) {
    float s = std::abs(n.x) + std::abs(n.y) + std::abs(n.z);
    float x = n.x / s, y = n.y / s;
    if (n.z < 0) {
        float ox = (1 - std::abs(y)) * (x < 0 ? -1.f : 1.f), oy = (1 - std::abs(x)) * (y < 0 ? -1.f : 1.f);
        x = ox, y = oy;
    }
    return {x, y};
}
Vec3 octDecode(float x, float y) {
    Vec3 n{x, y, 1 - std::abs(x) - std::abs(y)};
    if (n.z < 0) {
        float ox = (1 - std::abs(y)) * (x < 0 ? -1.f : 1.f), oy = (1 - std::abs(x)) * (y < 0 ? -1.f : 1.f);
        n.x = ox, n.y = oy;
    }
    return n.normalized();
}
std::array<int32_t, 2> octQuantise(Vec3 n, int bits) {
    const float scale = float((1 << bits) - 1) * 0.5f;
    lv::Vec2 e = octEncode(n);
    return {int32_t(std::lround((e.x + 1) * scale)), int32_t(std::lround((e.y + 1) * scale))};
}
Vec3 octDequantise(std::array<int32_t, 2> c, int bits) {
    const float inv = 2.f / float((1 << bits) - 1);
    return octDecode(float(c[0]) * inv - 1.f, float(c[1]) * inv - 1.f);
}

using Cell = std::array<int32_t, 3>;
Vec3 dequantise(const Cell& c, float quantum) {
    return {float(c[0]) * quantum, float(c[1]) * quantum, float(c[2]) * quantum};
}

// The normals the triangles give: the area-weighted mean of the faces round each vertex. The
// coder and the decoder both predict with this, on the same decoded positions.
std::vector<Vec3> faceNormals(const std::vector<Vec3>& P, const std::vector<std::array<uint32_t, 3>>& T) {
    std::vector<Vec3> n(P.size(), Vec3{});
    for (auto& t : T) {
        Vec3 f = lv::cross(P[t[1]] - P[t[0]], P[t[2]] - P[t[0]]);
        for (uint32_t v : t) n[v] += f;
    }
    for (Vec3& v : n) {
        v = v.normalized();
        if (v.sqrLength() == 0) v = Vec3{0, 0, 1};
    }
    return n;
}

// The recent edges, in the same order in the coder and the decoder (front = 0).
struct Edge {
    uint32_t a, b, opposite; // a -> b as its triangle runs; opposite is that triangle's third vertex
};
struct Recent {
    std::array<Edge, kEdgeSlots> edges;
    Recent() { edges.fill({kNoVertex, kNoVertex, kNoVertex}); }
    void pushEdge(Edge e) {
        std::copy_backward(edges.begin(), edges.end() - 1, edges.end());
        edges[0] = e;
    }
    // After a triangle (a, b, c) coded across its edge a -> b.
    void afterTriangle(uint32_t a, uint32_t b, uint32_t c, bool all) {
        if (all) pushEdge({a, b, c});
        pushEdge({b, c, a});
        pushEdge({c, a, b});
    }
};

// The rim of the decoded surface: the directed edges of decoded triangles whose other side has
// no triangle yet, kept per vertex (outgoing and incoming), the latest last. A vertex keeps a
// few of each; when more meet there the oldest is forgotten, alike in the coder and the decoder.
struct Rim {
    struct Links {
        std::array<uint32_t, 6> v;
        uint32_t n = 0;
        bool erase(uint32_t x) {
            for (uint32_t i = 0; i < n; ++i)
                if (v[i] == x) {
                    std::copy(v.begin() + i + 1, v.begin() + n, v.begin() + i);
                    --n;
                    return true;
                }
            return false;
        }
        void push(uint32_t x) {
            if (n == v.size()) erase(v[0]);
            v[n++] = x;
        }
    };
    std::vector<Links> out, in;
    explicit Rim(size_t vertices) : out(vertices), in(vertices) {}
    void addEdge(uint32_t u, uint32_t v) {
        if (out[v].erase(u)) {
            in[u].erase(v);
            return;
        }
        out[u].push(v);
        in[v].push(u);
    }
    void addTriangle(const std::array<uint32_t, 3>& t) {
        for (int k = 0; k < 3; ++k) addEdge(t[k], t[(k + 1) % 3]);
    }
    // The candidates for the third vertex c of a triangle (b, a, c) across the rim edge a -> b:
    // vertices with a rim edge c -> a, then those with b -> c, the latest first.
    struct Near {
        std::array<uint32_t, 12> v;
        size_t n = 0;
    };
    Near near(uint32_t a, uint32_t b) const {
        Near list;
        auto add = [&](const Links& from) {
            for (uint32_t i = from.n; i-- > 0;) {
                uint32_t c = from.v[i];
                if (c != a && c != b &&
                    std::find(list.v.begin(), list.v.begin() + list.n, c) == list.v.begin() + list.n)
                    list.v[list.n++] = c;
            }
        };
        add(in[a]);
        add(out[b]);
        return list;
    }
};

// How a new vertex's position is predicted: from the parallelogram a + b - opposite, or (no
// triangle to lean on) from the vertex numbered before it.
struct Prediction {
    uint32_t a = kNoVertex, b = kNoVertex, opposite = kNoVertex;
};
Cell predict(const Prediction& pr, const std::vector<Cell>& cells, size_t v) {
    if (pr.a != kNoVertex) {
        const Cell &a = cells[pr.a], &b = cells[pr.b], &o = cells[pr.opposite];
        return {a[0] + b[0] - o[0], a[1] + b[1] - o[1], a[2] + b[2] - o[2]};
    }
    return v ? cells[v - 1] : Cell{0, 0, 0};
}
} // namespace

void sculptNormals(RawMesh& mesh, const PartSculpt& part) {
    mesh.normals.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.normals[i] = distanceGradient(part.distance, mesh.positions[i], 0.003f).normalized();
}

std::vector<uint8_t> encodeMesh(const RawMesh& mesh, float quantum, int normalBits) {
    if (normalBits < 0 || normalBits > 16)
        throw std::invalid_argument("encodeMesh: normal precision out of range");
    std::vector<Cell> cellOf(mesh.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const Vec3& p = mesh.positions[v];
        cellOf[v] = {int32_t(std::lround(p.x / quantum)), int32_t(std::lround(p.y / quantum)),
                     int32_t(std::lround(p.z / quantum))};
    }
    // Triangles that the quantised positions make flat cover nothing: they are left out. The
    // rest start in the order of a Morton curve of their centres, where the walk jumps to when
    // it has nothing next to it.
    std::vector<uint32_t> order;
    std::vector<uint64_t> key(mesh.triangles.size());
    for (uint32_t i = 0; i < mesh.triangles.size(); ++i) {
        auto& t = mesh.triangles[i];
        const Cell &a = cellOf[t[0]], &b = cellOf[t[1]], &c = cellOf[t[2]];
        int64_t u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        if (u[1] * w[2] - u[2] * w[1] == 0 && u[2] * w[0] - u[0] * w[2] == 0 &&
            u[0] * w[1] - u[1] * w[0] == 0)
            continue;
        order.push_back(i);
        key[i] = morton((mesh.positions[t[0]] + mesh.positions[t[1]] + mesh.positions[t[2]]) / 3.f);
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key[a] < key[b]; });
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> byEdge; // directed edge -> triangle
    for (uint32_t f : order) {
        auto& t = mesh.triangles[f];
        for (int k = 0; k < 3; ++k) byEdge[{t[k], t[(k + 1) % 3]}] = f;
    }

    std::vector<uint32_t> number(mesh.positions.size(), kNoVertex), source; // source: number -> vertex
    std::vector<uint8_t> done(mesh.triangles.size(), 0);
    std::vector<Prediction> predictions;
    std::vector<std::array<uint32_t, 3>> coded; // the triangles as the decoder will see them
    std::vector<uint8_t> ops, far;
    Recent recent;
    Rim rim(mesh.positions.size());
    auto introduce = [&](uint32_t v, Prediction pr) {
        number[v] = uint32_t(source.size());
        source.push_back(v);
        predictions.push_back(pr);
    };
    size_t nextInOrder = 0;
    for (size_t emitted = 0; emitted < order.size(); ++emitted) {
        // Next: a triangle across one of the recent edges, the most recent first.
        uint32_t f = kNoVertex;
        int slot = -1, turn = 0;
        for (int i = 0; i < kEdgeSlots && f == kNoVertex; ++i) {
            const Edge& e = recent.edges[i];
            if (e.a == kNoVertex) break;
            auto it = byEdge.find({source[e.b], source[e.a]});
            if (it == byEdge.end() || done[it->second]) continue;
            f = it->second, slot = i;
            auto& t = mesh.triangles[f];
            while (t[turn] != source[e.b]) ++turn;
        }
        if (f == kNoVertex) {
            while (done[order[nextInOrder]]) ++nextInOrder;
            f = order[nextInOrder];
        }
        done[f] = 1;
        const auto& t = mesh.triangles[f];
        if (slot >= 0) {
            // (b, a, c) with a -> b the recent edge.
            const Edge& e = recent.edges[slot];
            uint32_t c = t[(turn + 2) % 3];
            uint8_t low = 0;
            if (number[c] == kNoVertex) {
                introduce(c, {e.a, e.b, e.opposite});
            } else {
                const Rim::Near near = rim.near(e.a, e.b);
                const ptrdiff_t at =
                    std::find(near.v.begin(), near.v.begin() + near.n, number[c]) - near.v.begin();
                if (at < std::min(kNearSlots, ptrdiff_t(near.n))) {
                    low = uint8_t(1 + at);
                } else {
                    low = kFarVertex;
                    putVarint(far, uint32_t(source.size()) - number[c]);
                }
            }
            ops.push_back(uint8_t(slot << 4 | low));
            std::array<uint32_t, 3> tri{e.b, e.a, number[c]};
            coded.push_back(tri);
            rim.addTriangle(tri);
            recent.afterTriangle(tri[0], tri[1], tri[2], false);
        } else {
            ops.push_back(uint8_t(kNoEdge << 4));
            std::array<uint32_t, 3> tri;
            for (int k = 0; k < 3; ++k) {
                uint32_t v = t[k];
                if (number[v] == kNoVertex) {
                    putVarint(far, 0);
                    introduce(v, {});
                } else {
                    putVarint(far, uint32_t(source.size()) - number[v]);
                }
                tri[k] = number[v];
            }
            coded.push_back(tri);
            rim.addTriangle(tri);
            recent.afterTriangle(tri[0], tri[1], tri[2], true);
        }
    }

    std::vector<Cell> cells(source.size());
    for (size_t v = 0; v < source.size(); ++v) cells[v] = cellOf[source[v]];
    std::vector<uint8_t> pos;
    for (size_t v = 0; v < source.size(); ++v) {
        Cell p = predict(predictions[v], cells, v);
        for (int k = 0; k < 3; ++k) putVarint(pos, zigzag(cells[v][k] - p[k]));
    }
    const bool withNormals = mesh.normals.size() == mesh.positions.size() && normalBits > 0;
    std::vector<uint8_t> nrm;
    if (withNormals) {
        std::vector<Vec3> P(cells.size());
        for (size_t v = 0; v < cells.size(); ++v) P[v] = dequantise(cells[v], quantum);
        std::vector<Vec3> guess = faceNormals(P, coded);
        for (size_t v = 0; v < source.size(); ++v) {
            auto g = octQuantise(guess[v], normalBits),
                 n = octQuantise(mesh.normals[source[v]].normalized(), normalBits);
            for (int k = 0; k < 2; ++k) putVarint(nrm, zigzag(n[k] - g[k]));
        }
    }

    std::vector<uint8_t> out;
    for (char c : {'L', 'V', 'H', '4'}) out.push_back(uint8_t(c));
    auto put32 = [&](uint32_t v) {
        for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
    };
    uint32_t qbits;
    std::memcpy(&qbits, &quantum, 4);
    put32(uint32_t(source.size()));
    put32(uint32_t(coded.size()));
    put32(qbits);
    put32(withNormals ? uint32_t(normalBits) : 0u);
    put32(uint32_t(far.size()));
    put32(uint32_t(pos.size()));
    for (auto* stream : {&ops, &far, &pos, &nrm}) out.insert(out.end(), stream->begin(), stream->end());
    return out;
}

RawMesh decodeMesh(const uint8_t* data, size_t size) {
    if (size < 28 || std::memcmp(data, "LVH4", 4) != 0) throw std::runtime_error("head data: bad header");
    Reader r{data + 4, data + size};
    const uint32_t nv = r.u32(), nt = r.u32(), qbits = r.u32(), normalBits = r.u32();
    const uint32_t farBytes = r.u32(), posBytes = r.u32();
    if (normalBits > 16) throw std::runtime_error("head data: bad normal precision");
    float quantum;
    std::memcpy(&quantum, &qbits, 4);
    Reader ops = r.take(nt), far = r.take(farBytes), pos = r.take(posBytes), nrm = r;

    RawMesh mesh;
    mesh.triangles.resize(nt);
    std::vector<Prediction> predictions;
    predictions.reserve(nv);
    Recent recent;
    Rim rim(nv);
    uint32_t next = 0;
    auto fresh = [&](Prediction pr) {
        if (next >= nv) throw std::runtime_error("head data: too many vertices");
        predictions.push_back(pr);
        return next++;
    };
    auto farVertex = [&](uint32_t code) {
        if (code > next) throw std::runtime_error("head data: bad index");
        return next - code;
    };
    for (auto& t : mesh.triangles) {
        const uint8_t op = ops.byte();
        const int slot = op >> 4, low = op & 15;
        if (slot == kNoEdge) {
            for (auto& v : t) {
                uint32_t code = far.varint();
                v = code == 0 ? fresh({}) : farVertex(code);
            }
            if (t[0] == t[1] || t[1] == t[2] || t[2] == t[0])
                throw std::runtime_error("head data: bad triangle");
            rim.addTriangle(t);
            recent.afterTriangle(t[0], t[1], t[2], true);
            continue;
        }
        const Edge e = recent.edges[slot];
        if (e.a == kNoVertex) throw std::runtime_error("head data: bad edge");
        uint32_t c;
        if (low == 0)
            c = fresh({e.a, e.b, e.opposite});
        else if (low == kFarVertex)
            c = farVertex(far.varint());
        else if (const Rim::Near near = rim.near(e.a, e.b); size_t(low) <= near.n)
            c = near.v[size_t(low) - 1];
        else
            throw std::runtime_error("head data: bad vertex");
        if (c == e.a || c == e.b) throw std::runtime_error("head data: bad triangle");
        t = {e.b, e.a, c};
        rim.addTriangle(t);
        recent.afterTriangle(t[0], t[1], t[2], false);
    }
    if (next != nv) throw std::runtime_error("head data: vertex count does not match");

    std::vector<Cell> cells(nv);
    mesh.positions.resize(nv);
    for (uint32_t v = 0; v < nv; ++v) {
        Cell p = predict(predictions[v], cells, v);
        for (int k = 0; k < 3; ++k) cells[v][k] = p[k] + unzigzag(pos.varint());
        mesh.positions[v] = dequantise(cells[v], quantum);
    }
    if (normalBits) {
        mesh.normals = faceNormals(mesh.positions, mesh.triangles);
        for (uint32_t v = 0; v < nv; ++v) {
            auto c = octQuantise(mesh.normals[v], int(normalBits));
            for (int k = 0; k < 2; ++k) c[k] += unzigzag(nrm.varint());
            mesh.normals[v] = octDequantise(c, int(normalBits));
        }
    }
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// 4. Fingerprint: every part of the sculpt sampled on a fixed scatter of points around the head
// and the chest.

uint32_t sculptFingerprint() {
    uint32_t h = 2166136261u;
    uint32_t s = 12345u;
    for (int i = 0; i < 512; ++i) {
        auto next = [&] {
            s = s * 1664525u + 1013904223u;
            return float(s >> 8) / 16777216.f;
        };
        Vec3 p{(next() - 0.5f) * 3.6f, -4.6f + next() * 5.9f, -1.7f + next() * 2.3f};
        for (DistanceFn f : {headDistance, hairDistance, topDistance}) {
            int32_t q = int32_t(std::lround(f(p) * 20000.f));
            for (int b = 0; b < 4; ++b) h = (h ^ uint8_t(q >> (8 * b))) * 16777619u;
        }
    }
    return h;
}

} // namespace scene::anatomy
